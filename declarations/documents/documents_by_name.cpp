#include "declarations/documents/documents_by_name.hpp"

#include "declarations/documents/document_dialogs.hpp"
#include "declarations/documents/documents.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// A flag argument is set when it is not empty (.T., a non-empty text, a non-zero number).
bool not_empty(const Value& v) {
    if (v.is_logical()) return v.logical();
    if (v.is_text()) return v.text().find_first_not_of(' ') != std::string::npos;
    if (v.is_number()) return v.number() != 0;
    return !v.is_nil();
}

}  // namespace

void register_document_functions(rt::FunctionRegistry& r) {
    // DRUK_DOK(code, title[, @printed[, payroll forms]]): `printed` becomes .T. once a full document or the data
    // were emitted, and keeps what it held otherwise.
    r.add("DRUK_DOK", [](Args a) {
        const bool printed = DRUK_DOK(rt::console(), text_or(a, 0), text_or(a, 1), not_empty(arg(a, 3)));
        if (a.size() > 2 && (printed || !a[2].is_logical())) a[2] = Value(printed);
        return Value(printed);
    });
    r.add("NAZWAPLIKU", [](Args a) { return Value(NAZWAPLIKU(text_or(a, 0), text_or(a, 1), not_empty(arg(a, 2)))); });
    r.add("NAZWADOK", [](Args a) { return Value(NAZWADOK(text_or(a, 0))); });
    r.add("ANGAZYK", [](Args) { return Value(ANGAZYK(rt::console())); });
    r.add("WNIOSEKURL", [](Args) { return Value(WNIOSEKURL(rt::console())); });
    r.add("FORM_WLASNE", [](Args) { return Value(FORM_WLASNE(rt::console())); });
    r.add("ZLECUMFORM", [](Args) { return Value(ZLECUMFORM(rt::console())); });
    r.add("ZLECFORM", [](Args) { return Value(ZLECFORM(rt::console())); });
    r.add("UMOWAFORM", [](Args) { return Value(UMOWAFORM(rt::console())); });
}

}  // namespace hr
