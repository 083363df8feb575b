// The module's parameter stores: .MEM files in the folder of data class "00_ZA2" of the current data set (the
// current folder while none is chosen). Each store is read through an accessor that returns item n of an array
// cached for the whole run; missing or mistyped variables take fixed defaults, so an old or empty file still
// yields a complete array.
//
//   KADRYUP   kadryup.mem  "up_*"   HR parameters (29 items)
//   KADPLA    DezaMem.mem  "pla_*"  the payer's identification (34 items)
//   ZUSMEM    Pla_.mem     "plm_*"  the insurer part of payroll's file (14 items)
//   KZPMEM    Pla_.mem     "plm_*"  the loan-fund part of payroll's file (9 items)
//   ZUSUBSPMEM ZUS<period>.MEM "zus_*" contribution rates of a validity period (25 items)
//   DODPAR.MEM (current folder) the station's additional parameters
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr {

using Items = std::vector<rt::Value>;

// Accessors: item n (NIL out of range); `reload` reads the file again.
rt::Value KADRYUP(int n, bool reload = false);
rt::Value KADPLA(int n, bool reload = false);
rt::Value ZUSMEM(int n, bool reload = false);
rt::Value KZPMEM(int n, bool reload = false);

// Loaders: a fresh array from the file.
Items INICKADUP();
Items INICKADPLA();
Items INICZUSMEM();
Items INICKZPMEM();

// Writers. ZAPKADRYUP reloads its cache; ZAPZUSMEM writes items 1-14, ZAPKZPMEM items 3-9.
bool ZAPKADRYUP(const Items& items);
bool ZAPKADPLA(const Items& items);
bool ZAPZUSMEM(const Items& items);
bool ZAPKZPMEM(const Items& items);

// Contribution rates. A period is a year (number) or a text yymm.
rt::Value ZUSUBSPMEM(int n, bool reload = false, const rt::Value& period = {}, const std::optional<Items>& items = {});
Items SETZUSUBSPMEM(const rt::Value& period, bool inner = false, bool exact = false);
std::string USTZUSUBSPMEM(const std::string& period, bool exact);
bool ZAPZUSUBSPMEM(const Items& items, const std::string& period);

// DODPAR.MEM.
void CZYT_DOD_PAR();
bool SAVEDODPAR();

// The file of a store in the current data set's "00_ZA2" folder.
std::string store_file(std::string_view name);
// Forgets every cached store (a new data set, tests).
void reset_store_caches();

}  // namespace hr
