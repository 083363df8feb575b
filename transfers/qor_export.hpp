// The export of transfers to the outside forms-generator program ("Qor Druk"): an INI file of forms that the
// generator prints on bank transfer forms.
#pragma once

#include <string>
#include <string_view>

#include "runtime/xbase/value.hpp"

namespace hr {

// The form format symbols: one, two or four forms a page.
inline constexpr const char* kFormFormats[] = {"BPW_1", "BPW2_1", "BPW4_1"};

// SETFPRZ4: sets the format when the symbol is one of the three; the previous one.
std::string SETFPRZ4(std::string_view symbol);
// The format in force ("BPW4_1" until one is chosen).
std::string form_format();
// READFORMPRZ: asks for the format; false (the format as it was) when the user gave up.
bool READFORMPRZ();
// GETDTAPATH: the generator's data folder (DirKelp of KPPARAM.INI in the data set's folder), "" without one.
std::string GETDTAPATH();
// QORWRITETO: writes the forms; their number, or -1 when the file could not be written.
int QORWRITETO(const rt::Value& transfers, std::string_view file, const rt::Value& mode);
// QOREKSPORT: asks for the file and writes it; false when the user gave up or the file could not be written.
bool QOREKSPORT(const rt::Value& transfers, int& count, const rt::Value& mode);

// The summary record of a collective order: a copy of the first record with the total, "Liczba przelewów: " +
// the count, the payee account's first 8 characters + "    Według listy w załączniku", no address or title.
rt::Value collective_order(const rt::Value& transfers);

}  // namespace hr
