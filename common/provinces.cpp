/*
 * Holds the province names with their one-letter codes and offers them as lookups and as a pick
 * list for an input field. One table, built on first use, feeds the name list, the code list and
 * the two-way lookup, so an index in one list fits the other. Names are padded to 20 characters,
 * and text is brought to that length before it is compared. The pick list writes the chosen padded
 * name into the field's variable.
 */
#include "common/provinces.hpp"

#include "common/alert_hook.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

struct Province {
    std::string name;
    std::string code;
};

// A named function, not a lambda: clang 14 crashes on these literals in a lambda's aggregate initialisers.
std::vector<Province> make_provinces() {
    std::vector<Province> v{
        {"DOLNOŚLĄSKIE"_cp, "D"},   {"KUJAWSKO-POMORSKIE"_cp, "C"},
        {"LUBELSKIE"_cp, "L"},      {"LUBUSKIE"_cp, "F"},
        {"ŁÓDZKIE"_cp, "E"},        {"MAŁOPOLSKIE"_cp, "K"},
        {"MAZOWIECKIE"_cp, "W"},    {"OPOLSKIE"_cp, "O"},
        {"PODKARPACKIE"_cp, "R"},   {"PODLASKIE"_cp, "B"},
        {"POMORSKIE"_cp, "G"},      {"ŚLĄSKIE"_cp, "S"},
        {"ŚWIĘTOKRZYSKIE"_cp, "T"}, {"WARMIŃSKO-MAZURSKIE"_cp, "N"},
        {"WIELKOPOLSKIE"_cp, "P"},  {"ZACHODNIOPOMORSKIE"_cp, "Z"},
    };
    // The longest name has 19 characters, so padding cuts none of them.
    for (auto& x : v) x.name.resize(20, ' ');
    return v;
}

const std::vector<Province>& provinces() {
    static const std::vector<Province> p = make_provinces();
    return p;
}

}  // namespace

const std::vector<std::string>& GETWOJ() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const auto& p : provinces()) v.push_back(p.name);
        return v;
    }();
    return names;
}

const std::vector<std::string>& GETWOJR() {
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> v;
        for (const auto& p : provinces()) v.push_back(p.code);
        return v;
    }();
    return codes;
}

// The length chooses the direction: "W" gives the padded "MAZOWIECKIE", while longer text is
// padded or cut to 20 and gives the code. An unknown value, or the empty text, gives "".
std::string JAKIEWOJ(std::string_view value) {
    if (value.size() == 1) {
        for (const auto& p : provinces())
            if (p.code == value) return p.name;
        return "";
    }
    std::string key(value);
    key.resize(20, ' ');
    for (const auto& p : provinces())
        if (p.name == key) return p.code;
    return "";
}

int PODAJWOJEW(rt::Get& field) {
    // While the field is being edited its buffer is read, otherwise the variable behind it.
    rt::Value v = field.has_focus() ? field.buffer_value() : field.var_get();
    // Positions count from 1; 0 stands for no match, and a value that is not text stays at 0.
    int initial = 0;
    if (v.is_text()) {
        std::string current = v.text();
        current.resize(20, ' ');
        const auto& names = GETWOJ();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == current) initial = static_cast<int>(i) + 1;
    }
    int choice = choose_from_list("Podpowiedź dla pola Województwo:"_cp, GETWOJ(), initial);
    if (choice >= 1 && choice <= static_cast<int>(GETWOJ().size())) {
        field.var_put(rt::Value(GETWOJ()[static_cast<std::size_t>(choice) - 1]));
        // The variable was set directly, so a field in focus must refresh its buffer before it is
        // displayed.
        if (field.has_focus()) field.update_buffer();
        if (rt::has_console()) field.display(rt::console());
        return choice;
    }
    // Reached when the choice lies outside the list; the field is then unchanged.
    return 0;
}

}  // namespace hr
