// Filling: the spacing after words and sentences, lines joined and broken at
// the right margin with the head and body indentation kept, the numeric
// argument's left margin, fill-region's paragraphs, auto-fill while typing,
// fills that must end however narrow the room, and refusals that lose
// nothing.
#include "edit/fill.h"

#include <gtest/gtest.h>

#include <string>

#include "command/command_procs.h"
#include "edit/paragraph.h"
#include "support/edit_fixture.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

class Fill : public test::EditTest {
  protected:
    void TearDown() override {
        right_margin = 78;
        left_margin = 0;
        internal_tabstop = 8;
        EditTest::TearDown();
    }
    static int mark_count() {
        int n = 0;
        for (const Mark* m = current_buffer->marks; m; m = m->next) ++n;
        return n;
    }
    static bool kill_ring_empty() {
        for (const Line* slot : kill_ring)
            if (slot) return false;
        return true;
    }
};

TEST_F(Fill, SentenceSpacing) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"end.|   next", "end.  |next"},
        {"end.| next", "end. |next"},
        {"word|   next", "word |next"},
        {"word |next", "word |next"},
        {"end.\")|   x", "end.\")  |x"},
        {"end.\"]|\t\tx", "end.\"]\t\t|x"},
        {"q? |  x", "q?  |x"},
        {"ok:  |  x", "ok:  |x"},
        {"|   x", "|x"},
        {"  |  x", "|x"},
        {"a|b", "a|b"},
        {"q?\t\t|x", "q?\t\t|x"},
        {"w.x  |y", "w.x |y"},
        {"\". |  y", "\".  |y"},
        {"a    |", "a |"},
    };
    for (const auto& c : cases) {
        set_text(c.before);
        fix_sentence_spacing();
        EXPECT_EQ(text(), c.after) << c.before;
    }
    EXPECT_TRUE(kill_ring_empty()) << "white space is deleted, never killed";
}

struct FillCase {
    const char* what;
    int margin;
    const char* before;
    const char* after;
};

TEST_F(Fill, FillParagraph) {
    const FillCase cases[] = {
        {"words broken before the margin", 20, "|aaa bbb ccc ddd eee fff ggg hhh",
         "|aaa bbb ccc ddd\neee fff ggg hhh"},
        {"lines joined, two blanks after a full stop", 78, "|one.\ntwo\nthree", "|one.  two three"},
        {"one blank after a letter, runs squeezed", 78, "|one   two\n   three  four",
         "|one two three four"},
        {"the head keeps its indentation, new lines go to the body's", 20,
         "     first line of text\nsecond line\nth|ird",
         "     first line of\ntext second line\nth|ird"},
        {"a hanging paragraph", 20, "para graph text goes\n    on and on and |on",
         "para graph text\n    goes on and on\n    and |on"},
        {"a word longer than the room stays on its own line", 10, "|abcdefghijklmno pq rs",
         "|abcdefghijklmno\npq rs"},
        {"the last word too long", 10, "|ab cdefghijklmnop", "|ab\ncdefghijklmnop"},
        {"a blank line between two paragraphs fills the one above", 78, "one\ntwo\n|\nthree\nfour",
         "one two\n|\nthree\nfour"},
        {"the paragraph below is left alone", 10, "|aa bb cc dd\n\nee ff gg hh",
         "|aa bb cc\ndd\n\nee ff gg hh"},
        {"a \\ line ends the paragraph above", 78, "|one\ntwo\n\\item\nthree",
         "|one two\n\\item\nthree"},
        {"formatter lines separate", 78, "a\n|b\n.sp\nc", "a| b\n.sp\nc"},
    };
    for (const FillCase& c : cases) {
        set_text(c.before);
        right_margin = c.margin;
        EXPECT_EQ(run(cmd_fill_paragraph), 0) << c.what;
        EXPECT_EQ(text(), c.after) << c.what;
        EXPECT_EQ(mark_count(), 0) << c.what << ": the fill's marks are given back";
    }
    EXPECT_TRUE(kill_ring_empty());
}

TEST_F(Fill, NumericArgumentUsesTheLeftMargin) {
    // Head kind 0 less body kind 4 plus left-margin 8: the first line at 4.
    set_text("para graph text goes\n    on and on and |on");
    right_margin = 20;
    left_margin = 8;
    EXPECT_EQ(run(cmd_fill_paragraph, 1), 0);
    EXPECT_EQ(text(), "    para graph\n\ttext goes\n\ton and on\n\tand |on");
    EXPECT_EQ(fill_use_left_margin, 0);
}

TEST_F(Fill, AFillAlwaysEnds) {
    // No room at all between the indentation and the margin: one word a line.
    const FillCase cases[] = {
        {"a margin of 0", 0, "|aa bb\ncc", "|aa\nbb\ncc"},
        {"a margin of 1", 1, "|a b c", "|a\nb\nc"},
        {"a body indented past the margin", 4, "x\n      aa bb c|c",
         "x\n      aa\n      bb\n      c|c"},
        {"a negative margin", -5, "|aa bb", "|aa\nbb"},
    };
    for (const FillCase& c : cases) {
        set_text(c.before);
        right_margin = c.margin;
        EXPECT_EQ(run(cmd_fill_paragraph), 0) << c.what;
        EXPECT_EQ(text(), c.after) << c.what;
    }
    // An indent past the margin from the numeric argument.
    set_text("|aa bb cc");
    right_margin = 10;
    left_margin = 30;
    EXPECT_EQ(run(cmd_fill_paragraph, 1), 0);
    const std::string indent = "\t\t\t      ";
    EXPECT_EQ(text(), "|" + indent + "aa\n" + indent + "bb\n" + indent + "cc");
}

TEST_F(Fill, ARegionEndingInBlanksAtTheMarginEndsAtItsBreak) {
    // The break at the margin deletes the blanks up to the region's end,
    // which brings the end to the break: the line is broken and the fill
    // ends there, leaving the lines below as they were.
    struct Case {
        const char* what;
        int margin;
        const char* before;  // the region: from the point to the end of its line
        const char* after;
    } cases[] = {
        {"past the margin", 2, "aaaa bb|  \nnext one\nlast", "aaaa bb|\n\nnext one\nlast"},
        {"at the margin", 7, "aaaa bb|   \nnext one\nlast", "aaaa bb|\n\nnext one\nlast"},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        right_margin = c.margin;
        push_mark(current_buffer->line, line_length(current_buffer->line));
        EXPECT_EQ(run(cmd_fill_region), 0) << c.what;
        EXPECT_EQ(text(), c.after) << c.what;
    }
}

TEST_F(Fill, AJoinPastTheLineLimitLosesNothing) {
    // 509: the join alone is too long; 507: the join fits, but not with the
    // blanks between the words.
    for (int n : {509, 507}) {
        std::string long_word(static_cast<std::size_t>(n), 'w');
        set_text("a |b\n" + long_word);
        insert_char('X', 1);  // an edit of the working line, not stored yet
        EXPECT_EQ(run(cmd_fill_paragraph), 2) << n;
        EXPECT_EQ(test::message_text(), "[line too long]") << n;
        EXPECT_EQ(text(), "a X|b\n" + long_word) << n;
        EXPECT_EQ(mark_count(), 0) << n;
    }
    // 506 fits: the words are joined with their blank.
    set_text("|a b\n" + std::string(506, 'w'));
    right_margin = 600;
    EXPECT_EQ(run(cmd_fill_paragraph), 0);
    EXPECT_EQ(text(), "|a b " + std::string(506, 'w'));
}

TEST_F(Fill, AKillAfterAFillDoesNotAppend) {
    set_text("|one two\nthree");
    EXPECT_EQ(run(cmd_kill_next_word), 0);
    EXPECT_EQ(run(cmd_fill_paragraph), 0);
    EXPECT_EQ(this_command, command_plain);
    EXPECT_EQ(run(cmd_kill_next_word), 0);
    EXPECT_EQ(text(), "| three");
    EXPECT_EQ(kill_ring[kill_ring_index] != kill_ring[(kill_ring_index + 9) % 10], true);
}

TEST_F(Fill, FillRegion) {
    right_margin = 10;
    // The region from the middle of the first paragraph to the second's end.
    set_text("aa bb cc dd ee\n\nff gg hh ii jj\n\nkk ll mm nn");
    push_mark(line(0), 6);
    set_point(line(2), 14);
    EXPECT_EQ(run(cmd_fill_region), 0);
    EXPECT_EQ(test::buffer_texts(current_buffer),
              (std::vector<std::string>{"aa bb cc", "dd ee", "", "ff gg hh", "ii jj", "",
                                        "kk ll mm nn"}));

    // A region ending at the start of a line leaves that line alone.
    set_text("aa\nbb\ncc\ndd");
    right_margin = 78;
    push_mark(line(0), 0);
    set_point(line(2), 0);
    EXPECT_EQ(run(cmd_fill_region), 0);
    EXPECT_EQ(test::buffer_texts(current_buffer), (std::vector<std::string>{"aa bb", "cc", "dd"}));

    // Blank lines at the region's end: nothing after the region is filled.
    set_text("aa\nbb\n\n\ncc\ndd");
    push_mark(line(0), 0);
    set_point(line(3), 0);
    EXPECT_EQ(run(cmd_fill_region), 0);
    EXPECT_EQ(test::buffer_texts(current_buffer),
              (std::vector<std::string>{"aa bb", "", "", "cc", "dd"}));

    // A region of blank lines only: nothing to fill.
    set_text("aa\n\n\nbb\ncc");
    push_mark(line(1), 0);
    set_point(line(2), 0);
    int marks = mark_count();
    EXPECT_EQ(run(cmd_fill_region), 2);
    EXPECT_EQ(test::buffer_texts(current_buffer),
              (std::vector<std::string>{"aa", "", "", "bb", "cc"}));
    EXPECT_EQ(mark_count(), marks);
}

TEST_F(Fill, FillRegionWithoutAMark) {
    set_text("aa\nbb|");
    EXPECT_EQ(run(cmd_fill_region), 2);
    EXPECT_EQ(test::message_text(), "No mark.");
}

TEST_F(Fill, FillRegionArgumentReindentsOnlyTheFirstLine) {
    right_margin = 20;
    left_margin = 2;
    set_text("    one two\n    three\n\n    four five\n    six");
    push_mark(line(0), 0);
    set_point(line(4), 7);
    EXPECT_EQ(run(cmd_fill_region, 1), 0);
    EXPECT_EQ(test::buffer_texts(current_buffer),
              (std::vector<std::string>{"  one two three", "", "    four five six"}));
    EXPECT_EQ(fill_use_left_margin, 0);
}

TEST_F(Fill, AutoFillWhileTyping) {
    right_margin = 10;
    current_buffer->minor_modes = minor_auto_fill;
    set_text("aaaa bbbb c|");
    EXPECT_EQ(run(cmd_self_insert, std::nullopt, 'c'), 0);
    EXPECT_EQ(text(), "aaaa\nbbbb cc|");

    // The break swallows one of two empty lines after the line.
    set_text("aaaa bbbb c|\n\n\nnext");
    EXPECT_EQ(run(cmd_self_insert, std::nullopt, 'c'), 0);
    EXPECT_EQ(text(), "aaaa\nbbbb cc|\n\nnext");

    // With auto-indent the new line takes the line's indentation.
    current_buffer->minor_modes = minor_auto_fill | minor_auto_indent;
    set_text("  aa bb c|");
    EXPECT_EQ(run(cmd_self_insert, std::nullopt, 'c'), 0);
    EXPECT_EQ(text(), "  aa bb\n  cc|");

    // Text typed in the middle of a line: the point follows its text.
    current_buffer->minor_modes = minor_auto_fill;
    set_text("aa bb cc d|d");
    EXPECT_EQ(run(cmd_self_insert, std::nullopt, 'x'), 0);
    EXPECT_EQ(text(), "aa bb cc\ndx|d");
}

}  // namespace
}  // namespace wenx
