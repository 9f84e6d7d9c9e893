// Bracket matching and list motion: the scan over strings, comments and
// escapes, its statuses and reports, the list-motion commands, C brace
// indentation, and paren-flash on top of them.
#include "edit/brackets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "command/command_procs.h"
#include "edit/c_indent.h"
#include "edit/char_class.h"
#include "edit/motion.h"
#include "search/regex_compile.h"
#include "support/edit_fixture.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

class Brackets : public test::EditTest {
  protected:
    void TearDown() override {
        internal_tabstop = 8;
        EditTest::TearDown();
    }
    // The text with the point at '|' in a buffer of the mode, no message, no
    // bell and no status left from before.
    void start(const std::string& before, int mode) {
        set_text(before);
        current_buffer->major_mode = mode;
        message_buffer[0] = '\0';
        bell_pending = 0;
        paren_match_status = paren_matched;
        this_command = last_command = command_plain;
    }
    // Where a position lies, in the text notation ('|' at it), or "none".
    static std::string shown(const Position* p) {
        if (!p) return "none";
        Position here;
        get_point_pos(&here);
        set_point_pos(p);
        std::string out = text();
        set_point_pos(&here);
        return out;
    }
};

struct ScanCase {
    int mode;
    const char* before;
    int c;
    int dir;
    const char* found;  // the result in the text notation, or "none"
    int status;
};

TEST_F(Brackets, TheScanSkipsStringsCommentsAndEscapes) {
    const ScanCase cases[] = {
        // Forward from after an opening bracket: the result is after the
        // partner; backward from a closing bracket: on the partner.
        {mode_fundamental, "(|a (b) c)", '(', 1, "(a (b) c)|", paren_matched},
        {mode_fundamental, "(a (b) c|)", ')', -1, "|(a (b) c)", paren_matched},
        {mode_fundamental, "(a\n [b\n {c}]|)", ')', -1, "|(a\n [b\n {c}])", paren_matched},
        // In C, brackets in comments and in both kinds of quotes are not
        // counted.
        {mode_c, "(|a /* ) */ \")\" ')' b)", '(', 1, "(a /* ) */ \")\" ')' b)|", paren_matched},
        {mode_c, "(a /* ( */ \"(\" '(' b|)", ')', -1, "|(a /* ( */ \"(\" '(' b)", paren_matched},
        {mode_c, "(a /* ( \n ( */ b|)", ')', -1, "|(a /* ( \n ( */ b)", paren_matched},
        // In Text single quotes are ordinary and slashes are not looked at.
        {mode_text, "(|a ')' b)", '(', 1, "(a ')|' b)", paren_matched},
        {mode_text, "(|a /* ) */ b)", '(', 1, "(a /* )| */ b)", paren_matched},
        {mode_text, "(|a \")\" b)", '(', 1, "(a \")\" b)|", paren_matched},
        // One backslash hides a bracket, two do not.
        {mode_fundamental, "(|a \\) b)", '(', 1, "(a \\) b)|", paren_matched},
        {mode_fundamental, "(|a \\\\) b)", '(', 1, "(a \\\\)| b)", paren_matched},
        {mode_c, "(|a \"\\\")\" b)", '(', 1, "(a \"\\\")\" b)|", paren_matched},
        // A string left open at a line's end does not go on into the next.
        {mode_fundamental, "(|a \"open\n ) b\"", '(', 1, "(a \"open\n )| b\"", paren_matched},
        {mode_c, "(|a 'x\n ) b", '(', 1, "(a 'x\n )| b", paren_matched},
        // A partner of another kind.
        {mode_fundamental, "(|a ]", '(', 1, "none", paren_mismatched},
        {mode_fundamental, "(|a", '(', 1, "none", paren_unbalanced},
        {mode_fundamental, "a|)", ')', -1, "none", paren_unbalanced},
        {mode_fundamental, "|", ']', -1, "none", paren_unbalanced},
    };
    for (const ScanCase& c : cases) {
        start(c.before, c.mode);
        std::string before = text();
        Position* p = find_matching_paren(c.c, c.dir, 0, 0);
        EXPECT_EQ(shown(p), c.found) << c.before;
        EXPECT_EQ(paren_match_status, c.status) << c.before;
        EXPECT_EQ(text(), before) << "the point stays: " << c.before;
        EXPECT_EQ(message_buffer[0], '\0') << c.before;
    }
}

TEST_F(Brackets, AScanThatBeginsInsideACommentForgetsWhatItCountedThere) {
    // Backward: the opener of the comment is met first.
    start("f(a /* x ) | */ b)", mode_c);
    Position* p = find_matching_paren(')', -1, 0, 0);
    EXPECT_EQ(shown(p), "f|(a /* x )  */ b)");
    // Forward: the closer is met first.
    start("(a /* x ( | */ b) c", mode_c);
    p = find_matching_paren('(', 1, 0, 0);
    EXPECT_EQ(shown(p), "(a /* x (  */ b)| c");
}

TEST_F(Brackets, MismatchesAreReturnedOnlyWhenAccepted) {
    start("[a|)", mode_fundamental);
    EXPECT_EQ(find_matching_paren(')', -1, 0, 0), nullptr);
    EXPECT_EQ(paren_match_status, paren_mismatched);
    EXPECT_EQ(shown(find_matching_paren(')', -1, 1, 0)), "|[a)");
    EXPECT_EQ(paren_match_status, paren_mismatched);
}

TEST_F(Brackets, AnOpeningBracketInColumnZeroEndsABackwardScanQuietly) {
    // The partner lies before a top-level form that opens a deeper list.
    start("(outer\n(inner) x|)", mode_lisp);
    EXPECT_EQ(find_matching_paren(')', -1, 0, 1), nullptr);
    EXPECT_EQ(paren_match_status, paren_matched);
    EXPECT_EQ(message_buffer[0], '\0');
    // Without the flag the scan goes on to the partner.
    EXPECT_EQ(shown(find_matching_paren(')', -1, 0, 0)), "|(outer\n(inner) x)");
    // The enclosing bracket itself may stand in column 0.
    start("(a\n b|)", mode_lisp);
    EXPECT_EQ(shown(find_matching_paren(')', -1, 0, 1)), "|(a\n b)");
}

TEST_F(Brackets, ABracketOutsideThePairsCannotBeMatched) {
    start("a|", mode_fundamental);
    EXPECT_EQ(run([] { find_matching_paren('x', -1, 0, 0); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Cannot match x's]");
    EXPECT_EQ(run([] { find_matching_paren(0, -1, 0, 0); }), unwind_complaint);
}

TEST_F(Brackets, ReportsFollowTheLastStatus) {
    const struct {
        int status;
        const char* message;
        int bell;
    } cases[] = {
        {paren_matched, "", 0},
        {paren_mismatched, "[Mismatched parentheses]", 1},
        {paren_unbalanced, "[Unbalanced parenthesis]", 1},
    };
    for (const auto& c : cases) {
        message_buffer[0] = '\0';
        bell_pending = 0;
        paren_match_status = static_cast<std::int16_t>(c.status);
        report_paren_match();
        EXPECT_EQ(test::message_text(), c.message);
        EXPECT_EQ(bell_pending, c.bell);
    }
}

TEST_F(Brackets, IsEscapedCountsTheBackslashesBefore) {
    EXPECT_EQ(is_escaped("a)", 1), 0);
    EXPECT_EQ(is_escaped("\\)", 1), 1);
    EXPECT_EQ(is_escaped("\\\\)", 2), 0);
    EXPECT_EQ(is_escaped("\\\\\\)", 3), 1);
    EXPECT_EQ(is_escaped(")", 0), 0);
}

struct MotionCase {
    int mode;
    const char* before;
    void (*command)();
    int arg;
    const char* after;
    const char* message;
};

TEST_F(Brackets, ListMotionCommands) {
    const MotionCase cases[] = {
        {mode_fundamental, "|foo bar", cmd_forward_s_expression, 1, "foo| bar", ""},
        {mode_fundamental, "f|oo bar", cmd_forward_s_expression, 1, "foo| bar", ""},
        {mode_fundamental, "|(a (b)) c", cmd_forward_s_expression, 1, "(a (b))| c", ""},
        {mode_fundamental, "x  |  (a\nb) c", cmd_forward_s_expression, 1, "x    (a\nb)| c", ""},
        {mode_fundamental, "(a) b (c)|", cmd_forward_s_expression, -2, "(a) |b (c)", ""},
        {mode_fundamental, "(a) b (c)|", cmd_backward_s_expression, 3, "|(a) b (c)", ""},
        {mode_fundamental, "|(a) b (c)", cmd_backward_s_expression, -2, "(a) b| (c)", ""},
        {mode_fundamental, "(a) b (c)|", cmd_forward_s_expression, 0, "(a) b (c)|", ""},
        // A word of one character is one expression.
        {mode_fundamental, "foo a|", cmd_backward_s_expression, 1, "foo |a", ""},
        {mode_fundamental, "foo a |", cmd_backward_s_expression, 1, "foo |a ", ""},
        // Words are the buffer's mode's.
        {mode_lisp, "|my-func x", cmd_forward_s_expression, 1, "my-func| x", ""},
        {mode_fundamental, "|my-func x", cmd_forward_s_expression, 1, "my|-func x", ""},
        {mode_c, "a_b|", cmd_backward_s_expression, 1, "|a_b", ""},
        // Lists alone: words are passed over.
        {mode_fundamental, "|foo (a) (b)", cmd_forward_list, 2, "foo (a) (b)|", ""},
        {mode_fundamental, "(a) foo|", cmd_backward_list, 1, "|(a) foo", ""},
        {mode_fundamental, "|(a) (b)", cmd_backward_list, -1, "(a)| (b)", ""},
        // The ends of the buffer stop quietly.
        {mode_fundamental, "|", cmd_forward_s_expression, 3, "|", ""},
        {mode_fundamental, "  |", cmd_forward_list, 1, "  |", ""},
        {mode_fundamental, "|  ", cmd_backward_s_expression, 1, "|  ", ""},
        // A partner of the wrong kind is reached but reported; none is
        // reported and the point stays.
        {mode_fundamental, "|(a ] b)", cmd_forward_s_expression, 1, "(a ]| b)",
         "[Mismatched parentheses]"},
        {mode_fundamental, "|(a b", cmd_forward_s_expression, 1, "|(a b",
         "[Unbalanced parenthesis]"},
        // Up and down.
        {mode_fundamental, "(a (b) |c)", cmd_backward_up_list, 1, "|(a (b) c)", ""},
        {mode_fundamental, "a |b", cmd_backward_up_list, 1, "a |b", "[Unbalanced parenthesis]"},
        {mode_fundamental, "[a |b", cmd_backward_up_list, 1, "[a |b", "[Mismatched parentheses]"},
        {mode_c, "f() { g(|x", cmd_backward_up_list, 1, "f() { g(|x", "[Mismatched parentheses]"},
        {mode_c, "f() {\n  g(x);\n  |y", cmd_backward_up_list, 1, "f() |{\n  g(x);\n  y", ""},
        {mode_fundamental, "|a (b c)", cmd_down_list, 1, "a (|b c)", ""},
        {mode_fundamental, "|a\n[b] (c)", cmd_down_list, 1, "a\n[b] (|c)", ""},
        {mode_c, "|a\n[b] (c)", cmd_down_list, 1, "a\n[|b] (c)", ""},
        {mode_fundamental, "(a |b) c", cmd_down_list, 1, "(a |b) c", "[No contained expression]"},
        {mode_fundamental, "|a b", cmd_down_list, 1, "|a b", "[No contained expression]"},
    };
    for (const MotionCase& c : cases) {
        start(c.before, c.mode);
        run(c.command, c.arg);
        EXPECT_EQ(text(), c.after) << c.before << " (" << c.arg << ")";
        EXPECT_EQ(test::message_text(), c.message) << c.before;
        EXPECT_EQ(bell_pending, c.message[0] ? 1 : 0) << c.before;
    }
}

TEST_F(Brackets, TheMostNegativeCountEnds) {
    start("(a) b (c)|", mode_fundamental);
    EXPECT_EQ(run(cmd_forward_s_expression, -32768), 0);
    EXPECT_EQ(text(), "|(a) b (c)");
    EXPECT_EQ(run(cmd_backward_s_expression, -32768), 0);
    EXPECT_EQ(text(), "(a) b (c)|");
}

TEST_F(Brackets, AnEscapedBracketCannotBeMovedOver) {
    start("|\\(a)", mode_fundamental);
    forward_chars(1);
    EXPECT_EQ(run(cmd_forward_s_expression), unwind_complaint);
    EXPECT_EQ(text(), "\\|(a)");
    EXPECT_EQ(test::message_text(), "");
    EXPECT_EQ(bell_pending, 1);
}

TEST_F(Brackets, KillSExpressionKillsWhatForwardSExpressionPasses) {
    start("x |(a b) y", mode_fundamental);
    EXPECT_EQ(run(cmd_kill_s_expression), 0);
    EXPECT_EQ(text(), "x | y");
    EXPECT_EQ(run(cmd_yank), 0);
    EXPECT_EQ(text(), "x (a b)| y");
}

TEST_F(Brackets, HighBytesAreNeverBrackets) {
    // In the termcap programs such a byte's low seven bits may look like a
    // bracket ('\xa8' like '('); it is text all the same.
    start("|\xa8 (a)", mode_fundamental);
    EXPECT_EQ(run(cmd_forward_list), 0);
    EXPECT_EQ(text(), "\xa8 (a)|");
    start("|\xa8 (a)", mode_fundamental);
    EXPECT_EQ(run(cmd_down_list), 0);
    EXPECT_EQ(text(), "\xa8 (|a)");
}

TEST_F(Brackets, TheSearchPatternIsLeftAlone) {
    compile_pattern("keep", 0, compiled_pattern, alternatives_table);
    unsigned char before[pattern_code_size];
    std::memcpy(before, compiled_pattern, sizeof before);
    start("(a (b)|", mode_c);
    find_matching_paren(')', -1, 0, 1);
    run(cmd_down_list);
    EXPECT_EQ(std::memcmp(before, compiled_pattern, sizeof before), 0);
}

struct IndentCase {
    const char* before;
    int step;
    const char* after;
    bool found;
};

TEST_F(Brackets, CBraceIndentation) {
    const IndentCase cases[] = {
        {"    if (x) {\n|y", 8, "    if (x) {\n\t|y", true},
        {"    if (x) {\n|y", 0, "    if (x) {\n    |y", true},
        {"    if (x) {\n|y", 1, "    if (x) {\n\t|y", true},
        {"|y", 8, "\t|y", false},
        {"|y", 0, "|y", false},
        // An indentation narrower than the goal is extended.
        {"\tf() {\n  {\n  }\n    |y", 8, "\tf() {\n  {\n  }\n    \t\t|y", true},
        // The indentation of the "{" line, not the column of the "{".
        {"  a = { 1,\n|2", 0, "  a = { 1,\n  |2", true},
        // Braces in comments and strings are not the block.
        {"{\n  /* } */ \"}\"\n|y", 0, "{\n  /* } */ \"}\"\n|y", true},
    };
    for (const IndentCase& c : cases) {
        start(c.before, mode_c);
        Position* p = c_brace_indent(c.step);
        EXPECT_EQ(text(), c.after) << c.before << " step " << c.step;
        EXPECT_EQ(p != nullptr, c.found) << c.before;
    }
    internal_tabstop = 4;
    start("      {\n|y", mode_c);
    c_brace_indent(8);
    EXPECT_EQ(text(), "      {\n\t\t|y");
}

TEST_F(Brackets, ParenFlashFindsTheOpenerAndReports) {
    // Shown in the window: the point visits the match and comes back.
    start("(a|", mode_fundamental);
    current_buffer->minor_modes = minor_show_match;
    EXPECT_EQ(run(cmd_paren_flash, std::nullopt, ')'), 0);
    EXPECT_EQ(text(), "(a)|");
    EXPECT_EQ(test::message_text(), "");
    EXPECT_EQ(bell_pending, 0);

    start("[a|", mode_fundamental);
    current_buffer->minor_modes = minor_show_match;
    EXPECT_EQ(run(cmd_paren_flash, std::nullopt, ')'), 0);
    EXPECT_EQ(text(), "[a)|");
    EXPECT_EQ(test::message_text(), "[Mismatched parentheses]");
    EXPECT_EQ(bell_pending, 1);

    start("a|", mode_fundamental);
    current_buffer->minor_modes = minor_show_match;
    EXPECT_EQ(run(cmd_paren_flash, std::nullopt, ']'), 0);
    EXPECT_EQ(text(), "a]|");
    EXPECT_EQ(test::message_text(), "[Unbalanced parenthesis]");

    // A "}" on a blank line of C goes to the indentation of its block.
    start("  if (x) {\n    y;\n      |", mode_c);
    current_buffer->minor_modes = minor_show_match;
    EXPECT_EQ(run(cmd_paren_flash, std::nullopt, '}'), 0);
    EXPECT_EQ(text(), "  if (x) {\n    y;\n  }|");
    EXPECT_EQ(test::message_text(), "");
}

TEST_F(Brackets, HandleTabIndentsAnEmptyCLineByTheBlock) {
    start("  while (x) {\n|", mode_c);
    EXPECT_EQ(run(cmd_handle_tab, std::nullopt, '\t'), 0);
    EXPECT_EQ(text(), "  while (x) {\n\t|");
}

}  // namespace
}  // namespace wenx
