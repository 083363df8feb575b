// The information boxes and the actions of the global hot keys.
#include <cstdio>

#include "common/alert_hook.hpp"
#include "common/values.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/frame/frame.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/identity.hpp"
#include "startup/program/program.hpp"
#include "startup/program/program_internal.hpp"
#include "startup/program_services.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace program_detail;

namespace key = rt::key;

// Shows who and what is running, in a corner panel or an alert, and reacts to the keys that switch
// the memo display or open the print files. It also builds a text report of the cursor, the top of
// the screen and the work areas in use, which FGDZIE saves to a file. The drawing functions do
// nothing without a console, while the version text and the report have a form that works without
// one. Colours and switches come from public variables shared with the rest of the program.
void INFOPROGRAMU() {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    std::vector<std::string> lines;
    for (int n : {7, 8, 9}) {
        const Value v = SETDRVRPAR(n);
        lines.push_back(std::string(rt::fmt::alltrim(text_of(v))));
    }
    lines.push_back("Moduł: "_cp + module_identity().ns);
    lines.push_back(USER_NAME() + " (" + std::string(rt::fmt::ltrim(USER_STR())) + ")");
    lines.push_back("Poziom uprawnień: "_cp + std::to_string(USER_LEVEL()));
    const int n = static_cast<int>(lines.size());
    const int last_row = c.screen_rows() - 1, last_col = c.screen_cols() - 1;
    const std::string color = public_text("C_I", "0/7,7/0,0");
    // The panel hangs from the lower right corner and grows upwards with the lines. With six lines
    // on a 25 by 80 screen it covers rows 15 to 22 and columns 36 to 75, and the text takes rows
    // 16 to 21.
    for (int r = last_row - 3 - n; r <= last_row - 2; ++r) c.write_at(r, last_col - 43, std::string(40, ' '), color);
    c.dispbox(last_row - 3 - n, last_col - 43, last_row - 2, last_col - 4, 1, color);
    for (int i = 0; i < n; ++i) {
        // The cut to 35 also keeps the unsigned subtraction below from wrapping round. A text of
        // 20 bytes gets 7 blanks in front.
        std::string l = lines[static_cast<std::size_t>(i)].substr(0, 35);
        const std::size_t pad = (35 - l.size()) / 2;
        c.write_at(last_row - 2 - n + i, last_col - 41, std::string(pad, ' ') + l, color);
    }
}

void GCFGINFO() {
    const ModuleIdentity& id = module_identity();
    // All four rows are brought to 50 characters; trimming is switched off for the alert below so
    // that this padding is kept.
    auto pad = [](std::string s) { return rt::fmt::padr(s, 50); };
    const std::string text = (pad("Moduł: "_cp + id.nsss) + ";" + pad(" Win KELP wersja: " + id.ver) + ";" +
                              pad("   Wersja modułu:    "_cp + id.internal + " " + id.datetime) + ";" +
                              pad("Wersja bibliotek: " + std::string(kLibInternal) + " " + std::string(kLibDateTime)));
    if (!rt::has_console()) {
        show_alert(text);
        return;
    }
    AlertArgs a;
    a.message = text;
    a.trim = false;
    MYALERT(rt::console(), a);
}

void USTMEMO() {
    // The right side is evaluated before the variable is declared, so the old state is read first
    // and then reversed.
    rt::memvars().declare_public("MEMMEMO") = Value(!public_flag("MEMMEMO"));
    DISPMEMO();
    if (!rt::has_console()) return;
    // The flag is switched for whatever key led here; the steps below are for Ctrl+F10 alone.
    if (rt::console().last_key() != key::fkey(10, rt::ModCtrl)) return;
    Value* w = rt::memvars().find("WSK_KON");
    // A variable that is missing or holds another type is left alone, and then no Enter is queued
    // either.
    if (w != nullptr && w->is_logical()) {
        *w = Value(false);
        rt::console().put_key(key::Enter);
    }
    Value* p = rt::memvars().find("POZS");
    if (p != nullptr && p->is_text()) *p = Value(" ");
}

void FPRNVIEWPRN() {
    if (!rt::has_console()) return;
    // Taken before the loop clears the same range, -50 to 430, so that the bindings can come back
    // when the viewer returns.
    rt::KeyBindingsScope saved(rt::console(), -50, 430);
    for (int k = -50; k <= 430; ++k) rt::console().set_key(k, {});
    run_or_unavailable(program_services().view_print_files);
}

std::string where_am_i_report() {
    const ModuleIdentity& id = module_identity();
    std::string out = "Module: " + id.ns + "/" + id.nss + "/" + id.nsss + "/" + id.nssss + "\r\n";
    std::string row = "Unknown", col = "Unknown";
    if (rt::has_console()) {
        row = std::to_string(rt::console().row());
        col = std::to_string(rt::console().col());
    }
    out += "cursorPos: " + row + "," + col + "\r\n";
    // A row that cannot be read still gives an empty line, so the work area list starts at the
    // same line of the report.
    for (int r = 0; r < 2; ++r)
        out += (rt::has_console() && r < rt::console().screen_rows() ? rt::console().screen_bytes(r) : std::string()) +
               "\r\n";
    rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
    const int current = ws.current_number();
    for (int area = 1; area <= 512; ++area) {
        rt::dbf::WorkArea& wa = ws.area(area);
        if (!wa.used()) continue;
        char num[8];
        std::snprintf(num, sizeof num, "%3d", area);
        // Alias PRAC on record 12 of 340 with order 2 gives "PRAC 12/340[2]", filled to 25
        // characters so that the paths line up.
        std::string desc = wa.alias() + " " + std::to_string(wa.recno()) + "/" + std::to_string(wa.reccount()) + "[" +
                           std::to_string(wa.order()) + "]";
        out += (area == current ? "-->" : "   ") + std::string(num) + ". " + rt::fmt::padr(desc, 25) +
               wa.table().path() + "\r\n";
    }
    out += "\f";
    return out;
}

// An empty name means Gdzie.TXT. Earlier content is replaced, not extended, and false tells that
// the file could not be created or written.
bool FGDZIE(std::string_view file) {
    const std::string name = file.empty() ? std::string("Gdzie.TXT") : std::string(file);
    std::error_code ec;
    if (rt::fs::file_exists(name)) rt::fs::erase_file(name, ec);
    rt::fs::Fd fd = rt::fs::open_file(name, rt::fs::Access::read_write, rt::fs::Disposition::create_always, ec);
    if (ec) return false;
    return rt::fs::write_all(fd.get(), where_am_i_report());
}

void UZYT() { INFOPROGRAMU(); }

void INVER(int row, int col, std::string_view text) {
    // Same colour source and fallback as the information panel.
    if (rt::has_console()) rt::console().write_at(row, col, text, public_text("C_I", "0/7,7/0,0"));
}

void KOMWYB() {
    const std::string hint = "Wybierz funkcję przy pomocy pierwszego znaku lub strzałek i klawisza Enter"_cp;
    if (rt::has_console()) CMT(rt::console(), hint);
}

}  // namespace hr
