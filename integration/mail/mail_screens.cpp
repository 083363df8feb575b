// The mail screens: the parameters form, the body editor, the message form and the choices of attachments and
// recipients.
#include <unistd.h>

#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>
#include <cstdlib>

#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "integration/mail/mail.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/file_dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/memo/memo_editor.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/users/login.hpp"

// Handed to the child in run_xdg_open, so that xdg-open sees the same DISPLAY and session settings
// as this program.
extern char** environ;

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// Cuts blanks, CR and LF from the end only: "  Hi \r\n" gives "  Hi", so the indentation of a
// body's first line stays.
std::string trim_right(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && (s[e - 1] == ' ' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(0, e));
}

// Only ever lengthens: a string already longer than n comes back whole. A caller that needs an
// exact width, as pick_addresses does, cuts the result itself.
std::string pad(std::string s, std::size_t n) {
    if (s.size() < n) s.resize(n, ' ');
    return s;
}

// Alt+S does nothing while a mail screen is open and sends mail again afterwards.
class AltSOff {
public:
    explicit AltSOff(rt::Console& c) : c_(c) { c_.set_key(rt::key::alt_letter('s'), {}); }
    // Installs the KELPSENDMAIL handler afresh, whatever the key did before the constructor ran.
    // The handler outlives this object, so it asks for rt::console() instead of using c_.
    ~AltSOff() {
        c_.set_key(rt::key::alt_letter('s'), [](const rt::KeyCallContext&) { KELPSENDMAIL(rt::console()); });
    }
    // A copy's destructor would switch the key on again while the first object still wants it off.
    AltSOff(const AltSOff&) = delete;
    AltSOff& operator=(const AltSOff&) = delete;

private:
    rt::Console& c_;
};

// Adapts a plain void action to the handler a button expects, which takes the BGet and returns a
// Value. Callers capture their locals by reference, so those locals must live as long as the
// button.
BGetRef push_button(std::string caption, int row, int col, std::function<void()> action, FieldCheck when = {}) {
    ButtonSpec s;
    s.caption = std::move(caption);
    s.row = row;
    s.col = col;
    s.when = std::move(when);
    s.action = [action = std::move(action)](BGet&) {
        action();
        return Value();
    };
    return BUTTONNEW(std::move(s));
}

BGetRef display_text(std::string text, int row, int col) {
    ButtonSpec s;
    s.display = [text = std::move(text)] { return text; };
    s.kind = ButtonKind::Display;
    s.row = row;
    s.col = col;
    return BUTTONNEW(std::move(s));
}

// Blocks until xdg-open ends and gives true only for a normal exit with status 0; a child killed
// by a signal counts as failure. The target is a single argv element and no shell is involved, so
// blanks or "&" in it need no quoting.
bool run_xdg_open(const std::string& target) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return false;
    const std::string utf8 = rt::cp852_to_utf8(target);
    char prog[] = "xdg-open";
    // argv wants writable strings ending in NUL, so the text is copied into a vector of its own.
    std::vector<char> arg(utf8.begin(), utf8.end());
    arg.push_back('\0');
    char* argv[] = {prog, arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns an error number rather than -1, hence the test against 0.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool OPENWWW(std::string_view address) { return run_xdg_open(std::string(address)); }
bool OPENMAIL(std::string_view address) { return run_xdg_open("mailto:" + std::string(address)); }

// ---------------------------------------------------------------- MOREBODY

std::string MOREBODY(rt::Console& c, std::string_view text) {
    // DLGALERTEPILOG below closes what this opens; a new way out between the two has to call it as
    // well.
    DLGALERTPROLOG(c, 4, 0, 11, 80, color_var("C_I1"), false);
    c.write_at(0, 1, "Ctrl+W - wyjście z zapisem; Esc - rezygnacja"_cp);
    MemoOptions o;
    o.top = 1;
    o.left = 0;
    o.bottom = 10;
    o.right = 79;
    const std::string result = MEMOEDIT(c, rt::fmt::trim_blanks(text), o);
    DLGALERTEPILOG(c);
    return trim_right(result);
}

// ---------------------------------------------------------------- KELPPARSMAIL

bool KELPPARSMAIL(rt::Console& c) {
    AltSOff alt(c);
    if (!mail_state().record) READMAILPARAMS();
    // The form works on a copy, so leaving it without OK keeps the record in mail_state as it was.
    MailParams p = *mail_state().record;
    // The blanks give each field room to type up to its full length; they are cut off again when
    // the form is saved.
    Value active(p.active), server(pad(p.server, 40)), sender(pad(p.sender, 40)), copy(p.copy_to_sender),
        trace(p.trace), port(Value::integer(p.port)), folder(pad(p.folder, 60)), del(p.delete_after),
        body(pad(p.body, 51));
    // Stays empty unless a new password is entered, and then the coded password already in the
    // record is kept.
    std::optional<std::string> typed;
    auto ask_password = [&c, &typed] {
        if (auto t = H_GETBOXED("Hasło dostępu do serwera"_cp, "mailpass", 20); t && !t->empty()) typed = *t;
        (void)c;
    };
    // A stored password that no longer opens (another installation's, or damaged) is asked again.
    if (!open_password(p.password)) ask_password();
    // Holds the active box by reference, so the fields that use this condition follow the box as
    // it is ticked and cleared.
    auto on = [&active](BGet&, bool) { return active.is_logical() && active.logical(); };

    // Laid out for an 80-column terminal: the long fields scroll in narrower windows, the buttons and the hint
    // stand inside the box.
    AlertArgs a;
    a.message = "Obsługa poczty"_cp;
    a.fields.push_back(
        check_box_field(active, 1, 0, "        Obsługa poczty aktywna: "_cp, CheckBoxText::Before, {}, "mailact"));
    a.fields.push_back(ALERTGET(rt::GetSetBlock::of(server), "MAILSERV", "@S32", on, {},
                                "     Serwer poczty wychodzącej: "_cp, "", "mailserv", {}, 3, 0));
    a.fields.push_back(push_button("Hasło"_cp, 3, 66, ask_password));
    a.fields.push_back(ALERTGET(rt::GetSetBlock::of(sender), "MAILADR", "@S40", on, {},
                                "                 Adres nadawcy: ", "", "mailadr", {}, 4, 0));
    a.fields.push_back(
        check_box_field(copy, 5, 0, "       Kopia poczty do nadawcy: ", CheckBoxText::Before, on, "mailcopy"));
    a.fields.push_back(
        check_box_field(trace, 6, 0, "Zapis historii wysyłki do logu: "_cp, CheckBoxText::Before, on, "mailtrc"));
    a.fields.push_back(ALERTGET(rt::GetSetBlock::of(port), "MAILPORT", "99999", on, {},
                                "                   Numer portu: ", "", "mailport", {}, 7, 0));
    a.fields.push_back(ALERTGET(rt::GetSetBlock::of(folder), "MAILDIR", "@S38", on, {},
                                "      Folder plików do wysyłki: "_cp, "", "maildir", {}, 8, 0));
    a.fields.push_back(
        check_box_field(del, 9, 0, "  Kasowanie plików po wysłaniu: "_cp, CheckBoxText::Before, {}, "maildel"));
    a.fields.push_back(ALERTGET(rt::GetSetBlock::of(body), "MAILBODY", "@S30", {}, {},
                                "                         Treść: "_cp, "", "mailbody", {}, 10, 0));
    // A body longer than 51 characters survives the round trip, because pad never shortens.
    a.fields.push_back(
        push_button("Więcej"_cp, 10, 64, [&c, &body] { body = Value(pad(MOREBODY(c, body.text()), 51)); }));
    a.fields.push_back(display_text("%f1...%f3 - nazwa firmy; %n - nazwisko użytkownika"_cp, 11, 20));
    a.fields.push_back(BUTTONOK({}, "", 13, 33));
    // Saving needs both the result 1 and a last key other than Esc; otherwise a newly typed
    // password is dropped with the rest.
    if (MYALERT(c, a) != 1 || c.last_key() == rt::key::Esc) return false;

    p.active = active.is_logical() && active.logical();
    p.server = rt::fmt::trim_blanks(server.text());
    p.sender = rt::fmt::trim_blanks(sender.text());
    p.copy_to_sender = copy.is_logical() && copy.logical();
    p.trace = trace.is_logical() && trace.logical();
    // Anything that is not a positive number falls back to 25: 0 becomes 25, 587 stays 587.
    p.port = port.is_number() ? static_cast<int>(port.number()) : 25;
    if (p.port <= 0) p.port = 25;
    p.folder = rt::fmt::trim_blanks(folder.text());
    p.delete_after = del.is_logical() && del.logical();
    p.body = trim_right(body.text());
    if (typed) p.password = CODEPASSWD(*typed);
    // The record is replaced before the write, so the new parameters are in force for this run
    // even when the result is false.
    mail_state().record = p;
    return WRITEMAILPARAMS();
}

// ---------------------------------------------------------------- attachments and recipients

std::vector<std::string> GETFILETOSEND(rt::Console& c) {
    const std::string folder = mail_state().record ? rt::fmt::trim_blanks(mail_state().record->folder) : std::string();
    std::vector<FileFilter> filters{
        {"Wszystkie pliki", "*.*"}, {"Wydruki", "*.prn"}, {"Pliki tekstowe", "*.txt"}, {"Pliki PDF", "*.pdf"}};
    // The dialog never changes the current folder, so there is nothing to put back.
    return open_file_names(c, "Wybór załączników do wysyłki"_cp, std::move(filters),
                           kOfnAllowMultiSelect | kOfnExplorer, folder, {});
}

namespace {

// A multi-select list over the rows of an open table; the marked rows' addresses appended, each with ";".
bool pick_addresses(rt::Console& c, std::string& to, int id, std::string_view alias,
                    const std::vector<std::string>& columns, const std::vector<int>& widths,
                    const std::string& email_field, std::string_view title) {
    auto& ws = rt::dbf::Workspace::instance();
    // Remembered so that the caller's current work area is selected again, whether or not the
    // table opens.
    const int previous = ws.current_number();
    int area = ws.area_of(alias);
    // Area 0 means the alias is not open yet. Only a table opened here is closed here; one that
    // was already open is left open and put back on its row through rec.
    const bool opened = area == 0;
    if (opened) {
        if (!KELPOPEN(id, std::nullopt, "H")) {
            ws.select(previous);
            return false;
        }
        area = ws.current_number();
    }
    rt::dbf::WorkArea& wa = ws.area(area);
    const std::uint32_t rec = wa.recno();
    std::vector<MultiItem> items;
    std::vector<std::string> emails;
    auto text = [&wa](const std::string& field) {
        // A table without this column yields an empty text instead of a failed read.
        if (wa.field_index(field) < 0) return std::string();
        const Value v = wa.get(field);
        return rt::fmt::trim_blanks(v.is_text() ? v.text() : std::string());
    };
    for (wa.go_top(); !wa.eof(); wa.skip(1)) {
        std::string label;
        // Each column is padded, cut to its width and followed by one blank, which keeps the rows
        // under the headings in the title. Widths 10 and 30 put the address at column 11 + 31 =
        // 42, counted from 0.
        for (std::size_t i = 0; i < columns.size(); ++i)
            label += pad(text(columns[i]), static_cast<std::size_t>(widths[i]))
                         .substr(0, static_cast<std::size_t>(widths[i])) +
                     " ";
        emails.push_back(text(email_field));
        // The key is the row's number counted from 1, taken after the push above; the loop over
        // the marks rebuilds it as i + 1. Both lists must therefore keep the same order and
        // length.
        items.push_back({label + emails.back(), std::to_string(emails.size())});
    }
    // The rows are already copied into items and emails, so the table can go before the list is
    // shown.
    if (opened)
        KELPCLOSE(id);
    else
        wa.go_to(rec);
    ws.select(previous);
    if (items.empty()) {
        show_alert("Brak danych"_cp);
        return false;
    }
    AlertArgs a;
    a.message = std::string(title);
    a.items = std::move(items);
    // Has to follow the move into a.items, since the room for the marks is made from that list.
    a.selection = selection_room(a.items);
    if (MYALERT(c, a) == 0) return false;
    bool added = false;
    std::string base = rt::fmt::trim_blanks(to);
    for (std::size_t i = 0; i < emails.size(); ++i) {
        // A marked row without an address is passed over and does not count as added.
        if (emails[i].empty() || !MYALCHSED(*a.selection, Value(std::to_string(i + 1)))) continue;
        base += emails[i] + ";";
        added = true;
    }
    to = base;
    return added;
}

}  // namespace

bool GETADRESSP(rt::Console& c, std::string& to) {
    return pick_addresses(c, to, 150, "PRACOW", {"NAZWISKO", "IMIE"}, {25, 15}, "EMAIL",
                          "Nazwisko                  Imię            E-mail"_cp);
}

// The same list as GETADRESSP over another table; here the TELEX field supplies the address.
bool GETADRESS(rt::Console& c, std::string& to) {
    return pick_addresses(c, to, 33, "KL", {"SYMBOL", "NAZWA"}, {10, 30}, "TELEX",
                          "Symbol     Nazwa                          E-mail");
}

// ---------------------------------------------------------------- KELPSENDMAIL

bool KELPSENDMAIL(rt::Console& c, const Value& to_arg, const Value& subject_arg, const Value& files_arg) {
    // Missing parameters, switched-off mail and an empty file list each end the call with an alert
    // before the message form is built. The form then edits local Values, from which the outgoing
    // message is filled.
    MailState& st = mail_state();
    if (!st.record) {
        show_alert("Brak parametrów poczty."_cp);
        return false;
    }
    const MailParams p = *st.record;
    std::string body = mail_body_of(p.body);
    body = pad(body, 60);
    // An argument that is not text, such as an empty Value, gives way to the default kept in the
    // mail state.
    std::string to = to_arg.is_text() ? to_arg.text() : st.default_to;
    std::string subject = subject_arg.is_text() ? subject_arg.text() : st.default_subject;
    to = pad(to, 255);
    subject = pad(subject, 60);
    if (!p.active) {
        show_alert("Obsługa poczty nieaktywna."_cp);
        return false;
    }
    AltSOff alt(c);
    std::vector<std::string> files;
    // A non-empty array replaces the file dialog altogether. If all its entries are blank or not
    // text, the call ends as if no file had been chosen.
    if (files_arg.is_array() && !files_arg.array_items().empty()) {
        for (const Value& f : files_arg.array_items())
            if (f.is_text() && !rt::fmt::trim_blanks(f.text()).empty()) files.push_back(rt::fmt::trim_blanks(f.text()));
    } else {
        files = GETFILETOSEND(c);
    }
    if (files.empty()) {
        show_alert("Nie wybrano plików do wysłania."_cp);
        return false;
    }

    // Declared ahead of the form because its fields and buttons refer to these variables while
    // MYALERT runs.
    Value v_to(to), v_subject(subject), v_body(body);
    int priority = 3;
    AlertArgs a;
    a.message = "Przygotowanie wiadomości"_cp;
    a.fields.push_back(ALERTGET(
        rt::GetSetBlock::of(v_to), "ADRESAT", "@S60", {},
        [](BGet& g, bool) {
            // The recipient field is padded to 255 blanks, so emptiness can be judged only after
            // trimming.
            const Value v = g.var_get();
            return v.is_text() && !rt::fmt::trim_blanks(v.text()).empty();
        },
        "Adresat: ", "", "mailto", {}, 0, 0));
    const bool chosen = SETDRVRTAKE().set != 0 && SETDRVRTAKE().department != 0;
    if (chosen) {
        // Works on a copy of the text; the field changes only when GETADRESSP reports that an
        // address was added.
        a.fields.push_back(push_button("Wybór"_cp, 0, 71, [&c, &v_to] {
            std::string t = v_to.text();
            if (GETADRESSP(c, t)) v_to = Value(pad(t, 255));
        }));
    }
    a.fields.push_back(
        ALERTGET(rt::GetSetBlock::of(v_subject), "TEMAT", "@S60", {}, {}, "  Temat: ", "", "mailsubj", {}, 1, 0));
    a.fields.push_back(
        ALERTGET(rt::GetSetBlock::of(v_body), "TRESC", "@S60", {}, {}, "  Treść: "_cp, "", "mailbody", {}, 2, 0));
    a.fields.push_back(push_button("Więcej"_cp, 2, 71, [&c, &v_body] { v_body = Value(MOREBODY(c, v_body.text())); }));
    a.fields.push_back(display_text("Ważność: "_cp, 4, 0));
    // Both buttons share priority by reference and draw their mark from it, so choosing one clears
    // the other without further code. Label and value are copied, as the closures are called after
    // this helper has returned.
    auto radio = [&priority](std::string label, int value, int col) {
        ButtonSpec s;
        s.display = [&priority, label, value] { return (priority == value ? "(*)" : "( )") + label; };
        s.kind = ButtonKind::Radio;
        s.row = 4;
        s.col = col;
        s.action = [&priority, value](BGet&) {
            priority = value;
            return Value();
        };
        return BUTTONNEW(std::move(s));
    };
    a.fields.push_back(radio(" Normalna", 3, 9));
    a.fields.push_back(radio(" Wysoka", 1, 22));
    a.fields.push_back(BUTTONOK({}, "", 6, 10));
    if (MYALERT(c, a) != 1 || c.last_key() == rt::key::Esc) {
        show_alert("Rezygnacja z wysłania poczty."_cp);
        return false;
    }
    // The bottom row is saved, used for the waiting notice and put back before the result is
    // shown. The refresh comes first because the sending call holds this function until it has
    // finished.
    const int row = c.maxrow();
    const std::string saved = c.save_screen(row, 0, row, c.maxcol());
    // maxcol() is the last column's index, so a full row is one character longer: 80 for index 79.
    c.write_at(row, 0, pad("Proszę czekać, trwa wysyłanie poczty..."_cp, static_cast<std::size_t>(c.maxcol() + 1)));
    c.refresh();
    OutgoingMail m;
    m.to = rt::fmt::trim_blanks(v_to.text());
    m.subject = rt::fmt::trim_blanks(v_subject.text());
    m.body = trim_right(v_body.text());
    m.files = files;
    m.priority = priority;
    const SendOutcome r = send_prepared_mail(p, m);
    c.restore_screen(row, 0, row, c.maxcol(), saved);
    show_alert(r.message);
    return r.ok;
}

}  // namespace hr
