// screendemo: the screen toolkit in a real terminal, one screen per mode.
//   screendemo form [--check-all] --result FILE   a small form (a text, an amount checked 1000..50000, a date, a
//                                                 required code, OK); the values and how it ended go to FILE
//   screendemo notices --result FILE              CZEKAJ, a message timed at 5 s, a choice list of 40 options
//   screendemo browse --result FILE               a browse of 200 rows in a 9-row window; Enter picks, Esc ends
//   screendemo memo --file IN --result FILE       the text of IN in the memo editor (laid out as the notes
//                                                 screen); Ctrl+W writes the text to FILE, Esc after a change asks
// The help line stays on the last row whatever the size of the terminal.
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/console/terminal.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/get/browse.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/forms/form_checks.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/memo/memo_editor.hpp"

using namespace rt;
using rt::operator""_cp;

namespace {

// One byte is one cell in code page 852, so resize cuts or pads to exactly the screen width: 60
// characters on 80 columns get 20 blanks. The size is asked at each call, so calling again after a
// resize uses the new last row.
void help_line(Console& c, std::string_view text) {
    std::string line(text);
    line.resize(static_cast<std::size_t>(c.screen_cols()), ' ');
    c.write_screen(c.screen_rows() - 1, 0, line, make_attr(0, 7));
}

// Goes before the help line, because the clear would wipe it. The colours set here stay in force
// afterwards, while the title's own colour is given just to its write.
void title(Console& c, std::string_view text) {
    c.set_color("W/B,N/W,,,W+/B");
    c.clear();
    c.write_at(0, 0, text, "GR+/B");
}

std::string utf8(const std::string& cp) { return cp852_to_utf8(cp); }

// The fields work on the locals through their GetSetBlocks, so the results are read straight from
// those after READMODAL. The status is 0 after Esc too; the saved= line tells the two endings
// apart.
int run_form(Console& c, bool check_all, std::ofstream& out) {
    title(c, " FORMULARZ ─ pola sprawdzane przy zapisie"_cp);
    const std::string help = " Enter/Tab ─ dalej, PgDn lub OK ─ zapis, Esc ─ rezygnacja"_cp;
    help_line(c, help);
    Value name(std::string(15, ' ')), pay = Value::number(0, 10, 2), hired{Date()}, code(std::string(5, ' '));
    hr::FormFields f{
        hr::ALERTGET(GetSetBlock::of(name), "NAZWISKO", "", {}, {}, "Nazwisko: ", {}, {}, {}, 0, 0),
        hr::ALERTGET(
            GetSetBlock::of(pay), "PLACA", "999999.99", {},
            [](hr::BGet& g, bool) { return hr::RANGECHECK(g, Value::number(1000, 4, 0), Value::number(50000, 5, 0)); },
            "Płaca:    "_cp, {}, {}, {}, 1, 0),
        hr::ALERTGET(GetSetBlock::of(hired), "DATA", "", {}, {}, "Data:     ", {}, {}, {}, 2, 0),
        hr::ALERTGET(
            GetSetBlock::of(code), "KOD", "", {}, [](hr::BGet& g, bool) { return hr::NKONTRW(g); }, "Kod:      ", {},
            {}, {}, 3, 0),
        hr::BUTTONOK({}, {}, 5, 10),
    };
    // The offsets move the form below the title: the name, at 0,0, goes to row 3, column 4, and
    // the button's row 5 becomes row 8, which leaves row 10 for the closing text.
    hr::ReadModalOptions o;
    o.row_offset = 3;
    o.col_offset = 4;
    o.check_all = check_all;
    hr::READMODAL(f, o);
    const bool saved = hr::last_form_exit() != ExitState::Escape;
    // The values are written however the form ended, so look at saved= first. The bar marks where
    // a text stops, which keeps trailing blanks visible.
    out << "saved=" << (saved ? 1 : 0) << "\n"
        << "name=" << utf8(name.text()) << "|\n"
        << "pay=" << fmt::str_trimmed(pay.num(), settings()) << "\n"
        << "hired=" << fmt::dtos(hired.date()) << "\n"
        << "code=" << code.text() << "|\n";
    // Flushed before the closing box waits, so a script can read the results while the program is
    // still open.
    out.flush();
    c.write_at(10, 4, saved ? "Zapisano."_cp : "Nie zapisano."_cp);
    hr::CZEKAJ(c, "Koniec");
    return 0;
}

int run_notices(Console& c, std::ofstream& out) {
    title(c, " KOMUNIKATY ─ CZEKAJ, komunikat czasowy, lista wyboru"_cp);
    help_line(c, " Zmiana rozmiaru okna nie zamyka komunikatu"_cp);
    int k = hr::CZEKAJ(c, "Próba"_cp);
    out << "czekaj=" << k << "\n";
    out.flush();
    // A steady clock, since a change of the system time would distort the figure. A message shown
    // for its full 5 seconds gives about 5000.
    auto t0 = std::chrono::steady_clock::now();
    hr::alert_timed(c, "Komunikat na 5 sekund"_cp, 5);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    out << "timed_ms=" << ms << "\n";
    out.flush();
    std::vector<std::string> items;
    for (int i = 1; i <= 40; ++i) items.push_back("Pozycja " + std::to_string(i));
    out << "chosen=" << hr::alert_list(c, "Wybierz pozycję"_cp, items, 1) << "\n";
    return 0;
}

// Each round draws, waits for an event and hands its key to the browse; the column blocks read the
// row at src.pos(). They hold rows and src by reference, so both must outlive b.
int run_browse(Console& c, std::ofstream& out) {
    title(c, " PRZEGLĄDANIE ─ 200 wierszy"_cp);
    const std::string help = " Strzałki, PgUp, PgDn, Ctrl+C ─ przeglądanie, Enter ─ wybór, Esc ─ koniec"_cp;
    help_line(c, help);
    std::vector<std::string> rows;
    for (int i = 1; i <= 200; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Wiersz %03d", i);
        rows.emplace_back(buf);
    }
    // The frame lies one cell outside the browse: 2,9 to 13,41 around 3,10 to 12,40.
    c.dispbox(2, 9, 13, 41, 1, "W+/B");
    ArraySource src(rows.size());
    Browse b(c, 3, 10, 12, 40, src);
    b.color_spec = "W/B,N/W,W+/B";
    b.add_column({"Nazwa", [&] { return Value(rows[src.pos()]); }, 12, "", ""});
    // pos() counts from 0: the first row shows 1, and the last, at 199, shows 200.
    b.add_column({"Numer", [&] { return Value::number(static_cast<double>(src.pos() + 1), 3, 0); }, 5, "", ""});
    ModalLoop loop(c, MaskKeyboard | MaskLeftDown | MaskWheel);
    loop.on_resize = [&] { help_line(c, help); };
    for (;;) {
        b.stabilize();
        c.set_cursor_shape(CursorShape::None);
        ModalEvent e = loop.next();
        if (e.key == key::Esc) break;
        // Enter does not end the mode: each press adds a chosen= line, and continue keeps the key
        // from the browse.
        if (e.key == key::Enter) {
            out << "chosen=" << rows[src.pos()] << "\n";
            out.flush();
            continue;
        }
        b.apply_key(e.key);
    }
    return 0;
}

// The bytes pass from the file to the editor and out again with no conversion here, unlike the
// name in run_form.
int run_memo(Console& c, const std::string& in_file, std::ostream& out) {
    std::ifstream in(in_file, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them this would declare
    // a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    c.set_color("W/B,N/W");
    c.clear();
    c.dispbox(3, 0, 22, 79, 2);
    c.write_at(23, 0, "<CTRL+W> - koniec       <ESC> - rezygnacja z zapisu", "W+/B");
    // The editor fills the inside of the double frame, 18 rows by 78 columns.
    hr::MemoOptions o;
    o.top = 4;
    o.left = 1;
    o.bottom = 21;
    o.right = 78;
    // Answers count from 1, so 2 is "Tak"; with any other result the escape is not confirmed.
    o.confirm_escape = [&c] {
        hr::AlertArgs a;
        a.message = "Wyjście bez zapisu ?"_cp;
        a.options = std::vector<hr::AlertOption>{{"Nie", std::nullopt}, {"Tak", std::nullopt}};
        return hr::MYALERT(c, a) == 2;
    };
    hr::TextEditor e(c, text, o);
    if (e.run())
        out << e.text();
    else
        out << "esc";
    out.flush();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "form";
    std::string result_file = "/dev/null";
    bool check_all = false;
    std::string in_file = "/dev/null";
    // An option that needs a value is ignored when it comes last, which leaves its default in
    // place.
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--result" && i + 1 < argc) result_file = argv[++i];
        if (a == "--check-all") check_all = true;
        if (a == "--file" && i + 1 < argc) in_file = argv[++i];
    }
    try {
        // Declared before the console, so it is closed after it; lines a mode left unflushed, such
        // as the last of run_notices, reach the file then.
        std::ofstream out(result_file, std::ios::binary);
        Console c(std::make_unique<TerminalBackend>(), std::make_shared<SystemClock>());
        ConsoleInstall install(c);
        hr::install_dialog_hooks();
        c.set_title("screendemo"_cp);
        if (mode == "form") return run_form(c, check_all, out);
        if (mode == "notices") return run_notices(c, out);
        if (mode == "browse") return run_browse(c, out);
        if (mode == "memo") return run_memo(c, in_file, out);
        std::cerr << "screendemo: unknown mode " << mode << "\n";
        return 2;
    } catch (const std::exception& e) {
        // Unwinding has already destroyed the console when this is written.
        std::cerr << "screendemo: " << e.what() << "\n";
        return 1;
    }
}
