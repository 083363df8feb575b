// What the personnel prints share: fields of the open tables by alias, dates and numbers as the prints write them,
// the tables and function keys a print puts back, a print's own temporary index, and the run of a print through the
// print-call wrapper.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/area_state.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/order.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/screen_helpers.hpp"

namespace hr::prints {

rt::dbf::Workspace& ws();
// A field of the current record (NIL, "", an empty date or 0 without the table, the field or a record).
rt::Value field(rt::dbf::WorkArea* wa, std::string_view name);
std::string text(rt::dbf::WorkArea* wa, std::string_view name);
std::string trimmed(rt::dbf::WorkArea* wa, std::string_view name);
rt::Date date(rt::dbf::WorkArea* wa, std::string_view name);
double number(rt::dbf::WorkArea* wa, std::string_view name);

std::string dtoc(rt::Date d);
std::string pictured(const rt::Value& v, std::string_view picture);
std::string num(double v, int width, int dec, std::string_view picture);
// The text of a CONTAINER slot ("" when it holds none).
std::string slot_text(int slot);
rt::Value texts(const std::vector<std::string>& lines);

// The selected work area and each named table's order and record come back when the guard goes.
class TablesKept {
public:
    explicit TablesKept(std::initializer_list<std::string_view> aliases);
    ~TablesKept();
    TablesKept(const TablesKept&) = delete;
    TablesKept& operator=(const TablesKept&) = delete;

private:
    AreaState selected_;
    std::vector<AreaState> kept_;
};

// F2..F12 unbound while a print's dialog runs (their macros would type into its fields), bound back after.
class FunctionKeysCleared : public KeysSetAside {
public:
    FunctionKeysCleared();
};

// A print's temporary index over the selected work area, made in a file of its own (unique to the process,
// created exclusively) with the conditions as code; it controls the area while the guard lives and is dropped and
// erased when it goes, whatever way the print ends.
class PrintIndex {
public:
    PrintIndex(const std::string& key, std::function<bool()> condition);
    ~PrintIndex();
    PrintIndex(const PrintIndex&) = delete;
    PrintIndex& operator=(const PrintIndex&) = delete;
    bool built() const { return !file_.empty(); }
    const std::string& file() const { return file_; }

private:
    int area_ = 0;
    std::string file_;
};

// One radio button of a dialog's group held in `var`: chosen when it is `value`; choosing it redraws `fields`.
BGetRef radio_field(int& var, int value, int row, int col, std::string label, const FormFields& fields);

// The routine run through the print-call wrapper CALLPRINT with the preview flag; what it printed (0 when nothing or
// when the wrapper could not run it).
int run_print(bool preview, const std::function<int()>& routine);

// The form template at `path` printed by the form printer W_FORM; false when it printed nothing (it said
// why: the template missing, the printer refused).
bool print_form(const std::string& path);

}  // namespace hr::prints
