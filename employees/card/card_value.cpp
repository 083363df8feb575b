/*
 * Converts an employee card between its named fields and a positional array of 104 values. One
 * static table ties a slot's position to a name and a member pointer, and writing, reading and
 * naming all walk that same table, so the directions cannot drift apart in order. The member
 * pointers sit in a variant, and visiting it picks the conversion that suits the field's type.
 * Writing emits a value for each slot, while reading is lenient and skips what does not fit.
 * Nothing here keeps state between calls.
 */
#include "employees/card/card_value.hpp"

#include <variant>

namespace hr {

namespace {

using Member = std::variant<std::string CardValue::*, double CardValue::*, int CardValue::*, bool CardValue::*,
                            rt::Date CardValue::*>;
// The row holds no slot number; its place in the table is the number, so moving a row renumbers
// the fields behind it.
struct SlotRow {
    const char* name;
    // The alternative held tells the field's type at run time, which lets one generic lambda serve
    // strings, numbers, integers, logicals and dates.
    Member member;
};

// Row order is the array format: index i here is slot i + 1, so "nrewid" at index 0 is slot 1 and
// "akraj_code" at index 103 is slot 104. A row put in the middle shifts the later slots for
// callers that count positions. Too many rows fail to compile, but too few compile and leave a
// tail with null names and null member pointers, so kCardSlots must change together with the rows.
const SlotRow kSlots[kCardSlots] = {
    {"nrewid", &CardValue::nrewid},          // 1
    {"nazwisko", &CardValue::nazwisko},      // 2
    {"imie", &CardValue::imie},              // 3
    {"dzial", &CardValue::dzial},            // 4
    {"stano", &CardValue::stano},            // 5
    {"etat", &CardValue::etat},              // 6
    {"sgm", &CardValue::sgm},                // 7
    {"kar_pra", &CardValue::kar_pra},        // 8
    {"emeryt", &CardValue::emeryt},          // 9
    {"disability", &CardValue::disability},  // 10
    {"d_deza", &CardValue::d_deza},          // 11
    {"grwynzas", &CardValue::grwynzas},      // 12
    {"wynzas", &CardValue::wynzas},          // 13
    {"grdodfun", &CardValue::grdodfun},      // 14
    {"prdodfun", &CardValue::prdodfun},      // 15
    {"dodfun", &CardValue::dodfun},          // 16
    {"grprereg", &CardValue::grprereg},      // 17
    {"prprereg", &CardValue::prprereg},      // 18
    {"prereg", &CardValue::prereg},          // 19
    {"typumowy", &CardValue::typumowy},      // 20
    {"d_um", &CardValue::d_um},              // 21
    {"kod", &CardValue::kod},                // 22
    {"poczta", &CardValue::poczta},          // 23
    {"ulica", &CardValue::ulica},            // 24
    {"nrdom", &CardValue::nrdom},            // 25
    {"nrmie", &CardValue::nrmie},            // 26
    {"plec", &CardValue::plec},              // 27
    {"miasto", &CardValue::miasto},          // 28
    {"wojewod", &CardValue::wojewod},        // 29
    {"powiat", &CardValue::powiat},          // 30
    {"gmina", &CardValue::gmina},            // 31
    {"skrpocz", &CardValue::skrpocz},        // 32
    {"email", &CardValue::email},            // 33
    {"telefon", &CardValue::telefon},        // 34
    {"imie2", &CardValue::imie2},            // 35
    {"nazw_popr", &CardValue::nazw_popr},    // 36
    {"imieo", &CardValue::imieo},            // 37
    {"imiem", &CardValue::imiem},            // 38
    {"d_ur", &CardValue::d_ur},              // 39
    {"miejur", &CardValue::miejur},          // 40
    {"pesel", &CardValue::pesel},            // 41
    {"do_nr", &CardValue::do_nr},            // 42
    {"do_wyd", &CardValue::do_wyd},          // 43
    {"typpracy", &CardValue::typpracy},      // 44
    {"nip", &CardValue::nip},                // 45
    {"czynip", &CardValue::czynip},          // 46
    {"rezydent", &CardValue::rezydent},      // 47
    {"wykszt", &CardValue::wykszt},          // 48
    {"uczel", &CardValue::uczel},            // 49
    {"uczro", &CardValue::uczro},            // 50
    {"latan", &CardValue::latan},            // 51
    {"do_dwyd", &CardValue::do_dwyd},        // 52
    {"do_wa", &CardValue::do_wa},            // 53
    {"zawoducz", &CardValue::zawoducz},      // 54
    {"zawodwyk", &CardValue::zawodwyk},      // 55
    {"dyplom", &CardValue::dyplom},          // 56
    {"stancyw", &CardValue::stancyw},        // 57
    {"pasp_nr", &CardValue::pasp_nr},        // 58
    {"paspwzus", &CardValue::paspwzus},      // 59
    {"pasp_wa", &CardValue::pasp_wa},        // 60
    {"d_st", &CardValue::d_st},              // 61
    {"d_st_z", &CardValue::d_st_z},          // 62
    {"jwoj", &CardValue::jwoj},              // 63
    {"owoj", &CardValue::owoj},              // 64
    {"kwoj", &CardValue::kwoj},              // 65
    {"oinv", &CardValue::oinv},              // 66
    {"dinvdo", &CardValue::dinvdo},          // 67
    {"urldot", &CardValue::urldot},          // 68
    {"urlopzrbg", &CardValue::urlopzrbg},    // 69
    {"urlopz", &CardValue::urlopz},          // 70
    {"d_zw", &CardValue::d_zw},              // 71
    {"kodzwoln", &CardValue::kodzwoln},      // 72
    {"kodus", &CardValue::kodus},            // 73
    {"pko", &CardValue::pko},                // 74
    {"bank", &CardValue::bank},              // 75
    {"nrrach", &CardValue::nrrach},          // 76
    {"przelew", &CardValue::przelew},        // 77
    {"kup", &CardValue::kup},                // 78
    {"kupi", &CardValue::kupi},              // 79
    {"ulga", &CardValue::ulga},              // 80
    {"fp", &CardValue::fp},                  // 81
    {"fo", &CardValue::fo},                  // 82
    {"ubez", &CardValue::ubez},              // 83
    {"roczpodst", &CardValue::roczpodst},    // 84
    {"fep", &CardValue::fep},                // 85
    {"kasach", &CardValue::kasach},          // 86
    {"tytub", &CardValue::tytub},            // 87
    {"zgoda", &CardValue::zgoda},            // 88
    {"kraj_code", &CardValue::kraj_code},    // 89
    {"ropiekadz", &CardValue::ropiekadz},    // 90
    {"kalen", &CardValue::kalen},            // 91
    {"upspec", &CardValue::upspec},          // 92
    {"dnizchor0", &CardValue::dnizchor0},    // 93
    {"sumpodst0", &CardValue::sumpodst0},    // 94
    {"sumemeryt0", &CardValue::sumemeryt0},  // 95
    {"sumrenta0", &CardValue::sumrenta0},    // 96
    {"nrdok1", &CardValue::nrdok1},          // 97
    {"nrdok2", &CardValue::nrdok2},          // 98
    {"d_dok1", &CardValue::d_dok1},          // 99
    {"d_dok2", &CardValue::d_dok2},          // 100
    {"nrdok3", &CardValue::nrdok3},          // 101
    {"nrdok4", &CardValue::nrdok4},          // 102
    {"d_rozwum", &CardValue::d_rozwum},      // 103
    {"akraj_code", &CardValue::akraj_code},  // 104
};

// Decimals the numbers carry in the array (as the fields hold them).
int decimals_of(const char* name) {
    // Wrapping the name makes the comparisons below compare characters; == on two const char
    // pointers would compare addresses.
    std::string_view n(name);
    if (n == "etat") return 3;
    if (n == "prdodfun" || n == "prprereg") return 1;
    // These whole-number fields are doubles in the struct, so they go out as numbers with 0
    // decimals and not through the integer branch of to_array.
    if (n == "uczro" || n == "latan" || n == "urldot" || n == "urlopz" || n == "dnizchor0") return 0;
    // The fallback covers the remaining double fields, such as wynzas or fp. A new double field
    // gets two decimals unless its name is added above.
    return 2;
}

}  // namespace

const char* card_slot_name(int slot) {
    // The check comes before the subtraction: slot 0 would otherwise read index -1 and slot 105
    // index 104, both outside the table.
    if (slot < 1 || slot > kCardSlots) return "";
    return kSlots[slot - 1].name;
}

// Walks the table from top to bottom and appends one value per row, so the element at index 0 is
// slot 1. Field contents go out as they are, with their padding blanks.
rt::Value CardValue::to_array() const {
    rt::Array a;
    // The final size is known, so the array need not grow while the rows are appended.
    a.reserve(kCardSlots);
    for (const SlotRow& s : kSlots) {
        std::visit(
            [&](auto m) {
                using T = std::remove_cvref_t<decltype(this->*m)>;
                // The branch is chosen at compile time for the exact member type. A bool is not an
                // int here, so logicals fall through to the last branch together with strings and
                // dates and keep their own type in the array.
                if constexpr (std::is_same_v<T, double>)
                    a.push_back(rt::Value::number(this->*m, decimals_of(s.name)));
                else if constexpr (std::is_same_v<T, int>)
                    a.push_back(rt::Value::integer(this->*m));
                else  // made in place: a moved temporary's unused string member looked uninitialised to GCC
                    a.emplace_back(this->*m);
            },
            s.member);
    }
    // Moving hands the finished elements over; the local array is not used afterwards.
    return rt::Value::array(std::move(a));
}

// Overlays array elements on the present card, matching them by position. A slot is taken when its
// value has the type of the member, and otherwise the member stays as it was, so a partly filled
// array acts as a partial update.
void CardValue::assign_from(const rt::Value& array) {
    // Anything that is not an array changes nothing, and the caller gets no sign of it.
    if (!array.is_array()) return;
    const rt::Array& a = array.array_items();
    // Both limits matter: a 10-element array touches slots 1 to 10 and leaves the rest, and with
    // 110 elements the last six are ignored.
    for (std::size_t i = 0; i < a.size() && i < static_cast<std::size_t>(kCardSlots); ++i) {
        const rt::Value& v = a[i];
        std::visit(
            [&](auto m) {
                using T = std::remove_cvref_t<decltype(this->*m)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    // Text is taken at its own length, neither padded nor cut, so the width a
                    // member had by default may change here.
                    if (v.is_text()) this->*m = v.text();
                } else if constexpr (std::is_same_v<T, double>) {
                    if (v.is_number()) this->*m = v.number();
                } else if constexpr (std::is_same_v<T, int>) {
                    // The cast drops the fraction toward zero, so 2.9 becomes 2. The one int field
                    // is disability.
                    if (v.is_number()) this->*m = static_cast<int>(v.number());
                } else if constexpr (std::is_same_v<T, bool>) {
                    if (v.is_logical()) this->*m = v.logical();
                } else {
                    if (v.is_date()) this->*m = v.date();
                }
            },
            kSlots[i].member);
    }
}

// Starts from a default card, so slots that are missing or of the wrong type end with the
// defaults; an array of four elements still gives kraj_code "PL" and emeryt "N".
CardValue CardValue::from_array(const rt::Value& array) {
    CardValue c;
    c.assign_from(array);
    return c;
}

}  // namespace hr
