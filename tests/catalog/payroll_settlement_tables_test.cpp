// The catalogue entries of the payroll, cash, customer, settlement and warehouse tables this module opens, archives
// or creates, against their descriptions (written out by hand in the notation of personnel_expected.hpp), and the
// other modules' rows by id, alias, DBF and class, with the answer of the chain for the ids two modules define.
#include "catalog/tables/row_functions.hpp"
#include "catalog_fixture.hpp"
#include "other_tables_expected.hpp"
#include "runtime/format/strings.hpp"

namespace {

using rt::Value;

// One row of the hand-written table, filled by position, so a member moved or inserted here shifts
// the meaning of each row's initialisers. Absent texts are written as kNil, not as a null pointer,
// because the tests compare these members with std::string.
struct Expected {
    // Passed to KELPFILE to fetch the descriptor under test. The test of the other modules' tables
    // also searches for it, to tell which ids are described in full here.
    int id;
    const char* alias;
    const char* folder_var;      // "<nil>" none
    const char* default_folder;  // "<nil>" none
    const char* dbf;
    const char* data_class;  // "<nil>" none
    // One text per index in the form index_text() builds: file, key and, where there is one, " FOR
    // " with the condition. The sequence counts, because the whole vector is compared; the element
    // at position 0 is the table's order 1.
    std::vector<std::string> indexes;
    // All fields in one string, in table order, with a single space between them. Where a literal
    // is split over source lines, the space before the closing quote is that separator; losing it
    // would run two fields together and fail the comparison.
    const char* fields;
    // Compared with the descriptor's flag and nothing more. The flag alone does not tell what the
    // letter A does: it is true for both 58 and 160, yet the upgrade test expects A to create the
    // first and refuse the second.
    bool owner_creates;
};

// Spelled with angle brackets so that an absent value stays distinct from one that is present but
// empty; item_text() produces the same text from an empty optional.
const char* const kNil = "<nil>";
// The backslashes are doubled only for C++, and the trailing one belongs to the value: the folder
// is compared character by character.
const char* const kKad = "\\TQ\\KADPLA\\";

// Built once, on the first call, and shared read-only by the tests. Rows are found by id, never by
// position, so they may stand in any sequence. Names such as Lrrmmss.DBF are expected literally,
// with the letters still in place of digits. In the KCNAZWY row the \x01 escape is one character
// and ends only because an escaped quote follows; a hex digit put right after it would be absorbed
// into the escape.
const std::vector<Expected>& expected() {
    static const std::vector<Expected> t = {
        {160,
         "TY",
         "DIRTY",
         kKad,
         "TYPY.DBF",
         "00_ZA2",
         {"TYPY.NTX _FIELD->WSK+_FIELD->RODZAJ+_FIELD->TYP"},
         "P_URL:C1* STAWKAPROC:N5.1* P_ST:C1* P_ZDR:C1* PRZEP:C1* ALG:C3 P_CHOR:C1* P_PIT:C1*",
         true},
        {162,
         "MP",
         "DIRMP",
         kKad,
         "Lrrmmss.DBF",
         "00_ZA2",
         {"Lrrmmssi.NTX FIELD->NREWID", "Lrrmmssn.NTX FIELD->NAZWISKO+FIELD->IMIE",
          "Lrrmmssj.NTX FIELD->DZIAL+FIELD->NREWID", "Lrrmmsso.NTX FIELD->DZIAL+FIELD->NAZWISKO"},
         "",
         false},
        {159,
         "MT",
         "DIRMP",
         kKad,
         "Lrrmmss_.DBF",
         "00_ZA2",
         {"Lrrmmss_.NTX _FIELD->NREWID+_FIELD->WSK+_FIELD->RODZAJ+_FIELD->TYP+dtos(_FIELD->DATA)",
          "LrrmmssR.NTX _FIELD->WSK+_FIELD->RODZAJ+_FIELD->TYP+_FIELD->NREWID"},
         "P_ST:C1* P_ZDR:C1* P_CHOR:C1* P_PIT:C1*",
         true},
        {235,
         "MA",
         "DIRMP",
         kKad,
         "LrrmmssA.DBF",
         "00_ZA2",
         {"LrrmmssA.NTX _FIELD->NREWID+dtos(_FIELD->DATA1)", "LrrmmssB.NTX _FIELD->NREWID+dtos(_FIELD->DATAAB)"},
         "NREWID:C6 TYP_ABSEN:C2 DATAAB:D DATA1:D DATA2:D KODCH:C2 TYPCH:C2 RBG:N7.2 DNIPRACY:N3 DNI:N3",
         false},
        {246,
         "WYR",
         "DIRPL",
         kKad,
         "ZASWYR.DBF",
         "00_ZA2",
         {"ZASWYRL.NTX FIELD->NREWID+FIELD->STU+FIELD->RRMM+FIELD->SLP+FIELD->PSTU+FIELD->PRRMM+FIELD->PSLP",
          "ZASWYRT.NTX FIELD->STUW+FIELD->RMWYPL+FIELD->NREWID+FIELD->PTYPZAS",
          "ZASWYRR.NTX FIELD->NREWID+FIELD->PSTU+FIELD->PRRMM+FIELD->PSLP+FIELD->PTYPZAS"},
         "NREWID:C6 STU:C1 RRMM:C4 SLP:C2 STUW:C1 RMWYPL:C4 PSTU:C1 DWYPL:D PRRMM:C4 PSLP:C2 PDWYPL:D PTYPZAS:C2 "
         "PDNIZAS:N3 PPODSTZ:N13.2 PPODSTP:N13.2 PWARTOSCZ:N13.2 PWARTOSCP:N13.2 PZASWYR:N13.2 PDATAOD:D PDATADO:D "
         "PODSETKI:N13.2 MACPODST:N13.2 MACEMPR:N5.2 MACEMKW:N13.2 MACREPR:N5.2 MACREKW:N13.2 DNIMACZUS:N3",
         false},
        {161,
         "PLKARTAP",
         "DIRKA",
         kKad,
         "KARTAP.DBF",
         "00_ZA2",
         {"KARTAPR.NTX _FIELD->NRRAP+_FIELD->NREWID+DTOS(_FIELD->DATAW)+_FIELD->PRACA",
          "KARTAPK.NTX _FIELD->NRZLECN+_FIELD->NREWID",
          "KARTAPL.NTX _FIELD->NRLISTY+_FIELD->NREWID+DTOS(_FIELD->DATAW)",
          "KARTAPE.NTX _FIELD->NREWID+DTOS(_FIELD->DATAW)", "KARTAPN.NTX _FIELD->NRNAP+_FIELD->NRKAWY"},
         "AKORD:C1* ILOSCW:N14.4 UWAGA:C40 CPZ:N4.2 NRNAP:C8 RBG:N7.2 PRACA:C8",
         true},
        {175,
         "CZYNNOSC",
         "DIRKA",
         kKad,
         "CZYNNOSC.DBF",
         "00_ZA2",
         {"CZYNNOSC.NTX _FIELD->SYMBOL"},
         "AKORD:C1 SYMBOL:C8 OPISCZ:C20 GRUPA:C1 CPZ:N4.2 ILOSCW:N14.4 JEDN:C6 STAWKACZ:N7.2 UWAGA:C40 WKP:N6.2 "
         "RBG:N7.2",
         false},
        {153,
         "RACHZLEC",
         kNil,
         kKad,
         "RACHZLEC.DBF",
         "00_ZA2",
         {"RACHZLEC.NTX _FIELD->NREWID+_FIELD->TypRach+DToS(_FIELD->DataRach)+_FIELD->NrUmRach",
          "RACH2.NTX _FIELD->TypRach+DToS(_FIELD->DataRach)+_FIELD->NrUmRach",
          "RACH3.NTX _FIELD->Stu+_FIELD->RRMM+_FIELD->SLP+_FIELD->TypRach+_FIELD->NrEwid"},
         "",
         false},
        {154,
         "ZLECENIA",
         kNil,
         kKad,
         "ZLECENIA.DBF",
         "00_ZA2",
         {"ZLECENIA.NTX _FIELD->RodzUm+_FIELD->NREWID+Str(Descend(_FIELD->DataZak))+_FIELD->NrUmowy",
          "ZLEC2.NTX _FIELD->NREWID+_FIELD->RodzUm+DToS(DataZak)+_FIELD->NrUmowy",
          "ZLEC3.NTX _FIELD->RodzUm+_FIELD->NrUmowy"},
         "",
         false},
        {58,
         "KA",
         kNil,
         kNil,
         "KASY.DBF",
         "06_KAS",
         {"KASABANK.NTX if(FIELD->CZYBANK,\"B\",\"K\")+FIELD->KASA"},
         "WALUTA:C3* CZYBANK:L* KONTO:C13 NRRACHB:C40 NAZWA:C40 KASA:C3 DOMYSLNE:L AUTORAPORT:N1* KREDYTOWY:L* "
         "AKTYWNY:L* RS_VAT:C3 VAT:L*",
         false},
        {33,
         "KL",
         kNil,
         kNil,
         "KLIENCI.DBF",
         "04_BA0",
         {"KLIENCIK.NTX FIELD->KLIENT", "KLIENCIM.NTX FIELD->MIASTO+FIELD->KLIENT",
          "KLDOSTAW.NTX FIELD->KLIENT FOR FIELD->DOSTAWCA", "KLODBIOR.NTX FIELD->KLIENT FOR FIELD->ODBIORCA",
          "KLRODZAJ.NTX FIELD->KLRODZAJ+FIELD->KLIENT FOR !EMPTY(FIELD->KLRODZAJ)", "KLNIP.NTX cyfry(FIELD->NIP)",
          "KLNRKONT.NTX FIELD->NUMER_K", "KLIROZR.NTX FIELD->KLIENT FOR FIELD->DOROZRACH",
          "KLFILIE.NTX FIELD->CENTRALA+FIELD->TEAM+FIELD->KLIENT FOR !EMPTY(FIELD->CENTRALA)",
          "KLOPIEKUN.NTX FIELD->TEAM+FIELD->KLIENT", "KLNRRB1.NTX cyfry(FIELD->NRRACHBANK)"},
         "PESEL:C11 REGON:C9 NIP:C14 ROZRACH:C1 UWAGI:C30 NUMER_K:C13 KREDYTNA:N17.2 KREDYTZO:N17.2 DOSTAWCA:L "
         "ODBIORCA:L KLRODZAJ:C1 TELEFON:C40 NRRACHBANK:C80* KONTO:C80 KOD_RAB:C2 BEZFAK:C1 GMINA:C20 POWIAT:C30 "
         "TELEX:C50 WWW:C40 OSWODB:L OSWDATA:D OSWDATADO:D PFRON:L PFRDATA:D PFRDATADO:D PCHRON:L FORMAZAP:C3 "
         "DOROZRACH:L* CENTRALA:C15 TEAM:C10 MIASTO:C25 AW_KODPOCZ:C10 AW_MIASTO:C25 AW_ULICA:C50 KRAJ:C20* "
         "WALUTA:C3* UWAGI_SK:C53 DNDLUG:N3 UE_KRAJ:C2 DNDLUGK:N3* DATAPOCZ:D ZGODA:L NR_UZYTK1:C2 CENANAWZ:L* "
         "RODZCENY:C1 BANKFA:C3 FORMFA:C12 NKOPIE:N2 KONC1OD:D KONC1DO:D KONC2OD:D KONC2DO:D KONC3OD:D KONC3DO:D "
         "KONC4OD:D KONC4DO:D ILN:C13 SPRZAM:C1 DOD:C1 OPKWP:C2 OPKWY:C2 OPBWP:C2 OPBWY:C2 RODZFA:C2 RODZDO:C2 "
         "CENAPOD:C1* EXPORT:C1* CENAM:N2* FAKELOD:D FAKELDO:D DOAKCW:L ZWAKCW:C1 NAZWA1:C45 NAZWA2:C45 NAZWA3:C45 "
         "KONC1:C10 KONC2:C10 KONC3:C10 KONC4:C10 SRTRAN:C3 MKASOWA:L DATZGO:D NRDOWOS:C10 JPK_TP:L",
         true},
        {259,
         "IMPKL",
         "\\TQ\\INSTAL\\",
         "\\TQ\\INSTAL\\",
         "IMPKL.DBF",
         kNil,
         {"IMPKLR.NTX FIELD->RACHUNEK+FIELD->KLIENT", "IMPKL.NTX FIELD->KLIENT+FIELD->RACHUNEK"},
         "KLIENT:C15 RACHUNEK:C80 OPER_WPL:C2 OPER_WYPL:C2",
         false},
        {64, "IDOBR", kNil, kNil, "IDOBROT.DBF", "06_BA6", {"ID.NTX FIELD->DOKID"}, "DOKID:C5", false},
        {245,
         "DEROD",
         kNil,
         kNil,
         "DEROD.DBF",
         "06_BA6",
         {"DERODR.NTX FIELD->RODZAJ+FIELD->STRONA"},
         "RODZAJ:C2 NAZWA:C40 STRONA:C1 TRESC:C40 KASA_BANK:C1 OPERACJA:C2",
         false},
        {67,
         "RKASOWY",
         kNil,
         kNil,
         "RKASOWY.DBF",
         "06_BA6",
         {"RKASRAPO.NTX LEFT(DTOS(FIELD->ODDATY),4)+FIELD->IDENT",
          "RKASDATA.NTX LEFT(DTOS(FIELD->ODDATY),4)+LEFT(FIELD->IDENT,3)+DTOS(FIELD->ODDATY)",
          "RKASDATN.NTX LEFT(DTOS(FIELD->ODDATY),4)+LEFT(FIELD->IDENT,3)+DTOS(FIELD->ODDATY) FOR "
          "EMPTY(FIELD->UZ_ZAMYK)",
          "RKASKASA.NTX LEFT(FIELD->IDENT,3)+LEFT(DTOS(FIELD->ODDATY),4)+RIGHT(FIELD->IDENT,3)",
          "RKASORY.NTX LEFT(DTOS(FIELD->ODDATY),4)+FIELD->ORYG_NR",
          "RKASKAS1.NTX LEFT(FIELD->IDENT,3)+DTOS(FIELD->ODDATY)+RIGHT(FIELD->IDENT,3)"},
         "IDENT:C6 ODDATY:D DODATY:D BILANS:N17.2 WINIEN:N17.2 MA:N17.2 BILANSS:N17.2 WINIENS:N17.2 MAS:N17.2 "
         "UZ_ZAMYK:C2 UZ_KSIE:C2 DATA_K:D DZIENNIK:C3 KURS_WYPL:N16.8* UZ_ZMIANA:C2 DAT_ZMIANA:D ORYG_NR:C10*",
         false},
        {65,
         "DOBR",
         kNil,
         kNil,
         "DOKOBROT.DBF",
         "06_BA6",
         {"DOKOID.NTX FIELD->DOKID", "DOKOKLI.NTX FIELD->KLIENT+DTOS(FIELD->DATA)",
          "DOKOKLIN.NTX FIELD->KLIENT+DTOS(FIELD->DATA) FOR !EQ(FIELD->WARTOSC,FIELD->ROZLICZONE)",
          "DOKORKAS.NTX LEFT(DTOS(FIELD->DATA),4)+FIELD->IDENT+STR(FIELD->RAPORTLP,5) FOR "
          "FIELD->RODZAJ$\"KP.KW.PP.PO.IP.IW.PW.PM.SP.SO.VP.VO\"",
          "DOKODOK.NTX LEFT(DTOS(FIELD->DATA),4)+FIELD->IDENT+FIELD->RODZAJ+FIELD->DOKUMENT FOR "
          ".not.FIELD->RODZAJ$\"KP.KW.PP.PO.IP.IW.PW.PM.SP.SO.VP.VO\"",
          "DOKORKAD.NTX RK1DOBR(FIELD->DATA,FIELD->IDENT,FIELD->RODZAJ)+FIELD->DOKUMENT FOR "
          "FIELD->RODZAJ$\"KP.KW.PP.PO.IP.IW.PW.PM.SP.SO.VP.VO\"",
          "DOKOKASA.NTX LEFT(FIELD->IDENT,3)+LEFT(DTOS(FIELD->DATA),4)+RIGHT(FIELD->IDENT,3)+STR(FIELD->RAPORTLP,5) "
          "FOR FIELD->RODZAJ$\"KP.KW.PP.PO.IP.IW.PW.PM.SP.SO.VP.VO\"",
          "DOKOKDAT.NTX LEFT(FIELD->IDENT,3)+LEFT(DTOS(FIELD->DATA),4)+RIGHT(FIELD->IDENT,3)+DTOS(FIELD->DATA) FOR "
          "FIELD->RODZAJ$\"KP.KW.PP.PO.IP.IW.PW.PM.SP.SO.VP.VO\"",
          "DOKRODZ.NTX FIELD->KLIENT+FIELD->RODZAJ",
          "DOKDRD.NTX FIELD->RODZAJ+FIELD->DOKUMENT FOR .not.FIELD->RODZAJ$\"KP.KW.PP.PO.IP.IW.PW.PM.SP.SO.VP.VO\"",
          "DOKOMA.NTX FIELD->KLIENT+DTOS(FIELD->DATA) FOR FIELD->RODZAJ$\"FA.KF.KW.IW.PP.NW.AW.BW.FW.RD.PF.PM.SP.VP\"",
          "DOKOMAN.NTX FIELD->KLIENT+DTOS(FIELD->DATA) FOR "
          "FIELD->RODZAJ$\"FA.KF.KW.IW.PP.NW.AW.BW.FW.RD.PF.PM.SP.VP\".and.!EQ(FIELD->WARTOSC,FIELD->ROZLICZONE)",
          "DOKOWN.NTX FIELD->KLIENT+DTOS(FIELD->DATA) FOR "
          "FIELD->RODZAJ$\"FU.FO.DO.KD.KP.IP.PO.NO.AM.BM.FP.RF.PD.PW.SO.VO\"",
          "DOKOWNN.NTX FIELD->KLIENT+DTOS(FIELD->DATA) FOR "
          "FIELD->RODZAJ$\"FU.FO.DO.KD.KP.IP.PO.NO.AM.BM.FP.RF.PD.PW.SO.VO\".and.!EQ(FIELD->WARTOSC,FIELD->"
          "ROZLICZONE)",
          "DOKODA.NTX LEFT(FIELD->IDENT,3)+DTOS(FIELD->DATA) FOR "
          "FIELD->RODZAJ$\"KP.PO.IP.SO.VO\".and.!EQ(FIELD->WARTOSC,FIELD->DOFIFO)"},
         "DOKID:C5 IDENT:C6 RAPORTLP:N5 DOKUMENT:C14 ORYGINAL:C40 ORYGDATA:D KLIENT:C15 RODZAJ:C2 DATA:D TERMIN:D "
         "TRESC:C40 NAZWA:C40 WARTOSC:N17.2 ROZLICZONE:N17.2 WALUTA:C3* KURS:N15.8* RODZOP:C2 UZ_ZMIANA:C2 "
         "UZ_EMISJA:C2 UZ_ZAMYK:C2 KSIE:C4 KONTO_P:C13 KONTO_4:C13 DATA_WPL:D DOKIDZAL:C5* NDOKID:N13* "
         "NDOKIDZAL:N13* UMOWA:C14 NRZAMOW:C15 ZALICZKA:N17.2 R_ODS:C1 D_CARGO:C5 KAUCJA_B:N17.2 DAT_ZMIANA:D "
         "PLATNIK:C15 DOFIFO:N17.2 VAT:N17.2 VAT_MPP:N17.2 NIP:C14 DOKIDMPP:C5* NDOKIDMPP:N13*",
         false},
        {66,
         "DZAP",
         kNil,
         kNil,
         "DOKZAPLA.DBF",
         "06_BA6",
         {"DOKOIDOD.NTX FIELD->DOKIDOD", "DOKOIDDO.NTX FIELD->DOKIDDO",
          "DOKOIDNO.NTX FIELD->DOKIDNOTY FOR !EMPTY(FIELD->DOKIDNOTY)",
          "DOKIDODK.NTX DTOS(FIELD->DATA)+FIELD->DOKIDOD FOR RODZAJ=\"K\"",
          "DOKIDDOK.NTX DTOS(FIELD->DATA)+FIELD->DOKIDDO FOR RODZAJ=\"K\"",
          "DOKMPRAP.NTX FIELD->KOMPRAP+str(FIELD->KOMPRAPLP,5) FOR RODZAJ=\"K\""},
         "DOKIDOD:C5 DOKIDDO:C5 DATA:D WARTOSC:N17.2 WARTOSCDO:N17.2* KURSOD:N15.8* KURSDO:N15.8* DOKIDNOTY:C5* "
         "NRDOW:C6 NR_POZ:C6 RODZAJ:C1 UZ_ZMIANA:C2 RODZOP:C2 ROZNICAKUR:N17.2* NDOKIDOD:N13* NDOKIDDO:N13* "
         "NDOKIDNOTY:N13* KURS_ROZOD:N15.8* KURS_ROZDO:N15.8* KOMPRAP:C6 KOMPRAPLP:N5 DOKIDZAPL:C5* NDOKIDZAPL:N13* "
         "DAT_ZMIANA:D",
         false},
        {71,
         "KC",
         kNil,
         kNil,
         "KC.DBF",
         "05_BA1",
         {"KC.NTX FIELD->SWW", "KCN.NTX UPPER(FIELD->NAZWA)", "KCS.NTX FIELD->SIGP",
          "KCO.NTX FIELD->SWW FOR !EMPTY(FIELD->WSK_OP)",
          "KC5.NTX FIELD->SWW FOR FIELD->TOWAR==\"N\".OR.FIELD->STANAKT>0",
          "KC6.NTX UPPER(FIELD->NAZWA) FOR FIELD->TOWAR==\"N\".OR.FIELD->STANAKT>0"},
         "RODZT:C10 KONTOMAT:C3 NAZWA:C40 NAZWA1:C40 DATAPOCZ:D DATAROZ:D DATAPRZY:D CENAZA:N17.2 CENAHB:N17.2 "
         "CENAH:N17.2 CENAD:N17.2 CENAAKT:N17.2 CENA_ZL:N17.2 K_POB:C2 K_VAT:C2 UWAGI:C30 CENA_WAL:N13.2 WALUTA:C3 "
         "TOWAR:C1 SWW_KU:C14 K_MAD:C2 K_MAH:C2 SIGP:C25 DOSTAWCA:C15 JEDNMIARY:C6 JEDNMIARY2:C6 JEDNMIARY3:C6 "
         "PRZEL_JM2:N10.4 PRZEL_JM3:N10.4 WSK_MIG:L CENAM:N17.2 DATZMCEN:D ZMCEN:C10* K_MAM:C2 WSK_OP:L "
         "OPAK:C(SWW.SWW) IL_OPAK:N4 WAGA:N12.3 KUBATURA:N12.3 AKTYWNY:L KODCN:C8 KRAJPOCH:C2 JMUE:C1 KCKONTO4:C13 "
         "DOD:C5 BEZRAB:N6.2 K_FUN:C2 P_AKCW:N9.4 P_TONA:N9.4* VATOO:L KONCES:L TOWARUE:L LASTUZ:C2 DATZMIA:D "
         "VATOOLIM:L CENAJP:N17.2 ILOSCJP:N13.3 SKROTJP:C6 UWAGI_SK:C53 WAGAT:N9.4 WAGAA:N9.4 WAGAP:N9.4 WSK_MPP:L "
         "GTU:C2",
         true},
        {18,
         "KCNAZWY",
         kNil,
         kNil,
         "KCNAZWY.DBF",
         "05_BA2",
         {"KCNAZWY.NTX FIELD->SWW+KRAJP+NR FOR FIELD->NR==\"\x01\"", "KCNAZW2.NTX FIELD->SWW+KRAJP+NR"},
         "SWW:C5 KRAJP:C2 NR:C1 OPISPOZ:C50",
         false},
    };
    return t;
}

// Returns a std::string, so that EXPECT_EQ against a const char* compares the characters and not
// two addresses.
std::string item_text(const std::optional<std::string>& s) { return s ? *s : std::string(kNil); }

// A size is either a number or the name of a field it is taken from. The OPAK field of table 71 is
// the example: both of its sizes refer to SWW, which gives "SWW" twice.
std::string size_text(const hr::FieldSize& s) { return s.by_name() ? s.field : std::to_string(s.value); }

// A field in the notation of the table above.
std::string field_text(const hr::FieldEntry& f) {
    // Starts with name and type letter, as in "DATAAB:D"; the size and the star are added only
    // where they apply.
    std::string t = f.name + ":" + f.type;
    // Only character and numeric fields carry a size in the notation. Dates, logicals and other
    // types stay bare, so a wrong length on one of those would not show up in this comparison.
    if (f.type == 'C' || f.type == 'N') {
        // One size given by name is enough to put both in brackets, as in OPAK:C(SWW.SWW). With
        // two plain numbers a zero decimal count is dropped: length 17 with 2 decimals gives
        // "17.2", length 40 with 0 gives "40".
        if (f.len.by_name() || f.dec.by_name())
            t += "(" + size_text(f.len) + "." + size_text(f.dec) + ")";
        else
            t += std::to_string(f.len.value) + (f.dec.value ? "." + std::to_string(f.dec.value) : "");
    }
    // The star tells only that the field has a fill for upgraded records, not what the fill is. A
    // changed fill expression passes here; the resulting values are checked for some tables by the
    // upgrade tests.
    return t + (f.fill.empty() ? "" : "*");
}

// Leaves out the unique flag, which is why the descriptor test checks it separately.
std::string index_text(const hr::IndexEntry& e) {
    return e.file + " " + e.key + (e.for_cond.empty() ? "" : " FOR " + e.for_cond);
}

// Adds nothing to the common fixture; it gives these tests a suite name of their own.
class PayrollSettlementTables : public CatalogFixture {};

// Turns each descriptor into the notation of expected() and compares text with text, so a failure
// prints both sides in readable form. The EXPECT checks let one run report every differing part of
// a row.
TEST_F(PayrollSettlementTables, DescriptorsAsDescribed) {
    for (const Expected& e : expected()) {
        // Lasts until the end of the iteration and adds the id to each failure in it, since the
        // compared texts alone do not name the table.
        SCOPED_TRACE("id " + std::to_string(e.id));
        auto d = hr::KELPFILE(e.id);
        // Must come before the first use of d, which may hold nothing for an unknown id. A failure
        // here leaves the whole test, so the rows after it are not checked in that run.
        ASSERT_TRUE(d);
        EXPECT_EQ(item_text(d->alias), e.alias);
        EXPECT_EQ(item_text(d->folder), e.folder_var);
        EXPECT_EQ(item_text(d->default_folder), e.default_folder);
        EXPECT_EQ(d->dbf, e.dbf);
        EXPECT_EQ(item_text(d->data_class), e.data_class);
        std::vector<std::string> idx;
        for (const auto& i : d->indexes) idx.push_back(index_text(i));
        // Comparing whole vectors catches a missing, an extra and a reordered index alike. Order
        // matters to callers that select by number, such as the upgrade test's order_for(14),
        // which matches indexes[13].
        EXPECT_EQ(idx, e.indexes);
        std::string fields;
        // The space goes before each field except the first, so the text has no trailing blank
        // that the expected string would lack.
        for (const auto& f : d->fields) fields += (fields.empty() ? "" : " ") + field_text(f);
        EXPECT_EQ(fields, e.fields);
        EXPECT_EQ(d->owner_creates, e.owner_creates);
        // None of the tables described here has a unique index. The file name is streamed because
        // the trace gives only the id.
        for (const auto& i : d->indexes) EXPECT_FALSE(i.unique) << i.file;
    }
}

// Checks less than the test above: only alias, DBF and class for each row, then which module wins
// for an id that two of them define.
TEST_F(PayrollSettlementTables, OtherModulesRowsAndTheChainsAnswer) {
    for (const OtherRow& r : other_rows()) {
        SCOPED_TRACE(std::string(r.module) + " " + std::to_string(r.id));
        // The invoice and contract catalogues answer only while the extended switch is on; the fixed assets
        // answer their shared ids only while it is off.
        const std::string module = r.module;
        // Set on every pass, to false as well as to true, and before the lookup, because the
        // answer depends on the switch at the moment KELPFILE is called. Setting it only for the
        // two extended modules would let their state leak into the next row.
        hr::OPUM(module == "KE_FAKTURY" || module == "KE_UMOWY");
        auto d = hr::KELPFILE(r.id);
        ASSERT_TRUE(d);
        EXPECT_EQ(item_text(d->alias), r.alias);
        EXPECT_EQ(d->dbf, r.dbf);
        // An absent class becomes the value_or default here and not "<nil>", so other_rows() marks
        // a missing class differently from expected().
        EXPECT_EQ(d->data_class.value_or(""), r.data_class);
    }
    hr::OPUM(false);
    // The chain's answer for the ids two modules define.
    const struct {
        // The same id may appear twice, once for each state of the switch: 91 answers DOKRUCH with
        // it off and OFERTY with it on. 101 is checked only with it on.
        int id;
        bool extended;
        const char* alias;
    } shared[] = {{91, false, "DOKRUCH"}, {91, true, "OFERTY"}, {96, false, "ROCZ"}, {96, true, "PROFORN"},
                  {100, false, "PLAM"},   {100, true, "FAW"},   {101, true, "FAWP"}, {103, false, "KST"},
                  {103, true, "FX"},      {104, false, "KRST"}, {104, true, "FXP"}};
    for (const auto& s : shared) {
        // Has to precede the lookup, since neighbouring rows ask for the same id and differ only
        // in this switch.
        hr::OPUM(s.extended);
        auto d = hr::KELPFILE(s.id);
        // There is no SCOPED_TRACE in this loop, so the id is streamed into the messages by hand.
        ASSERT_TRUE(d) << s.id;
        EXPECT_EQ(item_text(d->alias), s.alias) << s.id << (s.extended ? " extended" : "");
    }
}

// Relies on the descriptor alone: a table that is only known by name must list neither fields nor
// indexes. No file is opened or created.
TEST_F(PayrollSettlementTables, OtherModulesTablesAreNeverCreatedOrUpgradedHere) {
    for (const OtherRow& r : other_rows()) {
        // The same rule as in the previous test: without the right switch state, a shared id would
        // return the other module's descriptor.
        hr::OPUM(std::string(r.module) == "KE_FAKTURY" || std::string(r.module) == "KE_UMOWY");
        auto d = hr::KELPFILE(r.id);
        ASSERT_TRUE(d);
        // An id can stand in both lists. Such a table has its fields and indexes checked against
        // expected() by the first test, so it must be exempt from the emptiness check below.
        bool described = std::find_if(expected().begin(), expected().end(),
                                      [&](const Expected& e) { return e.id == r.id; }) != expected().end();
        // 225 is exempted by number, as it has no row in expected(). A table that gains a full
        // description should get a row there instead of another exception here.
        if (!described && r.id != 225) {
            EXPECT_TRUE(d->fields.empty() && d->indexes.empty()) << r.id;
        }
    }
}

// These DBF names are not fixed: KELPFILE puts them together from memory variables when it is
// called, so both privates are declared before the first lookup.
TEST_F(PayrollSettlementTables, FinanceFilesAreNamedByTheCataloguePrivates) {
    rt::memvars().declare_private("AZB", Value(std::string("ALG01")));
    rt::memvars().declare_private("NAZWADBF", Value(std::string("RAPORT")));
    // AZB holds "ALG01" and the entry adds its own extension, giving "ALG01.ALG".
    EXPECT_EQ(hr::KELPFILE(141)->dbf, "ALG01.ALG");
    // 140 and 144 share the private NAZWADBF and differ only in extension, so "RAPORT" yields
    // RAPORT.RIF here and RAPORT.EDY below.
    EXPECT_EQ(hr::KELPFILE(140)->dbf, "RAPORT.RIF");
    EXPECT_EQ(hr::KELPFILE(144)->dbf, "RAPORT.EDY");
}

// The document kinds the user defines follow each side's list directly, so the conditions of orders 11 to 14 change
// with them.
TEST_F(PayrollSettlementTables, UserDefinedKindsJoinTheDocumentConditions) {
    // Registered before the lookup, because the conditions are composed while the descriptor is
    // built. Each kind in the returned list ends with a full stop, the separator of the built-in
    // lists.
    rt::functions().add("GETDRDMALIST", [](std::span<Value>) { return Value(std::string("XX.")); });
    rt::functions().add("GETDRDWNLIST", [](std::span<Value>) { return Value(std::string("YY.ZZ.")); });
    auto d = hr::KELPFILE(65);
    ASSERT_TRUE(d);
    // Positions count from zero, so indexes[10] is order 11. The built-in list ends in "VP" with
    // no full stop and the user's "XX." follows at once, giving "VPXX."; the $ operator looks for
    // a substring, so both VP and XX are still found.
    EXPECT_EQ(d->indexes[10].for_cond, "FIELD->RODZAJ$\"FA.KF.KW.IW.PP.NW.AW.BW.FW.RD.PF.PM.SP.VPXX.\"");
    // The user's kinds must land inside the quoted list, before the closing quote and the .and.
    // part; appended to the end of the whole condition they would break the expression.
    EXPECT_EQ(
        d->indexes[11].for_cond,
        "FIELD->RODZAJ$\"FA.KF.KW.IW.PP.NW.AW.BW.FW.RD.PF.PM.SP.VPXX.\".and.!EQ(FIELD->WARTOSC,FIELD->ROZLICZONE)");
    // The other side takes its kinds from GETDRDWNLIST, here two at once, so "VO" is followed by
    // "YY.ZZ." and none of the first function's "XX." may appear.
    EXPECT_EQ(d->indexes[12].for_cond, "FIELD->RODZAJ$\"FU.FO.DO.KD.KP.IP.PO.NO.AM.BM.FP.RF.PD.PW.SO.VOYY.ZZ.\"");
}

}  // namespace
