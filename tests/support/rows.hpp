// Rows the tests put into the tables they set up: one way to append a row, whatever the fixture.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <utility>

#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/value.hpp"

namespace testsupport {

// Appends a row of (field name, value) pairs to a work area through its indexes, commits and unlocks it; the area
// stays on the new row.
template <typename Fields>
void append_row(rt::dbf::WorkArea& wa, const Fields& fields) {
    ASSERT_TRUE(wa.append_blank()) << wa.alias();
    for (const auto& [name, value] : fields) wa.put(std::string_view(name), value);
    wa.commit();
    wa.unlock_all();
}

// The same into the open table of an alias.
template <typename Fields>
void append_row(std::string_view alias, const Fields& fields) {
    rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
    const int area = ws.area_of(alias);
    ASSERT_NE(area, 0) << alias << " is not open";
    append_row(ws.area(area), fields);
}

using FieldList = std::initializer_list<std::pair<std::string_view, rt::Value>>;
inline void append_row(rt::dbf::WorkArea& wa, FieldList fields) { append_row<FieldList>(wa, fields); }
inline void append_row(std::string_view alias, FieldList fields) { append_row<FieldList>(alias, fields); }

}  // namespace testsupport
