// Paragraphs: the kind of a line, where the paragraph at point begins and
// ends (its head, body and tail), and the motion over paragraphs.
#include "edit/paragraph.h"

#include <gtest/gtest.h>

#include <string>

#include "command/command_procs.h"
#include "support/edit_fixture.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

// Checks how lines are classed and how find_paragraph uses those classes to find the paragraph
// around or next to the point. find_paragraph returns nothing: it leaves its result in the globals
// para_head, para_tail, para_head_indent and para_body_indent, which the tests read right after
// the call, turning lines into numbers with index_of. The paragraph motions are then run on texts
// with "|" at the point. Failure shows as an unwind with code 2 and a point that has not moved.
class Paragraph : public test::EditTest {
  protected:
    void TearDown() override {
        internal_tabstop = 8;
        EditTest::TearDown();
    }
    static int index_of(const Line* l) {
        int n = 0;
        for (const Line* x = current_buffer->first_line; x; x = x->next, ++n)
            if (x == l) return n;
        // Also the result for a null line, so a head or tail that was never found fails the
        // comparison without a crash.
        return -1;
    }
};

TEST_F(Paragraph, KindsOfLines) {
    set_text("\n  \t \n.sp\n\\x\n\\y\nz\n   a\n\ta\n \t a\n\\last");
    const struct {
        int line;
        int kind;
        int backslash;
    } cases[] = {
        {0, kind_blank, 0},
        {1, kind_blank, 0},
        {2, kind_formatter, 0},
        {3, kind_formatter, 1},
        {4, 0, 1},
        {5, 0, 0},
        {6, 3, 0},
        {7, 8, 0},
        {8, 9, 0},
        {9, kind_formatter, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line_indent_kind(line(c.line)), c.kind) << c.line;
        // Set by line_indent_kind as a second result, so it has to be read before the next line is
        // classed.
        EXPECT_EQ(backslash_line, c.backslash) << c.line;
    }
    EXPECT_EQ(line_indent_kind(nullptr), kind_no_line);
    // A missing line counts as a separator, so a search running off either end of the buffer stops
    // there as it would at a blank line.
    EXPECT_EQ(is_paragraph_separator(nullptr), 1);
    EXPECT_EQ(breaks_paragraph(line(4)), 1) << "a \\ line breaks without separating";
    EXPECT_EQ(is_paragraph_separator(line(4)), 0);
    internal_tabstop = 4;
    EXPECT_EQ(line_indent_kind(line(7)), 4) << "tabs by internal-tabstop";
}

TEST_F(Paragraph, HeadBodyAndTail) {
    // Lines are counted from 0. dir matters when the point is on a separator: -1 takes the
    // paragraph above and 1 the one below. The last two rows differ in what stands over the body:
    // a single indented line after a blank one is its head, but two lines of equal indentation are
    // a block of their own.
    const struct {
        const char* text;
        int dir;
        int head, tail, head_kind, body_kind;
    } cases[] = {
        // A first line indented differently from the body.
        {"     first\nbo|dy one\nbody two\n\nnext", -1, 0, 2, 5, 0},
        {"|     first\nbody one\nbody two\n\nnext", -1, 0, 2, 5, 0},
        // A hanging paragraph.
        {"para\n    body\n    bo|dy", -1, 0, 2, 0, 4},
        // Blank and formatter lines separate.
        {"a\nb\n.sp\n|c\nd", -1, 3, 4, 0, 0},
        {"a\n|b\n.sp\nc\nd", -1, 0, 1, 0, 0},
        // A "\" line ends the body above and starts a paragraph.
        {"a\n|b\n\\begin\nc\nd", -1, 0, 1, 0, 0},
        {"a\nb\n\\be|gin\nc\nd", -1, 2, 4, 0, 0},
        // On a separator: the paragraph above or below.
        {"one\ntwo\n|\nthree\nfour", -1, 0, 1, 0, 0},
        {"one\ntwo\n|\nthree\nfour", 1, 3, 4, 0, 0},
        // Neither neighbour shares the line's indentation.
        {"a\n  |b\nc", -1, 1, 2, 2, 0},
        {"  a\n|b\n  c\n  d", -1, 1, 3, 0, 2},
        // The head found upward: a differently indented first line.
        {"x\n\n  first\nbody\nbody\nbody|", -1, 2, 5, 2, 0},
        // ... or a block of another indentation above.
        {"  x\n  y\nbody\nbo|dy", -1, 2, 3, 0, 0},
    };
    for (const auto& c : cases) {
        set_text(c.text);
        Line* point_line = current_buffer->line;
        int point_index = current_buffer->char_index;
        // The lambda lets unwind_code catch a complaint and turn it into a number; 0 means that a
        // paragraph was found.
        EXPECT_EQ(test::unwind_code([&] { find_paragraph(c.dir); }), 0) << c.text;
        EXPECT_EQ(index_of(para_head), c.head) << c.text;
        EXPECT_EQ(index_of(para_tail), c.tail) << c.text;
        EXPECT_EQ(para_head_indent, c.head_kind) << c.text;
        EXPECT_EQ(para_body_indent, c.body_kind) << c.text;
        EXPECT_EQ(current_buffer->line, point_line) << "the point stays";
        EXPECT_EQ(current_buffer->char_index, point_index);
    }
}

TEST_F(Paragraph, OnlySeparatorsThatWayRingTheBell) {
    for (auto [before, dir] :
         {std::pair{"\n|\nx", -1}, std::pair{"x\n|\n", 1}, std::pair{"|", 1}, std::pair{"|", -1}}) {
        set_text(before);
        // Both the message and the bell start out clear, so what is found afterwards comes from
        // this search.
        message_buffer[0] = '\0';
        bell_pending = 0;
        // A copy, because before C++20 a lambda may not capture a structured binding.
        int way = dir;
        EXPECT_EQ(test::unwind_code([&] { find_paragraph(way); }), 2) << before;
        EXPECT_EQ(test::message_text(), "");
        EXPECT_EQ(bell_pending, 1);
        EXPECT_EQ(text(), before);
    }
}

TEST_F(Paragraph, Motion) {
    // Forward stops on the line after the paragraph, or at the end of the buffer when none
    // follows; backward stops on the blank line before it, or on its first line when there is
    // none. A count of 5 with two paragraphs goes as far as it can and still gives 0, but a move
    // that finds no paragraph at all gives 2.
    const struct {
        const char* before;
        void (*command)();
        int arg;
        const char* after;
        int code;
    } cases[] = {
        {"|one\ntwo\n\nthree\nfour", cmd_forward_paragraph, 1, "one\ntwo\n|\nthree\nfour", 0},
        {"one\ntwo\n|\nthree\nfour", cmd_forward_paragraph, 1, "one\ntwo\n\nthree\nfour|", 0},
        {"|one\ntwo\n\nthree\nfour", cmd_forward_paragraph, 5, "one\ntwo\n\nthree\nfour|", 0},
        {"a\n|\n", cmd_forward_paragraph, 1, "a\n|\n", 2},
        {"one\ntwo\n\nthree\nfo|ur", cmd_backward_paragraph, 1, "one\ntwo\n|\nthree\nfour", 0},
        {"one\ntwo\n|\nthree\nfour", cmd_backward_paragraph, 1, "|one\ntwo\n\nthree\nfour", 0},
        {"one\ntwo\n\nthree\nfo|ur", cmd_backward_paragraph, 2, "|one\ntwo\n\nthree\nfour", 0},
        {"one\n\n|two", cmd_backward_paragraph, 1, "|one\n\ntwo", 0},
        {"|one\ntwo", cmd_backward_paragraph, 1, "|one\ntwo", 2},
        {"\n\n|x", cmd_backward_paragraph, 1, "\n\n|x", 2},
        {"|", cmd_backward_paragraph, 1, "|", 2},
        // A head indented differently, with no blank line before it.
        {"aa\nbb\n   cc\ndd|", cmd_backward_paragraph, 1, "aa\nbb\n|   cc\ndd", 0},
        {"aa\nbb\n|   cc\ndd", cmd_backward_paragraph, 1, "|aa\nbb\n   cc\ndd", 0},
        // A negative count reverses.
        {"|one\n\ntwo", cmd_backward_paragraph, -1, "one\n|\ntwo", 0},
        {"one\n\ntw|o", cmd_forward_paragraph, -1, "one\n|\ntwo", 0},
    };
    for (const auto& c : cases) {
        set_text(c.before);
        message_buffer[0] = '\0';
        EXPECT_EQ(run(c.command, c.arg), c.code) << c.before << " (" << c.arg << ")";
        EXPECT_EQ(text(), c.after) << c.before << " (" << c.arg << ")";
        EXPECT_EQ(test::message_text(), "") << c.before;
    }
}

}  // namespace
}  // namespace wenx
