// Comment filling: the parts of a comment format and its complaints, and
// block comments re-formatted around the point: decoration stripped and put
// back, the text filled to the narrowed margin, the closing placed, text
// around the comment kept, and refusals that change nothing.
#include "edit/comment_fill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "command/command_procs.h"
#include "command/variables.h"
#include "edit/fill.h"
#include "support/edit_fixture.h"

namespace wenx {
namespace {

// Runs cmd_fill_comment on small buffers and checks the text, message, unwind code and marks it
// leaves. The fixture's fill loads a text with | at the point, sets the format and runs the
// command. A format has four parts, divided by %! and %c: opening, line header, line trailer and
// closing, with %n for a line break, %t for a tab and %% for a percent sign. Margin, format and
// parsed parts are globals shared by the tests.
constexpr const char* default_format = "/*%n%! * %c%!%n */";

class CommentFill : public test::EditTest {
  protected:
    // Puts the margin and the format back, since a margin narrowed by one test would move the line
    // breaks of the next. The parsed parts are not reset, so a test that reads them has to parse a
    // format first.
    void TearDown() override {
        right_margin = 78;
        std::strcpy(comment_format, default_format);
        EditTest::TearDown();
    }
    // Walks the buffer's mark list, so that a working mark left behind by the command shows up as
    // a higher count.
    static int mark_count() {
        int n = 0;
        for (const Mark* m = current_buffer->marks; m; m = m->next) ++n;
        return n;
    }
    // fill-comment on the text with the format; the unwind code.
    static int fill(const std::string& text, const char* format = default_format) {
        set_text(text);
        std::strcpy(comment_format, format);
        // Emptied so that a message from an earlier run cannot satisfy a check.
        message_buffer[0] = '\0';
        return run(cmd_fill_comment);
    }
    // The buffer's lines, without the point.
    static std::string lines() {
        std::string out;
        for (const std::string& l : test::buffer_texts(current_buffer)) out += l + "\n";
        return out;
    }
};

TEST_F(CommentFill, ParsesTheFormat) {
    // %n is kept as \r in the parsed parts, while the two _text strings are the opening and
    // closing with outer blanks and breaks trimmed off.
    parse_comment_format(default_format);
    EXPECT_STREQ(comment_opening, "/*\r");
    EXPECT_STREQ(comment_header, " * ");
    EXPECT_STREQ(comment_trailer, "");
    EXPECT_STREQ(comment_closing, "\r */");
    EXPECT_STREQ(comment_opening_text, "/*");
    EXPECT_STREQ(comment_closing_text, "*/");
    EXPECT_EQ(comment_newlines, 1);

    // Here a second %c ends the trailer where the default format has %!. The header is written %%
    // and becomes a single percent sign.
    parse_comment_format(" (*%t%!%%%c| %c%%*) ");
    EXPECT_STREQ(comment_opening, " (*\t");
    EXPECT_STREQ(comment_header, "%");
    EXPECT_STREQ(comment_trailer, "| ");
    EXPECT_STREQ(comment_closing, "%*) ");
    EXPECT_STREQ(comment_opening_text, "(*");
    EXPECT_STREQ(comment_closing_text, "%*)");
    EXPECT_EQ(comment_newlines, 0);

    char out[comment_part_size];
    // The \r inside the text is dropped as well, but the blank before it stays.
    trim_comment_part("\r \t/* \r*\t \r", out);
    EXPECT_STREQ(out, "/* *");
}

// The %n complaint quotes the format from the offending escape on, while those about the parts
// quote it whole. In the last case the opening is only blanks and a break, which trims to nothing.
TEST_F(CommentFill, RefusedFormatsChangeNothing) {
    const struct {
        const char* format;
        const char* message;
    } cases[] = {
        {"/*%! * %q%!*/", "[Unknown comment escape: %q]"},
        {"/*%! * %", "[Unknown comment escape: %]"},
        {"/*%! %n * %c%!%n */", "%n not allowed in line header or trailer: %n * %c%!%n */"},
        {"/*%! * %c%n%!*/", "%n not allowed in line header or trailer: %n%!*/"},
        {"/*%! * %c", "[Comment format needs four parts: /*%! * %c]"},
        {"/*%! * %c%!*/%!x", "[Too many parts in comment format: /*%! * %c%!*/%!x]"},
        {"/*%!12345678901234567890%c%!*/",
         "[Comment format part too long: /*%!12345678901234567890%c%!*/]"},
        {" %n %! * %c%!*/", "[Comment format needs an opening and a closing:  %n %! * %c%!*/]"},
    };
    // Sets known parts for the header check in the loop. A refused parse that had already
    // overwritten them would fail there.
    parse_comment_format(default_format);
    for (const auto& c : cases) {
        EXPECT_EQ(fill("/* a b|c */", c.format), 2) << c.format;
        EXPECT_EQ(test::message_text(), c.message) << c.format;
        EXPECT_EQ(text(), "/* a b|c */") << c.format;
        EXPECT_EQ(current_buffer->modified, 0) << c.format;
        EXPECT_STREQ(comment_header, " * ") << "the last good parts stay";
    }
}

TEST_F(CommentFill, ReformatsABlockComment) {
    // The header takes 3 of the 30 columns and leaves 27, exactly the length of "This is a long
    // comment that", so the next word moves down.
    right_margin = 30;
    EXPECT_EQ(fill("/* This is a long comment that needs fil|ling to fit. */"), 0);
    EXPECT_EQ(lines(),
              "/*\n"
              " * This is a long comment that\n"
              " * needs filling to fit.\n"
              " */\n");
    EXPECT_EQ(mark_count(), 1) << "only the mark ring's mark stays";

    // Filled again it stays as it is.
    std::string once = lines();
    // Offset 3 is just past the header, inside the text.
    set_point(line(2), 3);
    EXPECT_EQ(run(cmd_fill_comment), 0);
    EXPECT_EQ(lines(), once);
}

TEST_F(CommentFill, TextAroundTheCommentStays) {
    // The opening stands at column 8, so the lines below it start with a tab. The first text line
    // ends at column 38, and "seen" would pass 40.
    right_margin = 40;
    EXPECT_EQ(fill("int x;  /* the count of things |we have seen so far */\nnext();"), 0);
    EXPECT_EQ(lines(),
              "int x;  /*\n"
              "\t * the count of things we have\n"
              "\t * seen so far\n"
              "\t */\n"
              "next();\n");
}

// The closing goes in at the point, so the text after it stays outside the comment.
TEST_F(CommentFill, WithoutAClosingTheClosingGoesAtThePoint) {
    EXPECT_EQ(fill("/* one\n * two|\nthree"), 0);
    EXPECT_EQ(lines(),
              "/*\n"
              " * one two\n"
              " */\n"
              "three\n");
    // Another opening before the next closing: the same.
    EXPECT_EQ(fill("/* one two|\n/* three */"), 0);
    EXPECT_EQ(lines(),
              "/*\n"
              " * one two\n"
              " */\n"
              "/* three */\n");
}

TEST_F(CommentFill, AClosingWithoutALineBreak) {
    const char* format = "/*%! * %c%! */";
    EXPECT_EQ(fill("/* a |b c */", format), 0);
    EXPECT_EQ(lines(), "/* a b c */\n");
    right_margin = 12;
    EXPECT_EQ(fill("/* aaa bbb |ccc */", format), 0);
    // The text starts on the opening's line, two columns in.
    EXPECT_EQ(lines(),
              "/* aaa\n"
              " * bbb ccc\n"
              " */\n");
}

TEST_F(CommentFill, RefusalsOutsideAComment) {
    EXPECT_EQ(fill("x = |1;"), 2);
    EXPECT_EQ(test::message_text(), "No opening /* to match to.");
    // An opening is found here, but its comment ends before the point.
    EXPECT_EQ(fill("/* a */ x|"), 2);
    EXPECT_EQ(test::message_text(), "[Must be between /* and */ to re-format]");
    EXPECT_EQ(text(), "/* a */ x|");
    EXPECT_EQ(current_buffer->modified, 0);
    EXPECT_EQ(mark_count(), 0);
}

TEST_F(CommentFill, OpeningsAndClosingsAreSearchedAsTheyStand) {
    // Characters that mean something in a search pattern.
    EXPECT_EQ(fill("x = 1; ^* a |b *$", "^*%! * %c%! *$"), 0);
    EXPECT_EQ(lines(), "x = 1; ^* a b *$\n");
    EXPECT_EQ(fill("\\\\ one |two //", "\\\\%n%! * %c%!%n //"), 0);
    EXPECT_EQ(lines(),
              "\\\\\n"
              " * one two\n"
              " //\n");
}

TEST_F(CommentFill, HeadersAndTrailersAreStrippedAndPutBack) {
    // Header and trailer together take 5 columns. The first line comes to 28, and adding "six"
    // would make 32. The trailer follows the text directly, without padding to the margin.
    right_margin = 30;
    const char* format = "/*%n%! * %c *%!%n */";
    EXPECT_EQ(fill("/*\n * one two *\n * three four five six seven *\n * eig|ht *\n */", format),
              0);
    EXPECT_EQ(lines(),
              "/*\n"
              " * one two three four five *\n"
              " * six seven eight *\n"
              " */\n");
}

TEST_F(CommentFill, AnEmptyTextLineLeavesNoHeaderInTheText) {
    // The middle line is " *", without the header's last blank. It still has to count as a header,
    // or a star would end up between "one" and "two".
    EXPECT_EQ(fill("/*\n * one\n *\n * tw|o\n */"), 0);
    EXPECT_EQ(lines(),
              "/*\n"
              " * one two\n"
              " */\n");
}

TEST_F(CommentFill, ARefusedFillKeepsTheClosing) {
    // The second line cannot join the first: a complaint half way.
    std::string word(505, 'w');
    EXPECT_EQ(fill("/* aaaa bb|bb\n * " + word + " */"), 2);
    EXPECT_EQ(test::message_text(), "[line too long]");
    std::string all = lines();
    EXPECT_NE(all.find("aaaa bbbb\n"), std::string::npos) << all;
    EXPECT_NE(all.find(word + " */\n"), std::string::npos) << "the comment is still closed";
    // The first and the last opening found are the same one, so the refused fill has not doubled
    // it.
    EXPECT_EQ(all.find("/*"), all.rfind("/*"));
    EXPECT_EQ(mark_count(), 1) << "only the mark ring's mark stays";
}

TEST_F(CommentFill, AnEmptyComment) {
    // The header line comes out as " *", its trailing blank dropped.
    EXPECT_EQ(fill("/*|*/"), 0);
    EXPECT_EQ(lines(),
              "/*\n"
              " *\n"
              " */\n");
    // The opening stands at column 2, so the new lines are indented by two more blanks.
    EXPECT_EQ(fill("x /*|*/\ny"), 0);
    EXPECT_EQ(lines(), "x /*\n   *\n   */\ny\n") << "no line below the comment is touched";
}

}  // namespace
}  // namespace wenx
