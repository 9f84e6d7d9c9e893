// Motion by characters, lines (with the goal column), words and sentences,
// and to the ends of lines and of the buffer.
#include "edit/misc.h"
#include "edit/motion.h"

#include <gtest/gtest.h>

#include <string>

#include "command/command_procs.h"
#include "edit/char_class.h"
#include "support/edit_fixture.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

// One row of a table: "before" holds the text with "|" at point, the command runs with arg, and
// "after" gives the text and point expected.
struct MotionCase {
    const char* before;
    void (*command)();
    int arg;
    const char* after;
};

class Motion : public test::EditTest {
  protected:
    void TearDown() override {
        // One test sets the tab stop to 0, so the global goes back to 8 before the base class
        // cleans up.
        internal_tabstop = 8;
        EditTest::TearDown();
    }

    // Each command runs from its text as the first of a sequence, without
    // a bell.
    template <std::size_t n>
    static void expect_cases(const MotionCase (&cases)[n]) {
        for (const MotionCase& c : cases) {
            set_text(c.before);
            // A line move that follows another line move keeps the old goal column. Without this
            // reset a row could inherit the column of the row before it.
            this_command = last_command = command_plain;
            bell_pending = 0;
            EXPECT_EQ(run(c.command, c.arg), 0) << c.before << " (" << c.arg << ")";
            EXPECT_EQ(text(), c.after) << c.before << " (" << c.arg << ")";
            EXPECT_EQ(bell_pending, 0) << c.before;
        }
    }
};

TEST_F(Motion, CharactersAndLineEnds) {
    // A line end counts as one character: from "a|b" three steps pass "b", the line end and "c". A
    // count beyond the buffer stops at its end without a bell, and a negative one turns the
    // direction round. On a line of nothing but blanks cmd_first_non_blank goes to the line's end.
    const MotionCase cases[] = {
        {"a|b\ncd", cmd_forward_character, 3, "ab\nc|d"},
        {"a|b\ncd", cmd_forward_character, 2, "ab\n|cd"},
        {"ab|", cmd_forward_character, 1, "ab|"},
        {"a|b\ncd", cmd_forward_character, 40, "ab\ncd|"},
        {"ab\nc|d", cmd_forward_character, -2, "ab|\ncd"},
        {"ab\n|cd", cmd_backward_character, 1, "ab|\ncd"},
        {"ab\nc|d", cmd_backward_character, 4, "|ab\ncd"},
        {"|ab", cmd_backward_character, 1, "|ab"},
        {"a|b", cmd_backward_character, -1, "ab|"},
        {"ab|cd", cmd_beginning_of_line, 1, "|abcd"},
        {"ab|cd", cmd_end_of_line, 1, "abcd|"},
        {" \t x|", cmd_first_non_blank, 1, " \t |x"},
        {"|  ab", cmd_first_non_blank, 1, "  |ab"},
        {" |\t ", cmd_first_non_blank, 1, " \t |"},
        {"a|b", cmd_first_non_blank, 1, "|ab"},
    };
    expect_cases(cases);
}

TEST_F(Motion, LineMovesKeepTheGoalColumn) {
    set_text("0123456|789\nabc\n0123456789");
    EXPECT_EQ(run(cmd_next_line), 0);
    EXPECT_EQ(text(), "0123456789\nabc|\n0123456789");
    EXPECT_EQ(this_command, command_line_move);
    // Point stands in column 3, the end of "abc", yet the goal is still column 7 from the first
    // move, because command_line_move marks the moves as one sequence.
    run(cmd_next_line);
    EXPECT_EQ(text(), "0123456789\nabc\n0123456|789");
    run(cmd_previous_line, 2);
    EXPECT_EQ(text(), "0123456|789\nabc\n0123456789");

    // Any other command in between: the column is taken afresh.
    set_text("0123456|789\nabc\n0123456789");
    // Control-N, control-B, control-N: the first move lands in column 3, the step back makes it 2,
    // and the last move takes 2 as its goal instead of 7.
    keys("\x0e\x02\x0e");
    EXPECT_EQ(text(), "0123456789\nabc\n01|23456789");

    // Through the command loop the same.
    set_text("0123456|789\nabc\n0123456789");
    keys("\x0e\x0e");
    EXPECT_EQ(text(), "0123456789\nabc\n0123456|789");

    // Display columns: a TAB reaches to the next tab stop, a control
    // character takes two.
    const MotionCase cases[] = {
        {"01234|\n\tabc", cmd_next_line, 1, "01234\n\t|abc"},
        {"012345678|9\n\tabc", cmd_next_line, 1, "0123456789\n\ta|bc"},
        {"012|34\n\x01x", cmd_next_line, 1, "01234\n\x01x|"},
        {"01|234\n\x01x", cmd_next_line, 1, "01234\n\x01|x"},
        {"ab\nc|d", cmd_next_line, 1, "ab\ncd|"},
        {"ab|\ncd", cmd_next_line, 2, "ab\ncd|"},
        {"a|b\ncd", cmd_previous_line, 1, "|ab\ncd"},
        {"ab\ncd\ne|f", cmd_next_line, -2, "a|b\ncd\nef"},
    };
    // A TAB at the start covers columns 0 to 7, so goal 5 falls inside it and point goes behind
    // it; goal 9 is one further, behind "a". The control character covers columns 0 and 1, so goal
    // 2 is just before "x". When the lines run out, point goes quietly to the end of the buffer,
    // or to its start when moving up.
    expect_cases(cases);
}

TEST_F(Motion, LineMovesAtTheBufferEndsClearTheMessageAndRing) {
    set_text("ab\nc|d");
    // On the last line the first move still has somewhere to go, the end of that line, and returns
    // 0. The next one starts at the very end, so it is cut short with 2 and a bell.
    EXPECT_EQ(run(cmd_next_line), 0);
    EXPECT_EQ(text(), "ab\ncd|");
    // A message is planted so that the check below can see it being cleared.
    message_buffer[0] = 'x';
    message_buffer[1] = '\0';
    bell_pending = 0;
    EXPECT_EQ(run(cmd_next_line), 2);
    EXPECT_EQ(test::message_text(), "");
    EXPECT_EQ(bell_pending, 1);
    set_text("|ab\ncd");
    EXPECT_EQ(run(cmd_previous_line), 2);
    EXPECT_EQ(text(), "|ab\ncd");
}

TEST_F(Motion, ColumnsWithATabstopBelowOne) {
    set_text("\t\tx\nabcdef|");
    internal_tabstop = 0;
    // With a tab stop of 0 a TAB counts as one column, so column 2 is index 2, just before "x". A
    // column past the end gives the length of the line, 3.
    EXPECT_EQ(column_to_index(line(0), 2), 2);
    EXPECT_EQ(column_to_index(line(0), 99), 3);
    run(cmd_previous_line);
    EXPECT_EQ(text(), "\t\tx|\nabcdef");
}

TEST_F(Motion, Umlauts) {
    if constexpr (!pc_build) GTEST_SKIP() << "a code-page-437 letter only in the PC program";
    // The literal is in two pieces because the letters b to f are hexadecimal digits and would
    // otherwise be read as part of the \x81 escape.
    set_text(
        "0123|456\n\x81"
        "bcdef");
    run(cmd_next_line);
    // Column 4 is index 4 only if the letter takes a single column.
    EXPECT_EQ(current_buffer->char_index, 4);
}

TEST_F(Motion, Words) {
    // The underscore is no part of a word here, so "foo_bar" is two words. Line ends and empty
    // lines are passed like blanks, a count too large stops at the end of the buffer, and 0 leaves
    // point alone.
    const MotionCase cases[] = {
        {"|foo_bar", cmd_forward_word, 1, "foo|_bar"},
        {"foo_bar|", cmd_backward_word, 1, "foo_|bar"},
        {"|  hello, world", cmd_forward_word, 2, "  hello, world|"},
        {"ab|\n\n  cd ef", cmd_forward_word, 1, "ab\n\n  cd| ef"},
        {"ab|", cmd_forward_word, 3, "ab|"},
        {"ab cd|", cmd_forward_word, -1, "ab |cd"},
        {"ab\n\ncd|", cmd_backward_word, 2, "|ab\n\ncd"},
        {"|ab", cmd_backward_word, 1, "|ab"},
        {"a|b cd", cmd_backward_word, -2, "ab cd|"},
        {"a|b", cmd_forward_word, 0, "a|b"},
    };
    // The plain word commands use the Fundamental row in every buffer.
    for (int mode : {mode_fundamental, mode_text, mode_c, mode_lisp}) {
        for (const MotionCase& c : cases) {
            set_text(c.before);
            current_buffer->major_mode = mode;
            run(c.command, c.arg);
            EXPECT_EQ(text(), c.after) << c.before << " in mode " << mode;
        }
    }
    set_text("|ab");
    this_command = command_kill;
    forward_words(1);
    // A word motion resets the kind of the command, so a kill noted before it does not carry on.
    EXPECT_EQ(this_command, command_plain);
}

TEST_F(Motion, Sentences) {
    // A period inside "3.14" ends nothing, and in "e.g." only the second one does, as a blank
    // follows it. Closing quotes and parentheses still belong to the sentence. An empty line ends
    // a sentence that has no period. Going backward stops at the first letter of the sentence or,
    // if point is already there, at that of the one before.
    const MotionCase cases[] = {
        {"|It is 3.14 now. Next", cmd_forward_sentence, 1, "It is 3.14 now.| Next"},
        {"|He said \"Stop.\"  Then", cmd_forward_sentence, 1, "He said \"Stop.\"|  Then"},
        {"|(a.) b", cmd_forward_sentence, 1, "(a.)| b"},
        {"|see e.g. this", cmd_forward_sentence, 1, "see e.g.| this"},
        {"|One. Two. Three.", cmd_forward_sentence, 2, "One. Two.| Three."},
        {"|One two\nthree four\n\nNext", cmd_forward_sentence, 1, "One two\nthree four|\n\nNext"},
        {"|Why? Because", cmd_forward_sentence, 1, "Why?| Because"},
        {"|Ends here.", cmd_forward_sentence, 1, "Ends here.|"},
        {"|no end at all", cmd_forward_sentence, 1, "no end at all|"},
        // A buffer ending in an empty line (a file with a final line end).
        {"Hello world.|\n", cmd_forward_sentence, 1, "Hello world.\n|"},
        {"|Hello world.\n", cmd_forward_sentence, 3, "Hello world.\n|"},
        {"Hello.\nWorld.\n|", cmd_forward_sentence, 1, "Hello.\nWorld.\n|"},
        {"One.\n\n|\n", cmd_forward_sentence, 1, "One.\n\n\n|"},
        {"|", cmd_forward_sentence, 1, "|"},
        {"One. Two thr|ee.", cmd_backward_sentence, 1, "One. |Two three."},
        {"One. Two| three.", cmd_backward_sentence, 1, "One. |Two three."},
        {"One. |Two three.", cmd_backward_sentence, 1, "|One. Two three."},
        {"One. Two. Thr|ee", cmd_backward_sentence, 2, "One. |Two. Three"},
        {"One.\n\nTwo three|", cmd_backward_sentence, 1, "One.\n\n|Two three"},
        {"\n\n|", cmd_backward_sentence, 1, "|\n\n"},
        {"One. Two thr|ee.", cmd_forward_sentence, -1, "One. |Two three."},
        {"|One. Two three.", cmd_backward_sentence, -1, "One.| Two three."},
    };
    expect_cases(cases);
}

TEST_F(Motion, BufferEndsPushAMarkOnlyForFarJumps) {
    std::string many;
    for (int i = 0; i < 30; ++i) many += "line" + std::to_string(i) + "\n";
    set_text("|" + many + "end");
    EXPECT_EQ(run(cmd_end_of_file), 0);
    EXPECT_EQ(current_buffer->line, current_buffer->last_line);
    EXPECT_EQ(current_buffer->char_index, 3);
    EXPECT_EQ(test::message_text(), "[Point pushed]");
    Mark* pushed = current_mark();
    EXPECT_EQ(pushed->line, line(0));
    run(cmd_beginning_of_file);
    EXPECT_EQ(current_buffer->line, line(0));
    EXPECT_EQ(current_buffer->char_index, 0);

    set_text("a|b\ncd\nef");
    // The far jump's message is cleared, so that an empty one afterwards shows that a jump within
    // three lines pushed no mark.
    message_buffer[0] = '\0';
    run(cmd_end_of_file);
    EXPECT_EQ(text(), "ab\ncd\nef|");
    EXPECT_EQ(test::message_text(), "");
    run(cmd_beginning_of_file);
    EXPECT_EQ(text(), "|ab\ncd\nef");
}

}  // namespace
}  // namespace wenx
