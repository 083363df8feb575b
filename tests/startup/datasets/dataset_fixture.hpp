// An installation for the data-set tests, built through the catalogue and the opener: the install tables in
// \TQ\INSTAL\, data folders under \TQ\, the module parameter file where a set needs it, messages and pick lists
// collected (the lists answered from a queue).
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "catalog/catalog_fixture.hpp"
#include "common/alert_hook.hpp"
#include "runtime/xbase/memfile.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/datasets/register.hpp"
#include "startup/state.hpp"
#include "startup/stores/stores.hpp"
#include "startup/users/user.hpp"
#include "support/rows.hpp"

class DataSetFixture : public CatalogFixture {
protected:
    struct Asked {
        std::string title;
        std::vector<std::string> items;
        int initial;
    };

    void SetUp() override {
        CatalogFixture::SetUp();
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        hr::set_choice_hook([this](std::string_view t, const std::vector<std::string>& items, int i) {
            asked.push_back({std::string(t), items, i});
            if (answers.empty()) return 0;
            int a = answers.front();
            answers.pop_front();
            return a;
        });
        for (int id : {3, 20, 21, 22, 23, 24}) make_table(id);
        // The personnel module with user " 0" logged in, as the program has them when the data set is chosen.
        hr::USER_SYSTEM(6);
        hr::LoggedUser u;
        u.number = " 0";
        hr::H_SETGET(u);
    }

    using Fields = std::vector<std::pair<const char*, rt::Value>>;

    static void make_table(int id) {
        ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "AE"));
        hr::KELPCLOSE(id);
    }
    static void append(int id, const Fields& fields) {
        ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "E"));
        testsupport::append_row(ws().current(), fields);
        hr::KELPCLOSE(id);
    }
    static rt::Value n(int v) { return rt::Value::integer(v); }

    static void add_user(const std::string& nr, const std::string& sets, const std::string& groups) {
        append(3, {{"NR_UZYTK", rt::Value(nr)},
                   {"SETS", rt::Value(sets)},
                   {"GROUPS", rt::Value(groups)},
                   {"AKTYWNY", rt::Value(true)}});
    }
    static void add_department(int group, const std::string& set_group, const std::string& name = "Biuro") {
        append(23, {{"SETGROUP", rt::Value(set_group)},
                    {"NAME", rt::Value(name)},
                    {"GROUP", n(group)},
                    {"NAZWA1", rt::Value("Firma " + set_group)},
                    {"NIP", rt::Value("1234563218")},
                    {"WALUTA", rt::Value("PLN")},
                    {"PATH", rt::Value("\\TQ\\" + set_group)}});
    }
    static void add_class(int number, const std::string& type, const std::string& path) {
        append(22, {{"CLASS", n(number)},
                    {"NAME", rt::Value("Klasa " + type)},
                    {"TYPE", rt::Value(type)},
                    {"PATH", rt::Value(path)}});
    }
    // A set with class "00_ZA2" in `folder` (class number = set * 10) and the module parameter file there.
    static void add_set(int set, const std::string& name, const std::string& set_group, const std::string& systems,
                        const std::string& folder, bool parameter_file = true) {
        append(20, {{"SET", n(set)},
                    {"NAME", rt::Value(name)},
                    {"SYSTEMS", rt::Value(systems)},
                    {"SETGROUP", rt::Value(set_group)}});
        add_class(set * 10, "00_ZA2", folder);
        append(21, {{"SET", n(set)}, {"CLASS", n(set * 10)}, {"TYPE", rt::Value("00_ZA2")}});
        rt::fs::make_dirs(folder);
        if (parameter_file) rt::write_mem_file(rt::fs::native_path(folder + "\\DEZAMEM.MEM"), {});
    }

    std::vector<std::string> alerts;
    std::vector<Asked> asked;
    std::deque<int> answers;
};
