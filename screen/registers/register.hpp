// The register callback interface: everything the register engine (engine.hpp) needs to know about one register's
// table. A register is registered under its code at start-up, explicitly, like the functions found by name; the
// engine resolves the code when it starts. docs/registers.md shows a whole register.
//
// Every slot receives the engine's value array by reference (`values`): NIL when the engine starts, replaced by
// fill(), edited by form(), read by write(). A nested engine has its own.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr {

// The ten callback slots, in the order of the engine's AM_P names.
enum class Slot { Row, Search, Group, Header, BarSetup, Write, Fill, Form, Check, Delete };
inline constexpr int kSlotCount = 10;

// The callback name of a slot: its prefix ("Ds_", "Szuk", "grup", "nag", "Str_", "Rp_", "Us_", "Gt_", "Sp_", "Kas_")
// followed by the register code.
std::string callback_name(Slot slot, std::string_view code);

class RegisterCallbacks {
public:
    virtual ~RegisterCallbacks() = default;

    // Which slots the register supplies. A slot that an enabled action can reach must be supplied: the engine
    // refuses to start otherwise (a run-time error naming the register code and the callback).
    virtual bool supplies(Slot slot) const = 0;

    // Ds_: draws the current record at screen row `row`. mode 'S' page drawing (highlight false), 'Z' the cursor
    // row highlighted (true) or released (false), 'D' the row of a record just added.
    virtual void row(int row, char mode, bool highlight, rt::Value& values);
    // Szuk: asks for a search value and positions the table on the found record (mode 'S').
    virtual void search(int row, rt::Value& values);
    // grup: "Grupa"; may change the order, scope or filter.
    virtual void group(rt::Value& values);
    // nag: the register's frame and column heads (at start, and when the list turns out empty).
    virtual void header(rt::Value& values);
    // Str_: 'M' before the key bar first shows, 'S' on F10; adjusts AM_K (0 hides an item, a text renames it).
    virtual void bar_setup(char mode, rt::Value& values);
    // Rp_: writes the fields (and dependent rows) from the value array; mode 'D' after an append, 'A' inside the
    // update; the record is locked.
    virtual void write(char mode, rt::Value& values);
    // Us_: replaces the value array: blank values for 'D', the record's values for 'A'.
    virtual void fill(char mode, rt::Value& values);
    // Gt_: the form over the value array; leaving it with Esc leaves the last key 27.
    virtual void form(int row, char mode, rt::Value& values);
    // Sp_: true accepts the values (mode 'D' or 'A').
    virtual bool check(char mode, rt::Value& values);
    // Kas_: true allows deleting the current record (mode 'K').
    virtual bool may_delete(int row, rt::Value& values);
};

// A register whose slots are the functions registered by name under the callback names (DS_PRACOW, SZUKPRACOW ...):
// a slot is supplied when its function is registered at the time of asking.
class NamedRegister : public RegisterCallbacks {
public:
    explicit NamedRegister(std::string code) : code_(std::move(code)) {}
    bool supplies(Slot slot) const override;
    void row(int row, char mode, bool highlight, rt::Value& values) override;
    void search(int row, rt::Value& values) override;
    void group(rt::Value& values) override;
    void header(rt::Value& values) override;
    void bar_setup(char mode, rt::Value& values) override;
    void write(char mode, rt::Value& values) override;
    void fill(char mode, rt::Value& values) override;
    void form(int row, char mode, rt::Value& values) override;
    bool check(char mode, rt::Value& values) override;
    bool may_delete(int row, rt::Value& values) override;

private:
    std::string code_;
};

// Calls the function registered under `name` with up to three arguments and the value array by reference as the
// fourth (written back). An unknown name is the run-time error of a missing callback.
rt::Value call_callback(std::string_view name, std::vector<rt::Value> args, rt::Value& values);

// Raises the run-time error of a callback the register does not supply: BASE/1001 with the callback's name as the
// operation and the register code as the argument.
[[noreturn]] void missing_callback(std::string_view name, std::string_view code);

// The registers by code (case-insensitive, blanks trimmed). Adding a code that is taken throws std::logic_error.
void add_register(std::string_view code, std::shared_ptr<RegisterCallbacks> callbacks);
// A NamedRegister under the code.
void add_named_register(std::string_view code);
bool remove_register(std::string_view code);
// nullptr when unknown.
std::shared_ptr<RegisterCallbacks> find_register(std::string_view code);
// No register (a fresh process's state).
void reset_registers();

}  // namespace hr
