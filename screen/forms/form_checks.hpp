// Field checks used as valid-blocks of forms. Each shows its own message (MYALERT) with a short tone when it
// refuses. The table checks work on the current work area and leave its order and record as they found them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/forms/form_controls.hpp"

namespace hr {

using ValueMap = std::function<rt::Value(const rt::Value&)>;
// An order number to seek the value in, or a function giving each record's value for a scan.
using TableKey = std::variant<int, std::function<rt::Value()>>;

// The field's current value: its buffer while it is being edited, else its variable.
rt::Value field_value(BGet& g);

// NKONTRW: the value (or map(value)) is not empty. Messages: the one given, else "Wprowadzono błędne/niepełne
// dane!" when a map was given, else "Pole musi być wypełnione!".
bool NKONTRW(BGet& g, ValueMap map = {}, std::optional<std::string> message = {});
// NKONTRD: the value (or map(value)) is not yet in the table; the current record does not count unless adding.
bool NKONTRD(BGet& g, bool adding, const TableKey& key, ValueMap map = {});
// RANGECHECK: the field is unchanged or its value lies between low and high.
bool RANGECHECK(BGet& g, const rt::Value& low, const rt::Value& high);
// NKONTRR: the value (or map(value)) exists in the table; else the message (text, or made from the value),
// default "Brak " + the trimmed value.
using MessageFn = std::function<std::string(const rt::Value&)>;
bool NKONTRR(BGet& g, const TableKey& key, ValueMap map = {},
             std::variant<std::monostate, std::string, MessageFn> message = {});
// NKONTRS: the trimmed value holds none of the characters given nor @ ? " '.
bool NKONTRS(BGet& g, const std::string& characters = {});

}  // namespace hr
