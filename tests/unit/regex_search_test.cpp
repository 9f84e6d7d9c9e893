// The search primitives: buffer searches with and without wrap, the anchored
// tests, the replacement builder and its rules for the next try, the copying
// of groups, and the keyboard during a long search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "command/init_file.h"
#include "command/key_reader.h"
#include "display/message.h"
#include "search/replace.h"
#include "search/search.h"
#include "support/regex_fixture.h"
#include "support/scripted_console.h"

namespace wenx {
namespace {

class RegexSearch : public test::RegexBuffer {
  protected:
    void SetUp() override {
        RegexBuffer::SetUp();
        test::console().reset();
        while (pop_back_key() >= 0) {
        }
    }
    void TearDown() override {
        search_interactive = 0;
        wrap_search = 0;
        replacement_string[0] = '\0';
        while (pop_back_key() >= 0) {
        }
        RegexBuffer::TearDown();
    }

    // "line:index" of the search's result, or "none".
    std::string found(const char* pattern, int dir, int regexp) {
        Position* p = search(pattern, dir, regexp);
        if (!p) return "none";
        EXPECT_EQ(p, &found_position);
        return std::to_string(line_number(p->line)) + ":" + std::to_string(p->char_index);
    }
};

TEST_F(RegexSearch, ForwardAndBackward) {
    make({"abcb"}, 0, 0);
    EXPECT_EQ(found("b", 1, 0), "0:2");
    buffer_.char_index = 4;
    EXPECT_EQ(found("b", -1, 0), "0:3");
    // The point does not move.
    EXPECT_EQ(buffer_.char_index, 4);
    EXPECT_EQ(current_buffer->line, line(0));

    // 'a*' matches at once, where the point is.
    make({"xyz", "a"}, 0, 1);
    EXPECT_EQ(found("a*", 1, 1), "0:1");

    // At the end of a line forward begins on the next line; at index 0
    // backward begins at the end of the previous one.
    make({"ab", "ab"}, 0, 2);
    EXPECT_EQ(found("ab", 1, 0), "1:2");
    EXPECT_EQ(found("a*", 1, 1), "1:1");
    make({"ab", "ab"}, 1, 0);
    EXPECT_EQ(found("ab", -1, 0), "0:0");
    EXPECT_EQ(found("$", -1, 1), "0:2");
    // Not past the ends of the buffer.
    make({"ab", "cd"}, 1, 2);
    EXPECT_EQ(found("x", 1, 0), "none");
    EXPECT_EQ(found("ab", 1, 0), "none");
    make({"ab", "cd"}, 0, 0);
    EXPECT_EQ(found("cd", -1, 0), "none");
    // At the end of the last line the end is still tried.
    make({"ab", "cd"}, 1, 2);
    EXPECT_EQ(found("$", 1, 1), "1:2");
    // A backward match may start just before the point and run past it.
    make({"abcd"}, 0, 2);
    EXPECT_EQ(found("bcd", -1, 0), "0:1");
}

TEST_F(RegexSearch, SearchesTheEditedWorkingLine) {
    make({"one", "two"}, 0, 0);
    std::strcpy(line_buffer, "one four");
    line_buffer_changed = 1;
    EXPECT_EQ(found("four", 1, 0), "0:8");
    EXPECT_EQ(line_buffer_changed, 0);
}

TEST_F(RegexSearch, AnEmptyBufferIsNotSearchedNorThePatternCompiled) {
    make({""}, 0, 0);
    EXPECT_EQ(test::complaint_of([&] { EXPECT_EQ(found("\\(", 1, 1), "none"); }), "");
    // A buffer with something in it compiles the pattern.
    make({"", ""}, 0, 0);
    EXPECT_EQ(test::complaint_of([&] { found("\\(", 1, 1); }), "Unmatched ()'s.");
}

TEST_F(RegexSearch, OnlyInteractiveSearchesWrap) {
    struct Case {
        std::vector<std::string> lines;
        int point_line, point_index;
        const char* pattern;
        int dir;
        int interactive, wrap;
        const char* result;
    };
    const Case cases[] = {
        {{"foo", "x", "bar"}, 2, 3, "foo", 1, 1, 1, "0:3"},
        {{"foo", "x", "bar"}, 2, 3, "foo", 1, 0, 1, "none"},
        {{"foo", "x", "bar"}, 2, 3, "foo", 1, 1, 0, "none"},
        {{"a", "b", "a"}, 0, 0, "a", -1, 1, 1, "2:0"},
        {{"a", "b", "a"}, 0, 0, "a", -1, 0, 1, "none"},
        {{"b", "a", "x"}, 0, 1, "a", -1, 1, 1, "1:0"},
        // After a wrap the point line is not searched again: neither the
        // match before the point (forward) nor after it (backward).
        {{"foo bar", "x"}, 0, 4, "foo", 1, 1, 1, "none"},
        {{"bar foo", "x"}, 0, 3, "foo", -1, 1, 1, "none"},
        {{"foo"}, 0, 3, "foo", 1, 1, 1, "none"},
        {{"foo"}, 0, 0, "foo", -1, 1, 1, "none"},
        {{"foo bar", "x", "bar"}, 0, 4, "bar", -1, 1, 1, "2:0"},
    };
    for (const Case& c : cases) {
        make(c.lines, c.point_line, c.point_index);
        search_interactive = c.interactive;
        wrap_search = c.wrap;
        EXPECT_EQ(found(c.pattern, c.dir, 0), c.result)
            << c.pattern << " from " << c.point_line << ":" << c.point_index << " dir " << c.dir
            << " interactive " << c.interactive << " wrap " << c.wrap;
    }
}

TEST_F(RegexSearch, GroupsOfAStoredLineAreCopiedFromTheStore) {
    make({"file.c:12: oops", "other.c:7: no"}, 0, 0);
    case_ignore_search = 0;
    compile_pattern("^\\([^:]*\\):\\([0-9]*\\):", 1, compiled_pattern, alternatives_table);
    ASSERT_NE(search_from_point(1, compiled_pattern, alternatives_table), nullptr);
    char name[64], number[10];
    copy_group(1, name, sizeof name);
    copy_group(2, number, sizeof number);
    EXPECT_STREQ(name, "file.c");
    EXPECT_STREQ(number, "12");
    // Touch other lines through the cache: the groups are positions, and
    // the text is fetched again.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::strlen(line_text(line(1))), 13u);
    copy_group(1, name, sizeof name);
    EXPECT_STREQ(name, "file.c");
}

TEST_F(RegexSearch, LookingAt) {
    make({"x"}, 0, 0);
    const char* line_text_1 = "if  foo bar";
    char group[100];
    EXPECT_EQ(looking_at("if[ \t]*\\(.*\\)$", line_text_1, 0), 1);
    copy_group(1, group, sizeof group);
    EXPECT_STREQ(group, "foo bar");
    // Compiled like every pattern: the letters fold only under
    // case-ignore-search.
    EXPECT_EQ(looking_at("if[ \t]*\\(.*\\)$", "IFDEF", 0), 0);
    case_ignore_search = 1;
    EXPECT_EQ(looking_at("if[ \t]*\\(.*\\)$", "IFDEF", 0), 1);
    copy_group(1, group, sizeof group);
    EXPECT_STREQ(group, "DEF");
    case_ignore_search = 0;
    // Anchored: no other position is tried; every alternative is.
    EXPECT_EQ(looking_at("b", "ab", 0), 0);
    EXPECT_EQ(looking_at("b", "ab", 1), 1);
    EXPECT_EQ(looking_at("x\\|a", "ab", 0), 1);
    EXPECT_EQ(looking_at("^b", "ab", 1), 0);
    EXPECT_EQ(looking_at("$", "ab", 9), 1);
    // A failing pattern complains.
    EXPECT_EQ(test::complaint_of([] { looking_at("[", "x", 0); }), "Missing ].");

    // The plain form: at the point in the working line, first alternative only.
    make({"a.b*c"}, 0, 1);
    EXPECT_EQ(looking_at_plain(".b*"), 1);
    EXPECT_EQ(looking_at_plain("a"), 0);
    EXPECT_EQ(looking_at_plain("x\\|."), 0);
    EXPECT_EQ(looking_at_plain(".\\|x"), 1);
    case_ignore_search = 1;
    EXPECT_EQ(looking_at_plain(".B"), 1);
}

TEST_F(RegexSearch, CopyGroup) {
    make({"x"}, 0, 0);
    ASSERT_EQ(looking_at("\\(abc\\)\\{\\(x\\),d\\}", "abcd", 0), 1);
    char out[8];
    std::strcpy(out, "old");
    copy_group(1, out, 4);
    EXPECT_STREQ(out, "abc");
    // A group that took no part is empty.
    copy_group(2, out, sizeof out);
    EXPECT_STREQ(out, "");
    copy_group(7, out, sizeof out);
    EXPECT_STREQ(out, "");
    // Too long: a complaint (the working line's edits stay), out unchanged.
    std::strcpy(out, "old");
    std::strcpy(line_buffer, "edited");
    line_buffer_changed = 1;
    message_buffer[0] = '\0';
    try {
        copy_group(1, out, 3);
        ADD_FAILURE() << "no complaint";
    } catch (const Unwind& u) {
        EXPECT_EQ(u.code, unwind_complaint);
    }
    EXPECT_STREQ(message_buffer, "[line too long]");
    EXPECT_STREQ(out, "old");
}

TEST_F(RegexSearch, RememberedSearchString) {
    remember_search("abc");
    EXPECT_STREQ(get_last_search_string(), "abc");
    std::string longer(300, 'x');
    remember_search(longer.c_str());
    EXPECT_EQ(std::string(get_last_search_string()), std::string(127, 'x'));
}

class RegexSubstitute : public RegexSearch {
  protected:
    // One substitution of the first match in the line; the new line, then
    // "|" and the index the next try starts from.
    std::string once(const char* pattern, int regexp, const std::string& text,
                     const char* replacement, int delete_only = 0) {
        compile_pattern(pattern, regexp, compiled_pattern, alternatives_table);
        make({text}, 0, 0);
        if (!match_in_line(line(0), 0, compiled_pattern, alternatives_table, 0)) return "no match";
        std::strcpy(replacement_string, replacement);
        substitute(line_buffer, delete_only);
        return std::string(line_buffer) + "|" + std::to_string(match_end_index);
    }

    // Replaces every match on a one-line buffer as the replace loop does:
    // substitute, go on from where substitute says, the line being done when
    // that is its end.  "did not end" when it goes on past all reason.
    std::string all(const char* pattern, int regexp, const std::string& text,
                    const char* replacement) {
        compile_pattern(pattern, regexp, compiled_pattern, alternatives_table);
        make({text}, 0, 0);
        std::strcpy(replacement_string, replacement);
        int index = 0;
        for (int n = 0; n < 2000; ++n) {
            if (!match_in_line(line(0), index, compiled_pattern, alternatives_table, 0))
                return line_buffer;
            substitute(line_buffer, 0);
            index = match_end_index;
            if (index >= static_cast<int>(std::strlen(line_buffer))) return line_buffer;
        }
        return "did not end";
    }
};

TEST_F(RegexSubstitute, TheReplacementText) {
    struct Case {
        const char* pattern;
        int regexp;
        const char* text;
        const char* replacement;
        const char* result;
    };
    const Case cases[] = {
        {"b", 1, "abc", "[&]", "a[b]c|4"},
        {"b", 1, "abc", "x\\", "ax\\c|3"},
        {"b", 1, "abc", "\\&\\\\\\x", "a&\\xc|4"},
        {"\\(a\\)\\(b\\)", 1, "abc", "\\2\\1", "bac|2"},
        // Digits up to group_count + 1 name groups (unset ones are empty);
        // beyond that they stand for themselves.
        {"\\(a\\)\\(b\\)", 1, "abc", "<\\3\\4\\5>", "<5>c|3"},
        {"\\(a\\)\\(b\\)", 1, "abc", "\\0", "0c|1"},
        // Plain syntax: the first alternative has no group 0.
        {"b", 0, "abc", "[&]", "a[]c|3"},
        {"\\(b\\)", 0, "abc", "[&]", "a[b]c|4"},
        {"x\\|b", 0, "abc", "[&\\1]", "a[]c|3"},
        // The next try never starts at index 0, and one further after an
        // empty match, but never beyond the line.
        {"a", 1, "aaa", "", "aa|1"},
        {"^", 1, "abc", "", "abc|1"},
        {"^", 1, "abc", "y", "yabc|2"},
        {"x*", 1, "ab", "y", "yab|2"},
        {"$", 1, "ab", "y", "aby|3"},
        {"$", 1, "", "", "|0"},
        {"a", 1, "a", "", "|0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(once(c.pattern, c.regexp, c.text, c.replacement), c.result)
            << c.pattern << " in '" << c.text << "' by '" << c.replacement << "'";
    EXPECT_EQ(once("b", 1, "abc", "[&]", 1), "ac|1");
}

TEST_F(RegexSubstitute, ReplacingEveryMatchAlwaysEnds) {
    struct Case {
        const char* pattern;
        int regexp;
        const char* text;
        const char* replacement;
        const char* result;
    };
    const Case cases[] = {
        {"x*", 1, "abc", "", "abc"},
        {"x*", 1, "abc", "y", "yaybyc"},
        // An empty match may follow a replaced one.
        {"a*", 1, "baac", "-", "-b--c"},
        {"", 0, "abc", "-", "-a-b-c"},
        {"$", 1, "abc", "!", "abc!"},
        {"a", 1, "aaa", "", "a"},
        {"^a", 1, "aaa", "", "aa"},
        {"\\<a", 1, "aab", "", "ab"},
        {"a", 1, "aaaa", "bb", "bbbbbbbb"},
        {"a", 0, "banana", "o", "bonono"},
        {"\\(an\\)", 1, "banana", "<\\1>", "b<an><an>a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(all(c.pattern, c.regexp, c.text, c.replacement), c.result)
            << c.pattern << " in '" << c.text << "' by '" << c.replacement << "'";
}

TEST_F(RegexSubstitute, ALineTooLongIsAnErrorAndLeavesTheLineAlone) {
    std::string text(500, 'a');
    compile_pattern("a", 1, compiled_pattern, alternatives_table);
    make({text}, 0, 0);
    ASSERT_EQ(match_in_line(line(0), 0, compiled_pattern, alternatives_table, 0), 1);
    std::strcpy(replacement_string, "0123456789012");
    message_buffer[0] = '\0';
    try {
        substitute(line_buffer, 0);
        ADD_FAILURE() << "no error";
    } catch (const Unwind& u) {
        EXPECT_EQ(u.code, unwind_error);
    }
    EXPECT_STREQ(message_buffer, "[line too long]");
    EXPECT_EQ(std::string(line_buffer), text);
    // 511 characters fit.
    std::strcpy(replacement_string, "012345678901");
    substitute(line_buffer, 0);
    EXPECT_EQ(std::strlen(line_buffer), 511u);
    // So does a group that just fits, and one more is too many.
    compile_pattern("\\(a*\\)", 1, compiled_pattern, alternatives_table);
    make({std::string(255, 'a') + "b"}, 0, 0);
    ASSERT_EQ(match_in_line(line(0), 0, compiled_pattern, alternatives_table, 0), 1);
    std::strcpy(replacement_string, "&\\1");
    substitute(line_buffer, 0);
    EXPECT_EQ(std::strlen(line_buffer), 511u);
    make({std::string(255, 'a') + "bb"}, 0, 0);
    ASSERT_EQ(match_in_line(line(0), 0, compiled_pattern, alternatives_table, 0), 1);
    EXPECT_EQ(test::complaint_of([] { substitute(line_buffer, 0); }), "[line too long]");
}

class RegexKeyboard : public RegexSearch {
  protected:
    // A search that takes many steps on one line.  The line holds what every
    // match must (an 'a', a 'b'), so that the line is searched at all.
    void long_search(bool with_backref) {
        std::string pattern = with_backref ? "\\(a\\)" : "";
        for (int i = 0; i < 12; ++i) pattern += "a*";
        pattern += with_backref ? "c\\1" : "bc*d";
        make({"x", std::string(500, 'a') + "b"}, 0, 0);
        EXPECT_EQ(search(pattern.c_str(), 1, 1), nullptr);
    }
};

TEST_F(RegexKeyboard, AbortCharStopsALongSearch) {
    test::console().type("\x07");
    EXPECT_EQ(test::complaint_of([&] { long_search(true); }), "[Aborted]");
    EXPECT_EQ(test::console().pending(), 0u);
    EXPECT_EQ(pop_back_key(), -1);
}

TEST_F(RegexKeyboard, OtherKeysAreKeptForTheKeyReader) {
    test::console().type("x");
    EXPECT_EQ(test::complaint_of([&] { long_search(false); }), "");
    EXPECT_EQ(test::console().pending(), 0u);
    EXPECT_EQ(pop_back_key(), 'x');
}

TEST_F(RegexKeyboard, KeysOfAnInitFileAreNotTaken) {
    test::console().type("\x07");
    init_file_depth = 1;
    std::string result = test::complaint_of([&] { long_search(false); });
    init_file_depth = 0;
    EXPECT_EQ(result, "");
    EXPECT_EQ(test::console().pending(), 1u);
    test::console().reset();
}

}  // namespace
}  // namespace wenx
