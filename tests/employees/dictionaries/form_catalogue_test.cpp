// The form catalogue: the module flags a saved form gets from its kind, the checks of kind, name and file (case of
// Polish letters, the same file under another kind, a file name that would leave the forms folder), the kinds of the
// user-defined registers added once however often the register opens, and the print.
#include <gtest/gtest.h>

#include "dictionary_fixture.hpp"
#include "employees/dictionaries/form_catalogue.hpp"
#include "runtime/format/strings.hpp"
#include "support/rows.hpp"

namespace {

using rt::Value;

class FormCatalogue : public DictionaryFixture {
protected:
    void SetUp() override {
        DictionaryFixture::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(hr::kFormulId, std::nullopt, "ACE"));
        ASSERT_TRUE(hr::KELPOPEN(hr::kFormulId));
        hr::reset_form_kinds();
    }
    static rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }
    static rt::dbf::WorkArea& formul() { return ws().area(ws().area_of("FORMUL")); }
    // A form saved as the register saves it: a blank row appended, then written.
    static bool save(const char* kind, const std::string& name, const char* file) {
        auto& wa = formul();
        EXPECT_TRUE(wa.append_blank());
        hr::FormEntry e;
        e.kind = kind;
        e.name = rt::fmt::padr(name, 50);
        e.file = rt::fmt::padr(file, 7);
        const bool written = hr::write_form_entry(e);
        wa.commit();
        wa.unlock_all();
        return written;
    }
};

TEST_F(FormCatalogue, ModuleFlagsFollowTheKind) {
    const struct {
        const char* kind;
        bool personnel, payroll;
    } cases[] = {{"PR ", true, true}, {"SW ", true, false}, {"OD ", true, true}, {"ZR ", false, true}};
    for (const auto& k : cases) {
        ASSERT_TRUE(save(k.kind, std::string("FORMA ") + k.kind, "F1"));
        auto& wa = formul();
        EXPECT_EQ(wa.get("DOVUR").logical(), k.personnel) << k.kind;
        EXPECT_EQ(wa.get("PLACE").logical(), k.payroll) << k.kind;
    }
    // A kind not in the list writes nothing.
    EXPECT_FALSE(save("XX ", "NIC", "F2"));
}

TEST_F(FormCatalogue, TheChecksOfKindNameAndFile) {
    ASSERT_TRUE(save("SW ", "ŚWIADECTWO PRACY"_cp, "SWIAD"));
    const std::uint32_t first = formul().recno();
    const std::string repeated = "Powtórzenie wartości pola!"_cp, empty = "Pole musi być wypełnione!"_cp,
                      bad = "Niedozwolony znak w nazwie pliku formularza"_cp;
    EXPECT_EQ(hr::form_kind_refusal("K", "   "), empty);
    EXPECT_EQ(hr::form_kind_refusal("K", "ZR "), empty);  // a payroll kind in the personnel register
    EXPECT_EQ(hr::form_kind_refusal("P", "ZR "), "");
    EXPECT_EQ(hr::form_kind_refusal("K", "SW "), "");
    const struct {
        const char* kind;
        std::string name;
        std::uint32_t editing;
        std::string refusal;
    } names[] = {
        {"SW ", "świadectwo pracy"_cp, 0, repeated},  // only the case of a Polish letter differs
        {"SW ", "ŚWIADECTWO PRACY 2"_cp, 0, ""},     {"SW ", "ŚWIADECTWO PRACY"_cp, first, ""},  // the row itself
        {"PR ", "ŚWIADECTWO PRACY"_cp, 0, ""},       {"SW ", "   ", 0, empty},
    };
    for (const auto& k : names)
        EXPECT_EQ(hr::form_name_refusal("K", k.kind, k.name, k.editing), k.refusal) << rt::cp852_to_utf8(k.name);
    const struct {
        const char* kind;
        std::string file;
        std::uint32_t editing;
        std::string refusal;
    } files[] = {
        {"SW ", "SWIAD", 0, repeated}, {"SW ", "SWIAD", first, ""}, {"WU ", "SWIAD", 0, ""},
        {"SW ", "..\\X", 0, bad},      {"SW ", "A/B", 0, bad},      {"SW ", "C:X", 0, bad},
        {"SW ", "A.B", 0, bad},        {"SW ", "A\tB", 0, bad},     {"SW ", "", 0, empty},
    };
    for (const auto& k : files) EXPECT_EQ(hr::form_file_refusal("K", k.kind, k.file, k.editing), k.refusal) << k.file;
}

TEST_F(FormCatalogue, UserDefinedRegistersAddTheirKindsOnce) {
    ASSERT_TRUE(hr::KELPOPEN(hr::kDefesId, std::nullopt, "ACE"));
    ASSERT_TRUE(hr::KELPOPEN(hr::kDefesId));
    auto& defes = ws().area(ws().area_of("DEFES"));
    for (auto [nr, name] : {std::pair{"02", "SZKOLENIA BHP I PPOZ DODATKOWE"}, std::pair{"01", "BADANIA LEKARSKIE"}}) {
        testsupport::append_row(defes, {{"NRES", Value(nr)}, {"NAZWAES", Value(name)}});
    }
    for (int opening = 0; opening < 3; ++opening) hr::UZUP();
    const auto [labels, codes] = hr::F_FORMULARZ("K");
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(codes.end() - 2, codes.end()), (std::vector<std::string>{"E01", "E02"}));
    EXPECT_EQ(labels.back(), "ED 02 SZKOLENIA BHP ");
    EXPECT_EQ(labels[labels.size() - 2], "ED 01 BADANIA LEKARS");
    // The payroll group never sees them, nor the personnel-only kinds.
    const auto payroll = hr::F_FORMULARZ("P").second;
    EXPECT_EQ(payroll, (std::vector<std::string>{"OD ", "PR ", "ZR ", "UD ", "ZL ", "UZR", "ZLR"}));
}

TEST_F(FormCatalogue, ThePrintListsTheGroupsForms) {
    ASSERT_TRUE(save("ZR ", "ZAROBKI", "ZAR"));
    ASSERT_TRUE(save("SW ", "ŚWIADECTWO"_cp, "SWIAD"));
    const hr::ListPrintJob job = hr::form_print_job("K");
    EXPECT_EQ(job.titles, std::vector<std::string>{"Ewidencja formularzy"});
    ASSERT_EQ(job.lines.size(), 1u);
    EXPECT_EQ(job.lines[0].cells, (std::vector<std::string>{"1", "Świadectwo pracy    "_cp, "ŚWIADECTWO"_cp, "SWIAD"}));
    EXPECT_EQ(hr::form_print_job("P").lines.size(), 1u);
}

}  // namespace
