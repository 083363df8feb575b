// The bank-transfer standards: the fixed table of the 34 transfer-file formats with their writers, and the bank
// assignments kept in STDBANK.CFG (bank number -> {standard name, default export folder}).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

// The variant of a writer that serves several standards.
enum class WriterVariant {
    plain,
    cp1250,     // Multicash 1250
    pl,         // MultiCash+ with "PL" before both accounts
    beta,       // payer account without its check digits
    bre,        // extension "BRE"
    no_polish,  // plain ASCII (MC-bez PL, VideoTel bez PL, INTEGRUM-bez PL)
    millenet,   // VT-MilleNet
    ipko,       // VideoTel iPKO
    uni,        // Minibank-UNI
};

// What a writer gets besides the list: its standard (for messages) and the export's mode and extra argument.
struct WriterCall {
    std::string standard;
    WriterVariant variant = WriterVariant::plain;
    rt::Value mode;
    rt::Value extra;
};

// A writer: (transfers, written count) -> whether the file was written.
using TransferWriter = bool (*)(const rt::Value& transfers, int& count, const WriterCall& call);

struct BankStandard {
    std::string name;         // code page 852
    const char* writer_name;  // the writer's name as called by name
    TransferWriter writer;
    WriterVariant variant;
};

// The 34 standards in their order.
const std::vector<BankStandard>& bank_standards();
// The first standard whose name begins with `name` (nullptr when none).
const BankStandard* find_standard(std::string_view name);

// The placeholder of an empty assignment list: "Bez   " -> {"konwersji", ""}.
rt::Value bank_placeholder();
// The install path of the assignments.
inline constexpr const char* kStdBankFile = "\\TQ\\INSTAL\\STDBANK.CFG";

// The assignments as they stand (a DICT array).
const rt::Value& bank_assignments();

void ABANKINIT();
// The assigned standard's name; nullopt when the bank has none.
std::optional<std::string> ABANKSCAN(std::string_view bank);
// The assigned standard of the table; nullptr when none.
const BankStandard* ABANKBLSCAN(std::string_view bank);
// The assigned default export folder; nullopt when the bank has none.
std::optional<std::string> ABANKPATHSCAN(std::string_view bank);
// Stores {standard, folder} for the bank (the placeholder goes); the replaced pair, NIL when new.
rt::Value ABANKPUT(std::string_view bank, const rt::Value& value);
// Removes the bank (the placeholder comes back when none is left); the removed pair, NIL when absent.
rt::Value ABANKREMOVE(std::string_view bank);
// Writes the assignments to STDBANK.CFG (a temporary file renamed over it, under the settings files' lock).
bool ABANKWRITE();
// Some transfer's payer account (item 4) begins with an assigned bank number.
bool ISCONVER(const rt::Value& transfers);
// The 34 names in table order.
std::vector<std::string> APODPCNV();

// Runs the writer of the standard assigned to the bank of the first transfer; false when there is none.
bool run_assigned_writer(const rt::Value& transfers, int& count, const rt::Value& mode = {},
                         const rt::Value& extra = {});

void register_transfer_functions(rt::FunctionRegistry& r);

}  // namespace hr
