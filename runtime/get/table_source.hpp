// A browse over a work area: the rows are the area's records in its controlling order, with its filter and the
// hidden deleted records, as its own skipping gives them. Scope the rows further with ConditionSource.
#pragma once

#include "runtime/dbf/workarea.hpp"
#include "runtime/get/browse.hpp"

namespace rt {

class TableSource final : public BrowseSource {
public:
    explicit TableSource(dbf::WorkArea& area) : area_(area) {}
    void go_top() override { area_.go_top(); }
    void go_bottom() override { area_.go_bottom(); }
    long skip(long n) override;
    bool empty() override;
    dbf::WorkArea& area() { return area_; }

private:
    dbf::WorkArea& area_;
};

}  // namespace rt
