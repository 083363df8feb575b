/*
 * Maps a code type's number to its names, widths and pictures, by plain switches whose default
 * covers the types not listed. The widths are not only for display: type_key and DLKOD also shape
 * the keys that the seeks in KODY use, so a change to either must agree with the table's indexes.
 * Only the ledger account's digits come from a setting, read anew at each call.
 */
#include "employees/dictionaries/code_types.hpp"

#include <algorithm>
#include <cstdio>

#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

using rt::operator""_cp;

// The names are in the genitive, so they read as the end of a phrase. Literals with Polish letters
// pass through _cp; the plain ASCII ones need no conversion.
std::string NAZWSL(int type) {
    switch (type) {
        case 2: return "stanu cywilnego";
        case 3: return "wykształcenia"_cp;
        case 4: return "rodzaju stawki";
        case 5: return "typu pracy";
        case 6: return "umowy o pracę"_cp;
        case 7: return "korpusu wojskowego";
        case 8: return "przyczyny zwolnienia";
        case 9: return "absencji";
        case 10: return "rodziny";
        case 11: return "stanowisk";
        case 12: return "działów"_cp;
        case 13: return "zawodów"_cp;
        default: return {};
    }
}

std::string NAZWSLZUS(int type) {
    switch (type) {
        case 21: return "tytułów ubezpieczeń"_cp;
        case 11: return "stanowisk";
        case 13: return "zawodów"_cp;
        case 22: return "oddziałów NFZ"_cp;
        case 10: return "pokrewieństwa"_cp;
        case 23: return "stopni niezdolności do pracy"_cp;
        case 24: return "stopni niepełnosprawności"_cp;
        case 25: return "pracy w szczególnych warunkach"_cp;
        case 3: return "wykształcenia"_cp;
        case 8: return "przyczyn wyrejestrowania";
        default: return {};
    }
}

int NUMRSL(std::string_view field) {
    static const struct {
        const char* name;
        int type;
    } fields[] = {{"STANCYW", 2},  {"WYKSZT", 3},    {"TYPPRACY", 5},  {"TYPUMOWY", 6}, {"JWOJ", 7},
                  {"KODZWOLN", 8}, {"PRZYCZYNA", 8}, {"TYP_ABSEN", 9}, {"POKREW", 10},  {"STANO", 11},
                  {"DZIAL", 12},   {"ZAWODUCZ", 13}, {"ZAWODWYK", 13}};
    // The whole name must match after trimming and upper-casing: " stano " gives 11, "STAN" gives
    // 0. Two fields may share a type, as KODZWOLN and PRZYCZYNA do.
    const std::string name = rt::upper(rt::fmt::alltrim(field));
    for (const auto& f : fields)
        if (name == f.name) return f.type;
    return 0;
}

int DLKOD(int type) {
    switch (type) {
        case 21: return 4;
        case 22:
        case 8: return 3;
        case 10:
        case 23:
        case 3: return 2;
        case 24: return 1;
        case 11: return 6;
        case 13: return 7;
        case 25: return 9;
        default: return 10;
    }
}

int DLOPIS(int type) {
    switch (type) {
        case 22: return 23;
        case 10:
        case 13:
        case 3: return 20;
        default: return 50;
    }
}

int own_code_width(int type) {
    switch (type) {
        case 2:
        case 7:
        case 10: return 1;
        case 6:
        case 8: return 2;
        default: return 6;
    }
}

// Each "!" takes one character in upper case; their number equals own_code_width of the type, so
// the two must change together.
std::string own_code_picture_zus(int type) {
    switch (type) {
        case 10: return "!";
        case 11:
        case 13: return "!!!!!!";
        case 8: return "!!";
        default: return {};
    }
}

int code_description_width(int type) { return type == 11 || type == 8 ? 50 : 20; }

// For these four types the width equals DLKOD, which pads the insurer's code for the seek; keep
// both in step.
int insurer_part_width(int type) {
    switch (type) {
        case 10: return 2;
        case 11: return 6;
        case 8: return 3;
        case 13: return 7;
        default: return 0;
    }
}

std::string type_key(int type) {
    char buf[16];
    // A one-digit type gets a leading blank, 8 becoming " 8", so the code always starts at the
    // third character of the key for types up to 99.
    std::snprintf(buf, sizeof buf, "%2d", type);
    return buf;
}

int account_digits() {
    rt::Value v = KADPLA(33);
    // A setting that is not a number counts as 0 and is then raised to 1; 12 is cut to 10.
    int n = v.is_number() ? static_cast<int>(v.number()) : 0;
    return std::clamp(n, 1, 10);
}

// With four digits the picture is "@K 9999".
std::string account_picture() { return "@K " + std::string(static_cast<std::size_t>(account_digits()), '9'); }

}  // namespace hr
