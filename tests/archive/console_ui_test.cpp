// The archive's dialogs on the headless console: the groups of a selective backup or restore marked one by one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_ui.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"

namespace {

namespace key = rt::key;

TEST(ArchiveConsoleUi, EveryGroupCanBeMarked) {
    rt::HeadlessConsole hc;
    rt::ConsoleInstall install(hc.console());
    hr::arc::ConsoleArchiveUi ui;
    // Twelve groups (values of two digits) and a heading line between them that cannot be marked.
    std::vector<hr::arc::PickItem> items;
    std::vector<int> all;
    for (int i = 1; i <= 13; ++i) {
        items.push_back({"Grupa " + std::to_string(i), i != 4});
        if (i != 4) all.push_back(i);
    }
    for (int i = 1; i <= 13; ++i) hc.input().push_keys({key::Space, key::Down});
    hc.input().push_keys({key::Enter});
    const auto picked = ui.pick("Wybierz grupy", items, "");
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->marked, all);
}

}  // namespace
