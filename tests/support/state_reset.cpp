#include "support/state_reset.hpp"

#include <gtest/gtest.h>

#include "runtime/state/state_reset.hpp"

namespace testsupport {

namespace {

class StateReset : public ::testing::EmptyTestEventListener {
public:
    explicit StateReset(void (*reset)()) : reset_(reset) {}
    // After the fixture's TearDown and destructor, so what a fixture puts back is what the next test sees changed.
    void OnTestEnd(const ::testing::TestInfo&) override { reset_(); }

private:
    void (*reset_)();
};

}  // namespace

void reset_process_state() { rt::reset_process_state(); }

int run_tests(int argc, char** argv, void (*reset)()) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateReset(reset));
    return RUN_ALL_TESTS();
}

}  // namespace testsupport
