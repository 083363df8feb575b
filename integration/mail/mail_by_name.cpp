// The mail functions, callable by name.
#include "integration/mail/mail.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {

using rt::Value;

// A setter of one item: the item as it was; the new value taken when it has the item's type.
template <typename Field, typename Check, typename Make, typename Take>
Value item_setter(rt::args::Args a, Field field, Check check, Make make, Take take) {
    // Without a record the call gives NIL and the new value is dropped; no record is made here.
    // With no argument, or one of the wrong type, the setter only reads the item.
    auto& rec = mail_state().record;
    if (!rec) return Value();
    // *rec.*field reads as (*rec).*field: the record inside the optional, then the member chosen
    // at registration. The old value is copied before the assignment, since it is what the caller
    // gets back.
    const Value old = make(*rec.*field);
    if (!a.empty() && check(a[0])) *rec.*field = take(a[0]);
    return old;
}

template <typename Field>
rt::Function text_item(Field field) {
    return [field](rt::args::Args a) {
        return item_setter(
            a, field, [](const Value& v) { return v.is_text(); }, [](const std::string& s) { return Value(s); },
            [](const Value& v) { return v.text(); });
    };
}

template <typename Field>
rt::Function logical_item(Field field) {
    return [field](rt::args::Args a) {
        return item_setter(
            a, field, [](const Value& v) { return v.is_logical(); }, [](bool b) { return Value(b); },
            [](const Value& v) { return v.logical(); });
    };
}

}  // namespace

void register_mail_functions(rt::FunctionRegistry& r) {
    using namespace rt::args;
    r.add("READMAILPARAMS", [](Args) {
        READMAILPARAMS();
        return Value();
    });
    r.add("WRITEMAILPARAMS", [](Args) { return Value(WRITEMAILPARAMS()); });
    r.add("CODEPASSWD", [](Args a) { return Value(CODEPASSWD(text_or(a, 0))); });
    r.add("KELPPARSMAIL", [](Args) { return Value(KELPPARSMAIL(rt::console())); });
    r.add("KELPSENDMAIL", [](Args a) { return Value(KELPSENDMAIL(rt::console(), arg(a, 0), arg(a, 1), arg(a, 2))); });
    r.add("MOREBODY", [](Args a) {
        const std::string t = MOREBODY(rt::console(), text_or(a, 0));
        // The edited text is both put back into the first argument and returned.
        if (!a.empty()) a[0] = Value(t);
        return Value(t);
    });
    r.add("GETADRESSP", [](Args a) {
        std::string to = text_or(a, 0);
        const bool ok = GETADRESSP(rt::console(), to);
        // The address goes back into the argument even when the form returns false, so its content
        // is whatever GETADRESSP left in `to`.
        if (!a.empty()) a[0] = Value(to);
        return Value(ok);
    });
    r.add("GETADRESS", [](Args a) {
        std::string to = text_or(a, 0);
        const bool ok = GETADRESS(rt::console(), to);
        if (!a.empty()) a[0] = Value(to);
        return Value(ok);
    });
    r.add("GETFILETOSEND", [](Args) {
        rt::Array out;
        for (const std::string& f : GETFILETOSEND(rt::console())) out.emplace_back(f);
        return Value::array(std::move(out));
    });
    r.add("SETMAILACTIVE", logical_item(&MailParams::active));
    r.add("SETSERVEROUT", text_item(&MailParams::server));
    r.add("SETADRESS", text_item(&MailParams::sender));
    // The text is kept as given, without passing through CODEPASSWD. Sending opens this item with
    // open_password, so a plain password set here would stop the mail with the message that the
    // password cannot be read.
    r.add("SETPASSWORD", text_item(&MailParams::password));
    r.add("SETOUT", text_item(&MailParams::folder));
    r.add("SETTRACE", logical_item(&MailParams::trace));
    r.add("SETPORT", [](Args a) {
        auto& rec = mail_state().record;
        if (!rec) return Value();
        const Value old = Value::integer(rec->port);
        // The fraction is cut off and the range is not tested here; send_prepared_mail uses 25 for
        // a port of 0 or less.
        if (!a.empty() && a[0].is_number()) rec->port = static_cast<int>(a[0].number());
        return old;
    });
    r.add("GETKELPMAIL", [](Args a) {
        auto& st = mail_state();
        // The copy is taken before the change, so the caller gets the earlier record and can pass
        // it back later to restore it. NIL means there was none.
        const Value copy = st.record ? st.record->to_array() : Value();
        if (!a.empty() && a[0].is_array()) {
            // Exactly ten items replace the record, and an array of another size removes it, after
            // which the item setters give NIL. An argument that is not an array changes nothing.
            if (a[0].array_items().size() == 10)
                st.record = MailParams::from_array(a[0]);
            else
                st.record.reset();
        }
        return copy;
    });
    r.add("SETSENDTO", [](Args a) {
        // The default recipient lies beside the record, so it can be set before READMAILPARAMS and
        // stays when GETKELPMAIL drops the record. An empty text is taken too and clears it.
        if (arg(a, 0).is_text()) mail_state().default_to = a[0].text();
        return Value();
    });
    r.add("SETSUBJECT", [](Args a) {
        if (arg(a, 0).is_text()) mail_state().default_subject = a[0].text();
        return Value();
    });
    r.add("OPENWWW", [](Args a) { return Value(OPENWWW(text_or(a, 0))); });
    r.add("OPENMAIL", [](Args a) { return Value(OPENMAIL(text_or(a, 0))); });
}

}  // namespace hr
