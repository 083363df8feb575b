// A register written as a typed row and a table of callbacks (docs/registers.md shows a whole one).
//
// The row type names each of its fields once, with the field's slot in the engine's value array (1-based, as the
// callbacks by name and their expressions count them):
//
//     struct Member {
//         std::string surname;
//         rt::Date birth;
//         double fte = 0;
//         void slots(auto&& slot) {
//             slot(15, surname, 31);   // text, padded to 31 when read back
//             slot(17, birth);         // date
//             slot(6, fte, 3);         // number shown with 3 decimals
//         }
//     };
//
// (an int, a bool and a one-letter char take a slot alone: slot(4, type)), and the engine's value array goes in
// and out of it through row_values()/row_of() alone. The callbacks that edit a record (fill, form, check, write)
// receive the row; the others draw from the table.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/format/strings.hpp"
#include "runtime/get/get.hpp"
#include "screen/registers/register.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

// Makes a register's callbacks callable by name under their callback names (DS_RODZ, SZUKRODZ ...), for the
// expressions and the AM_P redirections that call them so: each takes the arguments the engine gives a callback by
// name and the value array by reference as the fourth. Only the slots the register supplies.
void add_callback_functions(rt::FunctionRegistry& r, std::string_view code, std::shared_ptr<RegisterCallbacks> cb);

// The size of a fresh value array.
inline constexpr std::size_t kValueSlots = 30;

namespace row_slots {

// Writes each field into its slot; the array grows to reach a slot.
struct Writer {
    rt::Array& a;
    rt::Value& at(std::size_t n) {
        if (a.size() < n) a.resize(n);
        return a[n - 1];
    }
    void operator()(std::size_t n, const std::string& v, int = 0) { at(n) = rt::Value(v); }
    void operator()(std::size_t n, const rt::Date& v) { at(n) = rt::Value(v); }
    void operator()(std::size_t n, const double& v, int decimals) { at(n) = rt::Value::number(v, decimals); }
    void operator()(std::size_t n, const int& v) { at(n) = rt::Value::integer(v); }
    void operator()(std::size_t n, const bool& v) { at(n) = rt::Value(v); }
    void operator()(std::size_t n, const char& v) { at(n) = rt::Value(std::string(1, v)); }
};

// Reads each field from its slot: a slot that is missing or of another type gives blanks (padded to the width),
// 0, the empty date, false or a blank.
struct Reader {
    const rt::Array& a;
    const rt::Value& at(std::size_t n) const {
        static const rt::Value nil;
        return n >= 1 && n <= a.size() ? a[n - 1] : nil;
    }
    void operator()(std::size_t n, std::string& v, int width = 0) const {
        v = at(n).is_text() ? at(n).text() : std::string();
        if (width > 0) v = rt::fmt::padr(v, width);
    }
    void operator()(std::size_t n, rt::Date& v) const { v = at(n).is_date() ? at(n).date() : rt::Date(); }
    void operator()(std::size_t n, double& v, int) const { v = at(n).is_number() ? at(n).number() : 0; }
    void operator()(std::size_t n, int& v) const { v = at(n).is_number() ? static_cast<int>(at(n).number()) : 0; }
    void operator()(std::size_t n, bool& v) const { v = at(n).is_logical() && at(n).logical(); }
    void operator()(std::size_t n, char& v) const {
        v = at(n).is_text() && !at(n).text().empty() ? at(n).text()[0] : ' ';
    }
};

}  // namespace row_slots

// Writes the row's fields into their slots of `values`, leaving the other slots as they are; a value that is not
// an array becomes a fresh one first.
// A row with a whole array form of its own (to_array(), assign_from(array)) goes in and out through it instead.
template <class Row>
concept OwnArrayRow = requires(const Row& r, Row& w, const rt::Value& v) {
    { r.to_array() } -> std::same_as<rt::Value>;
    w.assign_from(v);
};

template <class Row>
void store_row(Row row, rt::Value& values) {
    if constexpr (OwnArrayRow<Row>) {
        values = row.to_array();
    } else {
        if (!values.is_array()) values = rt::Value::array(kValueSlots);
        row.slots(row_slots::Writer{values.array_items()});
    }
}

// A fresh value array holding the row.
template <class Row>
rt::Value row_values(const Row& row) {
    rt::Value v;
    store_row(row, v);
    return v;
}

// The row held by `values`; a value that is not an array gives the row type's defaults.
template <class Row>
Row row_of(const rt::Value& values) {
    Row row;
    if constexpr (OwnArrayRow<Row>) {
        row.assign_from(values);
    } else if (values.is_array()) {
        row.slots(row_slots::Reader{values.array_items()});
    }
    return row;
}

// Form fields over a row's fields (the row outlives the form).
rt::GetSetBlock field_block(std::string& field);
rt::GetSetBlock field_block(rt::Date& field);
rt::GetSetBlock field_block(double& field, int decimals);
rt::GetSetBlock field_block(int& field);

// The callbacks of a register with the row type Row, one per slot in the order of Slot; an empty one is a slot
// the register does not supply. The row number is the screen row; mode as RegisterCallbacks describes.
template <class Row>
struct RowCallbacks {
    std::function<void(int row, char mode, bool highlight)> row;  // Ds_: draws the current record
    std::function<void(int row)> search;                          // Szuk
    std::function<void()> group;                                  // grup
    std::function<void()> header;                                 // nag
    std::function<void(char mode)> bar_setup;                     // Str_
    std::function<void(char mode, Row&)> write;                   // Rp_: into the locked record; may settle fields
    std::function<Row(char mode)> fill;                           // Us_: blank ('D') or the record's ('A')
    std::function<void(int row, char mode, Row&)> form;           // Gt_: Esc leaves the last key 27
    std::function<bool(char mode, const Row&)> check;             // Sp_
    std::function<bool(int row)> may_delete;                      // Kas_
};

// The engine's face of a typed register: the value array goes into the row before a callback that takes it and
// back after the form and the write.
template <class Row>
class TypedRegister final : public RegisterCallbacks {
public:
    explicit TypedRegister(RowCallbacks<Row> cb) : cb_(std::move(cb)) {}

    bool supplies(Slot slot) const override {
        switch (slot) {
            case Slot::Row: return static_cast<bool>(cb_.row);
            case Slot::Search: return static_cast<bool>(cb_.search);
            case Slot::Group: return static_cast<bool>(cb_.group);
            case Slot::Header: return static_cast<bool>(cb_.header);
            case Slot::BarSetup: return static_cast<bool>(cb_.bar_setup);
            case Slot::Write: return static_cast<bool>(cb_.write);
            case Slot::Fill: return static_cast<bool>(cb_.fill);
            case Slot::Form: return static_cast<bool>(cb_.form);
            case Slot::Check: return static_cast<bool>(cb_.check);
            case Slot::Delete: return static_cast<bool>(cb_.may_delete);
        }
        return false;
    }
    void row(int r, char mode, bool highlight, rt::Value&) override { cb_.row(r, mode, highlight); }
    void search(int r, rt::Value&) override { cb_.search(r); }
    void group(rt::Value&) override { cb_.group(); }
    void header(rt::Value&) override { cb_.header(); }
    void bar_setup(char mode, rt::Value&) override { cb_.bar_setup(mode); }
    void write(char mode, rt::Value& values) override {
        Row written = row_of<Row>(values);
        cb_.write(mode, written);
        store_row(written, values);
    }
    void fill(char mode, rt::Value& values) override { values = row_values(cb_.fill(mode)); }
    void form(int r, char mode, rt::Value& values) override {
        Row edited = row_of<Row>(values);
        cb_.form(r, mode, edited);
        store_row(edited, values);
    }
    bool check(char mode, rt::Value& values) override { return cb_.check(mode, row_of<Row>(values)); }
    bool may_delete(int r, rt::Value&) override { return cb_.may_delete(r); }

private:
    RowCallbacks<Row> cb_;
};

template <class Row>
std::shared_ptr<RegisterCallbacks> typed_register(RowCallbacks<Row> cb) {
    return std::make_shared<TypedRegister<Row>>(std::move(cb));
}

}  // namespace hr
