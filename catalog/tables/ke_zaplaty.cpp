// Catalogue module KE_ZAPLATY (settlements, cash and bank).
#include <string>

#include "catalog/catalog_rows.hpp"
#include "catalog/tables/row_functions.hpp"

namespace hr::catalog {

namespace {

// Describes the settlement, cash and bank tables and returns them as one module. Nearly all of it
// is constant data, but the document table DOBR is complete only after complete_dobr() has run on
// its descriptor, because several index conditions include the user's own document kinds, which
// are known only at run time. That function finds the indexes by position, so the order of their
// list matters. Documents are tied together by five-character ids, which DOBR, IDOBR and DZAP must
// keep at the same width.
constexpr const char* kBa6 = "06_BA6";

// The letter in front keeps a bank and a cash desk with the same code apart: KASA "001" gives
// "B001" or "K001". Both letters are one character, so the key is 4 characters long either way,
// and banks sort before cash desks.
constexpr IndexRow kKasyIdx[] = {{"KASABANK.NTX", "if(FIELD->CZYBANK,\"B\",\"K\")+FIELD->KASA"}};
constexpr FieldRow kKasyFields[] = {{"WALUTA", 'C', 3, 0, fill_const("\"ZLN\"")},
                                    {"CZYBANK", 'L', 1, 0, fill_const(".F.")},
                                    {"KONTO", 'C', 13, 0},
                                    {"NRRACHB", 'C', 40, 0},
                                    {"NAZWA", 'C', 40, 0},
                                    {"KASA", 'C', 3, 0},
                                    {"DOMYSLNE", 'L', 1, 0},
                                    {"AUTORAPORT", 'N', 1, 0, fill_const("0")},
                                    {"KREDYTOWY", 'L', 1, 0, fill_const(".F.")},
                                    {"AKTYWNY", 'L', 1, 0, fill_const(".T.")},
                                    {"RS_VAT", 'C', 3, 0},
                                    {"VAT", 'L', 1, 0, fill_const(".F.")}};

// The empty document id: five characters of code 0.
constexpr const char* kEmptyId = "REPLICATE(CHR(0),5)";

constexpr IndexRow kIdobrIdx[] = {{"ID.NTX", "FIELD->DOKID"}};
constexpr FieldRow kIdobrFields[] = {{"DOKID", 'C', 5, 0}};

constexpr IndexRow kDerodIdx[] = {{"DERODR.NTX", "FIELD->RODZAJ+FIELD->STRONA"}};
constexpr FieldRow kDerodFields[] = {{"RODZAJ", 'C', 2, 0}, {"NAZWA", 'C', 40, 0},    {"STRONA", 'C', 1, 0},
                                     {"TRESC", 'C', 40, 0}, {"KASA_BANK", 'C', 1, 0}, {"OPERACJA", 'C', 2, 0}};

// IDENT is used in two halves, the first three characters, as wide as KASA, and the last three:
// "001012" splits into "001" and "012". LEFT(DTOS(...),4) is the year, so the same IDENT in two
// years gives two different keys. RKASDATN repeats the key of RKASDATA but holds only the records
// with a blank UZ_ZAMYK.
constexpr IndexRow kRkasowyIdx[] = {
    {"RKASRAPO.NTX", "LEFT(DTOS(FIELD->ODDATY),4)+FIELD->IDENT"},
    {"RKASDATA.NTX", "LEFT(DTOS(FIELD->ODDATY),4)+LEFT(FIELD->IDENT,3)+DTOS(FIELD->ODDATY)"},
    {"RKASDATN.NTX", "LEFT(DTOS(FIELD->ODDATY),4)+LEFT(FIELD->IDENT,3)+DTOS(FIELD->ODDATY)", "EMPTY(FIELD->UZ_ZAMYK)"},
    {"RKASKASA.NTX", "LEFT(FIELD->IDENT,3)+LEFT(DTOS(FIELD->ODDATY),4)+RIGHT(FIELD->IDENT,3)"},
    {"RKASORY.NTX", "LEFT(DTOS(FIELD->ODDATY),4)+FIELD->ORYG_NR"},
    {"RKASKAS1.NTX", "LEFT(FIELD->IDENT,3)+DTOS(FIELD->ODDATY)+RIGHT(FIELD->IDENT,3)"}};
// ORYG_NR is filled from the fourth character of IDENT on, so "001012" gives "012", padded with
// spaces to 10 characters.
constexpr FieldRow kRkasowyFields[] = {{"IDENT", 'C', 6, 0},
                                       {"ODDATY", 'D', 8, 0},
                                       {"DODATY", 'D', 8, 0},
                                       {"BILANS", 'N', 17, 2},
                                       {"WINIEN", 'N', 17, 2},
                                       {"MA", 'N', 17, 2},
                                       {"BILANSS", 'N', 17, 2},
                                       {"WINIENS", 'N', 17, 2},
                                       {"MAS", 'N', 17, 2},
                                       {"UZ_ZAMYK", 'C', 2, 0},
                                       {"UZ_KSIE", 'C', 2, 0},
                                       {"DATA_K", 'D', 8, 0},
                                       {"DZIENNIK", 'C', 3, 0},
                                       {"KURS_WYPL", 'N', 16, 8, fill_expr("SETRKKURS()")},
                                       {"UZ_ZMIANA", 'C', 2, 0},
                                       {"DAT_ZMIANA", 'D', 8, 0},
                                       {"ORYG_NR", 'C', 10, 0, fill_expr("SUBSTR(FIELD->IDENT,4)")}};

// The document indexes; the conditions of orders 4 to 8, 10 and 11 to 14 are settled when the descriptor is built.
constexpr const char* kDocKey = "FIELD->KLIENT+DTOS(FIELD->DATA)";
// complete_dobr() addresses these entries by position from 0, so order 4 is entry 3; a new index
// belongs at the end, or the numbers there must change too. STR(...,5) pads RAPORTLP on the left,
// so "    9" sorts before "   10", which plain digits would not do. DOKOKLI and DOKOKLIN share one
// key, but the second leaves out documents whose WARTOSC equals ROZLICZONE.
constexpr IndexRow kDobrIdx[] = {
    {"DOKOID.NTX", "FIELD->DOKID"},
    {"DOKOKLI.NTX", kDocKey},
    {"DOKOKLIN.NTX", kDocKey, "!EQ(FIELD->WARTOSC,FIELD->ROZLICZONE)"},
    {"DOKORKAS.NTX", "LEFT(DTOS(FIELD->DATA),4)+FIELD->IDENT+STR(FIELD->RAPORTLP,5)"},
    {"DOKODOK.NTX", "LEFT(DTOS(FIELD->DATA),4)+FIELD->IDENT+FIELD->RODZAJ+FIELD->DOKUMENT"},
    {"DOKORKAD.NTX", "RK1DOBR(FIELD->DATA,FIELD->IDENT,FIELD->RODZAJ)+FIELD->DOKUMENT"},
    {"DOKOKASA.NTX", "LEFT(FIELD->IDENT,3)+LEFT(DTOS(FIELD->DATA),4)+RIGHT(FIELD->IDENT,3)+STR(FIELD->RAPORTLP,5)"},
    {"DOKOKDAT.NTX", "LEFT(FIELD->IDENT,3)+LEFT(DTOS(FIELD->DATA),4)+RIGHT(FIELD->IDENT,3)+DTOS(FIELD->DATA)"},
    {"DOKRODZ.NTX", "FIELD->KLIENT+FIELD->RODZAJ"},
    {"DOKDRD.NTX", "FIELD->RODZAJ+FIELD->DOKUMENT"},
    {"DOKOMA.NTX", kDocKey},
    {"DOKOMAN.NTX", kDocKey},
    {"DOKOWN.NTX", kDocKey},
    {"DOKOWNN.NTX", kDocKey},
    {"DOKODA.NTX", "LEFT(FIELD->IDENT,3)+DTOS(FIELD->DATA)",
     "FIELD->RODZAJ$\"KP.PO.IP.SO.VO\".and.!EQ(FIELD->WARTOSC,FIELD->DOFIFO)"}};
// The empty ids are filled with five characters of code 0 because an unfilled character field
// would hold spaces, a different value. Their numeric partners NDOKIDZAL and NDOKIDMPP start at 0,
// while NDOKID is converted from DOKID and needs it in place first. Five 8-bit characters have
// 1,099,511,627,776 combinations, a 13-digit number.
constexpr FieldRow kDobrFields[] = {{"DOKID", 'C', 5, 0},
                                    {"IDENT", 'C', 6, 0},
                                    {"RAPORTLP", 'N', 5, 0},
                                    {"DOKUMENT", 'C', 14, 0},
                                    {"ORYGINAL", 'C', 40, 0},
                                    {"ORYGDATA", 'D', 8, 0},
                                    {"KLIENT", 'C', 15, 0},
                                    {"RODZAJ", 'C', 2, 0},
                                    {"DATA", 'D', 8, 0},
                                    {"TERMIN", 'D', 8, 0},
                                    {"TRESC", 'C', 40, 0},
                                    {"NAZWA", 'C', 40, 0},
                                    {"WARTOSC", 'N', 17, 2},
                                    {"ROZLICZONE", 'N', 17, 2},
                                    {"WALUTA", 'C', 3, 0, fill_const("\"ZLS\"")},
                                    {"KURS", 'N', 15, 8, fill_const("0.0001")},
                                    {"RODZOP", 'C', 2, 0},
                                    {"UZ_ZMIANA", 'C', 2, 0},
                                    {"UZ_EMISJA", 'C', 2, 0},
                                    {"UZ_ZAMYK", 'C', 2, 0},
                                    {"KSIE", 'C', 4, 0},
                                    {"KONTO_P", 'C', 13, 0},
                                    {"KONTO_4", 'C', 13, 0},
                                    {"DATA_WPL", 'D', 8, 0},
                                    {"DOKIDZAL", 'C', 5, 0, fill_expr(kEmptyId)},
                                    {"NDOKID", 'N', 13, 0, fill_expr("KONWERTID(FIELD->DOKID)")},
                                    {"NDOKIDZAL", 'N', 13, 0, fill_const("0")},
                                    {"UMOWA", 'C', 14, 0},
                                    {"NRZAMOW", 'C', 15, 0},
                                    {"ZALICZKA", 'N', 17, 2},
                                    {"R_ODS", 'C', 1, 0},
                                    {"D_CARGO", 'C', 5, 0},
                                    {"KAUCJA_B", 'N', 17, 2},
                                    {"DAT_ZMIANA", 'D', 8, 0},
                                    {"PLATNIK", 'C', 15, 0},
                                    {"DOFIFO", 'N', 17, 2},
                                    {"VAT", 'N', 17, 2},
                                    {"VAT_MPP", 'N', 17, 2},
                                    {"NIP", 'C', 14, 0},
                                    {"DOKIDMPP", 'C', 5, 0, fill_expr(kEmptyId)},
                                    {"NDOKIDMPP", 'N', 13, 0, fill_const("0")}};

// The cash and bank kinds, and the documents of either side of a settlement; the user's own kinds follow each
// side's list.
constexpr const char* kCashKinds = "KP.KW.PP.PO.IP.IW.PW.PM.SP.SO.VP.VO";
// The dots keep the kinds apart in the substring test: in "KPKW" the kind "PK" would be found by
// mistake, in "KP.KW" it is not.
constexpr const char* kCreditKinds = "FA.KF.KW.IW.PP.NW.AW.BW.FW.RD.PF.PM.SP.VP";
// Each kind in kCashKinds is also in exactly one of the two side lists, for example KW under
// credit and KP under debit. A new cash kind needs a place in both lists, or the side indexes
// leave it out.
constexpr const char* kDebitKinds = "FU.FO.DO.KD.KP.IP.PO.NO.AM.BM.FP.RF.PD.PW.SO.VO";
// Begins with .and. because it is appended to a finished condition and cannot stand alone.
constexpr const char* kUnsettled = ".and.!EQ(FIELD->WARTOSC,FIELD->ROZLICZONE)";

// For "KP.KW" the result is FIELD->RODZAJ$"KP.KW", true when RODZAJ occurs in the list. The list
// is put between double quotes as it is, so it must not contain one.
std::string kinds_in(const std::string& list) { return "FIELD->RODZAJ$\"" + list + "\""; }

// Overwrites the conditions of entries 3 to 7 and 9 to 13; the others keep what kDobrIdx gives
// them. The user's kinds are joined to the fixed list with no dot added, so their text has to
// bring its own: "VP" and ".XX" stay two kinds, "VP" and "XX" would run together.
void complete_dobr(Descriptor& d) {
    const std::string cash = kinds_in(kCashKinds);
    const std::string credit = kinds_in(kCreditKinds + user_document_kinds(DocumentSide::Credit));
    const std::string debit = kinds_in(kDebitKinds + user_document_kinds(DocumentSide::Debit));
    for (int i : {3, 5, 6, 7}) d.indexes[static_cast<std::size_t>(i)].for_cond = cash;
    // The exact opposite of the cash condition, so a document is in DOKORKAS or in DOKODOK, never
    // in both. In xBase $ binds tighter than .not., so the whole test is negated without brackets.
    d.indexes[4].for_cond = ".not." + cash;
    d.indexes[9].for_cond = ".not." + cash;
    d.indexes[10].for_cond = credit;
    // Same kinds and key as DOKOMA, narrowed to documents not fully settled; entries 12 and 13
    // pair up the same way for debit.
    d.indexes[11].for_cond = credit + kUnsettled;
    d.indexes[12].for_cond = debit;
    d.indexes[13].for_cond = debit + kUnsettled;
}

constexpr IndexRow kDzapIdx[] = {{"DOKOIDOD.NTX", "FIELD->DOKIDOD"},
                                 {"DOKOIDDO.NTX", "FIELD->DOKIDDO"},
                                 {"DOKOIDNO.NTX", "FIELD->DOKIDNOTY", "!EMPTY(FIELD->DOKIDNOTY)"},
                                 {"DOKIDODK.NTX", "DTOS(FIELD->DATA)+FIELD->DOKIDOD", "RODZAJ=\"K\""},
                                 {"DOKIDDOK.NTX", "DTOS(FIELD->DATA)+FIELD->DOKIDDO", "RODZAJ=\"K\""},
                                 {"DOKMPRAP.NTX", "FIELD->KOMPRAP+str(FIELD->KOMPRAPLP,5)", "RODZAJ=\"K\""}};
// Several fills depend on other fields of the record: WARTOSCDO on WARTOSC and both rates,
// KURS_ROZOD and KURS_ROZDO on KURSOD and KURSDO, and the numeric ids on their character forms.
// With both rates at their default of 0.0001, the two later rates get 0.0001 as well.
constexpr FieldRow kDzapFields[] = {
    {"DOKIDOD", 'C', 5, 0},
    {"DOKIDDO", 'C', 5, 0},
    {"DATA", 'D', 8, 0},
    {"WARTOSC", 'N', 17, 2},
    {"WARTOSCDO", 'N', 17, 2, fill_expr("KURS_KURS(FIELD->WARTOSC,FIELD->KURSOD,FIELD->KURSDO)")},
    {"KURSOD", 'N', 15, 8, fill_const("0.0001")},
    {"KURSDO", 'N', 15, 8, fill_const("0.0001")},
    {"DOKIDNOTY", 'C', 5, 0, fill_expr(kEmptyId)},
    {"NRDOW", 'C', 6, 0},
    {"NR_POZ", 'C', 6, 0},
    {"RODZAJ", 'C', 1, 0},
    {"UZ_ZMIANA", 'C', 2, 0},
    {"RODZOP", 'C', 2, 0},
    {"ROZNICAKUR", 'N', 17, 2, fill_const("0")},
    {"NDOKIDOD", 'N', 13, 0, fill_expr("KONWERTID(FIELD->DOKIDOD)")},
    {"NDOKIDDO", 'N', 13, 0, fill_expr("KONWERTID(FIELD->DOKIDDO)")},
    {"NDOKIDNOTY", 'N', 13, 0, fill_expr("KONWERTID(FIELD->DOKIDNOTY)")},
    {"KURS_ROZOD", 'N', 15, 8, fill_expr("FIELD->KURSOD")},
    {"KURS_ROZDO", 'N', 15, 8, fill_expr("FIELD->KURSDO")},
    {"KOMPRAP", 'C', 6, 0},
    {"KOMPRAPLP", 'N', 5, 0},
    {"DOKIDZAPL", 'C', 5, 0, fill_expr(kEmptyId)},
    {"NDOKIDZAPL", 'N', 13, 0, fill_const("0")},
    {"DAT_ZMIANA", 'D', 8, 0}};

// DOBR alone carries a completing function, so it alone writes out the 0 and false before it. KA
// is the one row outside class 06_BA6.
constexpr TableRow kKeZaplatyRows[] = {
    bare_row(60, "ZA", "FAKTURYZ.DBF", kBa6),
    {58, "KA", nullptr, nullptr, "KASY.DBF", nullptr, "06_KAS", kKasyIdx, kKasyFields},
    bare_row(59, "OD", "ODSETKI.DBF", kBa6),
    bare_row(61, "RZ", "ROZLICZX.DBF", kBa6),
    {65, "DOBR", nullptr, nullptr, "DOKOBROT.DBF", nullptr, kBa6, kDobrIdx, kDobrFields, 0, false, complete_dobr},
    {64, "IDOBR", nullptr, nullptr, "IDOBROT.DBF", nullptr, kBa6, kIdobrIdx, kIdobrFields},
    {66, "DZAP", nullptr, nullptr, "DOKZAPLA.DBF", nullptr, kBa6, kDzapIdx, kDzapFields},
    {67, "RKASOWY", nullptr, nullptr, "RKASOWY.DBF", nullptr, kBa6, kRkasowyIdx, kRkasowyFields},
    bare_row(68, "OPK", "OPERKAS.DBF", kBa6),
    bare_row(69, "DEKR", "DEKRETY.DBF", kBa6),
    {245, "DEROD", nullptr, nullptr, "DEROD.DBF", nullptr, kBa6, kDerodIdx, kDerodFields},
    bare_row(255, "FIFO", "FIFO.DBF", kBa6),
};

}  // namespace

// Creates the module on the first call without running complete_dobr(), so the user's document
// kinds are not read here.
const CatalogModule& ke_zaplaty() {
    static const CatalogModule m{"KE_ZAPLATY", kKeZaplatyRows, false};
    return m;
}

}  // namespace hr::catalog
