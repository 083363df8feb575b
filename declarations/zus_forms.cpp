/*
 * Turns the current PRACOW record, rows of RODZINA and the payer's stores into the numbered text
 * fields of four insurance forms, and those fields into blocks for the KEDU writer. A form object
 * passes through three stages: a WYPEL function fills it, an accept function settles its choices
 * and identifier, and a FORM function writes its blocks without changing it. Filling reads
 * whatever records are current, so the caller positions the tables first. The identifier data is
 * stored in the form, so acceptance can decide it again without reading the table. Padded fields
 * count as empty only after trimming.
 */
#include "declarations/zus_forms.hpp"

#include "common/insurance_title.hpp"
#include "common/values.hpp"
#include "employees/card/header.hpp"
#include "employees/dictionaries/code_table.hpp"
#include "employees/dictionaries/countries.hpp"
#include "employees/disability/disability.hpp"
#include "employees/history.hpp"
#include "employees/today.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

rt::dbf::WorkArea& employee_table() { return rt::dbf::needed_area("PRACOW"); }

// An unknown field, a table at its end and a value that is not text come back as an empty string,
// so the fill functions can pad the result without checks of their own.
std::string field(rt::dbf::WorkArea& wa, std::string_view name) {
    const int i = wa.field_index(name);
    if (i < 0 || wa.eof()) return {};
    const Value v = wa.get(name);
    return v.is_text() ? v.text() : std::string();
}
rt::Date date_field(rt::dbf::WorkArea& wa, std::string_view name) {
    const int i = wa.field_index(name);
    if (i < 0 || wa.eof()) return {};
    const Value v = wa.get(name);
    return v.is_date() ? v.date() : rt::Date();
}

std::string emp(std::string_view name) { return field(employee_table(), name); }
rt::Date emp_date(std::string_view name) { return date_field(employee_table(), name); }

// Cut or padded to the width.
std::string fit(std::string_view s, int width) { return rt::fmt::padr(rt::fmt::left(s, width), width); }
using rt::fmt::trimmed;
std::string store_text(const Value& v) { return v.is_text() ? v.text() : std::string(); }
rt::Date store_date(const Value& v) { return v.is_date() ? v.date() : rt::Date(); }

std::string xml_date(rt::Date d) { return DDATAXML(d); }
// The later of the date and the floor; an empty date stays empty.
std::string floored(rt::Date d, rt::Date floor) { return d.empty() ? std::string() : xml_date(d < floor ? floor : d); }

// The insurer's code kept beside the firm's code, cut to `width`; blanks when the code is not in the dictionary.
std::string insurer_code_text(int type, std::string_view own_code, int width) {
    // Without a code the dictionary is not searched, but the field still gets its full width of
    // blanks, the same result as for a code that is not found.
    if (trimmed(own_code).empty()) return std::string(static_cast<std::size_t>(width), ' ');
    auto row = find_own_code(type, own_code);
    return fit(row ? row->dodat : std::string(), width);
}

void fill_payer(FormSection<9>& s) {
    // The hyphens go before the cut to ten: "123-456-78-90" gives "1234567890", while cutting
    // first would leave "123-456-78" and lose two digits. Fields 1 to 3 are the ones
    // payer_named_or_accepted tests for blanks.
    s[1] = fit(BEZ(store_text(KADPLA(10)), "-"), 10);
    s[2] = fit(store_text(KADPLA(11)), 14);
    s[3] = fit(store_text(ZUSMEM(7)), 11);
    s[4] = fit(store_text(ZUSMEM(9)), 1);
    s[5] = fit(BEZ(BEZ(store_text(ZUSMEM(10)), "-"), " "), 9);
    s[6] = fit(store_text(KADPLA(6)), 31);
    s[7] = fit(rt::upper(store_text(ZUSMEM(6))), 31);
    s[8] = fit(rt::upper(store_text(ZUSMEM(5))), 22);
    s[9] = xml_date(store_date(ZUSMEM(8)));
}

// Field 2 stays ten blanks. The employee's NIP is not written here and only takes part, through
// `id`, in the choice of fields 3 and 4, which are set together so that type and number agree.
void fill_insured(FormSection<7>& s, const IdentifierSource& id, bool flag) {
    s[1] = fit(emp("PESEL"), 11);
    s[2] = std::string(10, ' ');
    std::tie(s[3], s[4]) = additional_identifier(id, flag);
    s[5] = fit(emp("NAZWISKO"), 31);
    s[6] = fit(emp("IMIE"), 22);
    s[7] = xml_date(emp_date("D_UR"));
}

void fill_person(FormSection<4>& s) {
    s[1] = fit(emp("IMIE2"), 22);
    s[2] = fit(emp("NAZW_POPR"), 31);
    // The country is stored as the table names it ("Niemcy"), cut to 15: looked up as it stands. An empty one is
    // Poland, as the card shows it.
    const std::string stored = emp("KRAJ");
    // Only the comparison uses the trimmed upper-case name, so "Polska" and "POLSKA " both give
    // "POLSKIE". "Niemcy" fails the test and goes through its country code to the citizenship
    // text.
    const std::string country = rt::upper(trimmed(stored));
    if (country.empty() || country == "POLSKA")
        s[3] = fit("POLSKIE", 22);
    else
        s[3] = fit(PODAJOBYWKR(PODAJKODKR(stored), 22), 22);
    s[4] = fit(emp("PLEC"), 1);
}

// Postcode, town, commune, street, house, flat, phone, foreign postcode.
void fill_address(FormSection<8>& s, const char* prefix, bool with_phone) {
    // The prefix selects the group of card fields: "Z" reads ZKOD, ZMIASTO and so on, an empty
    // prefix reads KOD, MIASTO, the home address.
    const std::string p(prefix);
    s[1] = fit(emp(p + "KOD"), 5);
    s[2] = fit(emp(p + "MIASTO"), 26);
    s[3] = fit(emp(p + "GMINA"), 26);
    s[4] = fit(emp(p + "ULICA"), 30);
    s[5] = fit(emp(p + "NRDOM"), 7);
    s[6] = fit(emp(p + "NRMIE"), 7);
    s[7] = fit(with_phone ? emp("TELEFON") : std::string(), 12);
    s[8] = fit("", 12);
}

bool section_blank(const FormSection<8>& s, int upto) {
    for (int i = 1; i <= upto; ++i)
        if (!trimmed(s[i]).empty()) return false;
    return true;
}

// The registered address, or the home address with the phone when none is registered (the home block then
// holds nothing); otherwise the home address with the phone.
void fill_addresses(FormSection<8>& registered, FormSection<8>& home) {
    fill_address(registered, "Z", false);
    // Postcode to flat decide. One filled field among the six, such as the town, is enough to keep
    // the registered address as it stands.
    if (section_blank(registered, 6)) {
        fill_address(registered, "", true);
        // In a group run one form object is filled again for each employee, so the home block must
        // be overwritten here, or the previous employee's address would remain in it.
        for (int i = 1; i <= 8; ++i) home[i] = std::string(registered[i].size(), ' ');  // same widths, blank
    } else {
        fill_address(home, "", true);
    }
}

void fill_correspondence(FormSection<9>& s) {
    s[1] = fit(emp("KKOD"), 5);
    s[2] = fit(emp("KMIASTO"), 26);
    s[3] = fit(emp("KULICA"), 30);
    s[4] = fit(emp("KNRDOM"), 7);
    s[5] = fit(emp("KNRMIE"), 7);
    s[6] = fit("", 5);
    s[7] = fit("", 12);
    s[8] = fit("", 12);
    s[9] = fit("", 30);
}

std::string yes_no(std::string_view v) { return yes(v) ? "true" : "false"; }

// The identifier number: no blanks or "-", nine characters.
std::string document_number(std::string_view s) { return fit(BEZ(BEZ(s, " "), "-"), 9); }

// The values follow the order of `fields`; a number above N throws from FormSection's at().
template <int N>
Value section_values(const FormSection<N>& s, std::initializer_list<int> fields) {
    rt::Array a;
    for (int i : fields) a.emplace_back(s[i]);
    return Value::array(std::move(a));
}
template <int N>
Value all_of(const FormSection<N>& s) {
    rt::Array a;
    for (int i = 1; i <= N; ++i) a.emplace_back(s[i]);
    return Value::array(std::move(a));
}
// A six-character title code as {first four, fifth, sixth}.
Value split_title(std::string_view code) {
    // Padding comes first because substr throws when its start lies beyond the end: "0110" becomes
    // "0110  " and splits into "0110", " " and " ".
    const std::string c = fit(code, 6);
    return Value::array(rt::Array{Value(c.substr(0, 4)), Value(c.substr(4, 1)), Value(c.substr(5, 1))});
}
Value list(std::initializer_list<Value> items) { return Value::array(rt::Array(items)); }

const rt::Date kSocialFloor = rt::Date::from_ymd(1998, 12, 31);
const rt::Date kHealthFloor = rt::Date::from_ymd(1999, 1, 1);

}  // namespace

IdentifierSource zus_identifier_source() {
    // The values follow the member order of IdentifierSource. All five are strings, so a swapped
    // pair would still compile and would change which document is chosen.
    return {emp("PASPWZUS"), emp("PASP_NR"), emp("DO_NR"), emp("NIP"), emp("PESEL")};
}

bool IdentifierSource::box_enabled() const {
    const bool document = !trimmed(id_card).empty() || !trimmed(passport).empty();
    const bool no_numbers = trimmed(nip).empty() && trimmed(pesel).empty();
    // An identity card together with a PESEL does not enable the box, since a number is known. A
    // passport with PASPWZUS filled enables it even when NIP and PESEL are both present.
    return (document && no_numbers) || (!trimmed(paspwzus).empty() && !trimmed(passport).empty());
}

// The first matching rule wins. With both documents, no NIP and no PESEL, an empty PASPWZUS gives
// the identity card, while a filled one gives the passport.
std::pair<std::string, std::string> additional_identifier(const IdentifierSource& s, bool flag) {
    const bool passport = !trimmed(s.passport).empty(), card = !trimmed(s.id_card).empty();
    const bool nip = !trimmed(s.nip).empty(), pesel = !trimmed(s.pesel).empty();
    if (flag && !trimmed(s.paspwzus).empty() && passport) return {"2", document_number(s.passport)};
    if (flag && card && !nip && !pesel) return {"1", document_number(s.id_card)};
    // Looser than box_enabled(): one missing number is enough. A passport with a PESEL but no NIP
    // gives "2" here if the caller sets the flag, though the box would not be ticked beforehand.
    if (flag && passport && (!nip || !pesel)) return {"2", document_number(s.passport)};
    // The blank type is the sign of "no document" that the group run tests for; the nine blanks
    // keep the width of the number field.
    return {" ", std::string(9, ' ')};
}

// Other marks, such as "T" or "1", count as no; the card's ZWOLN field, which uses "T", is
// therefore compared directly and not through this function.
bool yes(std::string_view v) {
    const std::string t = rt::upper(trimmed(v));
    return t == "TRUE" || t == "X";
}

std::string zus_form_title(std::string_view form_code) {
    if (form_code == "ZUA") return "ZGŁOSZENIE DO UBEZPIECZENIA ZUS ZUA"_cp;
    if (form_code == "ZZA") return "ZGŁOSZENIE DO UBEZPIECZENIA ZDROWOTNEGO ZZA"_cp;
    if (form_code == "ZCNA") return "ZGŁOSZENIE DO UBEZPIECZENIA ZUS ZCNA"_cp;
    if (form_code == "ZWUA") return "ZGŁOSZENIE DO UBEZPIECZENIA ZUS ZWUA"_cp;
    return {};
}

// With D_ZW filled but ZWOLN not "T", a registration is dated today and a deregistration on the
// dismissal date. An empty D_ZW gives today for both.
rt::Date zus_reference_date(bool deregistration) {
    const rt::Date dismissed = emp_date("D_ZW");
    if (!dismissed.empty() && (deregistration || emp("ZWOLN") == "T")) return dismissed;
    return today();
}

std::string zus_title_code(rt::Date reference) {
    return insurance_title_code(emp("TYTUB"), emp("EMERYT"), INWALIDA(emp("NREWID"), reference));
}

// Sets the part of ZUA that does not depend on the employee and has to run before WYPELZUA. That
// function leaves these fields alone, so in a group run whatever the dialog puts in them stays for
// every employee.
void WYPELZUA0(ZuaForm& f) {
    f.ZUA1[1] = "true";
    f.ZUA1[3] = " ";
    fill_payer(f.ZUA2);
    for (int i = 3; i <= 6; ++i) f.ZUA6[i] = "true";
    for (int i = 1; i <= 6; ++i) f.ZUA8[i].clear();
    f.ZUA9[1].clear();
    f.ZUA10[9] = fit("", 6);
    f.ZUA10[10].clear();
    f.ZUA15[1] = xml_date(today());
}

void WYPELZUA(ZuaForm& f, bool identifier) {
    const rt::Date reference = zus_reference_date(false);
    const std::string number = emp("NREWID");
    if (!POPSSZUK(number, reference)) DODAJPOPS(number, emp_date("D_DEZA"), emp_date("D_ZW"));
    // Kept in the form because accept_zua decides the identifier again from it once the state of
    // the box is final.
    f.id = zus_identifier_source();
    fill_insured(f.ZUA3, f.id, identifier);
    fill_person(f.ZUA4);
    f.ZUA5[1] = zus_title_code(reference);
    const rt::Date hired = emp_date("D_DEZA");
    // A hire date of 1995-05-10 is raised to 1998-12-31 here and to 1999-01-01 in the next field;
    // 2005-03-01 passes unchanged into both.
    f.ZUA6[2] = floored(hired, kSocialFloor);
    f.ZUA7[1] = floored(hired, kHealthFloor);
    f.ZUA10[5] = insurer_code_text(13, emp("ZAWODWYK"), 6);
    f.ZUA11[1] = fit(emp("KASACH"), 3);
    fill_addresses(f.ZUA12, f.ZUA13);
    fill_correspondence(f.ZUA14);
}

void WYPELZZA(ZzaForm& f) {
    f.ZZA1[1] = "true";
    f.ZZA1[2] = " ";
    fill_payer(f.ZZA2);
    f.id = zus_identifier_source();
    // The flag is set here, so a document is proposed whenever the rules allow one; accept_zza
    // replaces both fields according to the box.
    fill_insured(f.ZZA3, f.id, true);
    fill_person(f.ZZA4);
    f.ZZA5[1] = zus_title_code(zus_reference_date(false));
    f.ZZA5[2] = insurer_code_text(13, emp("ZAWODWYK"), 6);
    f.ZZA6[1] = xml_date(emp_date("D_DEZA"));
    f.ZZA7[1].clear();
    f.ZZA8[1] = fit(emp("KASACH"), 3);
    fill_addresses(f.ZZA9, f.ZZA10);
    fill_correspondence(f.ZZA11);
    f.ZZA12[1] = xml_date(today());
}

void WYPELZWUA(ZwuaForm& f) {
    f.ZWUA1[1] = "true";
    f.ZWUA1[4] = "false";
    fill_payer(f.ZWUA2);
    f.id = zus_identifier_source();
    fill_insured(f.ZWUA3, f.id, true);
    f.ZWUA4[1] = zus_title_code(zus_reference_date(true));
    // The form carries the day after the dismissal date: D_ZW of 2020-06-30 gives "2020-07-01".
    f.ZWUA4[3] = xml_date(emp_date("D_ZW") + 1);
    f.ZWUA4[4] = insurer_code_text(8, emp("KODZWOLN"), 3);
    f.ZWUA6[1] = xml_date(today());
}

// Fills only the payer, the insured and the date; the family members come from the overload that
// takes record numbers.
void WYPELZCNA(ZcnaForm& f) {
    fill_payer(f.ZCNA2);
    f.id = zus_identifier_source();
    fill_insured(f.ZCNA3, f.id, true);
    f.ZCNA6[1] = xml_date(today());
}

// Needs two current records: the RODZINA row gives the person, PRACOW the address and the
// dismissal mark. Moving either table between calls changes what the next member receives.
ZcnaMember zcna_member() {
    rt::dbf::WorkArea* r = &rt::dbf::needed_area("RODZINA");
    ZcnaMember m;
    m[1] = emp("ZWOLN") == "T" ? "2" : "1";
    const rt::Date born = date_field(*r, "D_URR");
    // Only this date is raised to the floor; field 9 keeps the real birth date. A birth on
    // 1990-04-12 gives "1999-01-01" here and "1990-04-12" there.
    m[2] = floored(born, kHealthFloor);
    m[3] = fit(field(*r, "RPESEL"), 11);
    m[4] = fit(BEZ(field(*r, "RNIP"), "-"), 10);
    m[5] = " ";
    m[6] = fit("", 9);
    m[7] = fit(field(*r, "NAZWR"), 31);
    m[8] = fit(field(*r, "IMIER"), 22);
    m[9] = xml_date(born);
    m[10] = insurer_code_text(10, field(*r, "POKREW"), 2);
    m[11] = "false";
    m[12] = " ";
    // Part B repeats the employee's home address, the fields without a prefix, for each member.
    m[13] = fit(emp("KOD"), 5);
    m[14] = fit(emp("MIASTO"), 26);
    m[15] = fit(emp("GMINA"), 26);
    m[16] = fit(emp("ULICA"), 30);
    m[17] = fit(emp("NRDOM"), 7);
    m[18] = fit(emp("NRMIE"), 7);
    m[19] = fit("", 12);
    m[20] = fit("", 12);
    return m;
}

std::vector<ZcnaMember> WYPELZCNA(const std::vector<std::uint32_t>& records) {
    rt::dbf::WorkArea* r = &rt::dbf::needed_area("RODZINA");
    const std::uint32_t back = r->recno();
    std::vector<ZcnaMember> out;
    for (std::uint32_t rec : records) {
        r->go_to(rec);
        out.push_back(zcna_member());
    }
    // A record number of 0 is not gone back to; the table then stays on the last record read.
    if (back > 0) r->go_to(back);
    return out;
}

void accept_zua(ZuaForm& f, bool identifier, rt::Date period_from, rt::Date period_to) {
    // The && binds tighter than the ?:, so both conditions together choose "true"; a change or a
    // correction turns the registration box off.
    f.ZUA1[1] = yes(f.ZUA1[1]) && f.ZUA1[3] == " " ? "true" : "false";
    std::tie(f.ZUA3[3], f.ZUA3[4]) = additional_identifier(f.id, identifier);
    for (int i = 3; i <= 6; ++i) f.ZUA6[i] = yes_no(f.ZUA6[i]);
    // Only the odd fields hold yes/no values. The even ones are dates, which yes_no would turn
    // into "false".
    for (int i : {1, 3, 5}) f.ZUA8[i] = yes_no(f.ZUA8[i]);
    // Two ten-character dates are joined without a separator, "2020-01-012020-12-31", and
    // zua_period tells them apart by length alone: 20 characters are two dates, 10 a single one,
    // other lengths none.
    f.ZUA10[10] = xml_date(period_from) + xml_date(period_to);
}

std::pair<rt::Date, rt::Date> zua_period(const ZuaForm& f) {
    const std::string t = trimmed(f.ZUA10[10]);
    if (t.size() == 20) return {C2DATA(t.substr(0, 10)), C2DATA(t.substr(10))};
    if (t.size() == 10) return {C2DATA(t), {}};
    return {};
}

void accept_zza(ZzaForm& f, bool identifier) {
    f.ZZA1[1] = f.ZZA1[2] == " " ? "true" : "false";
    std::tie(f.ZZA3[3], f.ZZA3[4]) = additional_identifier(f.id, identifier);
}

void accept_zwua(ZwuaForm& f, bool correction, bool identifier) {
    // Fields 1 and 4 are set as opposites, so one of the two is "true" after acceptance.
    f.ZWUA1[1] = correction ? "false" : "true";
    f.ZWUA1[4] = correction ? "true" : "false";
    std::tie(f.ZWUA3[3], f.ZWUA3[4]) = additional_identifier(f.id, identifier);
}

void accept_zcna(ZcnaForm& f, std::vector<ZcnaMember>& members, bool identifier) {
    std::tie(f.ZCNA3[3], f.ZCNA3[4]) = additional_identifier(f.id, identifier);
    for (auto& m : members) m[11] = yes_no(m[11]);
}

// Block numbers do not follow section numbers: the NFZ branch in ZUA11 has no block of its own but
// goes into VII and IX, so ZUA12 becomes XI and later sections shift likewise.
void FORMZUAXML(const ZuaForm& f, KeduLines& lines) {
    BLOKXML("I", section_values(f.ZUA1, {1, 3}), lines);
    BLOKXML("II", all_of(f.ZUA2), lines);
    BLOKXML("III", all_of(f.ZUA3), lines);
    BLOKXML("IV", all_of(f.ZUA4), lines);
    BLOKXML("V", list({split_title(f.ZUA5[1])}), lines);
    BLOKXML("VI", section_values(f.ZUA6, {2, 3, 4, 5, 6}), lines);
    BLOKXML("VII", list({Value(f.ZUA7[1]), Value(f.ZUA11[1])}), lines);
    BLOKXML("VIII", all_of(f.ZUA8), lines);
    // The branch is repeated in this block only when a voluntary start date is filled; otherwise
    // both values go out empty and the block keeps its two fields.
    const bool voluntary = !trimmed(f.ZUA9[1]).empty();
    BLOKXML("IX", list({Value(f.ZUA9[1]), Value(voluntary ? f.ZUA11[1] : std::string())}), lines);
    BLOKXML("X", section_values(f.ZUA10, {5, 9, 10}), lines);
    BLOKXML("XI", all_of(f.ZUA12), lines);
    BLOKXML("XII", all_of(f.ZUA13), lines);
    BLOKXML("XIII", all_of(f.ZUA14), lines);
    BLOKXML("XIV", all_of(f.ZUA15), lines);
}

void FORMZZAXML(const ZzaForm& f, KeduLines& lines) {
    BLOKXML("I", all_of(f.ZZA1), lines);
    BLOKXML("II", all_of(f.ZZA2), lines);
    BLOKXML("III", all_of(f.ZZA3), lines);
    BLOKXML("IV", all_of(f.ZZA4), lines);
    BLOKXML("V", list({split_title(f.ZZA5[1]), Value(f.ZZA5[2])}), lines);
    BLOKXML("VI", list({Value(f.ZZA6[1]), Value(f.ZZA8[1])}), lines);
    const bool voluntary = !trimmed(f.ZZA7[1]).empty();
    BLOKXML("VII", list({Value(f.ZZA7[1]), Value(voluntary ? f.ZZA8[1] : std::string())}), lines);
    BLOKXML("VIII", all_of(f.ZZA9), lines);
    BLOKXML("IX", all_of(f.ZZA10), lines);
    BLOKXML("X", all_of(f.ZZA11), lines);
    BLOKXML("XI", all_of(f.ZZA12), lines);
}

void FORMZWUAXML(const ZwuaForm& f, KeduLines& lines) {
    BLOKXML("I", section_values(f.ZWUA1, {1, 4}), lines);
    BLOKXML("II", all_of(f.ZWUA2), lines);
    BLOKXML("III", all_of(f.ZWUA3), lines);
    // The title code goes in as a nested list of its three parts; field 2 of the section is not
    // filled by WYPELZWUA and is left out here.
    BLOKXML("IV", list({split_title(f.ZWUA4[1]), Value(f.ZWUA4[3]), Value(f.ZWUA4[4])}), lines);
    BLOKXML("V", all_of(f.ZWUA6), lines);
}

// Each member becomes a IV block of its own, with parts A and B and a position counted from 1 in
// the order of `members`; an empty list writes no IV block.
void FORMZCNAXML(const ZcnaForm& f, const std::vector<ZcnaMember>& members, KeduLines& lines) {
    BLOKXML("II", all_of(f.ZCNA2), lines);
    BLOKXML("III", all_of(f.ZCNA3), lines);
    long position = 0;
    for (const auto& m : members) {
        rt::Array a, b;
        for (int i = 1; i <= 12; ++i) a.emplace_back(m[i]);
        for (int i = 13; i <= 20; ++i) b.emplace_back(m[i]);
        BLOKXML("IV", list({Value::array(std::move(a)), Value::array(std::move(b))}), lines, {"A", "B"}, ++position);
    }
    BLOKXML("VI", all_of(f.ZCNA6), lines);
}

}  // namespace hr
