// Libraries loaded when first used: a function bound from a library that is there; a missing library or function
// binds nothing, and the message names the library and its package.
#include <gtest/gtest.h>

#include <cstddef>

#include "runtime/platform/shared_library.hpp"
#include "runtime/text/codepage.hpp"

namespace {

using rt::platform::SharedLibrary;

TEST(SharedLibrary, BindsWhatIsThereAndNamesWhatIsMissing) {
    const SharedLibrary libc("libc.so.6", "libc6");
    ASSERT_TRUE(libc.loaded());
    std::size_t (*length)(const char*) = nullptr;
    ASSERT_TRUE(libc.bind(length, "strlen"));
    EXPECT_EQ(length("abc"), 3u);
    EXPECT_FALSE(libc.bind(length, "no_such_function_here"));
    EXPECT_EQ(length, nullptr);

    const SharedLibrary gone("libno-such-library.so.9", "libno-such9");
    EXPECT_FALSE(gone.loaded());
    EXPECT_FALSE(gone.bind(length, "strlen"));
    EXPECT_EQ(rt::cp852_to_utf8(gone.missing()),
              "Brak biblioteki systemowej libno-such-library.so.9 (pakiet libno-such9)");
}

}  // namespace
