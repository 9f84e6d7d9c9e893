// The timed wait for a key.
#include "command/key_reader.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "display/redisplay.h"
#include "platform/clock.h"
#include "store/build.h"
#include "support/scripted_console.h"

namespace wenx {
namespace {

class TimedWaits : public ::testing::Test {
protected:
    void TearDown() override { test::console().reset(); }
    // Measures by the clock how many milliseconds sit_for takes; the unit of count depends on the
    // build.
    std::int64_t waited(int count) {
        std::int64_t start = platform::clock_ms();
        sit_for(count);
        return platform::clock_ms() - start;
    }
};

TEST_F(TimedWaits, WholeWait) {
    test::console().reset_at(10, 0, 0);
    // A count is about 55 ms in the PC build (18 give roughly 989), hence the tolerance; otherwise
    // it is 100 ms, so 10 give exactly 1000.
    if constexpr (pc_build)
        EXPECT_NEAR(static_cast<double>(waited(18)), 989.0, 60.0);
    else
        EXPECT_EQ(waited(10), 1000);
    EXPECT_EQ(typeahead_seen, 0);
}

TEST_F(TimedWaits, PendingKeyEndsTheWaitAtOnce) {
    test::console().reset_at(10, 0, 0);
    test::console().type_key('x');
    EXPECT_EQ(waited(10), 0);
    EXPECT_EQ(typeahead_seen, 1);
    EXPECT_EQ(test::console().pending(), 1u) << "the key stays for the key reader";
}

TEST_F(TimedWaits, KeyTypedDuringTheWaitEndsItEarly) {
    test::console().reset_at(10, 0, 0);
    test::console().type_after(300, 'x');
    // Both counts ask for about a second, so 300 shows that the key cut the wait short, even
    // partway through a 55 ms count.
    EXPECT_EQ(waited(pc_build ? 18 : 10), 300);
    EXPECT_EQ(typeahead_seen, 1);
}

TEST_F(TimedWaits, WaitAcrossMidnightEndsAtMidnight) {
    test::console().reset_at(23, 59, 59, 90);
    std::int64_t ms = waited(pc_build ? 90 : 50);
    // Either count would last about five seconds if midnight did not stop it.
    EXPECT_LE(ms, 200);
    EXPECT_GT(ms, 0);
}

}  // namespace
}  // namespace wenx
