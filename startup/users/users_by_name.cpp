// The users, login and password functions the system calls by name. Password arguments that are not texts count
// as no password; nothing here raises an error carrying an argument.
#include "startup/users/users_by_name.hpp"

#include <utility>

#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "startup/users/logged_users.hpp"
#include "startup/users/login.hpp"
#include "startup/users/password_hash.hpp"
#include "startup/users/policy.hpp"

namespace hr {

namespace {

using namespace rt::args;
using rt::Value;

// An empty text is still a password that was given; only a value that is not text becomes nullopt.
std::optional<std::string> secret_arg(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_text() ? std::optional<std::string>(v.text()) : std::nullopt;
}
// The view points into the argument, so it is good only for the duration of the call. Without a
// text the policy functions fall back to the logged user's number.
std::optional<std::string_view> number_arg(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_text() ? std::optional<std::string_view>(v.text()) : std::nullopt;
}
// No user becomes an empty Value, which the calling code can tell from a user's array.
Value user_value(const std::optional<LoggedUser>& u) { return u ? u->to_array() : Value(); }

}  // namespace

// Binds each name to a small wrapper that turns loose arguments into typed ones and the result
// back into a Value. The wrappers test an argument's type through arg() before they index it
// directly, so a call with too few arguments does not read past the list.
void register_users_functions(rt::FunctionRegistry& r) {
    r.add("H_SETGET", [](Args a) {
        // Reads and sets in one call: an array from_array rejects changes nothing, and the record
        // now in force is returned in both cases.
        if (auto u = LoggedUser::from_array(arg(a, 0))) H_SETGET(std::move(*u));
        return H_SETGET().to_array();
    });
    r.add("USER_SYSTEM", [](Args a) {
        // A fraction is dropped, so 2.7 selects module 2; any other type only reads the current
        // module.
        if (arg(a, 0).is_number()) USER_SYSTEM(static_cast<int>(a[0].number()));
        return Value::integer(USER_SYSTEM());
    });
    r.add("USER_STR", [](Args) { return Value(USER_STR()); });
    r.add("USER_USER", [](Args) { return Value(USER_STR()); });
    r.add("USER_IDENT", [](Args) { return Value(USER_IDENT()); });
    r.add("USER_NAME", [](Args) { return Value(USER_NAME()); });
    // An argument that is not a number gives 6, the level without access.
    r.add("H_MODLEVEL", [](Args a) { return Value::integer(arg(a, 0).is_number() ? H_MODLEVEL(a[0].number()) : 6); });
    r.add("USER_LEVEL", [](Args) { return Value::integer(USER_LEVEL()); });
    r.add("USER_RIGHT", [](Args a) { return Value(arg(a, 0).is_number() && USER_RIGHT(a[0].number())); });
    // The current set is fetched, one member replaced and the set stored again, so hooks installed
    // earlier are kept. Building a fresh set here would drop them.
    RegisterServices services = register_services();
    services.user_right = [](int level) { return USER_RIGHT(level); };
    set_register_services(std::move(services));
    r.add("USER_RMOD", [](Args a) {
        // The level comes first and the module second: (3, 7) asks whether an operation of level 3
        // is allowed in module 7.
        return Value(arg(a, 0).is_number() && arg(a, 1).is_number() && USER_RMOD(a[0].number(), a[1].number()));
    });
    r.add("H_WYDLEVEL", [](Args a) { return Value(arg(a, 0).is_number() && H_WYDLEVEL(a[0].number())); });
    r.add("USER_WYDR", [](Args) { return Value(USER_WYDR()); });
    r.add("USER_EMI", [](Args) { return Value(USER_EMI()); });
    r.add("H_CHKSUM", [](Args a) {
        // Stays empty for a non-text argument, so H_CHKSUM is told that there is no password
        // rather than being given an empty one.
        std::optional<std::string_view> pw;
        if (arg(a, 0).is_text()) pw = a[0].text();
        return Value::integer(H_CHKSUM(pw, text_or(a, 1)));
    });
    r.add("H_LOCATE", [](Args a) { return user_value(H_LOCATE(text_or(a, 0))); });
    r.add("H_LOAD", [](Args) {
        rt::Array out;
        for (const LoggedUser& u : H_LOAD()) out.push_back(u.to_array());
        return Value::array(std::move(out));
    });
    r.add("WEZ_UZYT", [](Args a) { return Value(WEZ_UZYT(text_or(a, 0))); });
    r.add("WEZ_UZYTN", [](Args a) { return Value(WEZ_UZYTN(text_or(a, 0))); });

    r.add("H_GETBOXED", [](Args a) -> Value {
        // The second argument is not read. A missing fourth one counts as 11, and a result of
        // nullopt becomes an empty Value.
        std::optional<std::string> t = H_GETBOXED(text_or(a, 0), text_or(a, 2), int_or(a, 3, 11));
        return t ? Value(*t) : Value();
    });
    r.add("H_CHECK", [](Args a) {
        // Passed on as nullopt unless the fourth argument is text, which keeps a missing
        // identifier apart from an empty one.
        std::optional<std::string> ident;
        if (arg(a, 3).is_text()) ident = a[3].text();
        return Value(H_CHECK(logical_or(a, 0, false), arg(a, 1), int_opt(a, 2), ident, secret_arg(a, 4)));
    });
    r.add("UZYTKOWNIK", [](Args a) { return Value(UZYTKOWNIK(logical_or(a, 0, false), arg(a, 1), arg(a, 2))); });
    r.add("HASLO", [](Args a) { return Value(HASLO(int_opt(a, 0))); });
    r.add("HASLO0", [](Args) {
        HASLO0();
        return Value();
    });
    r.add("USTHASLO", [](Args) { return Value(USTHASLO()); });
    r.add("AKTUZ", [](Args a) {
        rt::Array out;
        // Each row goes out as an array of its first three items.
        for (const auto& row : AKTUZ(logical_or(a, 0, false)))
            out.push_back(Value::array(rt::Array{Value(row[0]), Value(row[1]), Value(row[2])}));
        return Value::array(std::move(out));
    });
    r.add("CHKPASSWD", [](Args a) { return Value(CHKPASSWD(secret_arg(a, 0))); });
    r.add("SPRHASLO", [](Args) { return Value(SPRHASLO()); });
    r.add("H_SETPASSWD", [](Args a) {
        std::optional<std::string> pw = secret_arg(a, 0);
        // Without a text password the answer is false and H_SETPASSWD is not called.
        return Value(pw && H_SETPASSWD(*pw));
    });
    r.add("ADMIPASS", [](Args) { return Value(ADMIPASS()); });
    r.add("KELPPARSPW", [](Args) {
        KELPPARSPW();
        return Value();
    });

    r.add("INITPASSWDPARAMS", [](Args a) {
        // A missing argument loads the ordinary users' group. The policy loaded here is the one
        // the checks and the GETPASSWD functions below work with, so this call has to come before
        // them.
        INITPASSWDPARAMS(logical_or(a, 0, false));
        return Value();
    });
    r.add("WRITEPASSWDPARAMS", [](Args a) { return Value(WRITEPASSWDPARAMS(logical_or(a, 0, false))); });
    // A password that is not text matches no history row, so the result is false unless the
    // validity is 0.
    r.add("CHECKOUTDATE", [](Args a) { return Value(CHECKOUTDATE(secret_arg(a, 0), number_arg(a, 1))); });
    r.add("CHECKPASSWD", [](Args a) {
        std::optional<std::string> pw = secret_arg(a, 0);
        // No password is checked as an empty one, so it fails as soon as a minimum length, digits
        // or capitals are required, and the user sees the matching message.
        return Value(CHECKPASSWD(pw.value_or(""), number_arg(a, 1)));
    });
    r.add("WRITEPASSWD", [](Args a) {
        std::optional<std::string> pw = secret_arg(a, 0);
        // Unlike CHECKPASSWD, a missing password is not replaced by an empty one, so no history
        // row is written for it.
        return Value(pw && WRITEPASSWD(*pw, number_arg(a, 1)));
    });
    r.add("GETPASSWDTIME", [](Args) { return Value::integer(GETPASSWDTIME()); });
    r.add("GETPASSWDMINLEN", [](Args) { return Value::integer(GETPASSWDMINLEN()); });
    r.add("GETPASSWDDIGIT", [](Args) { return Value(GETPASSWDDIGIT()); });
    r.add("GETPASSWDUPPER", [](Args) { return Value(GETPASSWDUPPER()); });
    r.add("GETPASSWDDUPL", [](Args) { return Value::integer(GETPASSWDDUPL()); });

    r.add("KEYWINKELP", [](Args) { return Value(KEYWINKELP()); });
    r.add("GETINSTANCEFLAG", [](Args) { return Value(GETINSTANCEFLAG()); });
    r.add("IS_SHELL", [](Args) { return Value(IS_SHELL()); });
    r.add("READMSGFROMPRNT", [](Args) { return Value::integer(READMSGFROMPRNT()); });
    r.add("SETLOGGEDTIME", [](Args) {
        SETLOGGEDTIME();
        return Value();
    });
    r.add("GETLOGGEDTIME", [](Args) { return Value(GETLOGGEDTIME()); });
    r.add("SETRUNTIME", [](Args) {
        SETRUNTIME();
        return Value();
    });
    r.add("GETRUNTIME", [](Args) { return Value(GETRUNTIME()); });
    // A missing second argument is passed on as 0, whereas REGCLEARLOGGEDUSER insists on a number.
    r.add("REGADDLOGGEDUSER", [](Args a) { return Value(REGADDLOGGEDUSER(text_or(a, 0), int_or(a, 1, 0))); });
    r.add("ISUSERLOGGED", [](Args a) { return Value(ISUSERLOGGED(text_or(a, 0))); });
    r.add("REGCLEARLOGGEDUSER", [](Args a) {
        // Without a number nothing is cleared and the answer is false; no default is put in its
        // place.
        if (!arg(a, 1).is_number()) return Value(false);
        return Value(REGCLEARLOGGEDUSER(text_or(a, 0), static_cast<int>(a[1].number())));
    });
}

}  // namespace hr
