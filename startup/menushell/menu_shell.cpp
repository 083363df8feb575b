/*
 * Shows nested text menus built from a script tree and carries out what the user picks. START_MENU
 * loads the tree and enters WYSW_POZIOM, which calls itself for a submenu, passes programs to
 * SHELL and built-in functions to run_function. They share one state object: the tree, the screen
 * position of each open level, and two flags. Clearing `loaded` asks for a new reading of the
 * script, and setting `ending` makes the open levels return one after another. SHELL gives up the
 * working user and the terminal, in that order, before it starts a program and takes them back in
 * reverse order.
 */
#include "startup/menushell/menu_shell.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "common/alert_hook.hpp"
#include "common/winutil.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/console/terminal.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/colours/colours.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/screen_helpers.hpp"
#include "startup/identity.hpp"
#include "startup/menus/menu_actions.hpp"
#include "startup/menus/menus.hpp"
#include "startup/program/program.hpp"
#include "startup/shell/shell.hpp"
#include "startup/state.hpp"
#include "startup/users/logged_users.hpp"
#include "startup/users/login.hpp"
#include "startup/users/user.hpp"
#include "startup/users/working_user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

// One object for the whole process. The reset assigns over it, so references to the state itself
// stay valid, but references to items inside the old tree do not.
MenuShellState& menu_shell_state() {
    static MenuShellState st;
    return st;
}
void reset_menu_shell_state() { menu_shell_state() = MenuShellState{}; }

namespace {
const rt::StateReset menu_shell_reset("startup: menu shell", reset_menu_shell_state);
}  // namespace

namespace {

// The limit applies to adding only: a longer list read from the file is kept, and its items can
// still be edited or deleted.
constexpr std::size_t kMaxUserItems = 15;

rt::Console& con() { return rt::console(); }

std::string utf8(std::string_view cp852) { return rt::cp852_to_utf8(cp852); }

// Splits at spaces and tabs. A run of blanks gives no empty word, and quotes have no meaning, so
// "edit  a.txt" gives two words and a path with a space in it is split.
std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : s) {
        if (ch == ' ' || ch == '\t') {
            if (!cur.empty()) out.push_back(std::move(cur));
            cur.clear();
        } else {
            cur.push_back(ch);
        }
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

// Writes to the terminal while it is handed over.
void say_on_terminal(std::string_view cp852) {
    const std::string s = utf8(cp852) + "\n";
    [[maybe_unused]] auto n = ::write(STDOUT_FILENO, s.data(), s.size());
}

// One key from the terminal while it is handed over (the line discipline off for it).
void wait_key_on_terminal() {
    // Without a terminal on standard input there is nobody to press a key, so the pause is
    // skipped.
    if (!isatty(STDIN_FILENO)) return;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios t = saved;
    // With ICANON off a key arrives without Enter; VMIN 1 and VTIME 0 make the read block until
    // one byte is there.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    // TCSAFLUSH drops what was typed before the prompt, so keys left over from the program do not
    // end the pause at once. The same flag on restoring drops the remaining bytes of a key that
    // sends several, such as an arrow.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &t);
    char b = 0;
    [[maybe_unused]] auto n = ::read(STDIN_FILENO, &b, 1);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
}

// The regular file test is needed because a directory with search permission also passes X_OK.
bool executable(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// Runs argv in the folder and waits; the exit status, or -1 when it could not be started. Ctrl+C and Ctrl+\ are
// the program's while it runs.
int run_and_wait(const std::vector<std::string>& argv, const std::filesystem::path& folder) {
    // The pointers borrow the strings of argv, which must stay unchanged until the exec. The
    // closing null is how execvp finds the end of the list.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    struct sigaction ignore {};
    struct sigaction old_int {};
    struct sigaction old_quit {};
    // The signals are ignored before the fork, so there is no moment at which Ctrl+C could end the
    // shell while the program runs. An ignored signal stays ignored across exec, therefore the
    // child puts both back to the default first.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGQUIT, SIG_DFL);
        // A failed chdir or exec ends the child with 127, so the caller sees 127 for a program
        // that was not found and -1 only when the fork failed. _exit leaves out the exit handlers
        // and buffered output that the child inherited from the shell.
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = -1;
    if (pid > 0) {
        int ws = 0;
        // A signal with a handler can interrupt the wait; without the retry the status would be
        // taken from an unfinished wait.
        while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {}
        // A program ended by a signal reports 128 plus the signal number, as shells do: SIGKILL,
        // number 9, gives 137.
        status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return status;
}

// The folder of an item as a Linux folder; empty: the current one. nullopt (said) when it cannot be entered.
std::optional<std::filesystem::path> item_folder(const std::string& folder) {
    // The empty path tells run_and_wait to skip the chdir and program_path to skip the folder
    // lookup.
    if (folder.empty()) return std::filesystem::path();
    // The drive is tested before the folder so that a missing drive gets its own message. A first
    // character that is not a letter counts as a missing drive.
    if (folder.size() >= 2 && folder[1] == ':') {
        const char letter = folder[0];
        std::error_code ec;
        bool ok = std::isalpha(static_cast<unsigned char>(letter)) != 0;
        if (ok) ok = std::filesystem::is_directory(rt::fs::drive_folder(letter), ec);
        if (!ok) {
            show_alert("Nieudana zmiana dysku");
            return std::nullopt;
        }
    }
    std::error_code ec;
    const rt::fs::Resolved r = rt::fs::resolve(folder, ec);
    if (ec || !r.is_dir) {
        show_alert("Nieudana zmiana katalogu");
        return std::nullopt;
    }
    return r.native;
}

// The program of an ACTION command: found in the item's folder, else as the system finds programs.
std::string program_path(const std::string& program, const std::filesystem::path& folder) {
    const std::string name = utf8(program);
    // A plain name found in the item's folder wins over a program of the same name on the PATH. A
    // name with a slash is returned as it is, and if relative it counts from the item's folder,
    // because the child changes folder before the exec.
    if (name.find('/') == std::string::npos && !folder.empty() && executable(folder / name))
        return (folder / name).string();
    return name;
}

// The terminal as the user's shell had it while a program runs, then ours again, redrawn.
rt::TerminalBackend* terminal() {
    // Null when there is no console or its backend is of another kind; handing over and taking
    // back then do nothing.
    return rt::has_console() ? dynamic_cast<rt::TerminalBackend*>(&con().backend()) : nullptr;
}
void hand_over_terminal() {
    if (rt::TerminalBackend* t = terminal()) {
        con().refresh();
        t->hand_over();
    }
}
void take_back_terminal() {
    if (rt::TerminalBackend* t = terminal()) {
        t->take_back();
        con().refresh();
    }
}

// Declared ahead because run_function and WYSW_POZIOM call each other. It sets `leave` when the
// level that called it should close and return to its parent.
void run_function(ScriptItem& item, int row, int col, int level, bool& leave);

}  // namespace

// ---------------------------------------------------------------- loading and the main loop

bool load_menu_script() {
    // The state is touched only after a successful reading, so a failure keeps the previous tree
    // and flag.
    std::optional<MenuScript> m = MAKE_MENU(menu_script_file());
    if (!m) return false;
    menu_shell_state().menu = std::move(*m);
    menu_shell_state().loaded = true;
    return true;
}

void INFOMENU() {
    if (!rt::has_console()) return;
    rt::Console& c = con();
    const LoggedUser& u = H_SETGET();
    const std::vector<std::string> lines = {std::string(kSuiteTitle), module_identity().nsss,
                                            u.name + " (" + std::string(rt::fmt::alltrim(u.number)) + ")"};
    std::size_t width = 0;
    for (const std::string& l : lines) width = std::max(width, l.size());
    // The box stands in the lower right corner. On a screen of 25 by 80 with a longest line of 30
    // bytes, w is 34, the frame runs from row 18 to 22 and column 44 to 78, and the three lines
    // fill rows 19 to 21.
    const int w = static_cast<int>(width) + 4;
    const int bottom = c.screen_rows() - 3, right = c.screen_cols() - 2;
    const int top = bottom - static_cast<int>(lines.size()) - 1, left = std::max(0, right - w);
    c.dispbox(top, left, bottom, right, "┌─┐│┘─└│ "_cp, color_var("C_S"));
    for (std::size_t i = 0; i < lines.size(); ++i)
        c.write_at(top + 1 + static_cast<int>(i), left + 2, lines[i], color_slot(color_var("C_S")));
}

void START_MENU() {
    MenuShellState& st = menu_shell_state();
    while (!st.ending) {
        // The script is read only here, between runs of the main menu, because the open levels
        // hold references into st.menu.items. A failed reading ends the whole menu.
        if (!st.loaded && !load_menu_script()) return;
        if (rt::has_console()) con().clear();
        draw_title_frame(kSuiteTitle);
        INFOMENU();
        // Kept to compare with the user after the menu returns: the tree is pruned for one user's
        // rights and does not fit another.
        const std::string before = USER_IDENT();
        WYSW_POZIOM(st.menu.row, st.menu.col, st.menu.items, kSuiteTitle, 0);
        if (USER_IDENT() != before) st.loaded = false;
    }
}

bool WYSW_POZIOM(int row, int col, std::vector<ScriptItem>& items, std::string_view title, int level) {
    MenuShellState& st = menu_shell_state();
    rt::Console& c = con();
    // One item with a key is enough to give all labels a two-character prefix, which keeps the
    // texts aligned; an item without a key then starts with two blanks.
    const bool keyed = std::any_of(items.begin(), items.end(), [](const ScriptItem& i) { return i.key != ' '; });
    int last = 1;
    for (;;) {
        // Tested on each pass, so that once the end is confirmed no level draws its menu again.
        // False closes all the open levels, true only this one.
        if (st.ending) return false;
        std::vector<std::string> labels;
        for (const ScriptItem& i : items) labels.push_back(keyed ? std::string(1, i.key) + " " + i.label : i.label);
        int r = row, cl = col;
        CHECKMENUPOS(r, cl, labels);
        // The resize adds this level's entry and also cuts off those of deeper levels closed since
        // the last pass. MENU_Y and MENU_X read these lists.
        st.rows.resize(static_cast<std::size_t>(level) + 1);
        st.cols.resize(static_cast<std::size_t>(level) + 1);
        st.rows[static_cast<std::size_t>(level)] = r;
        st.cols[static_cast<std::size_t>(level)] = cl;
        // Drawn before the wait, since VACHOICE is not entered until a key has come and the user
        // would otherwise see no menu.
        draw_vachoice(c, r, cl, labels, last, title, true);
        // Waiting here shows the messages sent to the user meanwhile.
        if (kbuffer().empty()) {
            rt::ModalLoop wait(c);
            // This loop only waits for the key, which is put back below for VACHOICE to handle.
            // Each 0.2 seconds without a key gives WININTERVAL a turn; a key already in the buffer
            // skips the wait.
            wait.run_key_blocks = false;
            rt::ModalEvent e = wait.next_within(0.2);
            for (; e.timed_out(); e = wait.next_within(0.2)) WININTERVAL();
            c.put_key(e.key, e.mods);
        }
        const int choice = VACHOICE(c, r, cl, labels, last, title);
        // Read right after the choice, while the key may still be down; a negative value means
        // held. Shift then forces the pause after the program even if the item does not ask for
        // one.
        const bool shift = GETKEYSTATE(kVkShift) < 0;
        // Zero means that nothing was chosen. A submenu goes back to its parent; the main menu has
        // none, so it asks whether to end and stays open on a refusal.
        if (choice == 0) {
            if (level > 0) return true;
            if (PYT_KONIEC()) return false;
            continue;
        }
        last = choice;
        ScriptItem& item = items[static_cast<std::size_t>(choice) - 1];
        switch (item.kind) {
            case ScriptKind::Submenu: {
                const ScreenArea saved = SSCREEN();
                // The offset is added to the corrected position, not to the requested one. A menu
                // standing at row 3, column 2 with the default offsets 1 and 10 opens its submenu
                // at row 4, column 12.
                const bool go_on =
                    WYSW_POZIOM(r + st.menu.offset_rows, cl + st.menu.offset_cols, item.items, item.label, level + 1);
                RSCREEN(saved);
                if (!go_on) return false;
                break;
            }
            case ScriptKind::Shell: SHELL(item, {}, shift); break;
            case ScriptKind::Action: WYK_AKCJI(item, shift); break;
            case ScriptKind::Function: {
                bool leave = false;
                run_function(item, r, cl, level, leave);
                if (st.ending) return false;
                if (leave) return true;
                break;
            }
        }
    }
}

namespace {

void run_function(ScriptItem& item, int row, int col, int level, bool& leave) {
    MenuShellState& st = menu_shell_state();
    switch (item.code) {
        case menu_fn::kEnd:
            if (PYT_KONIEC()) st.ending = true;
            break;
        // Runs the user's shell as a temporary ACTION item, with /bin/sh when SHELL is unset or
        // empty. The path is turned into code page 852 because SHELL converts each word back to
        // UTF-8.
        case menu_fn::kDosShell: {
            ScriptItem sh;
            sh.kind = ScriptKind::Action;
            const char* shell = std::getenv("SHELL");
            sh.command = shell && *shell ? rt::utf8_to_cp852(shell) : std::string("/bin/sh");
            sh.clear = true;
            SHELL(sh, "Aby powrócić do programu napisz exit i naciśnij ENTER"_cp, false);
            break;
        }
        case menu_fn::kColours: KOLOR(); break;
        case menu_fn::kUser: ZMIANA_UZYTK(); break;
        case menu_fn::kPassword: USTHASLO(); break;
        case menu_fn::kClock: UST_ZEGARA(); break;
        case menu_fn::kStandard: UST_KL_DIS(); break;
        case menu_fn::kReturn: leave = true; break;
        case menu_fn::kRegistry: REGCLEAR(); break;
        case menu_fn::kModules: DISPMOD(); break;
        case menu_fn::kMail: run_or_unavailable(menu_actions().mail_settings); break;
        case menu_fn::kMessages: SENDMSGTOUSERS(); break;
        case menu_fn::kVersions: SHOWINFOVERS(st.menu.items); break;
        case menu_fn::kUserMenu: {
            // The file is read at each opening, so saved edits show the next time. A file that
            // cannot be read counts as an empty menu.
            const std::string text = read_script(item.script).value_or(std::string());
            MenuScript user = parse_menu_script(text, {});
            // Only programs are kept, so the user's own file cannot bring in submenus or built-in
            // functions.
            std::erase_if(user.items, [](const ScriptItem& i) {
                return i.kind != ScriptKind::Action && i.kind != ScriptKind::Shell;
            });
            std::vector<ScriptItem> shown = user.items;
            if (item.with_editor) {
                ScriptItem ed;
                ed.kind = ScriptKind::Function;
                ed.label = "--- DEFINIOWANIE MENU ---";
                ed.code = menu_fn::kEditor;
                // The editor item carries the file name, since the editor branch reads and writes
                // the script through this field.
                ed.script = item.script;
                shown.push_back(std::move(ed));
            }
            if (shown.empty()) break;
            const ScreenArea saved = SSCREEN();
            // The result can be ignored: it is false only after a confirmed end, which has set
            // st.ending, and the calling level tests that flag. When the editor asks to leave,
            // only this user menu closes.
            WYSW_POZIOM(row + st.menu.offset_rows, col + st.menu.offset_cols, shown, item.label, level + 1);
            RSCREEN(saved);
            break;
        }
        case menu_fn::kEditor: {
            const std::string text = read_script(item.script).value_or(std::string());
            MenuScript user = parse_menu_script(text, {});
            std::erase_if(user.items, [](const ScriptItem& i) {
                return i.kind != ScriptKind::Action && i.kind != ScriptKind::Shell;
            });
            DEF_MENU(user.items, item.script);
            leave = true;  // the user menu is read again with the changes
            break;
        }
        default: break;
    }
}

}  // namespace

// ---------------------------------------------------------------- running programs

void WYK_AKCJI(const ScriptItem& item, bool wait) { SHELL(item, {}, wait); }

// Gives -1 for a folder that cannot be entered or an ACTION without words, both before the user or
// the terminal is released. Otherwise the result is the program's exit status.
int SHELL(const ScriptItem& item, std::string_view message, bool wait) {
    const std::optional<std::filesystem::path> folder = item_folder(item.folder);
    if (!folder) return -1;
    std::vector<std::string> argv;
    if (item.kind == ScriptKind::Shell) {
        // The whole command goes to the system shell as one text, so pipes, quotes and variables
        // work. An ACTION command is split into words and started directly, without any of these.
        argv = {"/bin/sh", "-c", utf8(item.command)};
    } else {
        const std::vector<std::string> w = words(item.command);
        if (w.empty()) return -1;
        argv.push_back(program_path(w[0], *folder));
        for (std::size_t i = 1; i < w.size(); ++i) argv.push_back(utf8(w[i]));
    }
    // The module started from here may log the same user in.
    release_working_user();
    hand_over_terminal();
    // The escape sequences move the cursor to the top left and erase the screen. This comes before
    // the message, which would otherwise be wiped out.
    if (item.clear) say_on_terminal("\x1b[H\x1b[2J");
    if (!message.empty()) say_on_terminal(message);
    const int status = run_and_wait(argv, *folder);
    // The pause comes before the terminal is taken back, because the redraw would cover the
    // program's output.
    if (item.pause || wait) {
        say_on_terminal("Aby powrócić do TQ-KELP naciśnij dowolny klawisz"_cp);
        wait_key_on_terminal();
    }
    take_back_terminal();
    // Done after the terminal is back, so that the alert can be shown. Without its working user
    // the shell cannot go on, so it quits with code 2.
    if (!take_working_user_back()) {
        show_alert("Błąd podczas logowania. Prawdopodobnie użytkownik już pracuje."_cp);
        QUITPROGRAM(2);
    }
    return status;
}

// Asks for and carries out the end of work. It is refused while modules are active and also
// without a console, where the question cannot be put. Only after the first answer are the user's
// entries cleared and `ending` set, so a caller that gets true has no cleanup left to do.
bool PYT_KONIEC() {
    const std::string active = ISACTIVEWINDOW();
    if (!active.empty()) {
        show_alert("Trwa praca w następujących modułach:;"_cp + active);
        return false;
    }
    if (!rt::has_console()) return false;
    if (alert(con(), "Zakończyć pracę?"_cp, {"Tak", "Nie"}, 1) != 1) return false;
    REGCLEARLOGGEDUSER(USER_IDENT(), USER_SYSTEM());
    ENDREJMOD();
    release_working_user();
    con().clear();
    menu_shell_state().ending = true;
    return true;
}

void ZMIANA_UZYTK() {
    const std::string active = ISACTIVEWINDOW();
    if (!active.empty()) {
        show_alert("Nie można zmienić uzytkownika,;trwa praca w następujących modułach:;"_cp + active);
        return;
    }
    // A copy, because the login below can replace the current user.
    const std::string before = USER_IDENT();
    if (!H_CHECK(false, {}, USER_SYSTEM())) {
        // the old user stays
        take_working_user_back();
        return;
    }
    // Logging in again as the same user needs no change. For another user the tree is only marked
    // as outdated, not replaced, since the menu levels now open still refer to its items.
    if (USER_IDENT() != before) {
        CHNGUSER(before);
        REGADDLOGGEDUSER(USER_IDENT(), USER_SYSTEM());
        menu_shell_state().loaded = false;
    }
}

void UST_ZEGARA() {
    if (!rt::has_console()) return;
    Value on(false);
    AlertArgs a;
    a.message = "Ustawienie zegara";
    a.fields = {check_box_field(on, 0, 0, " Zegar włączony"_cp, CheckBoxText::After)};
    // The clock switch of the old shell does nothing here.
    MYALERT(con(), a);
}

void UST_KL_DIS() {
    if (!rt::has_console()) return;
    // The fields write into these locals, which are dropped on return, so each opening starts from
    // the same values.
    Value standard = Value::integer(0), left(false), right(false), screen(false);
    DropList list = DDARNEW(1);
    DDARADD(list, "Bez obsługi"_cp, Value::integer(0));
    DDARADD(list, "Latin 2", Value::integer(3));
    AlertArgs a;
    a.message = "Standard klawiatury i ekranu";
    BGetRef standard_field = dropdown_button(list, rt::GetSetBlock::of(standard), 0, 9);
    standard_field->ext.prompt = "Standard ";
    a.fields = {standard_field, check_box_field(left, 1, 0, " Polskie znaki z lewym ALT", CheckBoxText::After),
                check_box_field(right, 2, 0, " Polskie znaki z prawym ALT", CheckBoxText::After),
                check_box_field(screen, 3, 0, " Obsługa ekranu"_cp, CheckBoxText::After)};
    // The keyboard and display switches of the old shell do nothing here.
    MYALERT(con(), a);
}

// ---------------------------------------------------------------- the user menu editor

bool ED_MENU(ScriptItem& item, int number) {
    rt::Console& c = con();
    char num[8];
    std::snprintf(num, sizeof num, "%2d", number);
    // The dialog works on copies, and the item is written only after it is accepted; a cancelled
    // edit leaves it as it was. The list values 2 and 3 equal the numbers of ScriptKind::Action
    // and ScriptKind::Shell.
    Value kind = Value::integer(item.kind == ScriptKind::Shell ? 3 : 2);
    Value key(std::string(1, item.key));
    // The blanks added here are trimmed off again when the item is stored.
    Value label(rt::fmt::padr(item.label, 36));
    Value folder(rt::fmt::padr(item.folder, 50));
    Value command(rt::fmt::padr(item.command, 50));
    Value polish(item.polish), clear(item.clear), pause(item.pause);
    DropList kinds = DDARNEW(1);
    DDARADD(kinds, "Uruchomienie normalne", Value::integer(2));
    DDARADD(kinds, "Szybkie wywołanie"_cp, Value::integer(3));
    // Builds a check that refuses a blank field with the given message. The lambda keeps only the
    // pointer, so the message must outlive the dialog, as a string literal does.
    auto required = [](const char* message) {
        return [message](BGet& g, bool) {
            const Value v = g.var_get();
            if (v.is_text() && !rt::fmt::empty_text(v.text())) return true;
            show_alert(rt::utf8_to_cp852(message));
            return false;
        };
    };
    BGetRef kind_field = dropdown_button(kinds, rt::GetSetBlock::of(kind), 0, 16);
    kind_field->ext.prompt = "Rodzaj operacji ";
    AlertArgs a;
    a.message = "Podaj opis "_cp + num + " pozycji menu";
    a.fields = {
        kind_field,
        ALERTGET(rt::GetSetBlock::of(key), "KLAWISZ", "@!", {}, {}, "Wywołanie "_cp, {}, {}, {}, 1, 0),
        ALERTGET(rt::GetSetBlock::of(label), "NAZWA", "", {}, required("Proszę określić nazwę pozycji"), "Nazwa opcji ",
                 {}, {}, {}, 2, 0),
        ALERTGET(rt::GetSetBlock::of(folder), "KATALOG", "", {}, {}, "  Katalog ", {}, {}, {}, 3, 0),
        ALERTGET(rt::GetSetBlock::of(command), "PROGRAM", "", {}, required("Proszę określić nazwę programu"),
                 "  Program ", {}, {}, {}, 4, 0),
        check_box_field(polish, 5, 0, " Obsługa polskich znaków"_cp, CheckBoxText::After),
        check_box_field(clear, 6, 0, " Czyszczenie ekranu przed uruchomieniem"_cp, CheckBoxText::After),
        check_box_field(pause, 7, 0, " Pauza po uruchomieniu"_cp, CheckBoxText::After),
    };
    if (MYALERT(c, a) == 0) return false;
    item.kind = kind.is_number() && kind.number() == 3 ? ScriptKind::Shell : ScriptKind::Action;
    // A blank stands for no key, and an emptied field is stored the same way.
    item.key = key.is_text() && !key.text().empty() ? key.text()[0] : ' ';
    // Leading blanks of the label are kept, so a user can indent it; folder and command lose the
    // blanks on both sides.
    item.label = std::string(rt::fmt::rtrim(label.text()));
    item.folder = std::string(rt::fmt::alltrim(folder.text()));
    item.command = std::string(rt::fmt::alltrim(command.text()));
    item.polish = polish.is_logical() && polish.logical();
    item.clear = clear.is_logical() && clear.logical();
    item.pause = pause.is_logical() && pause.logical();
    item.module = 0;
    return true;
}

// Changes the caller's list in place and offers to write it on leaving. A refusal leaves the file
// alone but not the list, so the caller must not go on using it as the saved menu.
void DEF_MENU(std::vector<ScriptItem>& items, std::string_view file) {
    rt::Console& c = con();
    bool changed = false;
    int at = 1;
    for (;;) {
        std::vector<AlertOption> options;
        for (const ScriptItem& i : items) options.push_back({i.label, std::nullopt});
        const bool room = items.size() < kMaxUserItems;
        if (room) options.push_back({"--- Nowa pozycja ---", std::nullopt});
        AlertArgs list;
        list.message = "Definicja menu";
        list.options = options;
        // Needed for a list above the limit: with 16 items and no row for a new one, deleting the
        // last leaves 15 rows while `at` is still 16. The range is never empty, since an empty
        // list has the row for a new item.
        list.start = std::clamp(at, 1, static_cast<int>(options.size()));
        const int choice = options.empty() ? 0 : MYALERT(c, list);
        if (choice == 0) break;
        at = choice;
        // With 3 items, choices 1 to 3 are existing ones and 4 is the row for a new one.
        const bool existing = static_cast<std::size_t>(choice) <= items.size();
        // An operation that does not apply keeps its place as an empty text, so the numbers 1, 2
        // and 3 mean the same in each case. The branches below test the conditions again.
        std::vector<AlertOption> ops = {{room ? "Wstaw" : "", std::nullopt},
                                        {existing ? "Edytuj" : "", std::nullopt},
                                        {existing ? "Usuń"_cp : "", std::nullopt}};
        const std::string name = existing ? items[static_cast<std::size_t>(choice) - 1].label : "Nowa pozycja";
        AlertArgs what;
        what.message = "[" + name + "] Wybierz operację"_cp;
        what.options = ops;
        what.deflt = room ? 1 : 2;
        const int op = MYALERT(c, what);
        if (op == 1 && room) {
            ScriptItem fresh;
            if (ED_MENU(fresh, choice)) {
                // The new item goes before the chosen row and takes its number; from the row for a
                // new item this is the end of the list.
                items.insert(items.begin() + (choice - 1), std::move(fresh));
                changed = true;
            }
        } else if (op == 2 && existing) {
            // Or-ing keeps an earlier change noted when this edit is cancelled.
            changed |= ED_MENU(items[static_cast<std::size_t>(choice) - 1], choice);
        } else if (op == 3 && existing) {
            items.erase(items.begin() + (choice - 1));
            changed = true;
        }
    }
    if (changed && alert(c, "Zapisać zmiany?"_cp, {"Tak", "Nie"}, 1) == 1) ZAPISZ(items, file);
}

// ---------------------------------------------------------------- module versions

std::string shorten_front(std::string_view text, std::size_t width) {
    // Keeps the end of the text, the telling part of a path. With width 20, a text of 25 bytes
    // becomes three dots and its last 17 bytes; a text of exactly 20 is shortened too. The width
    // must be at least 3, or the subtraction wraps around.
    if (text.size() < width) return std::string(text);
    return "..." + std::string(text.substr(text.size() - (width - 3)));
}

// Collects the programs of the ACTION items through all submenus, in menu order, each one once.
// SHELL items are left out because their command is text for a shell, not a program name. Names
// are compared as written, so a difference in case makes two entries.
std::vector<std::string> GETEXEFROMMENU(const std::vector<ScriptItem>& items) {
    std::vector<std::string> out;
    for (const ScriptItem& i : items) {
        if (i.kind == ScriptKind::Submenu) {
            for (std::string& p : GETEXEFROMMENU(i.items))
                if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(std::move(p));
            continue;
        }
        if (i.kind != ScriptKind::Action) continue;
        const std::vector<std::string> w = words(i.command);
        if (w.empty()) continue;
        std::string program = w[0];
        // The folder is put in front only of a bare name, with a backslash added where it lacks
        // one: folder C:\DATA and program a.exe give C:\DATA\a.exe.
        if (!i.folder.empty() && program.find('\\') == std::string::npos && program.find('/') == std::string::npos)
            program = i.folder + (i.folder.back() == '\\' ? "" : "\\") + program;
        if (std::find(out.begin(), out.end(), program) == out.end()) out.push_back(program);
    }
    return out;
}

void SHOWINFOVERS(const std::vector<ScriptItem>& items) {
    if (!rt::has_console()) return;
    rt::Console& c = con();
    c.write_at(c.screen_rows() - 1, 0, rt::fmt::padr("Zbieranie informacji", c.screen_cols()));
    c.refresh();
    std::vector<AlertOption> lines;
    for (const std::string& program : GETEXEFROMMENU(items)) {
        std::error_code ec;
        const rt::fs::Resolved r = rt::fs::resolve(program, ec);
        // Programs that do not exist under the written name, among them those the system would
        // find on the PATH, are left out of the list.
        if (ec || !r.exists || r.is_dir) continue;
        const std::vector<std::string> info = FILEVERSINFO({"FileDescription", "FileVersion"}, program);
        std::string desc = info.size() == 2 && !info[0].empty() ? info[0] : std::string("Brak danych");
        std::string version = info.size() == 2 ? info[1] : std::string();
        std::vector<std::string> parts;
        // Running up to and including the end of the text gives an empty last part for a trailing
        // dot. After the last part, s is one past the size, which ends the loop.
        for (std::size_t s = 0, e; s <= version.size(); s = e + 1) {
            e = version.find('.', s);
            if (e == std::string::npos) e = version.size();
            parts.push_back(version.substr(s, e - s));
        }
        if (parts.size() == 4) version = parts[1] + parts[2] + "." + parts[3];
        const rt::fs::FileStamp m = rt::fs::modified(program, ec);
        // Stays empty when the file time cannot be read, so the row appears without a date.
        char date[16] = "";
        if (!ec) std::snprintf(date, sizeof date, "%04d.%02d.%02d", m.year, m.month, m.day);
        std::string name =
            program.substr(program.find_last_of('\\') == std::string::npos ? 0 : program.find_last_of('\\') + 1);
        lines.push_back({rt::fmt::padr(shorten_front(name, 20), 20) + rt::fmt::padr(shorten_front(desc, 40), 40) +
                             rt::fmt::padr(version, 12) + " " + date,
                         std::nullopt});
    }
    if (lines.empty()) lines.push_back({"Brak danych", std::nullopt});
    AlertArgs a;
    a.message = "Wersje modułów"_cp;
    // The widths 20, 40 and 12 repeat those of the rows; change them together or the headings no
    // longer stand over their columns.
    a.footer = rt::fmt::padr("Program", 20) + rt::fmt::padr("Opis", 40) + rt::fmt::padr("Wersja", 12) + " Data";
    a.options = lines;
    a.start = 1;
    MYALERT(c, a);
}

// ---------------------------------------------------------------- the smaller functions

int MENU_Y(int level, int row) {
    const MenuShellState& st = menu_shell_state();
    // The caller's own row is the answer when no script is loaded or the level has no recorded
    // position. MENU_X follows the same rule for columns.
    if (!st.loaded || level < 0 || static_cast<std::size_t>(level) >= st.rows.size()) return row;
    return st.rows[static_cast<std::size_t>(level)];
}

int MENU_X(int level, int col) {
    const MenuShellState& st = menu_shell_state();
    if (!st.loaded || level < 0 || static_cast<std::size_t>(level) >= st.cols.size()) return col;
    return st.cols[static_cast<std::size_t>(level)];
}

// Until a menu is drawn again, MENU_Y and MENU_X then give back the values passed to them.
void CLEAR_LEVEL() {
    menu_shell_state().rows.clear();
    menu_shell_state().cols.clear();
}

// Searches depth first in menu order and returns the first user menu, or null. The pointer leads
// into the tree and is lost when the list holding the item changes or the script is loaded again.
ScriptItem* SCAN_USER_M(std::vector<ScriptItem>& items) {
    for (ScriptItem& i : items) {
        if (i.kind == ScriptKind::Function && i.code == menu_fn::kUserMenu) return &i;
        if (i.kind == ScriptKind::Submenu)
            if (ScriptItem* found = SCAN_USER_M(i.items)) return found;
    }
    return nullptr;
}

// Fills only the first user menu found, and does nothing when the tree has none.
void SET_USER_M(std::vector<ScriptItem>& items, const std::vector<ScriptItem>& user_items) {
    if (ScriptItem* u = SCAN_USER_M(items)) u->items = user_items;
}

std::string KOMUNIKAT(std::string_view program, std::string_view arguments) {
    return "Trwa uruchamianie programu "_cp + std::string(program) + " " + std::string(arguments);
}

void SETUSERH(const Value& record) {
    // A record that does not convert leaves the logged user as it was.
    if (auto u = LoggedUser::from_array(record)) H_SETGET(std::move(*u));
}

std::string GETSTARTERMODE() { return starter_state().mode; }

int KELPNOTIFIER(int event, int) {
    // Only event 4 is handled. The result is 1 when the end of work was refused and 0 otherwise. A
    // start mode containing M takes the menu shell's way out through PYT_KONIEC, other modes the
    // module's through KONIECPRACY.
    if (event != 4) return 0;
    if (GETSTARTERMODE().find('M') != std::string::npos) {
        if (!PYT_KONIEC()) return 1;
        show_alert("Zdarzenie - shell");
        return 0;
    }
    show_alert("Zdarzenie - moduł"_cp);
    return KONIECPRACY() ? 0 : 1;
}

bool VERIFYCLOSE() { return true; }

void TESTNOTIF(int event) {
    if (event == 5) show_alert("RS");
}

}  // namespace hr
