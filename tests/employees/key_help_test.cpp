// The key help of the registers: its frame and layout, what each register and view offers, and the text in the
// help store under "KLAWISZEFUNKCYJNE". Also the small helpers: S2C and the save and restore of the group
// tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "employees/container.hpp"
#include "employees/key_help.hpp"
#include "employees/maintenance.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/help/help.hpp"
#include "screen/registers/groups.hpp"
#include "system/system_by_name.hpp"

namespace {

using rt::operator""_cp;
using rt::Value;
using Lines = std::vector<std::string>;

const std::string kRule = [] {
    std::string r;
    for (int i = 0; i < 76; ++i) r += "\xC4";  // "─" in code page 852
    return r;
}();

// The text's lines without their CR LF.
Lines lines_of(const std::string& t) {
    Lines out;
    for (std::size_t from = 0, at; (at = t.find("\r\n", from)) != std::string::npos; from = at + 2)
        out.push_back(t.substr(from, at - from));
    return out;
}

// The register's own lines: those between the F1 line and the closing rule.
Lines body_of(const std::string& t) {
    const Lines all = lines_of(t);
    if (all.size() < 5) return {};
    return Lines(all.begin() + 4, all.end() - 1);
}

bool has_line(const std::string& t, std::string_view utf8) {
    const std::string want = rt::utf8_to_cp852(utf8);
    for (const std::string& l : lines_of(t))
        if (l.find(want) != std::string::npos) return true;
    return false;
}

// Every text has the frame: a rule, the heading, a rule, the F1 line, the register's lines, a closing rule, each
// line ended by CR LF; a code without lines of its own has the frame alone.
TEST(KeyHelp, EveryTextHasTheFrame) {
    const Lines frame = {kRule, "Aktywne klawisze funkcyjne", kRule, "       F1  - pomoc"};
    for (const char* code : {"PRACOW", "ABSENC", "POPI", "POPS", "KALEN", "KO11", "USKARB", "KRAJ", "DEFES", ""}) {
        SCOPED_TRACE(code);
        const std::string t = hr::key_help_text(code, "PR");
        ASSERT_GE(t.size(), 2u);
        EXPECT_EQ(t.substr(t.size() - 2), "\r\n");
        const Lines all = lines_of(t);
        ASSERT_GE(all.size(), 5u);
        EXPECT_EQ(Lines(all.begin(), all.begin() + 4), frame);
        EXPECT_EQ(all.back(), kRule);
        for (const std::string& l : all) EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos);
    }
    for (const char* code : {"KRAJ", "DEFES", ""}) EXPECT_TRUE(body_of(hr::key_help_text(code, "PR")).empty()) << code;
}

// A line names its key in the first eleven columns and its action after " - "; a long action goes on in a line
// indented past the key column. No key is named twice in one text.
TEST(KeyHelp, LinesAreAlignedAndNoKeyTwice) {
    const struct {
        const char* code;
        const char* view;
    } cases[] = {{"PRACOW", "PR"}, {"PRACOW", "ZW"}, {"PRACOW", "ZL"}, {"ABSENC", "PR"},
                 {"POPI", "ZW"},   {"EDEF", "PR"},   {"KAPAR", "PR"},  {"KALEN", ""},
                 {"KO11", ""},     {"KO 2", ""},     {"USKARB", ""},   {"FORMUL", ""}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.code) + " " + k.view);
        const Lines body = body_of(hr::key_help_text(k.code, k.view));
        EXPECT_FALSE(body.empty());
        std::vector<std::string> keys;
        for (const std::string& l : body) {
            if (l.rfind(std::string(13, ' '), 0) == 0) continue;  // the action goes on
            ASSERT_GE(l.size(), 13u) << l;
            EXPECT_EQ(l.substr(10, 3), " - ") << l;
            std::string key = l.substr(0, 10);
            key.erase(0, key.find_first_not_of(' '));
            key.erase(key.find_last_not_of(' ') + 1);
            EXPECT_FALSE(key.empty()) << l;
            EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0) << key;
            keys.push_back(key);
        }
    }
}

// What each register offers: the employee register by its view; the per-employee registers and the dictionaries
// name the others of their group and never themselves.
TEST(KeyHelp, EachRegisterNamesWhatItOffers) {
    const struct {
        const char* code;
        const char* view;
        std::vector<const char*> has, lacks;
    } cases[] = {
        {"PRACOW",
         "PR",
         {"Rodzina pracownika", "Przeszeregowanie  grupowe", "Przeniesienie do kartoteki Zleceniobiorców"},
         {"Anulowanie zwolnienia", "Ponowne przyjęcie do pracy", "Kartoteka Pracowników"}},
        {"PRACOW",
         "ZW",
         {"Wydruk świadectwa pracy", "Anulowanie zwolnienia", "Ponowne przyjęcie do pracy"},
         {"Przeszeregowanie  grupowe", "Formularz zgłoszeniowy ZUS ZZA"}},
        {"PRACOW",
         "ZL",
         {"Formularz zgłoszeniowy ZUS ZZA", "Zakończenie współpracy ze zleceniobiorcą", "Przyjęcie do pracy"},
         {"Historia poprzedniego zatrudnienia", "Anulowanie zwolnienia"}},
        {"ABSENC", "PR", {"F2  - Kartoteka Pracowników", "Aktualizacja pola rozlicz"}, {"F5  - Absencja"}},
        {"POPI", "ZW", {"Opis stopnia niepełnosprawności"}, {"Historia stopni niepełnosprawności"}},
        {"KAPAR", "PR", {"F2  - Kartoteka Pracowników"}, {"Parametry pracownika"}},
        {"KALEN", "", {"Następny rok w kalendarzu", "F3  - Kody stanowisk"}, {"F2  - Kalendarz"}},
        {"KO11", "", {"F2  - Kalendarz", "Kody działów"}, {"Kody stanowisk"}},
        {"KO 2", "", {"Kody stanowisk", "Drugi wiersz opisu"}, {"Kody stanu cywilnego"}},
        {"USKARB", "", {"Globalna zmiana symbolu urzędu"}, {"Kody urzędów skarbowych"}},
        {"FORMUL", "", {"Kody urzędów skarbowych"}, {"Definicje formularzy"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.code) + " " + k.view);
        const std::string t = hr::key_help_text(k.code, k.view);
        for (const char* h : k.has) EXPECT_TRUE(has_line(t, h)) << h;
        for (const char* l : k.lacks) EXPECT_FALSE(has_line(t, l)) << l;
    }
}

TEST(KeyHelp, StoredUnderTheKeyHelpTopicForTheViewInSlot5) {
    hr::register_system_functions();
    for (const char* view : {"ZL", "ZW"}) {
        hr::CONTAINER(5, Value(view));
        rt::eval_text("PODPKFUN('PRACOW')");
        EXPECT_EQ(hr::HLPGET("KLAWISZEFUNKCYJNE"), hr::key_help_text("PRACOW", view)) << view;
    }
    EXPECT_NE(hr::key_help_text("PRACOW", "ZL"), hr::key_help_text("PRACOW", "ZW"));
    hr::PODPKFUN("KRAJ");
    EXPECT_EQ(hr::HLPGET("KLAWISZEFUNKCYJNE"), hr::key_help_text("KRAJ", "PR"));
    EXPECT_TRUE(body_of(hr::key_help_text("KRAJ", "PR")).empty());
}

TEST(KeyText, S2C) {
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"27 80 abc",
         "\x1B"
         "Pabc"},
        {"", ""},
        {"abc", "abc"},
        {"ab cd", "abcd"},
        {"65 66", "AB"},
        {"27  69",
         "\x1B"
         "E"},
        {"15x", "\x0F"},
        {"x15", "x15"},
    };
    hr::register_system_functions();
    for (const auto& k : cases) {
        EXPECT_EQ(hr::S2C(k.in), k.out) << k.in;
        EXPECT_EQ(rt::eval_text(std::string("S2C('") + k.in + "')").text(), k.out) << k.in;
    }
}

TEST(GroupTables, SavedAndPutBackByName) {
    hr::register_system_functions();
    hr::EWGRADD(-1, {.label = std::string("Pracownicy")});
    hr::HKEYADD(-7, {.label = std::string("Strona")});
    rt::PrivateScope frame;
    frame.declare("G");
    frame.declare("K");
    rt::eval_text("GETFSPEC(@G, @K)");
    hr::EWGRCLEAR();
    hr::HKEYADD(-8, {.label = std::string("Inny")});
    ASSERT_EQ(hr::GETFUNC(-7), nullptr);
    rt::eval_text("SETFSPEC(G, K)");
    ASSERT_NE(hr::GETEWID(-1), nullptr);
    ASSERT_NE(hr::GETFUNC(-7), nullptr);
    EXPECT_EQ(hr::GETFUNC(-8), nullptr);
    EXPECT_EQ(hr::GETFUNC(-7)->label.value_or("").substr(0, 6), "Strona");
}

}  // namespace
