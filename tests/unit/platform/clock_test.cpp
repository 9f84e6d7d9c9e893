// The one clock: virtual time, time of day, PC ticks and the midnight flag,
// waits on a virtual clock, and WENX_TEST_CLOCK.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/terminal.h"
#include "support.h"

namespace {

using namespace platform;

// Seconds for a local date and time in the zone the test runs in. The -1 lets the library work out
// whether summer time applies.
std::time_t local(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

struct PlatformClock : ::testing::Test {
    // The clock is shared by the whole process, so the real one is put back even after a failed
    // assertion.
    void TearDown() override { use_real_clock(); }
};

TEST_F(PlatformClock, VirtualClockGivesTimeOfDayAndCalendar) {
    std::time_t noon = local(2024, 3, 5, 12, 0, 0);
    set_virtual_clock(noon);
    EXPECT_TRUE(clock_is_virtual());
    EXPECT_EQ(calendar_now(), noon);
    std::int64_t start = clock_ms();

    // 61234 ms is 1 minute, 1 second and 234 ms, which reads as 12:01:01 and 23 hundredths; the
    // last 4 ms are too fine to show.
    advance_virtual_clock(61234);
    TimeOfDay t = dos_get_time();
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 1);
    EXPECT_EQ(t.second, 1);
    EXPECT_EQ(t.hundredths, 23);
    EXPECT_EQ(calendar_now(), noon + 61);
    EXPECT_EQ(clock_ms() - start, 61234);
    std::tm tm = local_time(calendar_now());
    EXPECT_EQ(tm.tm_year, 124);
    EXPECT_EQ(tm.tm_mday, 5);

    use_real_clock();
    EXPECT_FALSE(clock_is_virtual());
    // The two clocks are read one after the other and may fall on either side of a full second.
    EXPECT_LE(std::labs(long(calendar_now() - std::time(nullptr))), 1);
}

TEST_F(PlatformClock, TicksSinceMidnight) {
    struct Case {
        // The time of day is the input and the last field the expected count. At 23:59:59.999 the
        // plain arithmetic gives 1573040, which is 0x1800B0, so the expected 0x1800AF shows the
        // cap.
        int hour, minute, second, ms;
        std::uint32_t ticks;
    } cases[] = {
        {0, 0, 0, 0, 0},       {0, 0, 0, 54, 0},
        {0, 0, 0, 55, 1},  // 1193180/65536 per second: a tick every 54.9 ms
        {0, 0, 1, 0, 18},      {1, 0, 0, 0, 65543},
        {12, 0, 0, 0, 786520}, {23, 59, 59, 999, 0x1800AF},  // the counter never shows a whole day
    };
    for (const Case& c : cases) {
        set_virtual_clock(local(2024, 3, 5, c.hour, c.minute, c.second), c.ms);
        EXPECT_EQ(bios_ticks(nullptr), c.ticks) << c.hour << ":" << c.minute << ":" << c.second;
    }
}

TEST_F(PlatformClock, MidnightFlagIsSetOnceWhenTheDayRollsOver) {
    set_virtual_clock(local(2024, 3, 5, 23, 59, 59));
    // Starts as true, so the check below proves that the call writes false and does not just leave
    // the flag alone.
    bool passed = true;
    bios_ticks(&passed);
    EXPECT_FALSE(passed);  // a first reading has no previous day
    advance_virtual_clock(500);
    bios_ticks(&passed);
    EXPECT_FALSE(passed);
    // Now 1.5 s after 23:59:59, which is half a second into the next day: 0.5 times 18.2 gives 9
    // ticks.
    advance_virtual_clock(1000);
    std::uint32_t ticks = bios_ticks(&passed);
    EXPECT_TRUE(passed);
    EXPECT_EQ(ticks, 9u);  // 0.5 s after midnight
    bios_ticks(&passed);
    EXPECT_FALSE(passed);  // cleared by reading
    // Several days later is one more rollover.
    advance_virtual_clock(3 * 86400 * 1000LL);
    bios_ticks(&passed);
    EXPECT_TRUE(passed);
}

TEST_F(PlatformClock, MillisecondsUntilATickCount) {
    set_virtual_clock(local(2024, 3, 5, 0, 0, 0));
    EXPECT_EQ(ms_until_ticks(0), 0);
    EXPECT_EQ(ms_until_ticks(1), 55);
    // 18 ticks take 988.6 ms, rounded up to 989. Rounded down, a wait would end with the count
    // still at 17, as the step back by 1 ms shows.
    EXPECT_EQ(ms_until_ticks(18), 989);
    advance_virtual_clock(ms_until_ticks(18));
    EXPECT_EQ(bios_ticks(nullptr), 18u);
    advance_virtual_clock(-1);
    EXPECT_EQ(bios_ticks(nullptr), 17u);
    // A deadline past midnight (the count plus a wait, near the day's end).
    set_virtual_clock(local(2024, 3, 5, 23, 59, 59));
    std::uint32_t now = bios_ticks(nullptr);
    // The target lies beyond the last count of the day, so the wait has to reach across midnight.
    // 36 ticks are about 1977 ms, less the part of the current tick already gone.
    std::int64_t wait = ms_until_ticks(now + 36);
    EXPECT_GT(wait, 1900);
    EXPECT_LT(wait, 2000);
}

TEST_F(PlatformClock, WaitingOnAVirtualClockMovesItInsteadOfSleeping) {
    platform_test::NoInput no_input;
    set_virtual_clock(local(2024, 3, 5, 10, 0, 0));
    std::int64_t start = clock_ms();
    // With no input the wait gives up at once and moves the clock by the full 1500 ms.
    EXPECT_FALSE(terminal_wait_input(1500));
    EXPECT_EQ(clock_ms() - start, 1500);
    EXPECT_FALSE(terminal_input_ready());

    no_input.type("k");
    EXPECT_TRUE(terminal_input_ready());
    EXPECT_TRUE(terminal_wait_input(1500));
    EXPECT_EQ(clock_ms() - start, 1500);  // ready input costs no time
    EXPECT_EQ(terminal_read_byte(), 'k');
}

TEST(PlatformClockSetting, ParsesOnlyTheExactForm) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"2024-03-05 12:34:56", true},
        {"2000-02-29 00:00:00", true},
        {"2024-12-31 23:59:59", true},
        {"2023-02-29 00:00:00", false},
        {"2024-04-31 10:00:00", false},
        {"2024-13-01 10:00:00", false},
        {"2024-03-05 24:00:00", false},
        {"2024-03-05 12:60:00", false},
        {"2024-3-5 12:34:56", false},
        {"2024-03-05T12:34:56", false},
        {"2024-03-05 12:34:56x", false},
        {"2024-03-05 12:34", false},
        {"", false},
        {"garbage", false},
    };
    for (const Case& c : cases) {
        std::time_t t = 0;
        EXPECT_EQ(parse_clock_setting(c.text, &t), c.ok) << c.text;
    }
    std::time_t t = 0;
    ASSERT_TRUE(parse_clock_setting("2024-03-05 12:34:56", &t));
    EXPECT_EQ(t, local(2024, 3, 5, 12, 34, 56));
}

TEST(PlatformClockSetting, ClockStartsAtTheSettingAndRunsAtTheRealRate) {
    ::setenv("WENX_TEST_CLOCK", "2001-06-15 08:30:00", 1);
    // The variable is read during this call, so it can be removed right after and does not reach
    // later tests.
    clock_start();
    ::unsetenv("WENX_TEST_CLOCK");
    std::time_t start = local(2001, 6, 15, 8, 30, 0);
    EXPECT_FALSE(clock_is_virtual());  // waits are real
    std::time_t now = calendar_now();
    EXPECT_GE(now, start);
    // Allows two seconds for a slow run, as this clock keeps moving.
    EXPECT_LE(now, start + 2);
    TimeOfDay t = dos_get_time();
    EXPECT_EQ(t.hour, 8);
    EXPECT_EQ(t.minute, 30);
    std::uint32_t ticks = bios_ticks(nullptr);
    // The ull suffix makes the product 64 bits wide: 30600 s times 1193180 is about 36.5 billion,
    // too large for 32 bits.
    EXPECT_GE(ticks, (8 * 3600 + 30 * 60) * 1193180ull / 65536);
    EXPECT_LE(ticks, (8 * 3600 + 30 * 60 + 2) * 1193180ull / 65536);

    // Without the variable, or with a bad one, the clock is the system's.
    ::setenv("WENX_TEST_CLOCK", "yesterday", 1);
    clock_start();
    ::unsetenv("WENX_TEST_CLOCK");
    EXPECT_LE(std::labs(long(calendar_now() - std::time(nullptr))), 1);
}

}  // namespace
