// The spreadsheet output's functions by name.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

// PRNTOXML, PRNTOCSV, PRNTOEXCEL, EXCELDEVOUT, SETCALCDATE, OPENXML, ISVALUENUMERIC, COMADOT, DELSEP, PREDEFENT,
// GETFILETOSAVE, GETCSVFILETOSAVE, SETCSVSEPARATOR, GETPRNEXCEL, GETPRNXML, GETPRNCSV, ISEXCEL, ISPUREEXCEL, ISXML,
// ISCSV, ISACTIVEXML, ISACTIVECSV, ISPRNEXCEL, KELPPARSEXC and TCSVDRVR (the CSV writer: a file and its rows).
void register_spreadsheet_functions(rt::FunctionRegistry& r);

}  // namespace hr
