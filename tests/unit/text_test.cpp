// The string routines of the store's text header.
#include "store/text.h"

#include <gtest/gtest.h>

#include <string>

namespace wenx {
namespace {

TEST(Text, BaseName) {
    struct Case {
        const char* path;
        const char* base;
    };
    // A backslash stays in the name in the first path but separates in the second; a path ending
    // in a slash gives an empty string, not null.
    const Case cases[] = {
        {"a/b\\c", "b\\c"}, {"c:\\x\\y.c", "y.c"}, {"c:foo", "foo"},
        {"plain", "plain"}, {"c:/bin/make.exe", "make.exe"}, {"dir/", ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(base_name(c.path), c.base) << c.path;
}

TEST(Text, StringRoutines) {
    EXPECT_EQ(contains_string("ab", "xxab"), 1);
    // The sought part comes first; an empty one counts as not found, unlike with strstr.
    EXPECT_EQ(contains_string("", "anything"), 0);
    EXPECT_EQ(contains_string("abc", "ab"), 0);
    EXPECT_EQ(common_prefix_length("abcd", "abx"), 2);
    EXPECT_EQ(is_blank_text(" \t "), 1);
    EXPECT_EQ(is_blank_text(""), 1);
    EXPECT_EQ(is_blank_text(" x"), 0);
    const char text[] = "a,b,c";
    // The commas are at 1 and 3, so from index 2 the sign of the first argument decides which is
    // found.
    EXPECT_EQ(find_char_in_string(1, text, 2, ','), text + 3);
    EXPECT_EQ(find_char_in_string(-1, text, 2, ','), text + 1);
    EXPECT_EQ(find_char_in_string(-1, text, 5, 'c'), nullptr);  // starts on the NUL
    EXPECT_EQ(find_char_in_string(1, text, 0, 'z'), nullptr);
    char out[6];
    copy_string_n(out, "abcdefgh", 5);
    EXPECT_STREQ(out, "abcde");
    copy_string_n(out, "ab", 5);
    // Comparing all six bytes shows that the "cde" left by the previous copy was overwritten with
    // NULs.
    EXPECT_EQ(std::string(out, 6), std::string("ab\0\0\0\0", 6));
}

}  // namespace
}  // namespace wenx
