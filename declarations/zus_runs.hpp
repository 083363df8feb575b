// The runs of the insurance forms: the current employee (or a chosen group, or chosen family members) filled,
// corrected on the pages and written as one KEDU file. Each run leaves the employee, history, disability and
// family tables on the orders and records it found, whichever way it ends (an error included), and removes the
// temporary index of its pick list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "declarations/kedu_export.hpp"
#include "declarations/zus_forms.hpp"
#include "runtime/console/console.hpp"

namespace hr {

// The values of the form run in progress, which the fill block and the block writers of that run use.
struct ZusRun {
    ZuaForm zua;
    ZzaForm zza;
    ZwuaForm zwua;
    ZcnaForm zcna;
    std::vector<ZcnaMember> members;
    bool identifier = false;
};
// The innermost run; a run-time error outside every run.
ZusRun& current_zus_run();
// Makes `run` the current one for its scope.
class ZusRunScope {
public:
    explicit ZusRunScope(ZusRun& run);
    ~ZusRunScope();
    ZusRunScope(const ZusRunScope&) = delete;
    ZusRunScope& operator=(const ZusRunScope&) = delete;
};

// ZUSZUA: without `no_question` the user chooses the current employee or a group.
void ZUSZUA(rt::Console& c, bool no_question = false);
void ZUSZZA(rt::Console& c);
// Also stores the employee's record number in CONTAINER slot 2.
void ZUSZWUA(rt::Console& c);
void ZUSZCNA(rt::Console& c);

// True when the payer block names the payer (NIP, REGON or PESEL of the payer's parameters). Otherwise the clerk
// is told that the block will be empty, before any file is asked for, and chooses whether to go on.
bool payer_named_or_accepted(rt::Console& c, const FormSection<9>& payer);

// The block writers KEDUALL uses, over the current run.
void install_zus_block_writers();

// The forms written without their pages, as if each dialog were accepted as it opens (the support tool): ZUA for
// the employees' records in that order (registration, " zgłoszenie ", the identifier box as given, today's date);
// ZZA, ZWUA and ZCNA for the one employee, ZCNA with the family rows given (record numbers). The file is
// path + ".xml", written as KEDUALL writes it. The employee table must be open.
bool write_zus_without_pages(std::string_view form_code, const std::string& path,
                             const std::vector<std::uint32_t>& employees, bool identifier,
                             const std::vector<std::uint32_t>& family, KeduUi& ui);

// The family rows of an employee in the family order (record numbers).
std::vector<std::uint32_t> family_rows(std::string_view employee);

}  // namespace hr
