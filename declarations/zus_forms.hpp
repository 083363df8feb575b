// The insurance registration forms ZUA, ZZA, ZWUA and ZCNA: their values, filled from the employee's card, his
// histories and family and the payer's stores, and the blocks they give the KEDU writer.
//
// A form's values are texts in fields numbered as on the paper form: `zua.ZUA3[4]` is field 4 of section 3 of
// ZUA. Dates are held as "YYYY-MM-DD" (empty when empty), yes/no fields as "true"/"false" ("X" reads as yes),
// choices as one character; texts are padded to their width so that the pages can edit them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "declarations/kedu_xml.hpp"
#include "runtime/format/date.hpp"

namespace hr {

// One section of a form: fields 1..N.
template <int N>
struct FormSection {
    std::array<std::string, N + 1> f{};  // f[0] unused
    std::string& operator[](int i) { return f.at(static_cast<std::size_t>(i)); }
    const std::string& operator[](int i) const { return f.at(static_cast<std::size_t>(i)); }
    static constexpr int size = N;
};

// What the additional identifier (document type and number of the insured) is decided from.
struct IdentifierSource {
    std::string paspwzus, passport, id_card, nip, pesel;
    // The check box is offered (and ticked before the dialog) only when this holds.
    bool box_enabled() const;
};
// The current employee's documents and numbers.
IdentifierSource zus_identifier_source();
// The type (" ", "1" identity card, "2" passport) and number (9 characters, no blanks or "-") by the rules in
// their order, each only with the flag set.
std::pair<std::string, std::string> additional_identifier(const IdentifierSource& s, bool flag);

struct ZuaForm {
    FormSection<3> ZUA1;    // 1 registration yes/no, 3 " " registration, "1" change, "2" correction
    FormSection<9> ZUA2;    // payer
    FormSection<7> ZUA3;    // insured
    FormSection<4> ZUA4;    // second name, previous surname, citizenship, sex
    FormSection<1> ZUA5;    // insurance title code (6)
    FormSection<6> ZUA6;    // 2 date the obligation arose, 3..6 pension, disability, sickness, accident
    FormSection<1> ZUA7;    // date of the health insurance obligation
    FormSection<6> ZUA8;    // voluntary insurances (1, 3, 5) and their dates (2, 4, 6)
    FormSection<1> ZUA9;    // start of voluntary health insurance
    FormSection<10> ZUA10;  // 5 profession, 9 special conditions code, 10 its period (two dates)
    FormSection<1> ZUA11;   // NFZ branch
    FormSection<8> ZUA12;   // registered address
    FormSection<8> ZUA13;   // home address
    FormSection<9> ZUA14;   // correspondence address
    FormSection<1> ZUA15;   // date of filling
    IdentifierSource id;
};

struct ZzaForm {
    FormSection<2> ZZA1;  // 1 registration yes/no, 2 choice
    FormSection<9> ZZA2;
    FormSection<7> ZZA3;
    FormSection<4> ZZA4;
    FormSection<2> ZZA5;  // 1 title code, 2 profession
    FormSection<1> ZZA6;  // date of the health insurance obligation
    FormSection<1> ZZA7;  // start of voluntary health insurance
    FormSection<1> ZZA8;  // NFZ branch
    FormSection<8> ZZA9;
    FormSection<8> ZZA10;
    FormSection<9> ZZA11;
    FormSection<1> ZZA12;
    IdentifierSource id;
};

struct ZwuaForm {
    FormSection<4> ZWUA1;  // 1 deregistration yes/no, 4 correction yes/no
    FormSection<9> ZWUA2;
    FormSection<7> ZWUA3;
    FormSection<4> ZWUA4;  // 1 title code, 3 deregistration date, 4 reason
    FormSection<1> ZWUA6;  // date of filling
    IdentifierSource id;
};

// A family member's record (20 items; A = 1..12, B = 13..20).
using ZcnaMember = FormSection<20>;

struct ZcnaForm {
    FormSection<9> ZCNA2;
    FormSection<7> ZCNA3;
    FormSection<1> ZCNA6;
    IdentifierSource id;
};

// The form titles KEDUALL shows.
std::string zus_form_title(std::string_view form_code);

// ---- filling (the employee is the current record of PRACOW; POPI, RODZINA, KODY used when open)

// The reference date: the dismissal date of a dismissed employee (for ZWUA whenever one is set), else today.
rt::Date zus_reference_date(bool deregistration);
// The six-character title code on the reference date.
std::string zus_title_code(rt::Date reference);

void WYPELZUA0(ZuaForm& f);
// DODAJPOPS first when no history row is valid on the reference date.
void WYPELZUA(ZuaForm& f, bool identifier);
void WYPELZZA(ZzaForm& f);
void WYPELZWUA(ZwuaForm& f);
void WYPELZCNA(ZcnaForm& f);
// The member record of the current RODZINA row (the employee still current in PRACOW).
ZcnaMember zcna_member();
// The members of the RODZINA records given, in that order; the table goes back to its record.
std::vector<ZcnaMember> WYPELZCNA(const std::vector<std::uint32_t>& records);

// ---- acceptance: what the pages' check boxes and radio buttons make of the values

// ZUA1_1 (the registration box) stays "true" only with " zgłoszenie " (choice " "); the identifier decided with
// the box; every yes/no field "true"/"false"; ZUA10_10 the two dates of the period one after the other.
void accept_zua(ZuaForm& f, bool identifier, rt::Date period_from = {}, rt::Date period_to = {});
// ZZA1_1 "true" for " zgłoszenie ", else "false".
void accept_zza(ZzaForm& f, bool identifier);
// `correction` false: deregistration.
void accept_zwua(ZwuaForm& f, bool correction, bool identifier);
void accept_zcna(ZcnaForm& f, std::vector<ZcnaMember>& members, bool identifier);
// ZUA10_10 split back into its two dates.
std::pair<rt::Date, rt::Date> zua_period(const ZuaForm& f);
// "true" for "true", "X" (any case, trimmed).
bool yes(std::string_view v);

// ---- the blocks of one document

void FORMZUAXML(const ZuaForm& f, KeduLines& lines);
void FORMZZAXML(const ZzaForm& f, KeduLines& lines);
void FORMZWUAXML(const ZwuaForm& f, KeduLines& lines);
void FORMZCNAXML(const ZcnaForm& f, const std::vector<ZcnaMember>& members, KeduLines& lines);

}  // namespace hr
