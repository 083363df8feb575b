/*
 * Makes the archive routines callable by name: each registered lambda turns loosely typed
 * arguments into C++ types, calls the routine in hr::arc and wraps the result as a Value. An
 * argument of the wrong type is not an error; it becomes an empty text, a default number or "not
 * given". The routines that change a catalogue share on_catalogue, which decodes the caller's
 * array, applies the change and writes the items back.
 */
#include "archive/archive_by_name.hpp"

#include "archive/archive.hpp"
#include "archive/chunk_codec.hpp"
#include "archive/records.hpp"
#include "runtime/console/console.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// Keeps "not given" apart from zero: anything but a number gives nullopt, and a fraction is cut,
// so 2.9 becomes 2.
std::optional<int> opt_int(const Value& v) {
    return v.is_number() ? std::optional<int>(static_cast<int>(v.number())) : std::nullopt;
}
std::string text_of(const Value& v) { return v.is_text() ? v.text() : std::string(); }
int number_or(const Value& v, int def) { return v.is_number() ? static_cast<int>(v.number()) : def; }

std::vector<std::string> texts_of(const Value& v) {
    std::vector<std::string> out;
    // Elements that are not text are dropped, so the list can be shorter than the array and
    // positions may shift.
    if (v.is_array())
        for (const Value& x : v.array_items())
            if (x.is_text()) out.push_back(x.text());
    return out;
}
Value texts_value(const std::vector<std::string>& list) {
    rt::Array a;
    for (const std::string& s : list) a.push_back(Value(s));
    return Value::array(std::move(a));
}

// Runs a change on the catalogue array the caller passed, which keeps its identity (arrays are shared).
template <class F>
Value on_catalogue(Args a, F change) {
    const Value& target = arg(a, 0);
    arc::Catalogue c = arc::Catalogue::from_value(target);
    change(c);
    Value v = c.to_value();
    if (target.is_array()) target.array_items() = v.array_items();
    // Without an array there is nothing of the caller's to update, so the changed catalogue exists
    // only in the result.
    return target.is_array() ? target : v;
}

// Takes a member either bare or as an array whose first element says what it is and whose third is
// the archive flag: {12, x, 2} gives what = 12, archive = 2. With fewer than three elements the
// flag keeps SetMember's default; an empty array gives an empty name.
SetMember member_of(const Value& v) {
    SetMember m;
    const Value& what = v.is_array() && !v.array_items().empty() ? v.array_items()[0] : v;
    if (what.is_number())
        m.what = static_cast<int>(what.number());
    else
        m.what = text_of(what);
    if (v.is_array() && v.array_items().size() > 2) m.archive = number_or(v.array_items()[2], 0);
    return m;
}

}  // namespace

void register_archive_functions(rt::FunctionRegistry& r) {
    r.add("ARCCONTROL", [](Args a) { return arc::ARCCONTROL(arg(a, 0), arg(a, 1), arg(a, 2)).to_value(); });
    r.add("ARCHIVENAME",
          [](Args a) { return Value(arc::ARCHIVENAME(text_of(arg(a, 0)), arc::RunState::from_value(arg(a, 1)))); });
    r.add("ARCCREATE", [](Args a) {
        const Value& user = arg(a, 2);
        Value c = arc::ARCCREATE(opt_int(arg(a, 1)),
                                 user.is_text() ? std::optional<std::string>(user.text()) : std::nullopt, arg(a, 3))
                      .to_value();
        // The new catalogue is also stored in the first argument, so the ARCADD... calls that
        // follow can work on that same array.
        if (!a.empty()) a[0] = c;
        return c;
    });
    r.add("ARCADD_GROUP", [](Args a) {
        return on_catalogue(
            a, [&](arc::Catalogue& c) { arc::ARCADD_GROUP(c, text_of(arg(a, 1)), number_or(arg(a, 2), 0)); });
    });
    r.add("ARCADD_SET", [](Args a) {
        return on_catalogue(a, [&](arc::Catalogue& c) {
            arc::ARCADD_SET(c, number_or(arg(a, 1), 0), text_of(arg(a, 2)), number_or(arg(a, 3), 0));
        });
    });
    r.add("ARCADD_CLASS", [](Args a) {
        return on_catalogue(a, [&](arc::Catalogue& c) {
            arc::ARCADD_CLASS(c, number_or(arg(a, 1), 0), text_of(arg(a, 2)), number_or(arg(a, 3), 0));
        });
    });
    r.add("ARCADDGROUP", [](Args a) {
        return on_catalogue(a, [&](arc::Catalogue& c) {
            arc::ARCADDGROUP(c, text_of(arg(a, 1)), text_of(arg(a, 2)), number_or(arg(a, 3), 0), text_of(arg(a, 4)),
                             arg(a, 5));
        });
    });
    r.add("ARCADDFILE", [](Args a) {
        return on_catalogue(a, [&](arc::Catalogue& c) {
            // A missing third argument counts as 1 here, while the other numbers in these calls
            // fall back to 0.
            arc::ARCADDFILE(c, text_of(arg(a, 1)), number_or(arg(a, 2), 1), texts_of(arg(a, 3)), arg(a, 4));
        });
    });
    r.add("ARCADDXFILE", [](Args a) {
        return on_catalogue(a, [&](arc::Catalogue& c) { arc::ARCADDXFILE(c, member_of(arg(a, 1)), arg(a, 2)); });
    });
    r.add("TREEPREFIX", [](Args a) {
        return Value(arc::TREEPREFIX(opt_int(arg(a, 0)), opt_int(arg(a, 1)), opt_int(arg(a, 2)), opt_int(arg(a, 3))));
    });
    r.add("ISCLASSREST", [](Args a) {
        const Value& k = arg(a, 0);
        SetClass c;
        // Only the fifth element, the member list, is read; a value of another shape is judged as
        // a class without members.
        if (k.is_array() && k.array_items().size() > 4 && k.array_items()[4].is_array())
            for (const Value& m : k.array_items()[4].array_items()) c.members.push_back(member_of(m));
        return Value(arc::ISCLASSREST(c));
    });
    r.add("DEFCLASSES", [](Args a) {
        const Value& given = arg(a, 0);
        Value v = texts_value(arc::DEFCLASSES(given.is_array() ? std::optional(texts_of(given)) : std::nullopt));
        // A list the caller gave comes back as the same array; otherwise the computed list is
        // returned and also stored in the first argument.
        if (!a.empty() && !given.is_array()) a[0] = v;
        return given.is_array() ? given : v;
    });
    r.add("MINUSCLASSES", [](Args a) { return texts_value(arc::MINUSCLASSES(texts_of(arg(a, 0)))); });

    r.add("ARCPACK", [](Args a) { return Value(arc::pack(text_of(arg(a, 0)))); });
    r.add("ARCUNPACK", [](Args a) { return Value(arc::unpack(text_of(arg(a, 0)))); });
    r.add("ARCCHECKSUM", [](Args a) { return Value::integer(arc::checksum(text_of(arg(a, 0)))); });
    r.add("ARCCHUNK", [](Args a) {
        return Value(arc::make_chunk(text_of(arg(a, 0)), static_cast<std::uint32_t>(number_or(arg(a, 1), 0)),
                                     static_cast<std::uint8_t>(number_or(arg(a, 2), 0))));
    });
    r.add("ARCUNCHUNK", [](Args a) {
        arc::DecodedChunk d =
            arc::decode_chunk(text_of(arg(a, 0)), static_cast<std::uint32_t>(number_or(arg(a, 1), 0)));
        // A chunk that fails to decode gives an empty Value and not an empty text, so the caller
        // can tell a fault from a block without bytes.
        return d.fault == arc::ChunkFault::None ? Value(std::move(d.block)) : Value();
    });

    // The menu entries ask on the screen: without one there is nobody to answer.
    r.add("MODULEARCHIVE", [](Args a) {
        if (!rt::has_console()) return Value(false);
        const Value& given = arg(a, 0);
        arc::ConsoleArchiveUi ui;
        // Anything but an array is passed as "not given", which lets DEFCLASSES choose the
        // classes.
        return Value(arc::MODULEARCHIVE(ui, given.is_array() ? std::optional(texts_of(given)) : std::nullopt));
    });
    r.add("MODULERESTORE", [](Args a) {
        if (!rt::has_console()) return Value(false);
        const Value& given = arg(a, 0);
        arc::ConsoleArchiveUi ui;
        return Value(arc::MODULERESTORE(ui, given.is_array() ? std::optional(texts_of(given)) : std::nullopt));
    });
}

}  // namespace hr
