/*
 * Builds the texts of the calendar: header and day lines for the screen, refusals for wrongly
 * ordered work periods, the closing message of a generation and the printed block of a month. Most
 * functions only format what they are given; month_block also reads the day rows and asks the
 * count functions for its totals. grid_cell gives the screen and the print the same week and
 * weekday layout. Texts are in code page 852, so that one character takes one byte when they are
 * padded.
 */
#include "worktime/calendar_texts.hpp"

#include <cstdio>

#include "common/date_periods.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "worktime/counts.hpp"

namespace hr {

using rt::operator""_cp;

std::string month_name(int month) {
    static const char* const names[12] = {"STYCZEŃ", "LUTY",     "MARZEC",   "KWIECIEŃ",    "MAJ",      "CZERWIEC",
                                          "LIPIEC",  "SIERPIEŃ", "WRZESIEŃ", "PAŹDZIERNIK", "LISTOPAD", "GRUDZIEŃ"};
    // A month outside 1 to 12 gives an empty name instead of reading past the table.
    return month >= 1 && month <= 12 ? rt::utf8_to_cp852(names[month - 1]) : std::string();
}

std::string day_type_label(char type) {
    switch (type) {
        case 'W': return "Święto"_cp;
        case 'O': return "Wolny"_cp;
        default: return "Roboczy"_cp;
    }
}

namespace {
std::string decimal(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}
std::string date_text(rt::Date d) { return rt::fmt::dtoc(d, rt::settings()); }
}  // namespace

std::string month_header(int year, int month, int days, double hours) {
    return month_name(month) + "'" + std::to_string(year) + "   " + "Ilość dni roboczych: "_cp + std::to_string(days) +
           "   " + "Ilość roboczogodzin: "_cp + decimal(hours);
}

std::string group_header(std::string_view group, std::string_view name, double norm) {
    return "KALENDARZ    GRUPA: " + std::string(group) + "  NAZWA: " + std::string(name) +
           "  NORMA DOBOWA: " + clock_text(norm);
}

std::string day_line(rt::Date d, const CalendarDay& day) {
    return "DZIEŃ: "_cp + date_text(d) + "   " + "Ilość rbg: "_cp + decimal(day_hours(day.hours)) + "   " +
           "Typ dnia: " + day_type_label(day.type);
}

std::string periods_line(const CalendarDay& day) {
    std::string out = "CZAS PRACY:  ";
    // All four periods are listed, unused ones too, so the line keeps its layout from day to day.
    for (std::size_t p = 0; p < 4; ++p) {
        if (p) out += "   ";
        out += clock_text(day.hours[2 * p]) + " - " + clock_text(day.hours[2 * p + 1]);
    }
    return out;
}

GridCell grid_cell(rt::Date d) {
    auto v = d.ymd();
    rt::Date first = rt::Date::from_ymd(v.year, v.month, 1);
    int dow = first.dow();  // 1 Sunday
    // The offset is the number of blank cells before the first, with Monday as column 0. In
    // September 2024 the first is a Sunday, so the offset is 6 and the 30th gives 35: week 5,
    // column 0. The largest value is 36, which is why six weeks are enough.
    int offset = dow == 1 ? 6 : dow - 2;
    return {(v.day - 1 + offset) / 7, (v.day - 1 + offset) % 7};
}

// Even fields are starts and odd ones ends, and zero counts as not filled in. The checks look at
// neighbouring periods, not at the start and end of the same one, so 22.00 to 6.00 passes here.
std::optional<std::string> period_field_refusal(const DayHours& h, int field) {
    auto at = [&](int i) { return hundredths(h[static_cast<std::size_t>(i)]); };
    const int p = field / 2;
    if (field % 2 == 0) {
        if (p == 0 || at(field) == 0) return std::nullopt;
        if (at(field - 2) == 0 && at(field - 1) == 0) return "Poprzedni okres pracy jest niewypełniony"_cp;
        // Equal times are refused too: after a period ending at 12.00 the next one has to start at
        // 12.01 or later.
        if (at(field) <= at(field - 1))
            return "Czas rozpoczęcia okresu pracy wcześniejszy;niż czas zakończenia okresu poprzedniego"_cp;
        return std::nullopt;
    }
    // The same rule seen from the earlier period, needed when its end is changed after the next
    // start was entered. The last period has no follower, and the test of p keeps the index inside
    // the array.
    if (p < 3 && at(field + 1) != 0 && at(field) >= at(field + 1))
        return "Czas zakończenia okresu pracy późniejszy;niż czas rozpoczęcia okresu następnego"_cp;
    return std::nullopt;
}

std::optional<std::string> periods_refusal(const DayHours& h) {
    // Goes through the fields in order and gives the first refusal found.
    for (int f = 0; f < 8; ++f)
        if (auto r = period_field_refusal(h, f)) return r;
    return std::nullopt;
}

// A reason with a semicolon has two parts: the alert gets the whole text and the message line the
// part before the semicolon. The result is false in each case, so a field check can return the
// call directly.
bool refuse_with(std::string reason) {
    auto semi = reason.find(';');
    if (semi != std::string::npos) {
        alert(rt::console(), reason);
        reason.resize(semi);
    }
    rt::refuse_value(std::move(reason));
    return false;
}

namespace {
std::string joined(const std::vector<std::string>& groups) {
    std::string out;
    for (const auto& g : groups) {
        if (!out.empty()) out += ", ";
        out += rt::fmt::alltrim(g);
    }
    return out;
}
}  // namespace

std::string generation_closing(int year, const std::vector<std::string>& written,
                               const std::vector<std::string>& lock_failed) {
    std::string y = std::to_string(year), out;
    // Groups that were written and groups that failed to lock are reported in separate parts
    // joined by a semicolon. With both lists empty the text is empty.
    if (!written.empty())
        out = "Wygenerowano rok "_cp + y + " dla grupy kalendarzy: " + joined(written) + ";" +
              "Proszę zaktualizować absencje obejmujące swym zakresem rok "_cp + y + ".";
    if (!lock_failed.empty()) {
        if (!out.empty()) out += ";";
        out += "Nie wygenerowano roku "_cp + y + " dla grup: " + joined(lock_failed);
    }
    return out;
}

std::vector<std::string> month_block(std::string_view group, int year, int month, std::string_view bold_on,
                                     std::string_view bold_off) {
    static const char* const heads[7] = {"Poniedz.", "Wtorek", "Środa", "Czwartek", "Piątek", "Sobota", "Niedziela"};
    const std::string h = "\xC4";  // single horizontal line, code page 852
    auto line = [&](const char* left, const char* mid, const char* right) {
        std::string out = left;
        for (int c = 0; c < 7; ++c) {
            for (int i = 0; i < 11; ++i) out += h;
            out += c < 6 ? mid : right;
        }
        return out;
    };
    const std::string bar = "\xB3";
    std::vector<std::string> out;
    rt::Date first = rt::Date::from_ymd(year, month, 1), last = ENDMONTH(first);
    out.push_back(month_name(month) + "'" + std::to_string(year) + std::string(10, ' ') +
                  "Dni: " + std::to_string(DAYPR(group, "", first, last)) + std::string(10, ' ') +
                  "rbg: " + decimal(RBGPR(group, "", first, last)));
    out.push_back(line("\xDA", "\xC2", "\xBF"));
    std::string head = bar;
    for (auto hd : heads) head += rt::fmt::padr(rt::utf8_to_cp852(hd), 11) + bar;
    out.push_back(head);

    // The month's rows, by grid position.
    std::optional<CalendarDay> cells[6][7];
    // Cells outside the month keep an empty date, which is how the printing loop knows them. A day
    // of the month without a row has a date but no cell value.
    rt::Date dates[6][7];
    {
        TableUse use(kKalenId, "KALEN");
        for (rt::Date d = first; d <= last; d = d + 1) {
            GridCell g = grid_cell(d);
            // Set before the seek, so the dates are printed even when the table does not open.
            dates[g.week][g.column] = d;
            if (use.ok() && seek_day(use.wa(), group, d))
                cells[g.week][g.column] = read_day(use.wa(), KalenFields(use.wa()));
        }
    }
    // All six weeks are printed, including those without days, so the frame has the same number of
    // weeks in each month.
    for (int w = 0; w < 6; ++w) {
        out.push_back(line("\xC3", "\xC5", "\xB4"));
        std::string dl = bar;
        for (int c = 0; c < 7; ++c) {
            if (dates[w][c].empty())
                dl += std::string(11, ' ');
            else
                // Padded to the cell: a shorter date format (a spreadsheet's) keeps the bars in their columns.
                dl += std::string(bold_on) + rt::fmt::padr(date_text(dates[w][c]), 10) + std::string(bold_off) + " ";
            dl += bar;
        }
        out.push_back(dl);
        for (int p = 0; p < 4; ++p) {
            std::string pl = bar;
            bool any = false;
            for (int c = 0; c < 7; ++c) {
                const auto& cell = cells[w][c];
                double from = cell ? cell->hours[static_cast<std::size_t>(2 * p)] : 0;
                double to = cell ? cell->hours[static_cast<std::size_t>(2 * p + 1)] : 0;
                // A period counts as used when either time is set, so a shift starting at 0.00 is
                // still printed.
                if (cell && (hundredths(from) != 0 || hundredths(to) != 0)) {
                    pl += clock_text(from) + "-" + clock_text(to);
                    any = true;
                } else {
                    pl += std::string(11, ' ');
                }
                pl += bar;
            }
            // A period line that is blank in all seven days is left out, so the height of a week
            // follows its busiest day.
            if (any) out.push_back(pl);
        }
        std::string rl = bar;
        for (int c = 0; c < 7; ++c) {
            const auto& cell = cells[w][c];
            if (cell) {
                char buf[16];
                // Four characters, five for the number, a space and the type mark fill the cell of
                // 11, as in "rbg: 8.00 R".
                std::snprintf(buf, sizeof buf, "rbg:%5.2f ", day_hours(cell->hours));
                // The printed marks are not the stored letters: stored O prints as W, stored W as
                // the code page 852 letter Ś, and anything else as R.
                rl += std::string(buf) + (cell->type == 'W' ? "\x97" : cell->type == 'O' ? "W" : "R");
            } else {
                rl += std::string(11, ' ');
            }
            rl += bar;
        }
        out.push_back(rl);
    }
    out.push_back(line("\xC0", "\xC1", "\xD9"));
    // The empty line separates this block from whatever is printed next.
    out.push_back("");
    return out;
}

}  // namespace hr
