// The report run: the destination menu WYDRUK, the run of one report on a destination (WYDRUK0), the generic record
// loop (WYDRUKUJ) with the report's own routines found by name from the report code NZ ("WGLO" + NZ, "WNAG" + NZ,
// "WLIN" + NZ, "WKON" + NZ), page breaks, the paper prompt, the closing footer and the standard page head.
//
// The run variables T, LW, LS, LP, NZ, ZBS and TWYB are PRIVATEs of WYDRUK0: the report's routines read and change
// them by name. Optional variables a caller may declare: poczwydr, skipwydr (function names), niedrukkom, czynrstr,
// CZYM_DRUK (a function name or a block that prints instead of WYDRUKUJ), CZYM_PRZEG (the preview's), and the
// switches czy_ekr, czy_druk, czy_zb, czy_xml, czy_excel, czy_prn that take destinations off the menu.
#pragma once

#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr {

// ---- the report key: where a report was started from

struct CallSite {
    std::string name;
    int line = 0;
};
// Kept by the functions that lead to a report (register prints, print dispatchers, menu actions) for their extent.
class ReportCaller {
public:
    explicit ReportCaller(std::source_location where = std::source_location::current());
    ~ReportCaller();
    ReportCaller(const ReportCaller&) = delete;
    ReportCaller& operator=(const ReportCaller&) = delete;
};
// The function's own name out of a compiler's signature ("bool hr::print_list(int)" -> "print_list").
std::string function_name_of(std::string_view signature);
// The sites kept by ReportCaller, innermost first.
std::vector<CallSite> report_callers();
// The key: the report name (when text) followed by name + "-" + line + "-" for each site, the last "-" left out.
std::string report_key(const rt::Value& report_name, const std::vector<CallSite>& sites);

// ---- the destination menu

struct WydrukArgs {
    rt::Value export_block{};           // a block: the caller's own export destination
    rt::Value export_label{};           // its label (default "Eksport")
    rt::Value report_name{};            // the report's name (text) for its printer configuration
    rt::Value* preselection = nullptr;  // {code, printer}: that destination at once, by reference
};
// WYDRUK: true when at least one destination ran, false when the menu was left without any.
bool WYDRUK(const WydrukArgs& a = {}, std::source_location where = std::source_location::current());
// The same with the calling sites given (the by-name call: the procedure frames of its callers).
bool WYDRUK(const WydrukArgs& a, std::vector<CallSite> callers);
// The labels the menu offers now, in its order (the czy_ switches, the export block, print files here).
std::vector<std::string> destination_labels(const WydrukArgs& a);
// The key of the menu open now ("" outside it).
const std::string& current_report_key();

// ---- the run

void WYDRUK0(const rt::Value& report_name);
void WYDRUKUJ(const rt::Value& scope, const rt::Value& document_name);
bool SPR_STRONY(int lines_needed = 0, std::optional<int> line = {});
bool POCZDR();
void KONDR(const rt::Value& completed);
bool PAPIER();
bool PRNREADY(std::string_view port);
void KOMESC();
void N_POCZ(int width, const rt::Value& title1, const rt::Value& title2, const rt::Value& title3);
// SETCARGODR: a value other than NIL replaces the report cargo; the previous one comes back.
rt::Value SETCARGODR(const rt::Value& value);
rt::Value& report_cargo();
// KTOREIND(): saves the current work area, its order and its index files; KTOREIND(.T.) restores them, forgets
// them and erases TMPfhs.NTX of the current folder. With nothing saved the restoring form does nothing.
void KTOREIND(bool restore);

// JAKIFILTR: the description of the report's record filter (lines), printed by N_POCZ.
const std::vector<std::string>& JAKIFILTR();
void JAKIFILTR(std::vector<std::string> lines);
void clear_filter_description();

// The module title of page heads (GCFGNSSS, not trimmed) and the firm's name line n (7 to 9) of the data set.
std::string report_module_title();
std::string report_firm_line(int n);

// A fresh process's state of the run module.
void reset_report_run();

// NZ of a new run: the text variable ZBS, else the variable NT, else NIL.
rt::Value report_code();
// The print (or the preview) of the report can run: its hook (CZYM_DRUK, CZYM_PRZEG) is a block or names a
// function that exists, or, without a hook, every routine the record loop calls exists for the code of a new run.
// A report whose part of the system is not built yet has neither.
bool report_can_run(bool preview);
// TWYB after the start hook says the run is cancelled ("R" or Esc); it is left as "R".
bool run_cancelled();

// Helpers of the run: run variables by name, a hook by name.
double run_number(std::string_view name, double def = 0);
void set_run_number(std::string_view name, double v);
void call_hook(std::string_view name);
// The per-report routine prefix + NZ, called with the arguments and the cargo by reference.
void call_report_routine(std::string_view prefix, std::vector<rt::Value> args = {});

}  // namespace hr
