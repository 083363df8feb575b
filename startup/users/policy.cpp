/*
 * Holds the password rules and applies them to new and existing passwords. INITPASSWDPARAMS loads
 * one group's rules into the policy inside users_state(); the getters, CHECKOUTDATE and
 * CHECKPASSWD read that shared copy, so until it has run every check is off. The history functions
 * open the table through History, and the checks and the migration walk one user's rows as rows_of
 * returns them. write_history appends the row that CHECKOUTDATE and the reuse check later look
 * for, and migrate_history rewrites old rows in place.
 */
#include "startup/users/policy.hpp"

#include <algorithm>
#include <vector>

#include "catalog/locks.hpp"
#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "startup/settings/inifile.hpp"
#include "startup/settings/params.hpp"
#include "startup/users/internal.hpp"
#include "startup/users/password_hash.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using rt::dbf::WorkArea;
using rt::dbf::Workspace;
using namespace users_detail;

namespace {

constexpr std::string_view kLegacyGroup = "LEGACYPSWD";

// The result is exactly two characters, the form in which user numbers are compared: "7" becomes
// "7 " and "123" is cut to "12". Without a number the logged user's is taken.
std::string number_or_logged(std::optional<std::string_view> n) {
    std::string s(n ? *n : std::string_view(USER_STR()));
    s.resize(2, ' ');
    return s;
}

// The history table, opened for one operation and closed afterwards unless it was open before. A failure to open
// it is the caller's to report.
class History {
public:
    explicit History(bool create) {
        Workspace& ws = Workspace::instance();
        // Has to be asked before the open: open_upgrading also succeeds on a table that is already
        // open, and the destructor must not close that one under its owner.
        was_open_ = ws.area_of("UZPSSWD") != 0;
        if (open_upgrading(9, "UZPSSWD", create ? "A" : "", true)) wa_ = &ws.current();
    }
    // Commits and closes only a table this object opened. Exceptions end here because one leaving
    // a destructor would terminate the program.
    ~History() {
        if (wa_ && !was_open_) {
            try {
                wa_->commit();
                Workspace::instance().close(wa_->number());
            } catch (...) {}
        }
    }
    // A copy would commit and close the same area a second time.
    History(const History&) = delete;
    History& operator=(const History&) = delete;
    WorkArea* area() const { return wa_; }

private:
    // As a member it is built before the constructor body opens the table and destroyed after the
    // destructor body has closed it, so the caller's work area is selected again last.
    AreaKeep keep_;
    bool was_open_ = false;
    WorkArea* wa_ = nullptr;
};

struct HistoryRow {
    std::uint32_t recno = 0;
    rt::Date day;
    long legacy = 0;
    std::string argon;
};

// The user's rows, newest first.
std::vector<HistoryRow> rows_of(WorkArea& wa, const std::string& number) {
    std::vector<HistoryRow> rows;
    // Order 1 is expected to group the rows by user number. Without an index the physical order is
    // used and the whole table is read.
    wa.set_order(wa.order_count() >= 1 ? 1 : 0);
    const bool by_order = wa.order() == 1;
    if (by_order)
        wa.seek(Value(number), true);
    else
        wa.go_top();
    const bool a2 = has_field(wa, "PASSWD_A2");
    for (; !wa.eof(); wa.skip(1)) {
        std::string n = field_text(wa, "NR_UZYTK");
        // field_text drops trailing blanks, so the number is padded again before it is compared
        // with the two-character key.
        n.resize(2, ' ');
        if (n != number) {
            // In order 1 the first foreign number ends the user's block; in physical order his
            // rows may lie anywhere, so the walk goes on.
            if (by_order) break;
            continue;
        }
        HistoryRow r;
        r.recno = wa.recno();
        r.day = wa.get_date(wa.field_index("DATA"));
        r.legacy = static_cast<long>(wa.get("PASSWD").number());
        if (a2) r.argon = field_trim(wa, "PASSWD_A2");
        rows.push_back(std::move(r));
    }
    // Rows of the same day are ranked by record number, the higher first: of records 12 and 15,
    // both dated today, 15 comes before 12.
    std::stable_sort(rows.begin(), rows.end(), [](const HistoryRow& a, const HistoryRow& b) {
        return a.day != b.day ? a.day > b.day : a.recno > b.recno;
    });
    return rows;
}

// A row with a hash is judged by the hash alone, even if it also holds a checksum. The checksum
// depends on the user number, so the number must be the padded one the row was written with.
bool row_matches(const HistoryRow& r, const std::optional<std::string>& password, const std::string& number) {
    if (!password) return false;
    if (!r.argon.empty()) return password_verify(r.argon, *password);
    return r.legacy == H_CHKSUM(std::string_view(*password), number);
}

PasswordPolicy& policy() { return users_state().policy; }

}  // namespace

// Every doubtful case ends as false: no settings file, an error while reading it, or a value that
// is not logical.
bool legacy_password_kept() {
    ParamEntry e{"S", "0", ParamType::Logical, Value(false), {}};
    if (std::optional<TExtIniFile> ini = TExtIniFile::New(wparval_path())) {
        try {
            READVAL(e, kLegacyGroup, *ini, "", "");
        } catch (const std::exception&) {
            return false;
        }
    }
    return e.value.is_logical() && e.value.logical();
}

long legacy_value_for(std::string_view password, std::string_view user_number) {
    return legacy_password_kept() ? H_CHKSUM(password, user_number) : kNoLegacyHash;
}

std::string_view policy_group(bool admin) { return admin ? "ADM_PASSWRD" : "PASSWORDS"; }

// Starts from a fresh policy, so an item that is missing or of the wrong type switches its check
// off instead of keeping the value of the group loaded before. An array {30, 8} gives 30 days'
// validity and a minimum length of 8, with the other three checks off.
void INITPASSWDPARAMS(bool admin) {
    PasswordPolicy p;
    Value v = GETPARVAL(policy_group(admin));
    if (v.is_array()) {
        const auto& it = v.array_items();
        auto num = [&](std::size_t i, int& out) {
            if (i < it.size() && it[i].is_number()) out = static_cast<int>(it[i].number());
        };
        auto flag = [&](std::size_t i, bool& out) {
            if (i < it.size() && it[i].is_logical()) out = it[i].logical();
        };
        num(0, p.validity_days);
        num(1, p.min_length);
        flag(2, p.digits);
        flag(3, p.upper);
        num(4, p.reuse_days);
    }
    policy() = p;
}

// Saves the policy now in memory; the argument only chooses the group it goes to. The item order
// must stay the one INITPASSWDPARAMS reads.
bool WRITEPASSWDPARAMS(bool admin) {
    const PasswordPolicy& p = policy();
    rt::Array a{Value::integer(p.validity_days), Value::integer(p.min_length), Value(p.digits), Value(p.upper),
                Value::integer(p.reuse_days)};
    return UPDATEVALPRM(policy_group(admin), admin ? "ADMIN" : "", Value::array(std::move(a)));
}

int GETPASSWDTIME() { return policy().validity_days; }
int GETPASSWDMINLEN() { return policy().min_length; }
bool GETPASSWDDIGIT() { return policy().digits; }
bool GETPASSWDUPPER() { return policy().upper; }
int GETPASSWDDUPL() { return policy().reuse_days; }

// Looks for the newest row that matches the password and counts its validity from that row's date.
// With a validity of 30 and a row of 1 March the expiry is 31 March: on 30 March one day is left
// and the warning says tomorrow, on 31 March the result is false. No password, no matching row or
// no table also gives false, but a validity of 0 gives true before any of this is looked at.
bool CHECKOUTDATE(const std::optional<std::string>& password, std::optional<std::string_view> user_number) {
    RT_PROC("CHECKOUTDATE");
    rt::NoErrorArguments no_arguments;
    const int validity = policy().validity_days;
    if (validity == 0) return true;
    const std::string number = number_or_logged(user_number);
    History h(false);
    if (!h.area()) return false;
    const rt::Date today = rt::Date::today();
    for (const HistoryRow& r : rows_of(*h.area(), number)) {
        if (!row_matches(r, password, number)) continue;
        const rt::Date expiry = r.day + validity;
        // The first match decides, since older rows with the same password would have expired even
        // earlier.
        if (!(expiry > today)) return false;
        const int left = expiry - today;
        if (left == 1)
            show_alert("Uwaga ! Jutro hasło straci ważność !"_cp);
        else if (left < 7)
            show_alert("Uwaga ! Hasło straci ważność za "_cp + std::to_string(left) + " dni !");
        return true;
    }
    return false;
}

bool CHECKPASSWD(const std::string& password, std::optional<std::string_view> user_number) {
    RT_PROC("CHECKPASSWD");
    rt::NoErrorArguments no_arguments;
    const PasswordPolicy p = policy();
    const std::string number = number_or_logged(user_number);
    std::optional<History> h;
    // Expiry needs the table as well, because CHECKOUTDATE refuses a password that has no row. If
    // it cannot be opened, the new password is refused before any other rule is tried.
    if (p.validity_days != 0 || p.reuse_days != 0) {
        h.emplace(true);  // a new installation has no history yet
        if (!h->area()) {
            show_alert("Nie powiosła się próba wykonania kontroli hasła."_cp);
            return false;
        }
    }
    // The length is counted in bytes; with a minimum of 0 an empty password passes this step.
    if (static_cast<int>(password.size()) < p.min_length) {
        show_alert("Hasło za krótkie."_cp);
        return false;
    }
    if (p.digits && std::none_of(password.begin(), password.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        show_alert("Hasło musi zawierać cyfry."_cp);
        return false;
    }
    // The cast keeps national letters, which may be negative as char, in the range 128 to 255.
    if (p.upper && std::none_of(password.begin(), password.end(),
                                [](char c) { return rt::is_upper(static_cast<unsigned char>(c)); })) {
        show_alert("Hasło musi zawierać duże litery."_cp);
        return false;
    }
    if (p.reuse_days > 0) {
        // The first day of the window still counts: with 30 days on 31 March the limit is 1 March,
        // so a row of 1 March blocks the password and one of 28 February ends the search.
        const rt::Date since = rt::Date::today() - p.reuse_days;
        for (const HistoryRow& r : rows_of(*h->area(), number)) {
            if (r.day < since) break;  // newest first: the rest lie outside the window
            if (row_matches(r, password, number)) {
                show_alert("Hasło było już wykorzystane w ciągu ostatnich "_cp + std::to_string(p.reuse_days) +
                           " dni.");
                return false;
            }
        }
    }
    return true;
}

// Appends one row and never alters an older one, so a user gathers a row for each password
// written. When the table lacks PASSWD_A2 the hash passed in is not stored.
bool write_history(std::string_view user_number, const std::string& password, const std::string& argon) {
    RT_PROC("WRITE_HISTORY");
    rt::NoErrorArguments no_arguments;
    std::string number(user_number);
    number.resize(2, ' ');
    History h(true);
    WorkArea* wa = h.area();
    if (!wa) return false;
    // ADDREC takes no area; it relies on History having left the history table selected.
    if (!ADDREC()) return false;
    const bool a2 = has_field(*wa, "PASSWD_A2");
    wa->put("NR_UZYTK", Value(number));
    wa->put("DATA", Value(rt::Date::today()));
    // Without the new field the legacy value is all the row can hold.
    wa->put("PASSWD",
            Value::integer(a2 ? legacy_value_for(password, number) : H_CHKSUM(std::string_view(password), number)));
    if (a2) wa->put("PASSWD_A2", Value(argon));
    // The row is committed before its lock is released, so that another station does not get the
    // record while it is half written.
    wa->commit();
    wa->unlock_record(wa->recno());
    return true;
}

// The hash is made before the table is touched, so a failure there leaves the history as it was.
bool WRITEPASSWD(const std::string& password, std::optional<std::string_view> user_number) {
    RT_PROC("WRITEPASSWD");
    std::optional<std::string> argon = password_hash(password);
    if (!argon) return false;
    return write_history(number_or_logged(user_number), password, *argon);
}

void migrate_history(std::string_view user_number, long verified_legacy, const std::string& argon) {
    RT_PROC("MIGRATE_HISTORY");
    rt::NoErrorArguments no_arguments;
    std::string number(user_number);
    number.resize(2, ' ');
    const bool keep = legacy_password_kept();
    History h(false);
    WorkArea* wa = h.area();
    if (!wa) return;
    const bool a2 = has_field(*wa, "PASSWD_A2");
    // rows_of returns copies, so moving the table and changing fields inside the loop does not
    // disturb the walk.
    for (const HistoryRow& r : rows_of(*wa, number)) {
        // An equal checksum under the same user number is taken as the same password, so all such
        // rows share the one hash.
        const bool give_hash = a2 && r.argon.empty() && r.legacy == verified_legacy;
        // Without PASSWD_A2 the checksum is the row's only means of being matched and therefore
        // stays.
        const bool drop_legacy = a2 && !keep && r.legacy != kNoLegacyHash;
        if (!give_hash && !drop_legacy) continue;
        wa->go_to(r.recno);
        // A row that cannot be locked is left unchanged and the others are still handled.
        if (!LOCKREC()) continue;
        if (give_hash) wa->put("PASSWD_A2", Value(argon));
        if (drop_legacy) wa->put("PASSWD", Value::integer(kNoLegacyHash));
        wa->commit();
        wa->unlock_record(r.recno);
    }
}

}  // namespace hr
