// The PDF output's functions by name.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

// STARTTOPDF, ENDTOPDF, ISPDF, GETPRNPDF, GETPDFFILETOSAVE, READTTF, CNVRTSEMI, PRNTOPDF and PDF2FRM.
void register_pdf_functions(rt::FunctionRegistry& r);

}  // namespace hr
