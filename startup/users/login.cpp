/*
 * Logs users in against the users table, locks the screen, changes passwords, lists who is working
 * and edits the password policy. H_CHECK carries the main path: identifier, row, password, expiry,
 * rights, row lock; the row it has written then becomes the logged user through H_SETGET and
 * publish_user. The lock on that row, remembered in users_state().own_row, marks a user as
 * working: AKTUZ finds the others by the locks it cannot get. users_area() is dereferenced only
 * after open_users_table() has succeeded, an order new code must keep.
 */
#include "startup/users/login.hpp"

#include <sodium.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "catalog/catalog.hpp"
#include "catalog/locks.hpp"
#include "common/alert_hook.hpp"
#include "common/date_periods.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_hooks.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/settings/params.hpp"
#include "startup/state.hpp"
#include "startup/users/internal.hpp"
#include "startup/users/logged_users.hpp"
#include "startup/users/password_hash.hpp"
#include "startup/users/policy.hpp"
#include "startup/users/working_user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using rt::dbf::WorkArea;
using rt::dbf::Workspace;
using namespace users_detail;

namespace {

constexpr const char* kLastIdFile = "LAST_ID.CFG";
// Width of the identifier both in the login form's edit field and in its column of the AKTUZ list.
constexpr int kIdentWidth = 8;

// A typed password, wiped from memory when it goes.
struct Secret {
    std::optional<std::string> text;
    // Only the bytes: the optional's own destructor frees the text (a reset here made GCC see the freed text as
    // possibly uninitialised).
    ~Secret() {
        if (text && !text->empty()) sodium_memzero(text->data(), text->size());
    }
    void wipe() {
        if (text && !text->empty()) sodium_memzero(text->data(), text->size());
        text.reset();
    }
};

// sodium_memzero is used because a compiler may drop a plain memset on a buffer that is not read
// again. It has to run before clear(), while size() still covers the characters.
void wipe(std::string& s) {
    if (!s.empty()) sodium_memzero(s.data(), s.size());
    s.clear();
}

// The logged user's row of the users table (found by number among all users), or nullptr.
WorkArea* logged_row() {
    if (!open_users_table(true)) return nullptr;
    WorkArea* wa = users_area();
    return wa && seek_user_number(*wa, USER_STR()) ? wa : nullptr;
}

// The user's identifier becomes the session's and the catalogue's.
void publish_user() {
    session().user = USER_IDENT();
    // Swapping in an empty context is how the current one is fetched; it is changed and put back,
    // so its other members survive. The lambda asks USER_IDENT() at each call and follows a later
    // login by itself, while session().user is a copy that has to be set again here.
    CatalogContext ctx = set_catalog_context({});
    ctx.user = [] { return USER_IDENT(); };
    set_catalog_context(std::move(ctx));
}

// own_row is 0 when no working-user lock is held. It is zeroed even when the area is gone, so a
// stale record number cannot pass for a held lock after the table is reopened.
void release_own_row() {
    UsersState& st = users_state();
    if (st.own_row == 0) return;
    if (WorkArea* wa = users_area()) wa->unlock_record(st.own_row);
    st.own_row = 0;
}

// Takes the row lock of the working user without waiting (kept with any other lock of the area).
bool hold_row(WorkArea& wa, std::uint32_t recno) {
    // The new lock is taken before the old one is dropped, so a refusal leaves the former state
    // whole. With own_row 5 and recno 8: row 8 is locked, row 5 unlocked, own_row becomes 8; if
    // row 8 is taken elsewhere the result is false and row 5 stays held.
    UsersState& st = users_state();
    if (st.own_row == recno && wa.is_locked(recno)) return true;
    if (!wa.lock_record(recno, true)) return false;
    if (st.own_row != 0 && st.own_row != recno) wa.unlock_record(st.own_row);
    st.own_row = recno;
    return true;
}

}  // namespace

void release_working_user() { release_own_row(); }

// Counterpart of release_working_user: locks the row of the user still set in H_SETGET. A recno of
// 0 means there is no row to take, and the result is false, as it is when another session holds
// the lock.
bool take_working_user_back() {
    if (!open_users_table(true)) return false;
    const std::uint32_t rec = H_SETGET().recno;
    return rec != 0 && hold_row(*users_area(), rec);
}

namespace {

// Stores a new password in the current row (locked by the caller): the Argon2id hash and the legacy field as the
// setting says; a table without the new field can only hold the legacy checksum. Returns the new legacy value.
long store_password(WorkArea& wa, const std::string& password, const std::string& argon) {
    // The number comes from the row itself because the legacy checksum is multiplied by it: the
    // same password gives different values for different users. The caller must therefore have
    // positioned the area on the right row.
    const std::string number = stored_password(wa).number;
    long legacy = H_CHKSUM(std::string_view(password), number);
    if (has_field(wa, "HASLO_A2")) {
        legacy = legacy_value_for(password, number);
        wa.put("HASLO_A2", Value(argon));
    }
    wa.put("HASLO", Value::integer(legacy));
    return legacy;
}

// Trimmed of blanks and of any line end a file may carry.
std::string ident_of(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// A value that is not a number counts as module 0; a fraction is cut off.
int module_number(const Value& v) { return v.is_number() ? static_cast<int>(v.number()) : 0; }

// The identifier form; nullopt after Esc.
std::optional<std::string> ask_ident(const std::string& start) {
    // Padded so that the edit field has its full width even when no last identifier is known. The
    // @! picture turns letters into capitals, which the later comparison with "ADMIN" relies on.
    // The field edits var through its get/set block, so var must outlive the dialog.
    Value var(rt::fmt::padr(start, kIdentWidth));
    BGetRef field = ALERTGET(rt::GetSetBlock::of(var), "CIDENT", "@!", {}, {}, "", "", "_PASSIDENT", {}, 0, 0);
    ButtonSpec line;
    line.display = [] {
        std::string s;
        for (int i = 0; i < 25; ++i) s += "─"_cp;
        return s;
    };
    line.kind = ButtonKind::Display;
    line.row = 1;
    ButtonSpec date;
    date.display = [] { return "Aktualna data: "_cp + DATALL(rt::Date::today()); };
    date.kind = ButtonKind::Display;
    date.row = 2;
    AlertArgs a;
    a.message = "Podaj identyfikator użytkownika;"_cp;
    a.fields = {field, BUTTONNEW(line), BUTTONNEW(date)};
    if (MYALERT(con(), a) == 0) return std::nullopt;
    return var.is_text() ? ident_of(var.text()) : std::string();
}

// True only for the second button, "Tak"; "Nie" and Esc both give false. H_CHECK and HASLO0 take
// true as the wish to leave the current login, and false as another try.
bool ask_other_user() {
    refusal_tone();
    return alert(con(), "Podałeś błędne dane !;Czy chcesz zalogować się;jako inny użytkownik?"_cp, {"Nie", "Tak"}) == 2;
}

}  // namespace

// ---------------------------------------------------------------- passwords

bool password_is_empty(const StoredPassword& s) {
    // With a hash present this costs a whole Argon2id computation, which is slow by design, so
    // keep the answer instead of asking again in a loop.
    if (!s.argon.empty()) return password_verify(s.argon, "");
    return s.legacy == H_CHKSUM(std::string_view(), s.number);
}

// No text (Esc in the box) is refused outright, while an empty text is a real answer and is
// compared like any other. When the row has a hash, the legacy checksum is not consulted.
bool password_matches(const StoredPassword& s, const std::optional<std::string>& typed) {
    if (!typed) return false;
    if (!s.argon.empty()) return password_verify(s.argon, *typed);
    return s.legacy == H_CHKSUM(std::string_view(*typed), s.number);
}

// A missing or unreadable file just gives an empty identifier, so a first start shows an empty
// field.
std::string read_last_ident() {
    std::error_code ec;
    rt::fs::Fd fd = rt::fs::open_file(kLastIdFile, rt::fs::Access::read, rt::fs::Disposition::open_existing, ec);
    if (ec || !fd) return {};
    std::string text;
    char buf[256];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // Bounds what a wrong file can load: with full reads of 256 bytes the text reaches 4096
        // after sixteen, which is not yet over the limit, and the loop stops after the seventeenth
        // at 4352.
        if (text.size() > 4096) break;
    }
    return ident_of(text);
}

void write_last_ident(std::string_view ident) {
    std::error_code ec;
    // create_always empties the file first, so a short identifier leaves no tail of a longer one.
    // A failure is ignored: the file only fills in the form's starting value, and the login does
    // not depend on it.
    rt::fs::Fd fd = rt::fs::open_file(kLastIdFile, rt::fs::Access::write, rt::fs::Disposition::create_always, ec);
    if (!ec && fd) rt::fs::write_all(fd.get(), ident_of(ident));
}

// ---------------------------------------------------------------- the password box

std::optional<std::string> H_GETBOXED(std::string_view prompt, std::string_view help_name, int width) {
    RT_PROC("H_GETBOXED");
    rt::NoErrorArguments no_arguments;
    rt::Console& c = con();
    // The box is as wide as the longer of prompt and field, and the field is centred under the
    // prompt. A prompt of 20 with width 11 puts the field at column (20 - 11) / 2 + 1 = 5; a
    // prompt of 5 would give -2, which is raised to 0.
    if (width <= 0) width = 11;
    const int plen = static_cast<int>(prompt.size());
    const int w = std::max(width, plen);
    const int top = c.maxrow() / 2 - 4;
    const int left = (c.maxcol() - w) / 2 - 3;
    const FormHooks& hooks = form_hooks();
    const Value help = hooks.help_item(std::string(help_name));

    DLGALERTPROLOG(c, std::max(top, 0), std::max(left, 0), 5, w + 2, color_var("C_K"));
    const int old_mask = c.set_event_mask(rt::MaskKeyboard);
    hooks.show_help_line(help);
    c.write_at(1, 1, prompt);
    const int col = std::max((plen - width) / 2 + 1, 0);
    // Typing a, blank, b leaves typed = "ab" and blanks = 1: three stars are shown, Backspace
    // takes the blank away first, and Enter returns "ab". Stored passwords are compared with text
    // in this form, so a change here would change what matches.
    std::string typed;  // the characters other than blanks, in order
    int blanks = 0;     // blanks typed, kept behind them
    std::optional<std::string> result;
    rt::ModalLoop loop(c, rt::MaskKeyboard);
    loop.run_key_blocks = false;
    for (;;) {
        const int n = static_cast<int>(typed.size()) + blanks;
        c.write_at(3, col, rt::fmt::padr(std::string(static_cast<std::size_t>(n), '*'), width), color_var("C_I1"));
        c.set_cursor(3, col + n);
        const int k = loop.next().key;
        if (k == rt::key::Esc) break;
        if (k == rt::key::Enter) {
            result = typed;  // the blanks are all at the end, and trimmed off
            break;
        }
        if (k == rt::key::F1) {
            hooks.show_help_text(help);
        } else if (k == rt::key::Backspace) {
            if (blanks > 0)
                --blanks;
            else if (!typed.empty())
                typed.pop_back();
        } else if (k >= 32 && k <= 254 && k != 127 && n < width) {
            if (k == ' ')
                ++blanks;
            else
                typed.push_back(static_cast<char>(k));
        }
    }
    // Both ways out of the loop come through here: the local copy is wiped, then the help line,
    // event mask and box are put back. The returned copy is the caller's to wipe, which is why
    // callers hold it in a Secret.
    wipe(typed);
    hooks.show_help_line(Value());
    c.set_event_mask(old_mask);
    DLGALERTEPILOG(c);
    return result;
}

// ---------------------------------------------------------------- the login

bool H_CHECK(bool skip_rights, const Value&, std::optional<int> module_arg, const std::optional<std::string>& ident_arg,
             const std::optional<std::string>& password_arg) {
    RT_PROC("H_CHECK");
    rt::NoErrorArguments no_arguments;
    // Kept so that a candidate turned away for missing rights or a busy row does not remain the
    // logged user.
    const LoggedUser previous = H_SETGET();
    const int module = module_arg.value_or(USER_SYSTEM());
    if (!open_users_table()) rt::end_program(2);
    std::string start = read_last_ident();

    for (int pass = 1;; ++pass) {
        // Five tries are allowed. Refused passwords, missing rights and a busy row all reach the
        // next pass through continue and count alike. Tables are committed and closed before the
        // program ends, so pending changes are not lost.
        if (pass == 6) {
            Workspace::instance().commit_all();
            Workspace::instance().close_all();
            rt::Console& c = con();
            c.clear();
            c.write_at(0, 0, "U W A G A !!! - Próba uruchomienia programu przez osobę nieupoważnioną"_cp);
            c.tone(3000, 2);
            c.clear();
            rt::end_program(2);
        }
        std::string ident;
        if (ident_arg) {
            ident = ident_of(*ident_arg);
        } else {
            std::optional<std::string> typed = ask_ident(start);
            if (!typed) return false;
            ident = *typed;
            start = ident;
        }
        // Parameters and policy are loaded for the typed identifier before the password is looked
        // at, because CHECKOUTDATE and USTHASLO further down work under that policy; ADMIN has one
        // of its own.
        INITVALPRMS(ident);
        INITPASSWDPARAMS(ident == "ADMIN");
        // The former user's lock goes before the new row is tried, and a failed login does not
        // bring it back; take_working_user_back does that for the user in H_SETGET.
        release_own_row();
        if (!open_users_table()) rt::end_program(2);

        std::optional<LoggedUser> found = H_LOCATE(ident);
        Secret typed;
        bool correct = false;
        bool asked = false;
        if (found) {
            // Reads the current row of the area, so nothing may move the record pointer between
            // H_LOCATE and this line.
            const StoredPassword stored = stored_password(*users_area());
            if (password_is_empty(stored)) {
                correct = true;
            } else {
                asked = true;
                typed.text = password_arg ? password_arg : H_GETBOXED(ident + " podaj hasło"_cp, "_PASSCHECK");
                correct = password_matches(stored, typed.text);
            }
        }
        // An unknown identifier arrives here too, without a password having been asked. When
        // identifier and password both came as arguments there is nobody to ask, so the caller
        // gets false at once.
        if (!correct) {
            if (ident_arg && password_arg) return false;
            if (ask_other_user()) {
                con().set_color(color_var("C_S"));
                return false;
            }
            continue;
        }

        // Set before the checks below because USTHASLO finds its row through USER_IDENT(), which
        // must already mean the new user.
        H_SETGET(*found);
        if (!CHECKOUTDATE(asked ? typed.text : std::nullopt, found->number)) {
            show_alert("Uwaga !;Hasło straciło ważność. Bez zmiany hasła dalsza praca będzie niemożliwa."_cp);
            if (!USTHASLO()) return false;
            // typed still holds the old password. Left true, the block that follows the row lock
            // would compute HASLO from that old text and overwrite what USTHASLO has just stored.
            asked = false;  // the row now holds the new password's hash
        }
        if (!skip_rights && !USER_RMOD(5, module)) {
            refusal_tone();
            if (!ident_arg)
                show_alert("Użytkownik nr:"_cp + ident_of(found->number) + ", " + found->name + " (" + found->ident +
                           ");BRAK UPRAWNIEŃ"_cp);
            H_SETGET(previous);
            continue;
        }
        // No shell lists users here: the row is always locked.
        WorkArea& wa = *users_area();
        wa.go_to(found->recno);
        // This lock is kept after a successful return and is what shows the user as working. Being
        // refused means another session holds the row, taken as the same user already at work.
        if (!hold_row(wa, found->recno)) {
            if (!ident_arg) {
                show_alert("Błąd podczas logowania. Prawdopodobnie użytkownik już pracuje."_cp);
                H_SETGET(previous);
                continue;
            }
            show_alert("Błąd logowania;Prawdopodobnie użytkownik już pracuje."_cp);
            H_SETGET(previous);
            return false;
        }
        wa.go_to(found->recno);
        wa.put("NRMOD", Value::integer(module));
        // The password just verified: a legacy row gets its hash, and the legacy field follows the setting.
        const StoredPassword now = stored_password(wa);
        std::optional<std::string> migrated;
        // Runs only when the plain text is known: either it was typed and verified, or it is
        // empty. Otherwise there is nothing to compute a hash from.
        if (has_field(wa, "HASLO_A2") && (asked || password_is_empty(now))) {
            const std::string secret = asked ? typed.text.value_or("") : std::string();
            if (now.argon.empty()) {
                migrated = password_hash(secret);
                if (migrated) wa.put("HASLO_A2", Value(*migrated));
            }
            // If hashing failed on a row without a hash, HASLO stays as it is: the checksum is
            // then the only thing the next login can be verified with, and replacing it could lock
            // the user out.
            if (!now.argon.empty() || migrated) wa.put("HASLO", Value::integer(legacy_value_for(secret, now.number)));
        }
        wa.commit();
        // now was read before the writes, so now.legacy is still the old checksum. The history
        // follows only after the row itself is committed.
        if (migrated) migrate_history(now.number, now.legacy, *migrated);
        // Built from the row after the writes, so the logged user carries the new HASLO and NRMOD
        // instead of the values H_LOCATE found.
        LoggedUser u = LoggedUser::from_row(wa);
        H_SETGET(u);
        write_last_ident(ident);
        publish_user();
        return true;
    }
}

bool UZYTKOWNIK(bool, const Value& module_arg, const Value&) {
    RT_PROC("UZYTKOWNIK");
    if (!open_users_table()) rt::end_program(2);
    const int module = module_number(module_arg);
    USER_SYSTEM(module);
    // No shell runs here, so no user record is taken from the registry.
    if (module == 9 && !ADMIPASS()) {
        // the administrator without a password is logged in
    } else if (!H_CHECK(true, Value(true), module)) {
        return false;
    }
    INITVALPRMS(USER_IDENT());
    if (!REGADDLOGGEDUSER(USER_IDENT(), module)) return false;
    if (WorkArea* wa = logged_row()) {
        AreaKeep keep;
        const std::uint32_t rec = wa->recno();
        // After H_CHECK the lock is already ours and hold_row returns at once; after ADMIPASS,
        // which locks nothing, this is where the row is taken and NRMOD written.
        if (hold_row(*wa, rec)) {
            wa->go_to(rec);
            wa->put("NRMOD", Value::integer(module));
            wa->commit();
        }
    }
    return true;
}

bool HASLO(std::optional<int> module) {
    RT_PROC("HASLO");
    // Must come first: H_CHECK is called without a module and falls back on USER_SYSTEM(). A
    // module of 0 only brings up the message, and the login still follows.
    if (module) USER_SYSTEM(*module);
    if (USER_SYSTEM() == 0) show_alert("Nie zainicjowane hasła"_cp);
    if (!H_CHECK()) {
        con().clear();
        rt::end_program(2);
    }
    return true;
}

// ---------------------------------------------------------------- screen lock, password change

void HASLO0() {
    RT_PROC("HASLO0");
    rt::NoErrorArguments no_arguments;
    // The row is read once, before the screen is cleared, and the loop compares with this copy;
    // the table is not needed while the screen is locked. The inner block gives the caller's work
    // area back before any dialog opens.
    std::optional<StoredPassword> stored;
    {
        AreaKeep keep;
        if (WorkArea* wa = logged_row()) stored = stored_password(*wa);
    }
    if (!stored) return;  // without the users table nothing can unlock it again
    if (password_is_empty(*stored)) {
        show_alert("Nie możesz zablokować programu;ponieważ nie masz ustawionego hasła"_cp);
        return;
    }
    rt::Console& c = con();
    const std::string screen = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    c.clear();
    for (;;) {
        // Declared inside the loop so that each wrong attempt is wiped before the next box opens.
        // Esc gives no text, which does not match and leads to the same question as a wrong
        // password.
        Secret typed;
        typed.text = H_GETBOXED("BLOKADA - "_cp + USER_IDENT() + " podaj hasło"_cp, "_PASSBLOCK");
        if (password_matches(*stored, typed.text)) break;
        if (ask_other_user()) {
            Workspace::instance().commit_all();
            rt::end_program(0);
        }
    }
    c.restore_screen(0, 0, c.maxrow(), c.maxcol(), screen);
}

bool USTHASLO() {
    RT_PROC("USTHASLO");
    rt::NoErrorArguments no_arguments;
    // Steps run from proof to write: find the row, verify the present password, get a new one the
    // policy accepts, have it repeated, lock, write history, write the row. Esc in any box returns
    // false with nothing stored.
    AreaKeep keep(users_area());
    const std::string ident = USER_IDENT();
    std::optional<LoggedUser> row;
    if (open_users_table()) row = H_LOCATE(ident);
    if (!row) {
        show_alert("Brak użytkownika "_cp + ident + " w zbiorze użytkowników,;nowe hasło nie zostało zapisane !"_cp);
        return false;
    }
    WorkArea& wa = *users_area();
    const StoredPassword stored = stored_password(wa);
    if (!password_is_empty(stored)) {
        Secret current;
        current.text = H_GETBOXED(ident + " podaj hasło"_cp, "_PASSCHECK");
        if (!current.text) return false;
        if (!password_matches(stored, current.text)) {
            show_alert("Nie jesteś uprawniony do zmiany hasła."_cp);
            return false;
        }
    }
    Secret fresh;
    // Repeats until CHECKPASSWD accepts the text; Esc is the only other way out.
    for (;;) {
        fresh.text = H_GETBOXED(ident + " podaj NOWE hasło"_cp, "_PASSNEW");
        if (!fresh.text) return false;
        if (CHECKPASSWD(*fresh.text, row->number)) break;
    }
    {
        Secret again;
        again.text = H_GETBOXED(ident + " podaj NOWE hasło w celu weryfikacji"_cp, "_PASSVER");
        if (!again.text) return false;
        if (*again.text != *fresh.text) {
            show_alert(ident + " podałeś różne hasła,;nowe hasło nie zostało zapisane."_cp);
            return false;
        }
    }
    UsersState& st = users_state();
    wa.go_to(row->recno);
    if (!(st.own_row == row->recno && wa.is_locked(row->recno))) {
        // LOCKREC is given no area or record, so the users area has to be selected and stand on
        // the row first. own_row is filled only when it was 0, so the lock of another working user
        // stays on record.
        Workspace::instance().select(wa.number());
        if (!LOCKREC(false, false, true)) return false;
        if (st.own_row == 0) st.own_row = row->recno;
    }
    std::optional<std::string> argon = password_hash(*fresh.text);
    // History goes first: if hashing or this write fails, the row still holds the old password and
    // the user can go on logging in with it.
    if (!argon || !write_history(row->number, *fresh.text, *argon)) {
        show_alert("Nie mozna otworzyć tabeli haseł."_cp);
        return false;
    }
    wa.go_to(row->recno);
    const long legacy = store_password(wa, *fresh.text, *argon);
    wa.commit();
    // The session's copy of the hash is refreshed only if the changed row belongs to the logged
    // user.
    if (same_ident(H_SETGET().ident, ident)) st.user.hash = legacy;
    show_alert(ident + " masz nowe hasło;;NIE ZAPOMNIJ !"_cp);
    return true;
}

// Unlike USTHASLO it opens no password box and calls neither CHECKPASSWD nor write_history. The
// hash is made before the row is touched, so a failure leaves the old password in force.
bool H_SETPASSWD(const std::string& password) {
    RT_PROC("H_SETPASSWD");
    rt::NoErrorArguments no_arguments;
    AreaKeep keep(users_area());
    WorkArea* wa = logged_row();
    if (!wa) return false;
    const std::uint32_t rec = wa->recno();
    UsersState& st = users_state();
    if (!(st.own_row == rec && wa->is_locked(rec))) {
        Workspace::instance().select(wa->number());
        if (!LOCKREC(false, false, true)) return false;
        if (st.own_row == 0) st.own_row = rec;
    }
    std::optional<std::string> argon = password_hash(password);
    if (!argon) return false;
    wa->go_to(rec);
    st.user.hash = store_password(*wa, password, *argon);
    wa->commit();
    return true;
}

bool CHKPASSWD(const std::optional<std::string>& password) {
    RT_PROC("CHKPASSWD");
    rt::NoErrorArguments no_arguments;
    AreaKeep keep(users_area());
    WorkArea* wa = logged_row();
    if (!wa) return false;
    const StoredPassword stored = stored_password(*wa);
    // With an empty stored password any argument is accepted, even none.
    return password_is_empty(stored) || password_matches(stored, password);
}

bool SPRHASLO() {
    RT_PROC("SPRHASLO");
    {
        AreaKeep keep(users_area());
        WorkArea* wa = logged_row();
        if (!wa) return false;
        if (password_is_empty(stored_password(*wa))) return true;
    }
    Secret typed;
    typed.text = H_GETBOXED(USER_IDENT() + " podaj hasło"_cp, "_PASSCHECK");
    return CHKPASSWD(typed.text);
}

// True also when the table cannot be opened or has no user " 0": for UZYTKOWNIK it means that the
// normal login must run. The field is compared after the seek to make sure the row found really
// has that number.
bool ADMIPASS() {
    RT_PROC("ADMIPASS");
    AreaKeep keep(users_area());
    if (!open_users_table(true)) return true;
    WorkArea& wa = *users_area();
    wa.set_order(wa.order_count() >= 1 ? 1 : 0);
    if (!wa.seek(Value(" 0")) || field_text(wa, "NR_UZYTK") != " 0") return true;
    if (!password_is_empty(stored_password(wa))) return true;
    H_SETGET(LoggedUser::from_row(wa));
    publish_user();
    return false;
}

// ---------------------------------------------------------------- working users

std::vector<std::array<std::string, 3>> AKTUZ(bool silent) {
    std::vector<std::array<std::string, 3>> rows;
    std::vector<std::string> lines;
    rt::Console* c = rt::has_console() ? &rt::console() : nullptr;
    std::map<int, rt::KeyBlock> keys;
    if (c) {
        // Every key block from -50 to 430 is taken off while the table is scanned and the list
        // shown, then put back at the end; an early return added in between would leave the keys
        // dead.
        keys = c->save_keys(-50, 430);
        for (const auto& [code, block] : keys) c->set_key(code, {});
    }
    auto module_name = [](const Value& nrmod) -> std::string {
        return SYSNAME(nrmod.is_number() ? std::optional<int>(static_cast<int>(nrmod.number())) : std::nullopt);
    };
    auto add = [&](WorkArea& wa) {
        std::array<std::string, 3> r{field_text(wa, "NR_UZYTK"), field_text(wa, "IDENT"), field_text(wa, "NAZWISKO")};
        r[0].resize(2, ' ');
        lines.push_back(r[0] + " " + rt::fmt::padr(r[1], kIdentWidth) + " " + rt::fmt::padr(r[2], 20) + " " +
                        module_name(wa.get("NRMOD")));
        rows.push_back(std::move(r));
    };
    {
        AreaKeep keep(users_area());
        // The own row is listed first and passed over in the scan. Probing it could succeed, since
        // the lock is ours, and the unlock that follows would then release it.
        const std::uint32_t own = users_area() ? users_state().own_row : 0;
        if (open_users_table(true)) {
            WorkArea& wa = *users_area();
            AreaKeep row_keep(&wa);
            if (own) {
                wa.go_to(own);
                add(wa);
            }
            // Without an index order the scan goes through the records in physical sequence, so no
            // index can hide or reorder a row.
            wa.set_order(0);
            for (wa.go_top(); !wa.eof(); wa.skip(1)) {
                const std::uint32_t rec = wa.recno();
                if (rec == own || wa.is_locked(rec)) continue;  // never probe a lock of our own
                // A lock that can be had means nobody works under that row, and it is given back
                // at once. A refused one means the user is working. go_to makes sure that skip
                // continues from this record.
                if (wa.lock_record(rec, true)) {
                    wa.unlock_record(rec);
                    wa.go_to(rec);
                } else {
                    add(wa);
                }
            }
        }
    }
    if (!silent && c) {
        char count[8];
        // The remainder keeps the count at two digits: 7 rows show as 07, and 105 would show as
        // 05.
        std::snprintf(count, sizeof count, "%02d", static_cast<int>(rows.size()) % 100);
        alert_list(*c, "Lista zalogowanych użytkowników - "_cp + count, lines);
    }
    if (c) c->restore_keys(-50, 430, std::move(keys));
    return rows;
}

// ---------------------------------------------------------------- the policy dialog

void KELPPARSPW() {
    rt::Console& c = con();
    bool admin = false;
    if (USER_IDENT() == "ADMIN") {
        int k = alert(c, "Rodzaj ustawień do zmiany"_cp, {"Hasła użytkowników"_cp, "Hasło Admina"_cp});
        if (k == 0) return;
        admin = k == 2;
    }
    const std::string_view group = policy_group(admin);
    if (!USER_RIGHT(GETPARRIGHT(group).value_or(0))) {
        show_alert("Za niski poziom uprawnień do wykonania tej funkcji."_cp);
        return;
    }
    const bool was_admin_policy = USER_IDENT() == "ADMIN";
    // Loads the chosen group into the shared policy, which the dialog then edits. While it is
    // open, users_state().policy may not be the one that applies to the logged user.
    INITPASSWDPARAMS(admin);
    PasswordPolicy& p = users_state().policy;
    rt::Memvars& mv = rt::memvars();
    // Public memory variables under the same names as the form fields. The dialog changes only
    // these, so after Esc the policy still has its old values.
    Value& time = mv.declare_public("NPWTIME");
    Value& minlen = mv.declare_public("NPWMINLEN");
    Value& dupl = mv.declare_public("NPWDUPL");
    Value& digit = mv.declare_public("BPWDIGIT");
    Value& upper = mv.declare_public("BPWUPPER");
    time = Value::number(p.validity_days, 3, 0);
    minlen = Value::number(p.min_length, 2, 0);
    dupl = Value::number(p.reuse_days, 3, 0);
    digit = Value(p.digits);
    upper = Value(p.upper);

    AlertArgs a;
    a.message = "Parametry obsługi haseł"_cp;
    a.fields = {ALERTGET(rt::GetSetBlock::of(time), "NPWTIME", "999", {}, {},
                         "Okres obowiązywania hasła (w dniach): "_cp, "", "", {}, 0, 0),
                ALERTGET(rt::GetSetBlock::of(minlen), "NPWMINLEN", "99", {}, {},
                         "Minimalna długość hasła (0 - bez kontroli): "_cp, "", "", {}, 1, 0),
                ALERTGET(rt::GetSetBlock::of(dupl), "NPWDUPL", "999", {}, {},
                         "Po ilu dniach hasło może się powtórzyć (0 - bez kontroli): "_cp, "", "", {}, 2, 0),
                check_box_field(digit, 3, 0, "Wymagane cyfry w haśle: "_cp),
                check_box_field(upper, 4, 0, "Wymagane duże litery w haśle: "_cp)};
    const bool ok = MYALERT(c, a) != 0;
    if (ok) {
        // A negative or non-numeric entry becomes 0.
        auto num = [](const Value& v) { return v.is_number() ? std::max(0, static_cast<int>(v.number())) : 0; };
        p.validity_days = num(time);
        p.min_length = num(minlen);
        p.reuse_days = num(dupl);
        p.digits = digit.is_logical() && digit.logical();
        p.upper = upper.is_logical() && upper.logical();
        WRITEPASSWDPARAMS(admin);
        show_alert("Dokonano zmiany"_cp);
    } else {
        show_alert("Rezygnacja"_cp);
    }
    // The policy in force stays the one of the logged user.
    INITPASSWDPARAMS(was_admin_policy);
}

}  // namespace hr
