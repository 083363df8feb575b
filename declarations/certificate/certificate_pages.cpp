/*
 * Shows the collected certificate on four form pages for correction, then prints it. The memvars
 * are the shared state: SWIADPR declares the certificate variables as PRIVATEs, the pages edit
 * them in place through get/set blocks, and the print reads them afterwards. Each visit to a page
 * builds a new Page object with its labels and fields and runs it, so edits survive paging back
 * and forth only because they live in the memvars. The variables must therefore stay declared
 * until both the print and the archive copy are done.
 */
#include "declarations/certificate/certificate_pages.hpp"

#include <algorithm>
#include <functional>

#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "declarations/documents/documents.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_pages.hpp"
#include "screen/forms/form_reader.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// Accepts the result of a memvar lookup directly: a variable that is not found, or holds no text,
// reads as empty text.
std::string text_of(const Value* v) { return v != nullptr && v->is_text() ? v->text() : std::string(); }

// A certificate variable edited at its width: shown padded, kept empty while it holds nothing.
rt::GetSetBlock line_block(const std::string& name, std::size_t width) {
    // Both blocks look the variable up by name at each access, so it has to be visible for as long
    // as the page runs. Trimming only decides whether the text is blank: a line of blanks is
    // stored as empty text, but any other text is stored as it came from the field, padding
    // included.
    return rt::GetSetBlock(
        [name, width] {
            return Value(rt::fmt::padr(text_of(rt::memvars().find(name)), static_cast<std::int64_t>(width)));
        },
        [name](const Value& v) {
            const std::string t = v.is_text() ? v.text() : std::string();
            rt::memvars().assign(name, Value(rt::fmt::alltrim(t).empty() ? std::string() : t));
        });
}
// A day count kept as its digits, edited as a number.
rt::GetSetBlock days_block(const std::string& name) {
    // Blank or non-numeric text reads as 0 and " 12" as 12. Writing goes back to text without
    // padding, so a field stored at zero holds "0", not an empty text.
    return rt::GetSetBlock(
        [name] {
            return Value::integer(std::atoll(std::string(rt::fmt::alltrim(text_of(rt::memvars().find(name)))).c_str()));
        },
        [name](const Value& v) {
            const long long n = v.is_number() ? static_cast<long long>(v.number()) : 0;
            rt::memvars().assign(name, Value(std::to_string(n)));
        });
}
rt::GetSetBlock var_block(const std::string& name) {
    // The value keeps its own type here, which the hour counts and the issue date need for their
    // pictures; a variable that is not found reads as NIL.
    return rt::GetSetBlock(
        [name] {
            const Value* v = rt::memvars().find(name);
            return v ? *v : Value();
        },
        [name](const Value& v) { rt::memvars().assign(name, v); });
}

// Gathers the labels and fields of one page; nothing is drawn until read() hands them to the form
// reader. The field functions return a reference to the stored field, so a page can still attach a
// check to it.
class Page {
public:
    Page(rt::Console& c, int number, std::string who) : c_(c), number_(number), who_(std::move(who)) {}

    void label(int row, int col, std::string text) { labels_.push_back({row, col, std::move(text)}); }
    // A text line of the variable's width, scrolled within the screen when it is wider.
    BGet& line(int row, int col, std::string prompt, const std::string& name, std::size_t width) {
        // The room is what is left of the row after the prompt. With a last column of 79, the
        // prompt "1: " at column 2 leaves 79 - 2 - 3 = 74, so a width of 72 needs no picture while
        // a width of 83 gets "@S74".
        const int room = c_.maxcol() - col - static_cast<int>(prompt.size());
        std::string picture = static_cast<int>(width) > room ? "@S" + std::to_string(room) : std::string();
        return add(ALERTGET(line_block(name, width), name, std::move(picture), {}, {}, std::move(prompt), {}, {}, {},
                            row, col));
    }
    BGet& days(int row, int col, std::string prompt, const std::string& name, int width, std::string after = {}) {
        // The picture has one 9 per digit, so a width of 3 gives "999" and limits the count to
        // three digits.
        return add(ALERTGET(days_block(name), name, std::string(static_cast<std::size_t>(width), '9'), {}, {},
                            std::move(prompt), std::move(after), {}, {}, row, col));
    }
    BGet& value(int row, int col, std::string prompt, const std::string& name, std::string picture,
                std::string after = {}) {
        return add(ALERTGET(var_block(name), name, std::move(picture), {}, {}, std::move(prompt), std::move(after), {},
                            {}, row, col));
    }
    // Drawn after the fields (a running total).
    void after_draw(std::function<void()> f) { after_ = std::move(f); }

    int read() {
        const std::string title = "Pobranie danych do świadectwa pracy  - str. "_cp + std::to_string(number_);
        // The callback captures this object, so the Page must outlive the call. The extra drawing
        // runs last, after the employee's name and the key hints.
        return read_form_page(c_, title, labels_, f_, [this] {
            c_.write_at(1, 1, "Zwolniony pracownik: " + who_);
            c_.write_at(c_.maxrow() - 1, 1, "Esc - rezygnacja   PgUp - poprzednia strona   PgDn - następna strona"_cp);
            if (after_) after_();
        });
    }

private:
    BGet& add(BGetRef g) {
        f_.push_back(g);
        return *g;
    }
    rt::Console& c_;
    int number_;
    std::string who_;
    FormFields f_;
    std::vector<FormLabel> labels_;
    std::function<void()> after_;
};

// The prefix is only a switch and its text is never shown: any non-null prefix numbers the lines
// "1: ", "2: " and so on, a null one leaves them without a prompt. Each name takes the next row
// down from `row`.
void lines(Page& p, int row, const char* prefix, std::initializer_list<const char*> names, std::size_t width = 72) {
    int n = 1;
    for (const char* name : names) {
        p.line(row++, 2, prefix ? std::to_string(n) + ": " : std::string(), name, width);
        ++n;
    }
}

int page1(rt::Console& c, const std::string& who) {
    Page p(c, 1, who);
    p.label(3, 1, "*** 2.Praca tymczasowa:");
    lines(p, 4, "n", {"SWP_T1", "SWP_T2", "SWP_T3"});
    p.label(7, 1, "*** 3.Wcześniejsze stanowiska:"_cp);
    lines(p, 8, "n", {"SWP_21", "SWP_22", "SWP_23"});
    p.label(11, 1, "*** 4. Stosunek pracy ustał w wyniku: "_cp);
    p.line(12, 2, "a) rozwiązania: "_cp, "SWP_31", 83);
    p.line(13, 18, "", "SWP_31A", 83);
    p.line(14, 2, "b) wygaśnięcia: "_cp, "SWP_32", 83);
    p.line(15, 1, "*** 5. Zastosowano skrócony okres wypowiedzenia "_cp, "SWP_41", 27);
    p.value(16, 1, "*** 6.1) Ilość wykorzystanego urlopu wypoczynkowego: "_cp, "SWP_51", "9999.99", " rbg");
    p.days(17, 10, "w tym na żądanie: "_cp, "SWP_51AA", 2, " dni");
    p.value(17, 40, "", "SWP_51AB", "999.99", " rbg");
    p.line(18, 2, "", "SWP_51A", 72);
    p.label(19, 1, "*** 6.2) Urlopy bezpłatne:"_cp);
    lines(p, 20, "n", {"SWP_521"});
    return p.read();
}

int page2(rt::Console& c, const std::string& who, const WorkCertificate& cert) {
    Page p(c, 2, who);
    p.label(3, 1, "*** 6.2) c.d. Urlopy bezpłatne:"_cp);
    // The first unpaid leave is the last field of page 1, so the numbering goes on here with
    // written-out prompts; lines() would start again at 1.
    p.line(4, 2, "2: ", "SWP_522", 72);
    p.line(5, 2, "3: ", "SWP_523", 72);
    p.label(6, 1, "*** 6.3) Urlopy ojcowskie:");
    lines(p, 7, nullptr, {"SWP_531", "SWP_532", "SWP_533"});
    p.label(10, 1, "*** 6.4) Urlopy rodzicielskie:");
    lines(p, 11, nullptr, {"SWP_541", "SWP_542", "SWP_543"});
    p.label(14, 1, "*** 6.5) Urlopy wychowawcze:");
    lines(p, 15, nullptr, {"SWP_551", "SWP_552", "SWP_553"});
    p.line(18, 1, "*** 6.6) Ochrona stosunku pracy (art.186$1pkt2 KP) ", "SWP_56", 24);
    p.line(19, 1, "*** 6.7) Zwolnienie od pracy przewidziane w art.188 KP     ", "SWP_57", 15);
    p.days(20, 1, "*** 6.8) Wynagrodzenie przewidziane w art.92 Kodeksu Pracy: ", "SWP_58", 3, " dni");
    // The two warnings have rows of their own, so both can show at once.
    if (cert.more_unpaid) p.label(21, 1, "Uwaga! Urlopów bezpłatnych było więcej niż widać na ekranie"_cp);
    if (cert.more_childcare) p.label(22, 1, "Uwaga! Urlopów wychowawczych było więcej niż widać na ekranie"_cp);
    return p.read();
}

int page3(rt::Console& c, const std::string& who, const WorkCertificate& cert, int year) {
    Page p(c, 3, who);
    p.days(3, 1, "*** 6.9) Ilość dni, za które pracownik nie zachował prawa do wynagr. "_cp, "SWP_59", 3);
    p.label(4, 1, "*** 6.10) Służba wojskowa:"_cp);
    lines(p, 5, "n", {"SWP_5101", "SWP_5102"});
    p.label(7, 1, "*** 6.11) Praca w szczególnych warunkach lub szczególnym charakterze:"_cp);
    lines(p, 8, "n", {"SWP_5111", "SWP_5112", "SWP_5113"});
    p.label(11, 1, "*** 6.12) Urlop dodatkowy lub inne uprawnienia lub świadczenia:"_cp);
    lines(p, 12, "n", {"SWP_5121", "SWP_5122", "SWP_5123"});
    p.label(15, 1, "*** 6.13) Okresy nieskładkowe:"_cp);
    const char* names[] = {"SWP_5131", "SWP_5132", "SWP_5133", "SWP_5134", "SWP_5135"};
    // With a dismissal year of 2024 the prompts read before 2021, 2021, 2022, 2023 and 2024. The
    // blanks after the colon make all five equally long, so the entry fields line up in one
    // column.
    const std::string prompts[] = {
        "1: Przed rokiem " + std::to_string(year - 3) + ": ", "2: W roku " + std::to_string(year - 3) + ":       ",
        "3: W roku " + std::to_string(year - 2) + ":       ", "4: W roku " + std::to_string(year - 1) + ":       ",
        "5: W roku " + std::to_string(year) + ":       "};
    // The counts are read from the memvars at each call, not kept from when the page was built, so
    // the sum follows the stored edits. SUMANIES writes it on row 16, beside the first of the five
    // fields.
    auto total = [&c] {
        std::vector<std::string> d;
        for (const char* n : {"SWP_5131", "SWP_5132", "SWP_5133", "SWP_5134", "SWP_5135"})
            d.push_back(text_of(rt::memvars().find(n)));
        SUMANIES(c, 16, d);
    };
    for (int k = 0; k < 5; ++k) {
        BGet& g = p.days(16 + k, 2, prompts[k], names[k], 4, " dni");
        // The check accepts any value; it is there to refresh the total whenever a field is
        // validated.
        g.valid_check = [total](BGet&, bool) {
            total();
            return true;
        };
    }
    // Puts the total on the screen before any field has been edited.
    p.after_draw(total);
    if (cert.more_military) p.label(21, 1, "Uwaga! Okresów służby wojskowej było więcej niż widać na ekranie"_cp);
    return p.read();
}

int page4(rt::Console& c, const std::string& who) {
    Page p(c, 4, who);
    p.label(3, 1, "*** 7) Adnotacje o zajęciu wynagrodzenia:"_cp);
    p.line(4, 2, "Oznaczenie komornika:      ", "SWP_611", 83);
    p.line(5, 2, "Numer sprawy egzekucyjnej: ", "SWP_612", 83);
    p.line(6, 2, "Wysokość potrąconych kwot: "_cp, "SWP_621", 48);
    p.label(7, 1, "*** 8) Informacje uzupełniające:"_cp);
    lines(p, 8, "n", {"SWP_71", "SWP_72", "SWP_73", "SWP_74", "SWP_75"});
    p.value(14, 1, "Data wystawienia świadectwa: "_cp, "SWP_DATA", {});
    return p.read();
}

std::string number_text(const Value* v, int width) {
    return rt::fmt::str(v != nullptr && v->is_number() ? v->number() : 0.0, width, 2);
}

}  // namespace

bool SUMANIES(rt::Console& c, int row, const std::vector<std::string>& days) {
    long long sum = 0;
    // A blank count adds 0, so "3", "" and "12" give 15.
    for (const std::string& d : days) sum += std::atoll(std::string(rt::fmt::alltrim(d)).c_str());
    c.write_at(row, 42, "RAZEM: " + rt::fmt::str(static_cast<double>(sum), 5) + " dni");
    return true;
}

bool certificate_pages(rt::Console& c, const WorkCertificate& cert, const std::string& who) {
    // The year is taken once, before the pages run, and is 0 when SWP_ZWOL holds no date; only
    // page 3 uses it.
    const Value* end = rt::memvars().find("SWP_ZWOL");
    const int year = end != nullptr && end->is_date() ? end->date().ymd().year : 0;
    return run_form_pages(c, 4, [&](int page) {
        switch (page) {
            case 1: return page1(c, who);
            case 2: return page2(c, who, cert);
            case 3: return page3(c, who, cert, year);
            default: return page4(c, who);
        }
    });
}

bool SWIADPR(rt::Console& c, rt::Date from, rt::Date to) {
    TableUse p(TableUse::IfOpen{}, "PRACOW", 0);
    // Without an employee record to stand on there is nothing to certify, so the call ends before
    // any other table is used.
    if (!p.ok() || p.wa().eof()) return false;
    // The history and the employee are put back as they were, whatever the pages did.
    TableUse history(157, "POPS", 1, "E");
    PreparedCertificate prepared = prepare_certificate(from, to);
    if (prepared.refusal) {
        show_alert(*prepared.refusal);
        return false;
    }
    rt::dbf::WorkArea& e = p.wa();
    auto field = [&e](const char* n) { return std::string(rt::fmt::alltrim(e.get(n).text())); };
    const std::string who = field("NAZWISKO") + " " + field("IMIE") + " " + field("IMIE2");

    // The scope opens only after the refusal check and lasts to the end of the function. The pages
    // assign to these variables, and the form template and ZAPDUPSW then read them by name.
    rt::PrivateScope scope;
    for (const auto& [name, value] : prepared.certificate.vars) scope.declare(name, value);
    if (!certificate_pages(c, prepared.certificate, who)) return false;

    // The hours become text only after the pages, because their fields edit numbers. The step must
    // run once: number_text takes a value that is not a number as 0, so a second pass would turn
    // the hours into zero.
    rt::memvars().assign("SWP_51", Value(number_text(rt::memvars().find("SWP_51"), 7)));
    rt::memvars().assign("SWP_51AB", Value(number_text(rt::memvars().find("SWP_51AB"), 6)));
    // Makes the employee table the current area again before the print, as the steps before may
    // have selected another one.
    p.select();
    const bool printed = DRUK_DOK(c, "SW", "ŚWIADECTWO PRACY"_cp);
    const Value keep_copies = KADRYUP(14);
    // The archive copy is made only after a successful print and only when the parameter is a
    // logical true. Its own result is not passed on: the return value tells about the print alone.
    if (printed && keep_copies.is_logical() && keep_copies.logical()) {
        p.select();
        ZAPDUPSW();
    }
    return printed;
}

}  // namespace hr
