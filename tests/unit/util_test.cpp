// Core utilities: names, comparisons, the calendar text, timed waits and
// checked allocation.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "display/message.h"
#include "display/redisplay.h"
#include "edit/char_class.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "store/build.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/text.h"
#include "store/util.h"
#include "support/scripted_console.h"

namespace wenx {
namespace {

TEST(Util, BaseName) {
    struct Case {
        const char* path;
        const char* base;
    };
    // A slash outranks a backslash: "a/b\c" is cut after the slash and keeps "b\c", while a path
    // without a slash is cut at its last backslash, or failing that at the drive colon. A path
    // that ends in its separator gives "", not null.
    const Case cases[] = {
        {"a/b\\c", "b\\c"}, {"c:\\x\\y.c", "y.c"}, {"c:foo", "foo"},
        {"plain", "plain"}, {"c:/bin/make.exe", "make.exe"}, {"dir/", ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(base_name(c.path), c.base) << c.path;
}

TEST(Util, CaseFoldedComparisons) {
    EXPECT_EQ(casefold_compare("Main", "MAIN"), 0);
    EXPECT_LT(casefold_compare("a", "b"), 0);
    // A null on either side gives 1, so with nulls the sign says "different" and not which comes
    // first.
    EXPECT_EQ(casefold_compare(nullptr, "x"), 1);
    EXPECT_EQ(casefold_compare("x", nullptr), 1);
    // The difference is of the characters as they stand.
    EXPECT_EQ(casefold_compare("ab", "AC"), 'b' - 'C');
    // The first five letters agree. A sixth would set 'e' against 'i', which is why the same two
    // words differ below with a limit of 6.
    EXPECT_EQ(casefold_ncompare("DeFiNe", "definitely", 5), 0);
    EXPECT_NE(casefold_ncompare("define", "DEFINITELY", 6), 0);
    // A limit beyond both strings is harmless, since the comparison ends at their shared
    // terminator.
    EXPECT_EQ(casefold_ncompare("ab", "AB", 10), 0);
    EXPECT_EQ(casefold_ncompare("abc", "xyz", 0), 0);
}

TEST(Util, StringRoutines) {
    EXPECT_EQ(contains_string("ab", "xxab"), 1);
    // An empty text is found nowhere, unlike with strstr, which finds it at the start.
    EXPECT_EQ(contains_string("", "anything"), 0);
    EXPECT_EQ(contains_string("abc", "ab"), 0);
    EXPECT_EQ(common_prefix_length("abcd", "abx"), 2);
    EXPECT_EQ(is_blank_text(" \t "), 1);
    EXPECT_EQ(is_blank_text(""), 1);
    EXPECT_EQ(is_blank_text(" x"), 0);
    const char text[] = "a,b,c";
    // The first argument is the direction and the third the starting index. Index 2 is 'b', so
    // forwards meets the comma at 3 and backwards the one at 1.
    EXPECT_EQ(find_char_in_string(1, text, 2, ','), text + 3);
    EXPECT_EQ(find_char_in_string(-1, text, 2, ','), text + 1);
    EXPECT_EQ(find_char_in_string(-1, text, 5, 'c'), nullptr);  // starts on the NUL
    EXPECT_EQ(find_char_in_string(1, text, 0, 'z'), nullptr);
    char out[6];
    copy_string_n(out, "abcdefgh", 5);
    EXPECT_STREQ(out, "abcde");
    // The call above left "cde" at indexes 2 to 4, so comparing raw bytes shows that a short
    // source is padded with NULs and not just terminated.
    copy_string_n(out, "ab", 5);
    EXPECT_EQ(std::string(out, 6), std::string("ab\0\0\0\0", 6));
    EXPECT_STREQ(number_text(-12), "-12");
}

TEST(Util, BuildArgv) {
    const char* list[] = {"c:/bin/make.exe", "-k", nullptr};
    // The result is one entry longer than the list: the full path to run, then its base name as
    // the program's own argv[0], then the other arguments and the closing null.
    const char* out[5];
    build_argv(out, list);
    EXPECT_STREQ(out[0], "c:/bin/make.exe");
    EXPECT_STREQ(out[1], "make.exe");
    EXPECT_STREQ(out[2], "-k");
    EXPECT_EQ(out[3], nullptr);
}

TEST(Util, TimeStringPieces) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 7;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 30;
    // Minus one lets mktime work out daylight saving for the date. It reads the fields as local
    // time, so the texts below hold in whatever zone the test runs.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    char out[32];
    // The range is half open over the fixed ctime layout: 11 to 16 is "09:05". An end of -1 stops
    // before the newline, which is the character at index 24.
    EXPECT_STREQ(time_string(&t, out, 11, 16), "09:05");
    EXPECT_STREQ(time_string(&t, nullptr, 0, -1), "Mon Dec  7 09:05:30 2026");
    EXPECT_STREQ(time_string(&t, out, 0, 24), "Mon Dec  7 09:05:30 2026");
    EXPECT_EQ(std::string(time_string(&t, out, 0, 25)), "Mon Dec  7 09:05:30 2026\n");
}

class TimedWaits : public ::testing::Test {
protected:
    void TearDown() override { test::console().reset(); }
    std::int64_t waited(int count) {
        // The clock is read through the platform layer, which the scripted console drives, so
        // waits can be compared exactly.
        std::int64_t start = platform::clock_ms();
        sit_for(count);
        return platform::clock_ms() - start;
    }
};

TEST_F(TimedWaits, WholeWait) {
    test::console().reset_at(10, 0, 0);
    // The count is in different units: 18 come to about 989 ms on one build, some 55 ms apiece,
    // and 10 to exactly 1000 ms on the other.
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
    EXPECT_EQ(waited(pc_build ? 18 : 10), 300);
    EXPECT_EQ(typeahead_seen, 1);
}

TEST_F(TimedWaits, WaitAcrossMidnightEndsAtMidnight) {
    test::console().reset_at(23, 59, 59, 90);
    // Both counts ask for nearly five seconds, so a result of at most 200 ms shows that midnight
    // cut the wait short.
    std::int64_t ms = waited(pc_build ? 90 : 50);
    EXPECT_LE(ms, 200);
    EXPECT_GT(ms, 0);
}

TEST(CheckedAlloc, RetriesOnceThenFails) {
    // One refusal is absorbed by the retry. Two use up the first try and the retry, and the call
    // throws.
    platform::refuse_allocations(1);
    void* block = checked_alloc(64);
    EXPECT_NE(block, nullptr);
    checked_free(block);
    platform::refuse_allocations(2);
    int code = 0;
    try {
        checked_alloc(64);
    } catch (const Unwind& u) {
        code = u.code;
    }
    // Refusals are cleared before the checks, so one left unused cannot fail a later allocation.
    platform::refuse_allocations(0);
    EXPECT_EQ(code, unwind_error);
    EXPECT_STREQ(message_buffer, "[Out of memory] ");
}

TEST(LineTooLong, ComplaintOrError) {
    for (int how : {2, 1}) {
        // Zero stands for "nothing was thrown", so a call that simply returned would fail the
        // check below.
        int code = 0;
        try {
            line_too_long(how);
        } catch (const Unwind& u) {
            code = u.code;
        }
        EXPECT_EQ(code, how == 2 ? unwind_complaint : unwind_error);
        EXPECT_STREQ(message_buffer, "[line too long]");
    }
    EXPECT_STREQ(couldnt_message("open", "a.c"), "Couldn't open \"a.c\".");
}

}  // namespace
}  // namespace wenx
