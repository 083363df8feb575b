/*
 * Makes the PDF printing functions callable by name: the entries turn the argument list into typed
 * values, call the function of the same name and wrap its result in a Value.
 */
#include "printing/pdf/pdf_by_name.hpp"

#include "printing/pdf/pdf_driver.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

using rt::Value;
using namespace rt::args;

void register_pdf_functions(rt::FunctionRegistry& r) {
    r.add("STARTTOPDF", [](Args a) { return Value(STARTTOPDF(text_or(a, 0))); });
    r.add("ENDTOPDF", [](Args) {
        ENDTOPDF();
        return Value();
    });
    r.add("ISPDF", [](Args) { return Value(ISPDF()); });
    r.add("GETPRNPDF", [](Args) {
        std::shared_ptr<TPDFDrvr> d = GETPRNPDF();
        return d ? Value(rt::ObjectRef(d)) : Value();
    });
    r.add("GETPDFFILETOSAVE", [](Args a) { return Value(GETPDFFILETOSAVE(text_or(a, 0))); });
    r.add("READTTF", [](Args a) {
        std::string name = text_or(a, 0);
        const bool chosen = READTTF(name);
        // READTTF changes the string it is given, so a chosen name is written back into the first
        // argument; otherwise the argument stays as it was.
        if (chosen && !a.empty()) a[0] = Value(name);
        return Value(chosen);
    });
    r.add("CNVRTSEMI", [](Args a) { return Value(CNVRTSEMI(text_or(a, 0))); });
    r.add("PRNTOPDF", [](Args a) { return Value(PRNTOPDF(text_or(a, 0), logical_or(a, 1, false))); });
    r.add("PDF2FRM", [](Args) { return Value(PDF2FRM()); });
}

}  // namespace hr
