// condemo: shows what the console layer draws in a real terminal: the 16 colours, a framed child window with a
// form of three fields, and a browse over an array. Esc leaves. With --result FILE the form's values are written
// to FILE at the end (the tmux test reads them).
#include "runtime/console/console.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/console/terminal.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/get/browse.hpp"
#include "runtime/get/get.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace rt;

namespace {

// Draws a demonstration screen and then runs it in two stages: a form in a child window, read to
// its end, and after it a browse over an array until Esc. The form edits local variables through
// its fields, and the browse reads the staff through a shared position that its keys move. After
// the browse the chosen row is shown and, if a file was named, the values are written there as
// lines of key and value. An exception on the way ends the program with status 1.
struct Employee {
    std::string name;
    std::string city;
    double pay;
};

void draw_colours(Console& c) {
    static const char* kNames[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};
    c.write_at(1, 0, std::string(80, ' '), "W/N");
    for (int i = 0; i < 16; ++i) {
        // The low three bits choose the colour name and bit 8 adds the plus sign: 12 is 4 with
        // that bit set, so "R+".
        std::string name = std::string(kNames[i & 7]) + (i & 8 ? "+" : "");
        std::string label = " " + name + std::string(4 - name.size(), ' ');
        // Sixteen labels of 5 columns fill the 80 columns exactly. Colour 0 is paired with 7,
        // since 0 on 0 would hide its label.
        c.write_at(1, i * 5, label, make_attr(i == 0 ? 7 : 0, i));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string result_file;
    // The option counts only when a value follows it, and the value is then stepped over so that
    // it is not read as an option.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--result" && i + 1 < argc) result_file = argv[++i];

    Value name("Kowalski       ");
    Value hired(fmt::ctod("2020.03.01", settings()));
    Value pay = Value::number(4250.5, 10, 2);
    std::vector<Employee> staff = {
        {"Adamczyk Anna", "Kraków"_cp, 5200},  {"Bąk Piotr"_cp, "Łódź"_cp, 4800},
        {"Cieślak Ewa"_cp, "Gdańsk"_cp, 6100}, {"Dudek Jan", "Poznań"_cp, 3900},
        {"Żak Zofia"_cp, "Wrocław"_cp, 7050},  {"Kowal Marek", "Lublin", 4420},
        {"Nowak Jerzy", "Opole", 5110},        {"Wójcik Ola"_cp, "Radom", 4999},
    };

    try {
        Console c(std::make_unique<TerminalBackend>(), std::make_shared<SystemClock>());
        ConsoleInstall install(c);
        c.set_title("condemo: konsola"_cp);
        c.set_color("W/B,N/W,,,W+/B");
        c.clear();
        c.write_at(0, 0, " DEMO KONSOLI ─ kolory, okno, formularz, przeglądanie"_cp, "GR+/B");
        draw_colours(c);
        c.dispbox(3, 44, 14, 79, 2, "W+/B");
        c.write_at(3, 47, " Pracownicy "_cp, "W+/B");
        // The help line is on the last row whatever the size of the terminal, and follows it when it changes.
        const std::string help = " Enter/strzałki ─ pola, PgDn ─ zapis, Esc ─ koniec"_cp;
        // The size is asked for on each call, so the same lambda serves the first drawing and
        // every resize. The line is padded or cut to the full width.
        auto help_line = [&] {
            std::string line = help;
            line.resize(static_cast<std::size_t>(c.screen_cols()), ' ');
            c.write_screen(c.screen_rows() - 1, 0, line, make_attr(0, 7));
        };
        help_line();

        // The browse, drawn first so that the form can be read while it shows.
        ArraySource src(staff.size());
        Browse b(c, 4, 45, 13, 78, src);
        b.color_spec = "W/B,N/GR*,W+/B";
        b.col_sep = "│"_cp;
        b.add_column({"Nazwisko i imię"_cp, [&] { return Value(staff[src.pos()].name); }, 15, "", ""});
        b.add_column({"Miasto", [&] { return Value(staff[src.pos()].city); }, 8, "", ""});
        b.add_column({"Płaca"_cp, [&] { return Value::number(staff[src.pos()].pay, 9, 2); }, 9, "@E 99,999.99", ""});
        b.set_freeze(1);
        b.stabilize();

        // The form in a framed child window.
        c.open_window(4, 2, 12, 40, {"Formularz"_cp, true, "N/W,W+/R,,,N/BG", "FORM"});
        c.write_at(1, 1, "Nazwisko:");
        c.write_at(3, 1, "Zatrudniony:");
        c.write_at(5, 1, "Płaca:"_cp);
        // Each field is bound to a variable, so the name, date and pay used in the summary and the
        // result file are the edited ones.
        GetList gets{Get::make(1, 14, GetSetBlock::of(name), "NAZWISKO", "@!"),
                     Get::make(3, 14, GetSetBlock::of(hired), "DATA"),
                     Get::make(5, 14, GetSetBlock::of(pay), "PLACA", "@E 999,999.99")};
        // The check looks at the value being typed, not at the stored pay, and so refuses a
        // negative amount before the field is left.
        gets[2]->valid = [](Get& g) { return g.buffer_value().number() >= 0; };
        bool updated = read_modal(c, gets);
        c.close_window();

        std::string summary = " Zapisano: " + std::string(updated ? "tak" : "nie") + " │ "_cp + name.text() + "│ "_cp +
                              fmt::dtoc(hired.date(), settings()) + " │ "_cp + fmt::str(pay.num(), settings());
        summary.resize(80, ' ');
        c.write_at(23, 0, summary, "W+/G");

        // Browse until Esc.
        ModalLoop loop(c, MaskKeyboard | MaskLeftDown | MaskWheel);
        loop.on_resize = [&] {
            help_line();
            b.refresh_all();
        };
        for (;;) {
            // The browse is brought up to date before each wait for a key, so the effect of the
            // last key shows first.
            b.stabilize();
            c.set_cursor_shape(CursorShape::None);
            int k = loop.next().key;
            if (k == key::Esc) break;
            b.apply_key(k);
        }
        c.write_at(22, 0, " Wybrany: " + staff[src.pos()].name, "W+/B");
        c.refresh();

        // The values are written even when the form was left without a change; updated=0 tells the
        // reader so. Names are converted from code page 852 to UTF-8.
        if (!result_file.empty()) {
            std::ofstream out(result_file);
            out << "updated=" << (updated ? 1 : 0) << "\n"
                << "name=" << cp852_to_utf8(name.text()) << "\n"
                << "hired=" << fmt::dtos(hired.date()) << "\n"
                << "pay=" << fmt::str_trimmed(pay.num(), settings()) << "\n"
                << "chosen=" << cp852_to_utf8(staff[src.pos()].name) << "\n";
        }
    } catch (const std::exception& e) {
        // The console object was created inside the try block, so it is already destroyed when
        // this message is printed.
        std::cerr << "condemo: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
