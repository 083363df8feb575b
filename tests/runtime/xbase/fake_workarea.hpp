// A small in-memory stand-in for the table layer: named areas with fields and one current record each.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/xbase/workarea_access.hpp"

namespace xbtest {

class FakeWorkAreas : public rt::WorkAreaAccess {
public:
    struct Area {
        std::string alias;
        std::vector<std::string> names;
        std::vector<rt::Value> record;
    };

    // Opens (or replaces) a table in `area`; the generation changes as on a real USE.
    void use(int area, std::string alias, std::vector<std::string> names, std::vector<rt::Value> record) {
        areas_[area] = Area{std::move(alias), std::move(names), std::move(record)};
        bump_generation();
    }
    void close(int area) {
        areas_.erase(area);
        bump_generation();
    }
    Area& at(int area) { return areas_.at(area); }

    int current_area() const override { return current_; }
    int area_of_alias(std::string_view alias) const override {
        for (const auto& [n, a] : areas_)
            if (a.alias == alias) return n;
        return 0;
    }
    int field_slot(int area, std::string_view name) const override {
        ++lookups;
        auto it = areas_.find(area);
        if (it == areas_.end()) return -1;
        for (std::size_t i = 0; i < it->second.names.size(); ++i)
            if (it->second.names[i] == name) return static_cast<int>(i);
        return -1;
    }
    void read_field(int area, int slot, rt::Value& out) override { out = areas_.at(area).record.at(slot); }
    void write_field(int area, int slot, const rt::Value& v) override { areas_.at(area).record.at(slot) = v; }
    int select_area(int area) override {
        int prev = current_;
        current_ = area;
        return prev;
    }

    mutable int lookups = 0;

private:
    std::map<int, Area> areas_;
    int current_ = 1;
};

}  // namespace xbtest
