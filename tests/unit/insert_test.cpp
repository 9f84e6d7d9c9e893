// Insertion: line breaks, characters and strings, indentation to a column,
// and the typing commands with their minor modes.
#include "edit/insert.h"

#include <gtest/gtest.h>

#include <string>

#include "command/command_procs.h"
#include "edit/brackets.h"
#include "edit/char_class.h"
#include "edit/fill.h"
#include "support/edit_fixture.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

class Insert : public test::EditTest {
  protected:
    void TearDown() override {
        internal_tabstop = 8;
        left_margin = 0;
        EditTest::TearDown();
    }
};

struct CommandCase {
    const char* before;
    void (*command)();
    int arg;  // 1: no argument given
    int minor_modes;
    const char* after;
};

TEST_F(Insert, NewlineCommands) {
    const CommandCase cases[] = {
        {"ab|cd", cmd_newline, 1, 0, "ab\n|cd"},
        {"|abc", cmd_newline, 1, 0, "\n|abc"},
        {"abc|", cmd_newline, 1, 0, "abc\n|"},
        // Two empty lines after the end of a line: the first is reused.
        {"abc|\n\n\nx", cmd_newline, 1, 0, "abc\n|\n\nx"},
        {"abc|\n\n", cmd_newline, 2, 0, "abc\n\n|\n\n"},
        {"abc|\n\nx", cmd_newline, 1, 0, "abc\n|\n\nx"},
        {"abc|\n\n", cmd_newline, 1, 0, "abc\n|\n"},
        {"abc|\n", cmd_newline, 1, 0, "abc\n|\n"},
        // A line of blanks is emptied.
        {"  |  ", cmd_newline, 1, 0, "\n|"},
        {"ab|c", cmd_newline, 0, 0, "ab|c"},
        {"ab|c", cmd_newline, -2, 0, "ab|c"},
        {"a|b", cmd_newline, 3, 0, "a\n\n\n|b"},
        {"\t   abc|", cmd_newline_and_indent, 1, 0, "\t   abc\n\t   |"},
        {"  ab|cd", cmd_newline_and_indent, 1, 0, "  ab\n  |cd"},
        {"  ab|", cmd_newline, 1, minor_auto_indent, "  ab\n  |"},
        {"  ab|", cmd_newline, 1, 0, "  ab\n|"},
        {"ab|cd", cmd_newline_and_backup, 1, 0, "ab|\ncd"},
        {"ab|cd", cmd_newline_and_backup, 2, 0, "ab|\n\ncd"},
        {"|ab", cmd_newline_and_backup, 1, 0, "|\nab"},
        {"ab|", cmd_newline_and_backup, 0, 0, "ab|"},
    };
    for (const CommandCase& c : cases) {
        set_text(c.before);
        current_buffer->minor_modes = c.minor_modes;
        EXPECT_EQ(run(c.command, c.arg), 0) << c.before;
        EXPECT_EQ(text(), c.after) << c.before;
        EXPECT_STORE_SOUND();
    }
}

TEST_F(Insert, NewlineAndIndentUsesTheLeftMargin) {
    left_margin = 12;
    set_text("  abc|");
    run(cmd_newline_and_indent);
    EXPECT_EQ(text(), "  abc\n\t    |");
}

TEST_F(Insert, BreakingALineMovesOnlyFloatingMarksAfterTheBreak) {
    set_text("abcdef");
    Mark* at_start_floating = make_mark(line(0), 0, 1);
    Mark* at_start_fixed = make_mark(line(0), 0, 0);
    Mark* at_break = make_mark(line(0), 2, 1);
    Mark* after_floating = make_mark(line(0), 5, 1);
    Mark* after_fixed = make_mark(line(0), 5, 0);
    set_point(line(0), 2);
    run(cmd_newline);
    EXPECT_EQ(text(), "ab\n|cdef");
    EXPECT_EQ(at_break->line, line(0));
    EXPECT_EQ(at_break->char_index, 2);
    EXPECT_EQ(after_floating->line, line(1));
    EXPECT_EQ(after_floating->char_index, 3);
    EXPECT_EQ(after_fixed->line, line(0));
    EXPECT_EQ(after_fixed->char_index, 5);

    // A break at index 0 leaves the marks at index 0 on the empty line above.
    set_point(line(0), 0);
    run(cmd_newline);
    EXPECT_EQ(text(), "\n|ab\ncdef");
    for (Mark* m : {at_start_floating, at_start_fixed}) {
        EXPECT_EQ(m->line, line(0));
        EXPECT_EQ(m->char_index, 0);
    }
    EXPECT_EQ(at_break->line, line(1)) << "a floating mark after index 0 follows the text";
}

TEST_F(Insert, NewLinesHaveTextsOfTheirOwnAndTheOldTextMovesByAddress) {
    set_text("|abc");
    std::uint32_t old_text = line(0)->address & ~line_changed_bit;
    run(cmd_newline, 2);
    EXPECT_EQ(text(), "\n\n|abc");
    EXPECT_EQ(line(2)->address & ~line_changed_bit, old_text);
    for (int i = 0; i < 3; ++i) EXPECT_NE(line(i)->address & ~line_changed_bit, 0u) << i;
    EXPECT_TRUE(line(0)->address & line_changed_bit);
    EXPECT_TRUE(line(2)->address & line_changed_bit);
    EXPECT_NE(line(0)->address & ~line_changed_bit, line(1)->address & ~line_changed_bit);
    EXPECT_EQ(current_buffer->modified, 1);
}

struct IndentCase {
    const char* before;
    int goal;
    int tabstop;
    const char* after;
};

TEST_F(Insert, IndentToColumn) {
    const IndentCase cases[] = {
        {"   |x", 12, 8, "   \t    |x"},
        {"\t|x", 2, 8, "  |x"},
        {"|x", 0, 8, "|x"},
        {"x|", 9, 8, "\t |x"},
        {"  x|y", 16, 8, "  \t\t|xy"},
        {"      x", 4, 4, "\t|x"},
        {"\t\tx", 8, 8, "\t|x"},
        {"\t|", 3, 8, "   |"},
        // Tab stops are never divided by a tabstop below 1: it counts as 1.
        {"x", 3, 0, "\t\t\t|x"},
        {"x", 2, -4, "\t\t|x"},
    };
    for (const IndentCase& c : cases) {
        set_text(c.before);
        internal_tabstop = c.tabstop;
        indent_to_column(c.goal);
        EXPECT_EQ(text(), c.after) << c.before << " to " << c.goal;
    }
}

struct TypingCase {
    const char* before;
    const char* keys;
    int minor_modes;
    const char* after;
};

TEST_F(Insert, SelfInsertAndOverWrite) {
    const TypingCase cases[] = {
        {"a|b", "xyz", 0, "axyz|b"},
        {"|abc", "x", minor_over_write, "x|bc"},
        {"ab|", "xy", minor_over_write, "abxy|"},
        {"|abcd",
         "\x15"
         "3x",
         minor_over_write, "xxx|d"},
        // A TAB from column 2 to 7 stays until its last column is typed over.
        {"ab|\tc", "xxxxx", minor_over_write, "abxxxxx|\tc"},
        {"ab|\tc", "xxxxxx", minor_over_write, "abxxxxxx|c"},
        {"|ab",
         "\x15"
         "3x",
         0, "xxx|ab"},
        // delete-previous-character in over-write mode blanks what it passes.
        {"abc|",
         "\x15"
         "2\x7f",
         minor_over_write, "a|  "},
        {"|abc", "\x7f", minor_over_write, "|abc"},
        {"ab|c",
         "\x15"
         "5\x7f",
         minor_over_write, "|  c"},
        {"ab|c", "\x7f", 0, "a|c"},
    };
    for (const TypingCase& c : cases) {
        set_text(c.before);
        current_buffer->minor_modes = c.minor_modes;
        keys(c.keys);
        EXPECT_EQ(text(), c.after) << c.before << " + " << c.keys;
    }
}

TEST_F(Insert, ALineTakesUpTo511CharactersAndRefusesMore) {
    set_text(std::string(510, 'a') + "|");
    EXPECT_EQ(run(cmd_self_insert, std::nullopt, 'b'), 0);
    EXPECT_EQ(std::strlen(line_buffer), 511u);
    bell_pending = 0;
    EXPECT_EQ(run(cmd_self_insert, std::nullopt, 'c'), 2);
    EXPECT_EQ(test::message_text(), "[line too long]");
    EXPECT_EQ(bell_pending, 1);
    EXPECT_EQ(text(), std::string(510, 'a') + "b|");
    // A count that does not fit inserts nothing at all.
    set_text("ab|");
    EXPECT_EQ(run(cmd_self_insert, 32000, 'x'), 2);
    EXPECT_EQ(text(), "ab|");
}

TEST_F(Insert, QuotedInsert) {
    const TypingCase cases[] = {
        {"a|b", "\x11\x01", 0, "a\x01|b"},
        // The key of code 0 inserts nothing.
        {"a|b", "\x11", 0, "a|b"},
        {"a|b",
         "\x15"
         "2\x11\x0a",
         0, "a\n\n|b"},
        {"a|b",
         "\x15"
         "3\x11"
         "(",
         0, "a(((|b"},
    };
    for (const TypingCase& c : cases) {
        set_text(c.before);
        std::string typed = c.keys;
        if (typed == "\x11") typed.push_back('\0');
        keys(typed);
        EXPECT_EQ(text(), c.after);
    }
}

TEST_F(Insert, InsertString) {
    set_text("x|y");
    Mark* after = make_mark(line(0), 2, 1);
    insert_string("ab\ncd\n\nef", 0);
    EXPECT_EQ(text(), "xab\ncd\n\nef|y");
    EXPECT_EQ(after->line, line(3));
    EXPECT_EQ(after->char_index, 3);
    EXPECT_EQ(current_buffer->modified, 1);

    // With wrap a line that holds 510 characters is broken before more.
    set_text(std::string(508, 'a') + "|");
    insert_string("bcde", 1);
    EXPECT_EQ(text(), std::string(508, 'a') + "bc\nde|");

    // Without wrap the line fills to 511 and the rest is refused; what went in
    // stays, stored and marked modified.
    set_text(std::string(505, 'a') + "|");
    EXPECT_EQ(test::unwind_code([] { insert_string("0123456789", 0); }), 2);
    EXPECT_EQ(text(), std::string(505, 'a') + "012345|");
    EXPECT_EQ(current_buffer->modified, 1);
    EXPECT_EQ(line_buffer_changed, 1);
    insert_string("", 0);
    EXPECT_EQ(text(), std::string(505, 'a') + "012345|");
}

TEST_F(Insert, HandleTabByMode) {
    struct Case {
        int mode;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {mode_text, "a|b", "a\t|b"},
        {mode_fundamental, "|", "\t|"},
        {mode_c, "x|", "x\t|"},
        // An empty C line and a Lisp line are indented by their languages;
        // the point in a Lisp line's indentation goes to its text.
        {mode_lisp, " | (a", "  |(a"},
        {mode_lisp, "  (a| b", "  (a| b"},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        current_buffer->major_mode = c.mode;
        EXPECT_EQ(run(cmd_handle_tab, std::nullopt, '\t'), 0);
        EXPECT_EQ(text(), c.after) << c.before;
    }
}

TEST_F(Insert, ParenFlashInsertsTheBracketAndReportsOnlyItsOwnMatch) {
    for (int key : {')', ']', '}'}) {
        set_text("(a|");
        current_buffer->minor_modes = minor_show_match;
        EXPECT_EQ(run(cmd_paren_flash, std::nullopt, key), 0);
        EXPECT_EQ(text(), std::string("(a") + static_cast<char>(key) + "|");
    }
    // A key that is no closing bracket is typed plainly.
    set_text("|");
    run(cmd_paren_flash, std::nullopt, 'x');
    EXPECT_EQ(text(), "x|");

    // A status left by an earlier match attempt is not reported for this one.
    set_text("{\n  |");
    current_buffer->major_mode = mode_c;
    current_buffer->minor_modes = minor_show_match;
    message_buffer[0] = '\0';
    bell_pending = 0;
    paren_match_status = paren_mismatched;
    EXPECT_EQ(run(cmd_paren_flash, std::nullopt, '}'), 0);
    EXPECT_EQ(test::message_text(), "");
    EXPECT_EQ(bell_pending, 0);
    EXPECT_EQ(paren_match_status, paren_matched);
}

TEST_F(Insert, AutoFillLeavesLinesShortOfTheMarginAlone) {
    // Below the margin nothing but the character changes.
    set_text(std::string(76, 'a') + "|");
    current_buffer->minor_modes = minor_auto_fill;
    run(cmd_self_insert, std::nullopt, 'b');
    EXPECT_EQ(text(), std::string(76, 'a') + "b|");
}

TEST_F(Insert, InsertKeyAndCharCounts) {
    set_text("a|");
    EXPECT_EQ(insert_char('x', 0), 0);
    EXPECT_EQ(insert_char('x', -3), -3);
    EXPECT_EQ(insert_char('\0', 2), 0) << "a NUL cannot be held in a line";
    EXPECT_EQ(text(), "a|");
    EXPECT_EQ(insert_char('y', 2), 2);
    EXPECT_EQ(text(), "ayy|");
}

}  // namespace
}  // namespace wenx
