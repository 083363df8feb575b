/*
 * Makes a callback object callable by name and ties form fields to C++ variables. For the first,
 * each supplied slot becomes a registered function that turns positional arguments into typed ones
 * and passes the value array on by reference. For the second, get/set blocks read and write a
 * field in place, replacing a value of the wrong type with an empty one.
 */
#include "screen/registers/typed_register.hpp"

#include "runtime/format/strings.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"

namespace hr {

namespace {

// The arguments of a callback called by name: the engine's own first, the value array after them.
struct CallbackArgs {
    rt::args::Args a;
    // Stands in for the value array when fewer than four arguments come; what a callback writes
    // here is dropped after the call.
    rt::Value none;
    int row() const { return rt::args::int_or(a, 0, 0); }
    // Only the first character counts; an empty text gives the default.
    char letter(std::size_t i, char def) const {
        const std::string t = rt::args::text_or(a, i);
        return t.empty() ? def : t[0];
    }
    bool logical(std::size_t i) const { return rt::args::logical_or(a, i, false); }
    // A reference into the caller's arguments, so a replaced array is there for call_callback to
    // copy back.
    rt::Value& values() { return a.size() > 3 ? a[3] : none; }
};

}  // namespace

void add_callback_functions(rt::FunctionRegistry& r, std::string_view code, std::shared_ptr<RegisterCallbacks> cb) {
    using rt::args::Args;
    const std::string c(rt::fmt::alltrim(code));
    auto add = [&](Slot slot, std::function<rt::Value(RegisterCallbacks&, CallbackArgs&)> call) {
        // Asked once, at registration: a slot supplied later gets no function.
        if (!cb->supplies(slot)) return;
        // Capturing cb by value keeps the callbacks alive as long as the function is registered.
        r.add(callback_name(slot, c), [cb, call = std::move(call)](Args a) {
            CallbackArgs args{a, {}};
            return call(*cb, args);
        });
    };
    auto nil = [](auto fn) {
        return [fn](RegisterCallbacks& k, CallbackArgs& a) {
            fn(k, a);
            return rt::Value();
        };
    };
    // With a screen row at index 0 the mode sits at 1; slots without a row have it at 0.
    add(Slot::Row,
        nil([](RegisterCallbacks& k, CallbackArgs& a) { k.row(a.row(), a.letter(1, 'S'), a.logical(2), a.values()); }));
    add(Slot::Search, nil([](RegisterCallbacks& k, CallbackArgs& a) { k.search(a.row(), a.values()); }));
    add(Slot::Group, nil([](RegisterCallbacks& k, CallbackArgs& a) { k.group(a.values()); }));
    add(Slot::Header, nil([](RegisterCallbacks& k, CallbackArgs& a) { k.header(a.values()); }));
    add(Slot::BarSetup, nil([](RegisterCallbacks& k, CallbackArgs& a) { k.bar_setup(a.letter(0, 'M'), a.values()); }));
    add(Slot::Write, nil([](RegisterCallbacks& k, CallbackArgs& a) { k.write(a.letter(0, 'D'), a.values()); }));
    add(Slot::Fill, nil([](RegisterCallbacks& k, CallbackArgs& a) { k.fill(a.letter(0, 'D'), a.values()); }));
    add(Slot::Form, nil([](RegisterCallbacks& k, CallbackArgs& a) { k.form(a.row(), a.letter(1, 'D'), a.values()); }));
    add(Slot::Check,
        [](RegisterCallbacks& k, CallbackArgs& a) { return rt::Value(k.check(a.letter(0, 'D'), a.values())); });
    add(Slot::Delete,
        [](RegisterCallbacks& k, CallbackArgs& a) { return rt::Value(k.may_delete(a.row(), a.values())); });
}

// The block refers to the field itself, so the field must outlive it.
rt::GetSetBlock field_block(std::string& field) {
    return rt::GetSetBlock([&field] { return rt::Value(field); },
                           [&field](const rt::Value& v) { field = v.is_text() ? v.text() : std::string(); });
}

rt::GetSetBlock field_block(rt::Date& field) {
    return rt::GetSetBlock([&field] { return rt::Value(field); },
                           [&field](const rt::Value& v) { field = v.is_date() ? v.date() : rt::Date(); });
}

// The decimals go only with the value read; a number written is stored unrounded.
rt::GetSetBlock field_block(double& field, int decimals) {
    return rt::GetSetBlock([&field, decimals] { return rt::Value::number(field, decimals); },
                           [&field](const rt::Value& v) { field = v.is_number() ? v.number() : 0; });
}

// The cast cuts the fraction: 7.9 is stored as 7.
rt::GetSetBlock field_block(int& field) {
    return rt::GetSetBlock([&field] { return rt::Value::integer(field); },
                           [&field](const rt::Value& v) { field = v.is_number() ? static_cast<int>(v.number()) : 0; });
}

}  // namespace hr
