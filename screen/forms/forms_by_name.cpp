/*
 * Lets expressions and code blocks call the typed form functions by name. Each registered lambda
 * reads its untyped arguments by position, converts them with the small helpers at the top, calls
 * the typed function of the same name and wraps the result back into a Value. Code blocks become
 * C++ callables that hold their own copy of the block, so a field can keep them after the call has
 * returned. Fields travel as shared objects in both directions, so a block works on the very field
 * that is on screen. Wrong required arguments end in bad_args under the name of the called
 * function.
 */
#include "screen/forms/forms_by_name.hpp"

#include "runtime/xbase/args.hpp"

#include <memory>
#include <string>
#include <vector>

#include "runtime/xbase/error.hpp"
#include "runtime/xbase/expr.hpp"
#include "screen/forms/form_checks.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// Accepts an object only when it really is a BGet; another kind of object is refused like a plain
// value. Nothing is returned after bad_args, so this relies on bad_args not coming back.
BGetRef field_arg(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (v.is_object())
        if (auto g = std::dynamic_pointer_cast<BGet>(v.object())) return g;
    bad_args(fn, a);
}

// Shares ownership through shared_from_this, so the field must already be held by a shared
// pointer. A null pointer becomes an empty Value.
Value obj(BGet* g) {
    if (!g) return Value();
    return Value(rt::ObjectRef(g->shared_from_this()));
}
Value obj(const BGetRef& g) { return g ? Value(rt::ObjectRef(g)) : Value(); }

// The block receives the field itself and not a copy, so what it changes there stays changed.
Value field_object(BGet& g) { return Value(rt::ObjectRef(g.shared_from_this())); }

// A when/valid block: called with the field and the flag; anything but .F. lets through.
FieldCheck check_of(const Value& b) {
    if (!b.is_block()) {
        // A plain logical stands for a check with a fixed answer: .F. refuses at each call, .T.
        // accepts. Other values that are not blocks leave the check unset.
        if (b.is_logical()) return [on = b.logical()](BGet&, bool) { return on; };
        return {};
    }
    return [b](BGet& g, bool flag) {
        // A block that returns nothing, a number or a text passes; the result has to be logical
        // and false to refuse.
        Value r = rt::eval_block(b, std::vector<Value>{field_object(g), Value(flag)});
        return !(r.is_logical() && !r.logical());
    };
}

// Stricter than check_of: an empty result refuses here, while there only .F. does.
KeyCheck key_check_of(const Value& b) {
    if (!b.is_block()) return {};
    return [b](BGet& g) { return !rt::is_empty(rt::eval_block(b, std::vector<Value>{field_object(g)})); };
}

// The block runs for its effects and its result is dropped.
ValueFn value_fn_of(const Value& b) {
    if (!b.is_block()) return {};
    return [b](BGet& g, bool flag) { rt::eval_block(b, std::vector<Value>{field_object(g), Value(flag)}); };
}

ButtonAction action_of(const Value& b) {
    if (!b.is_block()) return {};
    return [b](BGet& g) { return rt::eval_block(b, std::vector<Value>{field_object(g)}); };
}

// The block is mandatory here, unlike in the helpers above. The whole argument list is passed
// along so that the error can be reported for the calling function.
rt::GetSetBlock var_of(const Value& b, const char* fn, Args a) {
    if (!b.is_block()) bad_args(fn, a);
    return rt::GetSetBlock(b);
}

// A block is evaluated anew at each call, so the source follows data that changes; another value
// is returned as it was given.
ValueSource source_of(const Value& b) {
    return [b] { return b.is_block() ? rt::eval_block(b) : b; };
}

TableKey table_key_of(const Value& v) {
    if (v.is_block()) return TableKey(std::function<Value()>([v] { return rt::eval_block(v); }));
    return TableKey(v.is_number() ? static_cast<int>(v.number()) : 0);
}

ValueMap map_of(const Value& b) {
    if (!b.is_block()) return {};
    return [b](const Value& v) { return rt::eval_block(b, std::vector<Value>{v}); };
}

// A drop-down descriptor array, with its two lists present.
rt::Array& droplist_items(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_array()) bad_args(fn, a);
    // This refers to the caller's own array, so lists added or replaced here, and items pushed
    // later, are seen by the caller.
    auto& items = v.array_items();
    while (items.size() < 2) items.push_back(Value::array());
    // Something other than an array in the first two places is replaced by an empty list, and what
    // stood there is lost. Elements from the third on are left alone.
    for (std::size_t k = 0; k < 2; ++k)
        if (!items[k].is_array()) items[k] = Value::array();
    return items;
}

bool not_empty(const Value& v) { return !rt::is_empty(v); }

// The fields and the buttons.
void add_field_functions(rt::FunctionRegistry& r) {
    // The form controls (BGet) carry the extended field messages already: nothing to add at run time.
    r.add("GETSYSPREPARE", [](Args) { return Value(); });
    r.add("NORMALGET", [](Args a) {
        auto g = NORMALGET(var_of(arg(a, 0), "NORMALGET", a), text_or(a, 1), text_or(a, 2), check_of(arg(a, 3)),
                           check_of(arg(a, 4)));
        return obj(g);
    });
    r.add("GETCARGOPREPARE", [](Args a) {
        // The field is changed in place and the same object is returned, so the call can be nested
        // in an expression.
        auto g = field_arg(a, 0, "GETCARGOPREPARE");
        GETCARGOPREPARE(*g, text_or(a, 1), text_or(a, 2), text_or(a, 3), key_check_of(arg(a, 4)),
                        value_fn_of(arg(a, 5)));
        return obj(g);
    });
    r.add("ALERTGET", [](Args a) {
        auto g = ALERTGET(var_of(arg(a, 0), "ALERTGET", a), text_or(a, 1), text_or(a, 2), check_of(arg(a, 3)),
                          check_of(arg(a, 4)), text_or(a, 5), text_or(a, 6), text_or(a, 7), key_check_of(arg(a, 8)),
                          int_or(a, 9, 0), int_or(a, 10, 0));
        return obj(g);
    });
    r.add("BUTTONNEW", [](Args a) {
        ButtonSpec s;
        const Value& cap = arg(a, 0);
        // A text is the caption itself and a block is turned into a function that computes the
        // displayed text when called. Other types give a visible placeholder instead of an error.
        if (cap.is_text())
            s.caption = cap.text();
        else if (cap.is_block())
            s.display = [cap] { return WRITEDISPLAY(cap); };
        else
            s.caption = "UNKNOWN";
        s.action = action_of(arg(a, 1));
        s.help_name = text_or(a, 2);
        s.row = int_or(a, 3, 0);
        s.col = int_or(a, 4, 0);
        // Clamped before the cast so that the enum holds a value from 0 to 7: 12 becomes 7 and -3
        // becomes 0.
        s.kind = static_cast<ButtonKind>(std::clamp(int_or(a, 5, 0), 0, 7));
        s.when = check_of(arg(a, 6));
        s.valid = check_of(arg(a, 7));
        s.value = arg(a, 8);
        s.color = text_or(a, 9);
        s.picture = text_or(a, 10);
        // For this kind the block in argument 0 does two jobs: it gives the display set above and
        // is also the variable. The test needs s.kind, so it must follow that assignment.
        if (s.kind == ButtonKind::Combo && cap.is_block()) s.var = rt::GetSetBlock(cap);  // a get/set block
        return obj(BUTTONNEW(std::move(s)));
    });
    // Builds the wrapper for both exit buttons, which take the same arguments. The flag is
    // captured by value because the returned lambda outlives this function.
    auto exit_button = [](bool ok) {
        return [ok](Args a) {
            Value b = arg(a, 0);
            // Stays empty when argument 0 is not a block, so the button is made without an extra
            // action.
            std::function<void(BGet&)> block;
            if (b.is_block()) block = [b](BGet& g) { rt::eval_block(b, std::vector<Value>{field_object(g)}); };
            auto fn = ok ? BUTTONOK : BUTTONCANCEL;
            return obj(fn(block, text_or(a, 1), int_or(a, 2, 0), int_or(a, 3, 0), check_of(arg(a, 4))));
        };
    };
    r.add("BUTTONOK", exit_button(true));
    r.add("BUTTONCANCEL", exit_button(false));
}

// The reader.
void add_reader_functions(rt::FunctionRegistry& r) {
    r.add("READMODAL", [](Args a) {
        const Value& list = arg(a, 0);
        if (!list.is_array()) bad_args("READMODAL", a);
        FormFields fields;
        for (const auto& v : list.array_items()) {
            // One element that is not a field rejects the whole call before the reader starts.
            // Accepted fields keep the order of the array.
            auto g = v.is_object() ? std::dynamic_pointer_cast<BGet>(v.object()) : nullptr;
            if (!g) bad_args("READMODAL", a);
            fields.push_back(g);
        }
        ReadModalOptions o;
        o.row_offset = int_or(a, 1, 0);
        o.col_offset = int_or(a, 2, 0);
        // The block gets three arguments: the row, the column and a constant 0. Without a block
        // o.mouse keeps its default.
        if (Value m = arg(a, 3); m.is_block())
            o.mouse = [m](int row, int col) {
                rt::eval_block(m, std::vector<Value>{Value::integer(row), Value::integer(col), Value::integer(0)});
            };
        // This is a test for a non-empty value, not for a logical, so a number such as 1 turns it
        // on as well.
        o.check_all = not_empty(arg(a, 4));
        return Value(READMODAL(fields, o));
    });
    r.add("GETREADER", [](Args a) {
        GETREADER(*field_arg(a, 0, "GETREADER"));
        return Value();
    });
    r.add("BUTTONREADER", [](Args a) {
        BUTTONREADER(*field_arg(a, 0, "BUTTONREADER"));
        return Value();
    });
    r.add("READKILL", [](Args) {
        READKILL();
        return Value();
    });
    r.add("GETACTIVE", [](Args a) {
        // The old field is read before the new one is set, so a caller can keep the result and put
        // it back later. An argument that is not an object changes nothing.
        Value old = obj(GETACTIVE());
        if (arg(a, 0).is_object()) GETACTIVE(*field_arg(a, 0, "GETACTIVE"));
        return old;
    });
    r.add("SETNEXTPOS", [](Args a) {
        SETNEXTPOS(int_or(a, 0, 0));
        return Value();
    });
    // When the list gives no field for the position, obj turns the null into an empty Value.
    r.add("GETFROMLIST", [](Args a) { return obj(GETFROMLIST(int_or(a, 0, 0))); });
    r.add("UPDATED", [](Args) { return Value(UPDATED()); });
    r.add("READEXIT", [](Args a) {
        // nullopt keeps a missing or non-logical argument apart from .F., which is a setting of
        // its own. READINSERT follows the same rule.
        return Value(READEXIT(arg(a, 0).is_logical() ? std::optional<bool>(arg(a, 0).logical()) : std::nullopt));
    });
    r.add("READINSERT", [](Args a) {
        return Value(READINSERT(arg(a, 0).is_logical() ? std::optional<bool>(arg(a, 0).logical()) : std::nullopt));
    });
}

// The drop-down lists, the display and the checks of a field.
void add_list_and_check_functions(rt::FunctionRegistry& r) {
    r.add("DDARNEW", [](Args a) {
        // The descriptor has three places: two parallel lists and the default. The default stays
        // empty unless a number is given here; DDARDEFAULT can later put a value of another type
        // there.
        return Value::array(rt::Array{Value::array(), Value::array(), arg(a, 0).is_number() ? arg(a, 0) : Value()});
    });
    r.add("DDARADD", [](Args a) {
        auto& items = droplist_items(a, 0, "DDARADD");
        // Both lists grow by one in the same call, so equal positions belong together: the third
        // DDARADD on a new descriptor fills index 2 of each.
        items[0].array_items().push_back(arg(a, 1));
        items[1].array_items().push_back(arg(a, 2));
        return arg(a, 0);
    });
    r.add("DDARDEFAULT", [](Args a) {
        auto& items = droplist_items(a, 0, "DDARDEFAULT");
        // An array that came with just the two lists has no place for the default yet.
        if (items.size() < 3) items.resize(3);
        items[2] = arg(a, 1);
        return arg(a, 0);
    });
    r.add("DDARDISPLAY", [](Args a) {
        return Value(DDARDISPLAY(DropList::from_array(arg(a, 0)), var_of(arg(a, 1), "DDARDISPLAY", a)));
    });
    r.add("DDAREDIT", [](Args a) {
        DDAREDIT(*field_arg(a, 0, "DDAREDIT"), DropList::from_array(arg(a, 1)), var_of(arg(a, 2), "DDAREDIT", a));
        return Value();
    });
    r.add("DDDBDISPLAY", [](Args a) {
        return Value(DDDBDISPLAY(var_of(arg(a, 0), "DDDBDISPLAY", a), source_of(arg(a, 1)), source_of(arg(a, 2)),
                                 int_or(a, 3, 0), int_or(a, 4, 0), text_or(a, 5)));
    });
    r.add("DDDBEDIT", [](Args a) {
        DDDBEDIT(*field_arg(a, 0, "DDDBEDIT"), var_of(arg(a, 1), "DDDBEDIT", a), source_of(arg(a, 2)),
                 source_of(arg(a, 3)), int_or(a, 4, 0), int_or(a, 5, 0), text_or(a, 6));
        return Value();
    });
    r.add("WRITEDISPLAY", [](Args a) { return Value(WRITEDISPLAY(arg(a, 0))); });

    r.add("NKONTRW", [](Args a) {
        auto g = field_arg(a, 0, "NKONTRW");
        // Stays unset unless argument 2 is a text, so an empty text given on purpose still counts
        // as a message.
        std::optional<std::string> msg;
        if (arg(a, 2).is_text()) msg = arg(a, 2).text();
        return Value(NKONTRW(*g, map_of(arg(a, 1)), msg));
    });
    r.add("NKONTRD", [](Args a) {
        auto g = field_arg(a, 0, "NKONTRD");
        return Value(NKONTRD(*g, not_empty(arg(a, 1)), table_key_of(arg(a, 2)), map_of(arg(a, 3))));
    });
    // Argument 1 is not read; the two limits are arguments 2 and 3, and callers must keep that
    // place filled.
    r.add("RANGECHECK", [](Args a) { return Value(RANGECHECK(*field_arg(a, 0, "RANGECHECK"), arg(a, 2), arg(a, 3))); });
    r.add("NKONTRR", [](Args a) {
        auto g = field_arg(a, 0, "NKONTRR");
        // Three cases: no message given, a fixed text, or a block that makes the text from the
        // checked value.
        std::variant<std::monostate, std::string, MessageFn> msg;
        if (arg(a, 3).is_text()) {
            msg = arg(a, 3).text();
        } else if (Value b = arg(a, 3); b.is_block()) {
            msg = MessageFn([b](const Value& v) {
                Value t = rt::eval_block(b, std::vector<Value>{v});
                // A block may return a number or a date, which is converted to its display text.
                return t.is_text() ? t.text() : rt::display_text(t);
            });
        }
        return Value(NKONTRR(*g, table_key_of(arg(a, 1)), map_of(arg(a, 2)), msg));
    });
    r.add("NKONTRS", [](Args a) { return Value(NKONTRS(*field_arg(a, 0, "NKONTRS"), text_or(a, 1))); });
    r.add("NOTINLIST", [](Args) { return Value(NOTINLIST()); });
}

}  // namespace

void register_form_functions(rt::FunctionRegistry& r) {
    add_field_functions(r);
    add_reader_functions(r);
    add_list_and_check_functions(r);
}

}  // namespace hr
