/*
 * Makes the colour scheme callable by name: each registered lambda unpacks its xBase arguments,
 * calls the typed function and returns its text or an empty value. The setter names come from a
 * table that pairs each with a colour variable, so several names can set the same one. The
 * register engine gets its two setters separately, through its service record.
 */
#include "screen/colours/colours_by_name.hpp"

#include "runtime/xbase/args.hpp"
#include "screen/colours/colours.hpp"
#include "screen/registers/engine_hooks.hpp"

namespace hr {

namespace {
using rt::Value;
using namespace rt::args;

Value none() { return Value(); }
}  // namespace

void register_colour_functions(rt::FunctionRegistry& r) {
    r.add("UST_KOLORC", [](Args) { return UST_KOLORC(), none(); });
    r.add("KOLOR", [](Args) { return KOLOR(), none(); });
    r.add("RUNCOLORS", [](Args a) { return RUNCOLORS(text_or(a, 0)), none(); });
    r.add("MYCOLOR",
          [](Args a) { return Value(MYCOLOR(int_or(a, 0, 0), int_or(a, 1, 0), text_or(a, 2), text_or(a, 3))); });
    r.add("GET_COLORS", [](Args) { return GET_COLORS(), none(); });
    r.add("ASSIGN_COLORS", [](Args) { return ASSIGN_COLORS(), none(); });
    r.add("COLORGET", [](Args) { return Value(COLORGET()); });
    static constexpr std::pair<const char*, const char*> kSetters[] = {
        {"KOLORS", "C_S"},          {"COLSTANDARD", "C_S"},    {"KOLOR1", "C_1"},         {"COLENHANCED", "C_1"},
        {"KOLORI", "C_I"},          {"COLGETINACTIVE", "C_I"}, {"COLGETACTIVE", "C_I1"},  {"KOLORR", "C_R"},
        {"COLMENUINACTIVE", "C_R"}, {"KOLORR1", "C_R1"},       {"COLMENUACTIVE", "C_R1"}, {"KOLORUW", "C_K"},
        {"COLCOMMENT", "C_K"},      {"KOLORPODP", "C_H"},      {"COLHELP", "C_H"}};
    // The init-capture copies the pointer, so the stored lambda does not depend on the loop's
    // binding.
    for (const auto& [name, variable] : kSetters)
        r.add(name, [variable = variable](Args) { return set_colour_from(variable), none(); });
}

void install_colour_services() {
    // Starts from the current services, so the hooks other code installed survive.
    auto s = register_services();
    s.kolor1 = [] { set_colour_from("C_1"); };
    s.kolors = [] { set_colour_from("C_S"); };
    set_register_services(std::move(s));
}

}  // namespace hr
