// The history registers' form, saving and deleting on the headless console: the change date against the hire
// date, the FTE bounds, percent and amount excluding each other, the contract type's first code, the amounts'
// pictures, the contract end written only from the row valid today, the recomputations a save asks for.
#include "history_fixture.hpp"

#include "employees/history.hpp"
#include "employees/seniority_start.hpp"
#include "tests/employees/leave_runs.hpp"

namespace {

using rt::Value;
namespace key = rt::key;

class HistoryRegister : public HistoryFixture {
protected:
    void SetUp() override { HistoryFixture::SetUp(); }
    // A row for the form: employee 7's new row with a valid date and position.
    hr::PopsValue form_row() {
        hr::PopsValue v = hr::new_pops_value(false);
        v.d_wynzas = D(2024, 1, 1);
        v.stano = "KSIEG ";
        v.sgm = "M";
        v.kar_pra = "N";
        v.etat = 1;
        v.dodfun = 300;
        return v;
    }
    static void form(char mode, hr::PopsValue& v) { hr::history_callbacks().form(12, mode, v); }
    int count_alerts(const std::string& cp852) const {
        int n = 0;
        for (const auto& a : alerts) n += a.find(cp852) != std::string::npos;
        return n;
    }
    // RP_POPS as the engine calls it: on a new locked record ('D') or on the locked record `rec` ('A').
    void save(char mode, hr::PopsValue v, std::uint32_t rec = 0) {
        auto& wa = area("POPS");
        ws().select(wa.number());
        if (mode == 'D') {
            ASSERT_TRUE(wa.append_blank());
        } else {
            wa.go_to(rec);
            ASSERT_TRUE(wa.lock_record(0, true));
        }
        hr::history_callbacks().write(mode, v);
        wa.commit();
        wa.unlock_all();
    }
    rt::Date contract_end() {
        current("7");
        return area("PRACOW").get("D_ROZWUM").date();
    }

    // The due-leave recomputations the saves ask for.
    LeaveRuns leave;
};

TEST_F(HistoryRegister, ChangeDateNotBeforeTheHireDate) {
    hr::PopsValue row = form_row();
    row.d_wynzas = rt::Date();
    // A date typed to the field's end leaves it: the check runs then.
    in().push_text("20091231");
    in().push_keys({key::Home, key::CtrlY});
    in().push_text("20100104");
    in().push_keys({key::Esc});
    form('D', row);
    EXPECT_EQ(count_alerts("Data obowiązywania stawki jest wcześniejsza;od daty przyjęcia do pracy (2010.01.04) !"_cp),
              1);
    EXPECT_EQ(row.d_wynzas, D(2010, 1, 4));
    EXPECT_EQ(hc_.console().last_key(), key::Esc);
}

TEST_F(HistoryRegister, ChangeDateUniqueForTheEmployee) {
    pops(D(2023, 5, 1), 1);
    pops(D(2022, 5, 1), 1, {}, "9");  // another employee's date is free
    hr::PopsValue row = form_row();
    row.d_wynzas = rt::Date();
    in().push_text("20230501");
    in().push_keys({key::Home, key::CtrlY});
    in().push_text("20220501");
    in().push_keys({key::Esc});
    form('D', row);
    EXPECT_EQ(count_alerts("Powtórzenie wartości pola!"_cp), 1);
    EXPECT_EQ(row.d_wynzas, D(2022, 5, 1));
}

TEST_F(HistoryRegister, FteBounds) {
    // Down four times: position, contract type, pay system (the validity date and the card are skipped), FTE.
    const struct {
        const char* typed;
        bool accepted;
        const char* message;
    } cases[] = {
        {"0", true, "Jeśli jest to pracownik pracujący na umowy zlecenia"},
        {"2", true, ""},
        {"2,001", false, "Etat może być co najwyżej podwójny"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        alerts.clear();
        hr::PopsValue row = form_row();
        in().push_keys({key::Down, key::Down, key::Down, key::Down});
        in().push_text(c.typed);
        // A value typed to the field's end leaves it by itself.
        if (c.accepted) in().push_keys({key::Enter});
        in().push_keys({key::Esc});
        form('A', row);
        if (*c.message) {
            EXPECT_EQ(count_alerts(rt::utf8_to_cp852(c.message)), 1);
        }
        if (c.accepted) {
            EXPECT_EQ(row.etat, std::stod(c.typed));
            if (!*c.message) {
                EXPECT_TRUE(alerts.empty());
            }
        }
    }
}

TEST_F(HistoryRegister, PercentAndAmountExcludeEachOther) {
    hr::PopsValue row = form_row();
    // FTE, base group, base rate, function group, then the function percent and its amount.
    in().push_keys({key::Down, key::Down, key::Down, key::Down, key::Down, key::Down, key::Down, key::Down});
    in().push_text("10");
    in().push_keys({key::Enter});
    in().push_text("250");
    in().push_keys({key::Enter, key::Esc});
    form('A', row);
    // The percent zeroed the amount; the amount typed then zeroed the percent.
    EXPECT_EQ(row.prdodfun, 0);
    EXPECT_EQ(row.dodfun, 250);
}

TEST_F(HistoryRegister, PercentZeroesTheAmount) {
    hr::PopsValue row = form_row();
    in().push_keys({key::Down, key::Down, key::Down, key::Down, key::Down, key::Down, key::Down, key::Down});
    in().push_text("10");
    in().push_keys({key::Enter, key::Esc});
    form('A', row);
    EXPECT_EQ(row.prdodfun, 10);
    EXPECT_EQ(row.dodfun, 0);
}

TEST_F(HistoryRegister, ContractTypeTakesTheFirstActiveCodeWhenItIsNone) {
    hr::PopsValue row = form_row();
    row.typumowy = "  ";
    in().push_keys({key::Esc});
    form('D', row);
    EXPECT_EQ(row.typumowy, "UO");
    row.typumowy = "UT";
    in().push_keys({key::Esc});
    form('A', row);
    EXPECT_EQ(row.typumowy, "UT");
}

TEST_F(HistoryRegister, RowShowsOldCurrencyAmountsUntil1994) {
    const struct {
        rt::Date changed;
        double amount;
        const char* shown;
    } cases[] = {
        {D(1994, 12, 1), 1234567, " 1,234,567"},
        {D(1995, 1, 1), 1234.5, "  1.234,50"},
    };
    for (const auto& c : cases) {
        const std::uint32_t rec = pops(c.changed, 1, {{"WYNZAS", Value::number(c.amount, 2)}});
        area("POPS").go_to(rec);
        hr::history_callbacks().row(10, 'S', false);
        EXPECT_EQ(hc_.console().screen_text(20, 68, 10), c.shown);
    }
}

TEST_F(HistoryRegister, ContractEndOnlyFromTheRowValidToday) {
    const std::uint32_t today_row =
        pops(D(2024, 1, 1), 1, {{"TYPUMOWY", Value("UT")}, {"D_UM", Value(D(2026, 12, 31))}});
    const std::uint32_t old_row = pops(D(2015, 1, 1), 1, {{"D_UM", Value(D(2016, 12, 31))}});
    auto row = [](rt::Date changed, rt::Date until) {
        hr::PopsValue v = hr::new_pops_value(false);
        v.d_wynzas = changed;
        v.stano = "KSIEG ";
        v.typumowy = "UT";
        v.d_um = until;
        return v;
    };
    auto read = [this](std::uint32_t rec) {
        area("POPS").go_to(rec);
        return hr::read_pops(area("POPS"));
    };
    const rt::Date kept = D(2030, 1, 1);

    // Adding a back-dated row leaves the current contract's end alone, even with an empty date.
    save('D', row(D(2020, 1, 1), rt::Date()));
    EXPECT_EQ(contract_end(), kept);
    save('D', row(D(2018, 1, 1), D(2019, 12, 31)));
    EXPECT_EQ(contract_end(), kept);
    // A row starting tomorrow is not valid today either.
    save('D', row(D(2024, 6, 15), D(2028, 6, 30)));
    EXPECT_EQ(contract_end(), kept);
    // A changed validity date of an older row: nothing.
    hr::PopsValue o = read(old_row);
    o.d_um = D(2017, 6, 30);
    save('A', o, old_row);
    EXPECT_EQ(contract_end(), kept);
    // The row valid today: its validity date goes to the card.
    hr::PopsValue t = read(today_row);
    t.d_um = D(2027, 3, 31);
    save('A', t, today_row);
    EXPECT_EQ(contract_end(), D(2027, 3, 31));
    // A new row that becomes valid today.
    save('D', row(D(2024, 6, 1), D(2029, 1, 31)));
    EXPECT_EQ(contract_end(), D(2029, 1, 31));
    // Each save added a row or changed a validity date: the leave each time.
    EXPECT_EQ(leave.runs.size(), 6u);
    ASSERT_FALSE(leave.runs.empty());
    EXPECT_TRUE(leave.runs.front().starts_with("     7 ")) << leave.runs.front();
}

TEST_F(HistoryRegister, LeaveRecomputedByTheSaveOnlyWhenItMatters) {
    const std::uint32_t rec = pops(D(2024, 1, 1), 1);
    area("POPS").go_to(rec);
    hr::PopsValue v = hr::read_pops(area("POPS"));
    v.wynzas = 7000;
    save('A', v, rec);
    EXPECT_TRUE(leave.runs.empty());
    v.stano = "UCZEŃ "_cp;
    save('A', v, rec);
    EXPECT_EQ(leave.runs.size(), 1u);
    area("POPS").go_to(rec);
    EXPECT_EQ(hr::read_pops(area("POPS")).stano, "UCZEŃ "_cp);
}

TEST_F(HistoryRegister, DeletingAsksFirst) {
    in().push_keys({key::Enter});
    EXPECT_FALSE(hr::history_callbacks().may_delete(10));
    in().push_keys({key::Right, key::Enter});
    EXPECT_TRUE(hr::history_callbacks().may_delete(10));
}

TEST_F(HistoryRegister, PreviousEmploymentSaveVerifiesSeniorityWhenDatesOrKindChange) {
    auto& wa = area("POPZ");
    ws().select(wa.number());
    hr::PopzValue v = hr::new_popz_value();
    v.datap = D(2000, 1, 1);
    v.dataz = D(2005, 12, 31);
    v.nazwa = "huta";
    ASSERT_TRUE(wa.append_blank());
    hr::previous_employment_callbacks().write('D', v);
    wa.unlock_all();
    // The seniority verified (the start dates count the previous employment) and the leave recomputed.
    auto& pr = area("PRACOW");
    const hr::SeniorityStart s = hr::LICZSTAZ(pr.get("NREWID").text(), pr.get("D_DEZA").date());
    EXPECT_EQ(pr.get("D_ST").date(), s.total);
    EXPECT_EQ(leave.runs.size(), 1u);
    EXPECT_EQ(rt::fmt::trim_blanks(wa.get("NAZWA").text()), "HUTA");
    const std::uint32_t rec = wa.recno();
    ASSERT_TRUE(wa.lock_record(0, true));
    v.nazwa = "STOCZNIA";
    hr::previous_employment_callbacks().write('A', v);
    EXPECT_EQ(leave.runs.size(), 1u);
    v.staz = "F";
    hr::previous_employment_callbacks().write('A', v);
    EXPECT_EQ(leave.runs.size(), 2u);
    EXPECT_EQ(wa.recno(), rec);
    wa.unlock_all();
}

}  // namespace

namespace {

TEST_F(HistoryRegister, PrintListsTheRowsNewestFirstWithThePayUnder) {
    pops(D(2020, 1, 1), 1,
         {{"SGM", Value("M")},
          {"KAR_PRA", Value("T")},
          {"D_UM", Value(D(2021, 12, 31))},
          {"GRWYNZAS", Value("A1 ")},
          {"WYNZAS", Value::number(4500, 2)},
          {"PRDODFUN", Value::number(10, 1)}});
    // A dismissal marker, then an FTE-0 row after the (empty) dismissal date.
    pops(D(2022, 1, 1), 0, {{"STANO", Value("")}, {"TYPUMOWY", Value("")}, {"SGM", Value("M")}});
    pops(D(2023, 1, 1), 0, {{"SGM", Value("G")}, {"D_UM", Value(D(2023, 6, 30))}});
    std::vector<hr::ListPrintJob> printed;
    hr::set_list_print([&](const hr::ListPrintJob& j) {
        printed.push_back(j);
        return static_cast<int>(j.lines.size());
    });
    EXPECT_EQ(hr::PRINTPOPS(hc_.console(), true), 3);
    ASSERT_EQ(printed.size(), 1u);
    const hr::ListPrintJob& j = printed[0];
    EXPECT_TRUE(j.preview);
    EXPECT_EQ(j.titles[0], "Historia zatrudnienia w firmie pracownika 7");
    EXPECT_EQ(j.titles[1], "Kowalska Anna");
    const int width = hr::list_print_width(j.columns);
    ASSERT_EQ(j.header_lines.size(), 2u);
    EXPECT_EQ(static_cast<int>(j.header_lines[1].size()), width);
    ASSERT_EQ(j.lines.size(), 3u);
    // Newest first; an FTE-0 row: no validity date, system or card.
    EXPECT_EQ(j.lines[0].cells[1], "2023.01.01");
    EXPECT_EQ(j.lines[0].cells[5], "");
    EXPECT_EQ(j.lines[0].cells[6], "");
    // The marker row: no code, contract type or FTE, no pay line.
    EXPECT_EQ(j.lines[1].cells[3], "PRACOWNIK ZWOLNIONY");
    EXPECT_EQ(j.lines[1].cells[2], "");
    EXPECT_TRUE(j.lines[1].below.empty());
    // A working row: its position, dates, system and card, and the pay line right-aligned to the width.
    EXPECT_EQ(j.lines[2].cells[2], "KSIEG");
    EXPECT_EQ(rt::fmt::trim_blanks(j.lines[2].cells[3]), "KSIĘGOWA"_cp);
    EXPECT_EQ(j.lines[2].cells[5], "2021.12.31");
    EXPECT_EQ(j.lines[2].cells[6], "Mies");
    EXPECT_EQ(j.lines[2].cells[7], "Tak");
    ASSERT_EQ(j.lines[2].below.size(), 1u);
    const std::string& pay = j.lines[2].below[0];
    EXPECT_EQ(static_cast<int>(pay.size()), width);
    EXPECT_NE(pay.find("A1      4.500,00"), std::string::npos) << pay;
    EXPECT_NE(pay.find(" 10,0 "), std::string::npos) << pay;
}

}  // namespace

namespace {

TEST_F(HistoryRegister, NextEmployeeShowsTheirHistoryFromTheTop) {
    employee("8", " ", "Nowak", "PROD", {{"D_DEZA", Value(D(2015, 2, 2))}});
    pops(D(2010, 1, 4), 1);
    pops(D(2015, 2, 2), 0.5, {{"STANO", Value("UCZEŃ"_cp)}}, "8");
    pops(D(2020, 2, 2), 1, {}, "8");
    current("7");
    std::vector<std::string> seen;
    hc_.console().set_key(key::F12, [&](const rt::KeyCallContext&) {
        seen.push_back(rt::fmt::trim_blanks(hc_.console().screen_text(4, 7, 6)) + "|" +
                       hc_.console().screen_text(10, 2, 10) + "|" + hc_.console().screen_text(11, 2, 10));
    });
    for (int k : {int(key::F12), int('N'), int(key::F12), int('N'), int(key::F12), int(key::Esc)}) {
        in().push_key(k);
        in().push_pause(1500);
    }
    EXPECT_TRUE(hr::EWIPOPS());
    EXPECT_EQ(seen, (std::vector<std::string>{"7|2010.01.04|          ", "8|2020.02.02|2015.02.02",
                                              "8|2020.02.02|2015.02.02"}));
    // The last employee of the view: the notice, once.
    EXPECT_EQ(in().tones().size(), 1u);
}

}  // namespace
