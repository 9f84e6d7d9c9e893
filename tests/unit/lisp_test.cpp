// Lisp support: the indentation rule, the special words and their table,
// grind-s-expr, and the typing commands that indent Lisp lines.
#include "edit/lisp.h"

#include <gtest/gtest.h>

#include <string>

#include "command/command_procs.h"
#include "edit/brackets.h"
#include "edit/char_class.h"
#include "support/edit_fixture.h"
#include "support/scripted_console.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

class Lisp : public test::EditTest {
  protected:
    void TearDown() override {
        internal_tabstop = 8;
        EditTest::TearDown();
    }
    void start(const std::string& before) {
        set_text(before);
        current_buffer->major_mode = mode_lisp;
        message_buffer[0] = '\0';
        bell_pending = 0;
        this_command = last_command = command_plain;
    }
};

struct IndentCase {
    const char* before;
    const char* after;
};

TEST_F(Lisp, LinesAlignWithTheListThatEnclosesThem) {
    const IndentCase cases[] = {
        // A special word's body is indented by two; words are compared over
        // the special word's length and folded.
        {"(defun foo (x)\n|x", "(defun foo (x)\n  |x"},
        {"  (DEFINE foo\n|x", "  (DEFINE foo\n    |x"},
        {"(progn a\n|x", "(progn a\n  |x"},
        {"(let ((a 1))\n|x", "(let ((a 1))\n  |x"},
        // A function's arguments align with the first one.
        {"(foo bar\n|x", "(foo bar\n     |x"},
        {"(foo bar baz\n        |x", "(foo bar baz\n     |x"},
        // No argument on the line: the function name's column.
        {"(foo\n|x", "(foo\n |x"},
        {"(foo ; comment\n|x", "(foo ; comment\n |x"},
        {"(foo   \n|x", "(foo   \n |x"},
        // A list that begins with a list: the inner parenthesis's column.
        {"((lambda (x) x)\n|y", "((lambda (x) x)\n |y"},
        // While the inner list is open, it is the enclosing one.
        {"((lambda\n|x", "((lambda\n   |x"},
        // The name is read with the Lisp word characters.
        {"(my-func arg\n|x", "(my-func arg\n\t |x"},
        // Only blanks are skipped: a TAB after the name is the target.
        {"(foo\targ\n|x", "(foo\targ\n    |x"},
        // The column is the display column of the parenthesis's line.
        {"\t(foo bar\n|x", "\t(foo bar\n\t     |x"},
        // Nested lists: the innermost unclosed one.
        {"(a (b c)\n   (d e\n|x", "(a (b c)\n   (d e\n      |x"},
        {"(a (b c)\n|x", "(a (b c)\n   |x"},
        // Strings are skipped.
        {"(foo \"(\" bar\n|x", "(foo \"(\" bar\n     |x"},
        // No name on the parenthesis's line: the column after it.
        {"(\nfoo\n|x", "(\nfoo\n |x"},
        // A wider indentation is rebuilt.
        {"(foo\n\t\t|x", "(foo\n |x"},
    };
    for (const IndentCase& c : cases) {
        start(c.before);
        EXPECT_NE(lisp_indent(), nullptr) << c.before;
        EXPECT_EQ(text(), c.after) << c.before;
    }
}

TEST_F(Lisp, WithoutAnEnclosingListNothingChanges) {
    const char* cases[] = {
        "  |x",
        "(a)\n  |x",
        // The backward scan stops at a top-level form that opens a deeper list.
        "(outer\n(inner)\n   |x",
    };
    for (const char* before : cases) {
        start(before);
        EXPECT_EQ(lisp_indent(), nullptr) << before;
        EXPECT_EQ(text(), before);
        EXPECT_EQ(test::message_text(), "");
        EXPECT_EQ(bell_pending, 0);
    }
}

TEST_F(Lisp, ThePointKeepsItsPlaceInTheText) {
    start("(foo bar\n x|yz");
    Position* p = lisp_indent();
    EXPECT_EQ(text(), "(foo bar\n     x|yz");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->line, line(0));
    EXPECT_EQ(p->char_index, 0);
    // A point inside the indentation ends after it.
    start("(foo bar\n  |    x");
    lisp_indent();
    EXPECT_EQ(text(), "(foo bar\n     |x");
}

TEST_F(Lisp, TheSyntaxModeIsPutBack) {
    start("(my-func arg\n|x");
    lisp_indent();
    EXPECT_EQ(syntax_mode, mode_fundamental);
}

TEST_F(Lisp, WordTables) {
    WordTable* first = make_word_table();
    EXPECT_EQ(word_table_list, first);
    EXPECT_EQ(first->entries, nullptr);
    WordTable* second = make_word_table();
    EXPECT_EQ(word_table_list, second);
    EXPECT_EQ(second->next, first);
    word_table_add("alpha", second);
    word_table_add("beta", second);
    word_table_add("alpha", second);
    ASSERT_NE(word_table_find("alpha", second), nullptr);
    EXPECT_EQ(word_table_find("Alpha", second), nullptr) << "case counts";
    EXPECT_EQ(word_table_find("alpha", first), nullptr);
    int n = 0;
    for (const WordEntry* e = second->entries; e; e = e->next) ++n;
    EXPECT_EQ(n, 2);
    EXPECT_STREQ(second->entries->word, "beta") << "newest first";

    WordTable* special = lisp_special_table();
    EXPECT_EQ(lisp_special_table(), special);
    n = 0;
    for (const WordEntry* e = special->entries; e; e = e->next) ++n;
    EXPECT_GE(n, 12);
    for (const char* w : {"case", "def", "dolist", "fluid-let", "lambda", "let", "lexpr", "macro",
                          "named-l", "nlambda", "prog", "selectq"})
        EXPECT_NE(word_table_find(w, special), nullptr) << w;
}

TEST_F(Lisp, AddLispSpecialExtendsTheTable) {
    start("(with-open-file (f)\n|x");
    lisp_indent();
    EXPECT_EQ(text(), "(with-open-file (f)\n\t\t|x");

    test::console().type("with-open\r");
    EXPECT_EQ(run(cmd_add_lisp_special), 0);
    start("(with-open-file (f)\n|x");
    lisp_indent();
    EXPECT_EQ(text(), "(with-open-file (f)\n  |x");

    // Adding it again changes nothing.
    int before = 0;
    for (const WordEntry* e = lisp_special_table()->entries; e; e = e->next) ++before;
    test::console().type("with-open\r");
    EXPECT_EQ(run(cmd_add_lisp_special), 0);
    int after = 0;
    for (const WordEntry* e = lisp_special_table()->entries; e; e = e->next) ++after;
    EXPECT_EQ(after, before);

    // No default.
    test::console().type("\r");
    EXPECT_EQ(run(cmd_add_lisp_special), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[No default]");
}

TEST_F(Lisp, GrindReindentsEveryLineOfTheList) {
    start("|(defun f (x)\nx\n\n(foo a\nb))\nafter");
    EXPECT_EQ(run(cmd_grind_s_expr), 0);
    EXPECT_EQ(text(), "|(defun f (x)\n  x\n\n  (foo a\n       b))\nafter");

    // Two lists with a count.
    start("|(a\nb)\n(c\nd)\ne");
    EXPECT_EQ(run(cmd_grind_s_expr, 2), 0);
    EXPECT_EQ(text(), "|(a\n b)\n(c\n d)\ne");

    // A negative count re-indents nothing and ends.
    start("(a\nb)\n|(c\nd)");
    EXPECT_EQ(run(cmd_grind_s_expr, -1), 0);
    EXPECT_EQ(text(), "(a\nb)\n|(c\nd)");

    // Not on an opening parenthesis: the bell alone.
    start("|x(a\nb)");
    EXPECT_EQ(run(cmd_grind_s_expr), unwind_complaint);
    EXPECT_EQ(text(), "|x(a\nb)");
    EXPECT_EQ(test::message_text(), "");
    EXPECT_EQ(bell_pending, 1);
}

TEST_F(Lisp, TypingIndentsLispLines) {
    // newline-and-indent.
    start("(foo bar|");
    EXPECT_EQ(run(cmd_newline_and_indent), 0);
    EXPECT_EQ(text(), "(foo bar\n     |");
    // handle-tab, with the point after the indentation.
    start("(defun f ()\nab|c");
    EXPECT_EQ(run(cmd_handle_tab, std::nullopt, '\t'), 0);
    EXPECT_EQ(text(), "(defun f ()\n  ab|c");
    // A ")" on a blank line goes under its list first, and flashes it.
    start("(foo bar\n        baz\n   |");
    current_buffer->minor_modes = minor_show_match;
    EXPECT_EQ(run(cmd_paren_flash, std::nullopt, ')'), 0);
    EXPECT_EQ(text(), "(foo bar\n        baz\n     )|");
    EXPECT_EQ(test::message_text(), "");
}

}  // namespace
}  // namespace wenx
