// Brackets, Lisp and C indentation and word abbreviations in the running
// editor as a user types them: list motion and paren-flash, lines indented
// by their languages, abbreviations defined, expanded, written to a file,
// read back in a new run and edited as text; the screen is checked, then the
// bytes saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

class BracketsAbbrev : public EditorTest {
  protected:
    Session& edit(const std::string& text) { return edit_text(WENX_FW_PROGRAM, text); }
    std::string save(Session& s) { return save_text(s); }
};

TEST_F(BracketsAbbrev, ListMotionOverExpressions) {
    Session& s = edit("(defun f (x)\n  (g \"(\" x))\n");
    s.keys("M-C-F");
    ASSERT_TRUE(wait_cursor(s, {1, 12}));
    s.keys("M-C-B");
    ASSERT_TRUE(wait_cursor(s, {0, 0}));
    s.keys("M-C-D");
    ASSERT_TRUE(wait_cursor(s, {0, 1}));
    s.keys("M-C-F M-C-F");
    ASSERT_TRUE(wait_cursor(s, {0, 8}));
    s.keys("C-N C-A C-F C-F C-F M-C-U");
    ASSERT_TRUE(wait_cursor(s, {1, 2}));
    // A kill of one expression, yanked back elsewhere.
    s.keys("M-C-K");
    ASSERT_TRUE(s.wait_row(1, "  )"));
    s.keys("M-< C-Y");
    ASSERT_TRUE(wait_rows(s, {"(g \"(\" x)(defun f (x)", "  )"}));
    EXPECT_EQ(save(s), "(g \"(\" x)(defun f (x)\r\n  )\r\n");
}

TEST_F(BracketsAbbrev, UnmatchedBracketsAreReported) {
    Session& s = edit("(a [b\n");
    s.keys("M-C-F");
    ASSERT_TRUE(s.wait_row(message_row, "[Unbalanced parenthesis]"));
    EXPECT_TRUE(wait_cursor(s, {0, 0}));
    // Whether the command's name is still on the message line afterwards
    // depends on how fast the keys came; wait for the editor to be done.
    ASSERT_TRUE(s.keys_paced("C-E M-x show-match-mode RET"));
    Mark before = s.mark();
    s.keys(")");
    ASSERT_TRUE(s.wait_row(message_row, "[Mismatched parentheses]"));
    EXPECT_TRUE(s.wait_output("\a", before));
    EXPECT_TRUE(s.wait_row(0, "(a [b)"));
}

TEST_F(BracketsAbbrev, ParenFlashShowsTheOpenerAndComesBack) {
    Session& s = edit("x (a b\n");
    s.keys("M-x show-match-mode RET C-E");
    ASSERT_TRUE(wait_cursor(s, {0, 6}));
    s.keys(")");
    // The cursor rests on the opener for paren-flash-delay, then returns.
    EXPECT_TRUE(wait_cursor(s, {0, 2}));
    EXPECT_TRUE(wait_cursor(s, {0, 7}));
    EXPECT_TRUE(s.wait_row(message_row, ""));
    EXPECT_EQ(save(s), "x (a b)\r\n");
}

TEST_F(BracketsAbbrev, LispLinesAreIndentedByTheirLists) {
    Session& s = edit("\n");
    s.keys("M-x lisp-mode RET");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "(Lisp)"));
    s.keys("(defun SPC foo SPC (x) C-J (bar SPC x C-J y) C-J");
    ASSERT_TRUE(wait_rows(s, {"(defun foo (x)", "  (bar x", "       y)"}));
    EXPECT_TRUE(wait_cursor(s, {3, 2}));
    // A ")" on a blank line goes under its list first.
    s.keys("C-A )");
    ASSERT_TRUE(s.wait_row(3, "  )"));
    // TAB re-indents a line from anywhere in it.
    s.keys("C-P C-A C-D C-D C-E TAB");
    ASSERT_TRUE(s.wait_row(2, "       y)"));
    EXPECT_EQ(save(s), "(defun foo (x)\r\n  (bar x\r\n       y)\r\n  )\r\n");
}

TEST_F(BracketsAbbrev, CLinesAreIndentedByTheirBlocks) {
    Session& s = edit("\n");
    s.keys("M-x c-mode RET");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "(C)"));
    s.keys("if SPC (x) SPC { RET TAB y; RET SPC SPC }");
    ASSERT_TRUE(wait_rows(s, {"if (x) {", "        y;", "}"}));
    EXPECT_EQ(save(s), "if (x) {\r\n\ty;\r\n}\r\n");
}

TEST_F(BracketsAbbrev, AbbreviationsExpandAsTheUserTypes) {
    Session& s = edit("\n");
    s.keys("M-x define-mode-word-abbrev RET wm RET word SPC motion RET");
    s.keys("M-x word-abbrev-mode RET");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "Abbrev"));
    s.keys("Wm SPC WM SPC wm .");
    ASSERT_TRUE(s.wait_row(0, "Word motion Word Motion word motion."));
    EXPECT_EQ(save(s), "Word motion Word Motion word motion.\r\n");
}

TEST_F(BracketsAbbrev, AbbreviationsWrittenToAFileAreReadInANewRun) {
    {
        Session& s = edit("\n");
        s.keys("M-x define-global-word-abbrev RET gl RET global SPC text RET");
        s.keys("M-x write-word-abbrev-file RET abbrevs.txt RET");
        ASSERT_TRUE(s.wait_row_contains(message_row, " 1 written."));
        EXPECT_EQ(dir.read_file("abbrevs.txt"),
                  "------Fundamental Mode abbrevs------\n"
                  "------Text Mode abbrevs------\n"
                  "------C Mode abbrevs------\n"
                  "------Lisp Mode abbrevs------\n"
                  "------Global abbrevs------\n"
                  "gl:global text\n");
        s.keys("C-X C-C");
        ASSERT_TRUE(s.wait_exit());
    }
    Session& s = edit("\n");
    s.keys("M-x read-word-abbrev-file RET abbrevs.txt RET");
    s.keys("M-x word-abbrev-mode RET");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "Abbrev"));
    s.keys("a SPC gl SPC");
    ASSERT_TRUE(s.wait_row(0, "a global text"));
    // A malformed file says where.
    dir.write_file("bad.txt", "------\nno colon here\n");
    s.keys("M-x read-word-abbrev-file RET bad.txt RET");
    ASSERT_TRUE(s.wait_row(message_row, "Abbrev. format error, line 2."));
}

TEST_F(BracketsAbbrev, AbbreviationsAreEditedAsText) {
    Session& s = edit("\n");
    s.keys("M-x define-mode-word-abbrev RET wm RET word SPC motion RET");
    s.keys("M-x edit-word-abbrevs RET");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "Abbreviation Edit"));
    ASSERT_TRUE(s.wait_row(message_row, "[Edit definitions and then type C-X C-C]"));
    ASSERT_TRUE(wait_rows(s, {"------Fundamental Mode abbrevs------", "------Text Mode abbrevs------",
                         "wm:word motion", "------C Mode abbrevs------",
                         "------Lisp Mode abbrevs------", "------Global abbrevs------"}));
    EXPECT_TRUE(dir.exists("wenx_wam.$$$"));
    // A new Global definition at the end, and the old one changed.
    s.keys("M-> zz:sleep C-P C-P C-P C-P C-E !");
    ASSERT_TRUE(s.wait_row(2, "wm:word motion!"));
    s.keys("C-X C-C");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "Buffer: a.txt"));
    EXPECT_FALSE(dir.exists("wenx_wam.$$$"));
    s.keys("M-x word-abbrev-mode RET");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "Abbrev"));
    s.keys("zz SPC wm SPC");
    ASSERT_TRUE(s.wait_row(0, "sleep word motion!"));
    EXPECT_EQ(save(s), "sleep word motion! \r\n");
}

}  // namespace
}  // namespace wenx::e2e
