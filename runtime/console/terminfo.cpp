// terminfo look-ups, kept apart: <term.h> defines a macro for every capability name.
#include "runtime/console/terminal.hpp"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <array>
#include <cctype>
#include <memory>
#include <mutex>

namespace rt {

namespace {

std::string cap(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return strip_padding(s);
}

// CGA colour numbers (blue 1, red 4) to ANSI ones (red 1, blue 4).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string strip_padding(std::string_view s) {
    // "$<" digits, one optional ".digit", then "*" or "/" in either order, ">": a delay for slow hardware that a
    // terminal emulator does not need (and prints when it is sent as it is).
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
            std::size_t j = i + 2;
            bool digits = false;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) {
                digits = true;
                ++j;
            }
            while (j < s.size() && (s[j] == '*' || s[j] == '/')) ++j;
            if (digits && j < s.size() && s[j] == '>') {
                i = j;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

TermCaps terminfo_caps(const std::string& term) {
    static std::mutex mu;
    std::lock_guard lock(mu);
    int err = 0;
    TERMINAL* old = cur_term;
    if (setupterm(const_cast<char*>(term.c_str()), -1, &err) != OK)
        throw std::runtime_error("unknown terminal type \"" + term + "\"");
    TermCaps c = ansi_caps();
    std::string cup_s = cap("cup"), setaf_s = cap("setaf"), setab_s = cap("setab");
    int ncolors = tigetnum(const_cast<char*>("colors"));
    if (!cup_s.empty()) {
        const char* probe = tiparm(cup_s.c_str(), 9, 19);
        if (probe == nullptr || std::string(probe) != "\x1b[10;20H") {
            // Not the ANSI form: format through terminfo (tiparm keeps static state, hence the lock).
            c.cup = [cup_s](int r, int col) {
                static std::mutex fmt;
                std::lock_guard l(fmt);
                const char* s = tiparm(cup_s.c_str(), r, col);
                return strip_padding(s ? s : "");
            };
        }
    }
    if (!setaf_s.empty() && !setab_s.empty()) {
        auto fg = std::make_shared<std::array<std::string, 16>>();
        auto bg = std::make_shared<std::array<std::string, 16>>();
        std::string bold = cap("bold");
        for (int i = 0; i < 16; ++i) {
            int a = kAnsi[i & 7] + ((i & 8) && ncolors >= 16 ? 8 : 0);
            // tiparm answers in one static buffer: copy each result before the next call.
            const char* f = tiparm(setaf_s.c_str(), a);
            (*fg)[static_cast<std::size_t>(i)] = (f ? f : "");
            const char* b = tiparm(setab_s.c_str(), a);
            (*bg)[static_cast<std::size_t>(i)] = (b ? b : "");
            // Eight-colour terminals show a bright foreground as bold.
            if ((i & 8) && ncolors < 16) (*fg)[static_cast<std::size_t>(i)] = bold + (*fg)[static_cast<std::size_t>(i)];
        }
        std::string sgr0 = cap("sgr0");
        c.colors = [fg, bg, sgr0](int f, int b) { return sgr0 + (*fg)[f & 15] + (*bg)[b & 15]; };
    }
    if (auto s = cap("sgr0"); !s.empty()) c.sgr0 = s;
    if (auto s = cap("clear"); !s.empty()) c.clear = s;
    if (auto s = cap("civis"); !s.empty()) c.civis = s;
    if (auto s = cap("cnorm"); !s.empty()) c.cnorm = s;
    if (auto s = cap("cvvis"); !s.empty()) c.cvvis = s;
    c.smcup = cap("smcup");
    c.rmcup = cap("rmcup");
    if (auto s = cap("bel"); !s.empty()) c.bel = s;
    c.backspace_is_ctrl_h = cap("kbs") == "\b";
    bool xterm_like = term.rfind("xterm", 0) == 0 || term.rfind("tmux", 0) == 0 || term.rfind("screen", 0) == 0 ||
                      term.rfind("rxvt", 0) == 0 || term.rfind("alacritty", 0) == 0 || term.rfind("foot", 0) == 0 ||
                      term.rfind("kitty", 0) == 0 || term.rfind("vte", 0) == 0 || term.rfind("gnome", 0) == 0 ||
                      term.rfind("konsole", 0) == 0;
    c.has_title = xterm_like;
    c.cursor_styles = xterm_like;
    TERMINAL* mine = cur_term;
    set_curterm(old);
    if (mine != old) del_curterm(mine);
    return c;
}

}  // namespace rt
