// The one modal wait: resizes never answer, deadlines run on the console clock, bound keys run, the mouse names
// the view under it.
#include "runtime/console/modal_loop.hpp"

#include <gtest/gtest.h>

#include "runtime/console/headless.hpp"

namespace {

using namespace rt;

TEST(ModalLoop, AResizeRepaintsAndTheWaitGoesOnToItsDeadline) {
    struct Case {
        const char* what;
        double seconds;  // 0: without limit
        bool key_after;  // a key comes 2 s after the resize
        int expect_key;
        std::int64_t expect_ms;  // clock when the wait returned
    } cases[] = {
        {"timed, nothing typed: the whole wait", 5, false, 0, 5000},
        {"timed, a key after the resize", 5, true, 'x', 3000},
        {"without limit: the key, not the resize", 0, true, 'x', 3000},
    };
    for (const auto& cs : cases) {
        HeadlessConsole h;
        const std::int64_t start = h.clock().now_ms();
        h->set_last_key('q');
        h.input().push_pause(1000);
        h.input().push_resize(30, 100);
        if (cs.key_after) {
            h.input().push_pause(2000);
            h.input().push_key('x');
        }
        ModalLoop loop(h.console());
        int repaints = 0;
        loop.on_resize = [&] { ++repaints; };
        ModalEvent e = cs.seconds > 0 ? loop.next_within(cs.seconds) : loop.next();
        EXPECT_EQ(e.key, cs.expect_key) << cs.what;
        EXPECT_EQ(h.clock().now_ms() - start, cs.expect_ms) << cs.what;
        EXPECT_EQ(repaints, 1) << cs.what;
        EXPECT_EQ(h->screen_rows(), 30) << cs.what;
        // LASTKEY is the key taken, never the resize.
        EXPECT_EQ(h->last_key(), cs.expect_key ? cs.expect_key : 'q') << cs.what;
    }
}

TEST(ModalLoop, BoundKeysRunHereOrComeBackToThePiece) {
    HeadlessConsole h;
    std::vector<std::string> calls;
    h->set_key(key::F5, [&](const KeyCallContext& ctx) { calls.push_back(ctx.proc); });
    h->set_key(key::PgDn, [&](const KeyCallContext&) { calls.push_back("Ctrl+C"); });
    h.input().push_keys({key::F5, key::PgDn});
    h.input().push_key(key::PgDn, ModCtrl);
    h.input().push_key(key::Enter);
    ModalLoop loop(h.console());
    loop.context.proc = "LISTA";
    EXPECT_EQ(loop.next().key, key::PgDn);  // F5 ran; PgDn without Ctrl is not Ctrl+C
    EXPECT_EQ(loop.next().key, key::Enter);
    EXPECT_EQ(calls, (std::vector<std::string>{"LISTA", "Ctrl+C"}));

    h.input().push_key(key::F5);
    loop.run_key_blocks = false;
    EXPECT_EQ(loop.next().key, key::F5);
    EXPECT_TRUE(loop.is_bound(key::F5));
}

TEST(ModalLoop, TheMouseNamesTheTopmostViewUnderIt) {
    HeadlessConsole h;
    ModalLoop loop(h.console());
    int list = loop.add_view({5, 10, 14, 40});
    int button = loop.add_view({12, 20, 12, 27});  // drawn over the list
    struct Case {
        int row, col, view, vrow, vcol;
    } cases[] = {{6, 11, list, 1, 1}, {12, 22, button, 0, 2}, {12, 30, list, 7, 20}, {2, 2, -1, 2, 2}};
    for (const auto& cs : cases) {
        h.input().push_pause(600);  // no double clicks
        h.input().push_mouse(key::LeftDown, cs.row, cs.col);
        ModalEvent e = loop.next();
        EXPECT_EQ(e.key, key::LeftDown);
        EXPECT_EQ(e.view, cs.view) << cs.row << "," << cs.col;
        EXPECT_EQ(e.row, cs.vrow);
        EXPECT_EQ(e.col, cs.vcol);
    }
}

}  // namespace
