/*
 * Keeps the logged user, the current module and the password policy in one process-wide state, and
 * reads users from their table. A table row becomes a LoggedUser through from_row, H_SETGET stores
 * one as the logged user, and the rights functions then pick characters from its rights and print
 * flags by module number. USER_SYSTEM has to be set before the functions that use the current
 * module: module 0 has level 6 and no right. Functions that move between tables hold an AreaKeep,
 * which puts the caller's work area back.
 */
#include "startup/users/user.hpp"

#include <cmath>

#include "catalog/opener.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/state.hpp"
#include "startup/users/internal.hpp"

namespace hr {

using rt::Value;
using rt::dbf::WorkArea;
using rt::dbf::Workspace;

namespace users_detail {

AreaKeep::AreaKeep() : area_(Workspace::instance().current_number()) {}

// Also remembers the table's order and record, for callers that will move it. With a null or
// unused table only the selected area is restored.
AreaKeep::AreaKeep(WorkArea* table) : AreaKeep() {
    if (table && table->used()) {
        table_ = table;
        order_ = table->order();
        recno_ = table->recno();
    }
}

AreaKeep::~AreaKeep() {
    try {
        // Asked again because the table may have been closed in the meantime.
        if (table_ && table_->used()) {
            // The order goes back first and the record last, so the final position is the
            // remembered record.
            table_->set_order(order_);
            if (recno_ > 0) table_->go_to(recno_);
        }
        Workspace::instance().select(area_);
    } catch (...) {}
}

// A missing field and one that is not text both read as empty. Only trailing blanks go, because a
// leading blank can be significant, as in the user number " 0".
std::string field_text(WorkArea& wa, std::string_view name) {
    int i = wa.field_index(name);
    if (i < 0) return {};
    Value v = wa.get(i);
    return v.is_text() ? std::string(rt::fmt::rtrim(v.text())) : std::string();
}

std::string field_trim(WorkArea& wa, std::string_view name) {
    return std::string(rt::fmt::alltrim(field_text(wa, name)));
}

bool has_field(WorkArea& wa, std::string_view name) { return wa.field_index(name) >= 0; }

// A table that is already open is just selected, and id and mode then play no part. Otherwise two
// attempts are made: mode "A" is tried as "AE", then as "AES" when quiet or "AS" when not.
bool open_upgrading(int id, std::string_view alias, std::string_view mode, bool quiet) {
    Workspace& ws = Workspace::instance();
    if (int a = ws.area_of(alias)) {
        ws.select(a);
        return true;
    }
    {
        // The structure check with the upgrade, quietly and without waiting for other stations.
        rt::PrivateScope scope;
        // Declared for the first attempt only; the scope has ended when the second one runs.
        scope.declare("PRNTF", Value::integer(0));
        if (KELPOPEN(id, std::nullopt, std::string(mode) + "E")) return true;
    }
    // As it is: the newer fields stay absent until a later start can add them.
    return KELPOPEN(id, std::nullopt, std::string(mode) + (quiet ? "ES" : "S"));
}

rt::Console& con() { return rt::console(); }

void refusal_tone() {
    if (rt::has_console()) rt::console().tone(3000, 2);
}

}  // namespace users_detail

using namespace users_detail;

UsersState& users_state() {
    // Built on the first call, so static objects of other source files can use it whatever their
    // order of initialisation.
    static UsersState users;
    return users;
}

namespace {

// A reset assigns defaults to the same object, so references handed out by USER_STR and its like
// stay valid but show the new contents.
const rt::StateReset users_state_reset("startup: users", [] { users_state() = {}; });

}  // namespace

// ---- the record

Value LoggedUser::to_array() const {
    // The positions are a contract with from_array, which takes exactly these ten items in this
    // order.
    rt::Array a;
    a.emplace_back(number);
    a.emplace_back(ident);
    a.emplace_back(name);
    a.push_back(Value::integer(hash));
    a.emplace_back(rights);
    a.emplace_back(folder);
    a.push_back(Value::integer(source));
    a.push_back(Value::integer(recno));
    a.emplace_back(print_flags);
    a.emplace_back(active);
    return Value::array(std::move(a));
}

std::optional<LoggedUser> LoggedUser::from_array(const Value& v) {
    if (!v.is_array() || v.array_items().size() != 10) return std::nullopt;
    const auto& it = v.array_items();
    LoggedUser u;
    auto text = [&](std::size_t i, std::string& out) {
        if (it[i].is_text()) out = it[i].text();
    };
    text(0, u.number);
    text(1, u.ident);
    text(2, u.name);
    if (it[3].is_number()) u.hash = static_cast<long>(it[3].number());
    text(4, u.rights);
    text(5, u.folder);
    if (it[6].is_number()) u.source = static_cast<int>(it[6].number());
    // A negative number cannot be a record number, so the default 0 stays.
    if (it[7].is_number() && it[7].number() >= 0) u.recno = static_cast<std::uint32_t>(it[7].number());
    text(8, u.print_flags);
    if (it[9].is_logical()) u.active = it[9].logical();
    return u;
}

LoggedUser LoggedUser::from_row(WorkArea& wa) {
    LoggedUser u;
    u.number = field_text(wa, "NR_UZYTK");
    u.number.resize(2, ' ');
    u.ident = field_trim(wa, "IDENT");
    u.name = field_trim(wa, "NAZWISKO");
    u.hash = static_cast<long>(wa.get("HASLO").number());
    // Each character's position is a module number, so leading blanks must survive. Trailing ones
    // may go, as a position past the end and a blank both read as level 6.
    u.rights = field_text(wa, "UPR");
    u.folder = field_text(wa, "KATALOG");
    u.source = 6;
    u.recno = wa.recno();
    u.print_flags = field_text(wa, "WYDRUK");
    Value act = wa.get("AKTYWNY");
    u.active = act.is_logical() && act.logical();
    return u;
}

// ---- accessors

const LoggedUser& H_SETGET() { return users_state().user; }
void H_SETGET(LoggedUser user) { users_state().user = std::move(user); }
int USER_SYSTEM() { return users_state().module; }
int USER_SYSTEM(int module) { return users_state().module = module; }
const std::string& USER_STR() { return users_state().user.number; }
const std::string& USER_IDENT() { return users_state().user.ident; }
const std::string& USER_NAME() { return users_state().user.name; }

// The n-th character is the level: for rights "036", module 2 gives 3, 2.9 is cut to 2, and module
// 4 gives 6. The negated comparison also catches NaN, and infinity is refused because converting
// it to an integer is undefined.
int H_MODLEVEL(std::string_view rights, double n) {
    if (!(n >= 1) || !std::isfinite(n)) return 6;
    const auto pos = static_cast<std::size_t>(n);
    if (pos > rights.size()) return 6;
    const char c = rights[pos - 1];
    return c >= '0' && c <= '6' ? c - '0' : 6;
}
int H_MODLEVEL(double n) { return H_MODLEVEL(users_state().user.rights, n); }
int USER_LEVEL() { return H_MODLEVEL(USER_SYSTEM()); }
bool USER_RIGHT(double n) { return USER_RMOD(n, USER_SYSTEM()); }
bool USER_RMOD(double n, double module) {
    const int level = H_MODLEVEL(module);
    // A lower level means more rights: level 3 allows operations of level 3 to 5 but not 2. The
    // test against 6 keeps a user without access out even when n is 6 or more.
    return level < 6 && level <= n;
}

bool H_WYDLEVEL(double p) {
    const std::string& f = users_state().user.print_flags;
    // The upper bound is checked before the conversion, so a huge p never reaches the cast.
    if (!(p >= 1) || !std::isfinite(p) || p > static_cast<double>(f.size())) return false;
    return f[static_cast<std::size_t>(p) - 1] == '1';
}
bool USER_WYDR() { return H_WYDLEVEL(USER_SYSTEM()); }
// The e-mail flags start 13 places after the printing flags: module 2 prints by position 2 and
// mails by position 15.
bool USER_EMI() { return H_WYDLEVEL(USER_SYSTEM() + 13); }

// ---- the users table

WorkArea* users_area() {
    Workspace& ws = Workspace::instance();
    int a = ws.area_of("UZ");
    return a ? &ws.area(a) : nullptr;
}

bool open_users_table(bool quiet) {
    // open_upgrading selects the table it opens; this returns to the caller's area, so callers
    // reach the table through users_area().
    AreaKeep keep;
    return open_upgrading(3, "UZ", "", quiet);
}

StoredPassword stored_password(WorkArea& wa) {
    StoredPassword p;
    p.legacy = static_cast<long>(wa.get("HASLO").number());
    p.argon = has_field(wa, "HASLO_A2") ? field_trim(wa, "HASLO_A2") : std::string();
    p.number = field_text(wa, "NR_UZYTK");
    p.number.resize(2, ' ');
    return p;
}

bool same_ident(std::string_view a, std::string_view b) {
    std::string_view x = rt::fmt::alltrim(a), y = rt::fmt::alltrim(b);
    return !x.empty() && x == y;
}

// Does not open the table: if it is closed the result is the same as for an unknown user. Order 1
// stays set afterwards, and without a match the table is left at its end.
std::optional<LoggedUser> H_LOCATE(std::string_view ident) {
    WorkArea* wa = users_area();
    if (!wa) return std::nullopt;
    // Active users only: order 1 holds the rows whose AKTYWNY is true.
    wa->set_order(wa->order_count() >= 1 ? 1 : 0);
    for (wa->go_top(); !wa->eof(); wa->skip(1))
        if (same_ident(field_text(*wa, "IDENT"), ident)) return LoggedUser::from_row(*wa);
    return std::nullopt;
}

std::vector<LoggedUser> H_LOAD() {
    std::vector<LoggedUser> out;
    if (!open_users_table(true)) return out;
    WorkArea* wa = users_area();
    // A caller in the middle of the table gets its order and record back, but the table itself
    // stays open.
    AreaKeep keep(wa);
    wa->set_order(wa->order_count() >= 3 ? 3 : 0);
    for (wa->go_top(); !wa->eof(); wa->skip(1)) out.push_back(LoggedUser::from_row(*wa));
    return out;
}

// Order 3 stays set and the record moves even when the result is false, so callers that need their
// position must keep it themselves. The number is cut or padded to the two-character key, "7" to
// "7 ".
bool seek_user_number(WorkArea& wa, std::string_view number) {
    if (wa.order_count() < 3) return false;
    wa.set_order(3);
    std::string key(number.substr(0, std::min<std::size_t>(number.size(), 2)));
    key.resize(2, ' ');
    return wa.seek(Value(key)) && field_text(wa, "NR_UZYTK") == rt::fmt::rtrim(key);
}

namespace {

// The text is copied out before the AreaKeep moves the table back to where the caller had it.
std::string user_field(std::string_view number, std::string_view field) {
    if (!open_users_table(true)) return {};
    WorkArea* wa = users_area();
    AreaKeep keep(wa);
    return seek_user_number(*wa, number) ? field_trim(*wa, field) : std::string();
}

}  // namespace

std::string WEZ_UZYT(std::string_view number) { return user_field(number, "IDENT"); }
std::string WEZ_UZYTN(std::string_view number) { return user_field(number, "NAZWISKO"); }

}  // namespace hr
