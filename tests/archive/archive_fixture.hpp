// An installation with drive A, the current data set holding the calendar group in C:\DANE\KAL\, and a scripted
// archive interface: questions answered by the first rule whose text occurs in the message (Esc otherwise), every
// message kept.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.hpp"
#include "catalog/catalog.hpp"
#include "catalog/opener.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/datasets/datasets.hpp"
#include "support/installation.hpp"

using rt::operator""_cp;

class TestUi : public hr::arc::ArchiveUi {
public:
    struct Rule {
        std::string text;  // code page 852
        int answer;
    };
    int ask(std::string_view message, const std::vector<std::string>& buttons) override {
        asked.emplace_back(message);
        if (on_ask) on_ask(message);
        if (std::optional<int> a = take_once(message)) return *a;
        for (Rule& r : rules)
            if (std::string_view(message).find(r.text) != std::string_view::npos) return r.answer;
        return buttons.empty() ? 1 : 0;
    }
    int choose(std::string_view message, const std::vector<std::string>& items, int) override {
        asked.emplace_back(message);
        lists.push_back(items);
        if (std::optional<int> a = take_once(message)) return *a;
        for (Rule& r : rules)
            if (std::string_view(message).find(r.text) != std::string_view::npos) return r.answer;
        return 1;
    }
    std::optional<Picked> pick(std::string_view message, const std::vector<hr::arc::PickItem>& items,
                               std::string_view) override {
        asked.emplace_back(message);
        picked_items = items;
        if (picks.empty()) return std::nullopt;
        Picked p = picks.front();
        picks.pop_front();
        return p;
    }
    bool backup_dialog(hr::arc::RunState& s, std::string_view title, const std::vector<std::string>&) override {
        dialogs.push_back({std::string(title), s.part, s.drive});
        if (cancel_dialogs > 0) {
            --cancel_dialogs;
            return false;
        }
        if (!drives.empty()) {
            s.drive = drives.front();
            drives.pop_front();
        }
        if (s.part == 1) s.compression = compression;
        return true;
    }
    std::optional<std::string> folder_form(std::string_view, std::string_view) override { return std::nullopt; }
    void progress(std::string_view, std::string_view, double, double) override {
        if (on_progress) on_progress();
    }
    void status(std::string_view) override {}
    void print(const hr::arc::Report& r) override { reports.push_back(r); }

    // The first one-shot rule whose text occurs in the message, used up.
    std::optional<int> take_once(std::string_view message) {
        for (auto it = once.begin(); it != once.end(); ++it)
            if (message.find(it->text) != std::string_view::npos) {
                const int a = it->answer;
                once.erase(it);
                return a;
            }
        return std::nullopt;
    }

    // Messages that contain the text.
    int count(const std::string& text) const {
        int n = 0;
        for (const std::string& m : asked) n += m.find(text) != std::string::npos;
        return n;
    }
    std::string joined() const {
        std::string all;
        for (const std::string& m : asked) all += rt::cp852_to_utf8(m) + "\n";
        return all;
    }

    struct Dialog {
        std::string title;
        int part;
        std::string drive;
    };
    std::vector<Rule> rules;
    std::deque<Rule> once;
    std::vector<std::string> asked;
    std::vector<std::vector<std::string>> lists;
    std::deque<Picked> picks;
    std::vector<hr::arc::PickItem> picked_items;
    std::vector<Dialog> dialogs;
    std::deque<std::string> drives;
    int cancel_dialogs = 0;
    int compression = 0;
    std::vector<hr::arc::Report> reports;
    std::function<void()> on_progress;
    std::function<void(std::string_view)> on_ask;
};

class ArchiveFixture : public InstallationFixture {
protected:
    static constexpr const char* kFolder = "C:\\DANE\\KAL\\";

    void SetUp() override {
        InstallationFixture::SetUp();
        rt::fs::make_dirs("A:\\");
        rt::fs::make_dirs(kFolder);
        hr::DataSetRecord& set = hr::dataset_state().current;
        set.set = 10;
        set.set_name = "Zestaw 10";
        set.set_group = "ODDZ";
        set.department = 1;
        set.classes = {{kFolder, 7, "Kalendarze firmy", "00_KAL"}};
        calendar = *hr::KELPDBF(171);
        days = *hr::KELPDBF(165);
        calendar_index = hr::KELPNTX(171).value_or(std::vector<std::string>{});
    }

    std::string in_folder(const std::string& name) const { return std::string(kFolder) + name; }
    // Bytes whose every block differs, so that a block put in another place would show.
    static std::string pattern(std::size_t n, int seed) {
        std::string s(n, '\0');
        for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 4096 * 13 + seed) & 0xFF);
        return s;
    }

    // A catalogue of the calendar group, as the group choice makes it.
    hr::arc::Catalogue calendar_catalogue() {
        TestUi ui;
        ui.rules = {{"Archiwacja zestawu danych", 1}};
        hr::arc::Catalogue c;
        EXPECT_TRUE(hr::arc::ARCHMODULE(ui, c, {"00_KAL"}));
        return c;
    }

    // A writer that lets each part take `capacity[part - 1]` bytes (unlimited past the list), then reports a full
    // medium.
    hr::arc::WriteFn capped(std::vector<long> capacity) {
        seen.clear();
        return [capacity, this](int fd, const char* p, std::size_t n) -> long {
            markers_held = markers_held && !hr::ISPATHFREE(kFolder);
            const long at = static_cast<long>(::lseek(fd, 0, SEEK_CUR));
            const std::size_t part = parts_seen(fd);
            long room = part <= capacity.size() ? capacity[part - 1] - at : static_cast<long>(n);
            if (room <= 0) {
                errno = ENOSPC;
                return -1;
            }
            return static_cast<long>(::write(fd, p, std::min(n, static_cast<std::size_t>(room))));
        };
    }
    // A writer onto a disk that holds `room` bytes in all (every file on drive A counts); `room` may grow meanwhile.
    hr::arc::WriteFn disk_of(const long& room) {
        return [&room, this](int fd, const char* p, std::size_t n) -> long {
            long used = 0;
            for (const auto& e : std::filesystem::directory_iterator(native("A:\\")))
                used += static_cast<long>(std::filesystem::file_size(e.path()));
            const long left = room - used;
            if (left <= 0) {
                errno = ENOSPC;
                return -1;
            }
            return static_cast<long>(::write(fd, p, std::min(n, static_cast<std::size_t>(left))));
        };
    }
    // The number of the part the descriptor writes: parts in the order their files first appear.
    std::size_t parts_seen(int fd) {
        struct stat st {};
        ::fstat(fd, &st);
        return seen.emplace(st.st_ino, seen.size() + 1).first->second;
    }
    std::map<ino_t, std::size_t> seen;
    // The calendar group backed up into A:\ARC_DOVU with the parts' capacities.
    hr::arc::Catalogue backup(std::vector<long> capacity = {}) {
        hr::arc::Catalogue c = calendar_catalogue();
        hr::arc::RunState s = hr::arc::ARCCONTROL(rt::Value("ARC_DOVU"));
        TestUi ui;
        ui.rules = {{"już istnieje"_cp, 1}};
        EXPECT_TRUE(hr::arc::ARCHIVE(ui, c, s, capped(std::move(capacity))));
        return c;
    }

    bool markers_held = true;
    std::string calendar, days;
    std::vector<std::string> calendar_index;
};
