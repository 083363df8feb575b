// The tax authority's daily flat file of VAT payers: downloaded as D.7z into the flat-file folder (the install
// folder's BL_PP\), D.json unpacked from it by the unpacker (UNPACKER, run without a command processor), the hashes
// of active and exempt payers written to D.spc and D.spz by streaming, and looked up there. D is a date of eight
// digits; the folder must lie under the install folder; only names of the form D.7z, D.json, D.spc and D.spz are
// ever deleted.
#pragma once

#include <string>
#include <string_view>

#include "runtime/xbase/value.hpp"

namespace hr {

// The flat-file folder (Windows form, with the final "\").
std::string flat_file_folder();

// Prepares the flat file of the date (YYYYMMDD; "" today); reports by messages. True when it is ready.
bool GETPP(std::string_view date = {});
// {nip, "", D, "PP-" + D, hash} when found; {"", "Rachunek nie jest poprawny", "", "PP-" + D, hash} when not; an
// empty list without both prepared files.
rt::Value VERYPP(std::string_view nip, std::string_view account, std::string_view date = {});
// Deletes the flat files of other dates; 0 none left, 1 one to three, 2 more; -1 refused.
int PREPDIRPP(std::string_view date);

bool PREPAREPP(std::string_view date);
bool PREPSP(std::string_view source, std::string_view target, std::string_view start_key, std::string_view end_key,
            std::string_view label);
bool DOWNLOADPP(std::string_view name);
bool EXTRACTPP(std::string_view name);
void CURL_PROGRESSBAR(double done, double total);

// The 5000 rounds of SHA-512 over D + nip + account.
std::string flat_file_hash(std::string_view date, std::string_view nip, std::string_view account);

}  // namespace hr
