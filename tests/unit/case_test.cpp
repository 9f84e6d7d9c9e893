// Case commands: words, characters and the region changed to upper or lower
// case, the point they leave, and the modified flag touched only by a real
// change.
#include "edit/case.h"

#include <gtest/gtest.h>

#include <string>

#include "command/command_procs.h"
#include "store/build.h"
#include "support/edit_fixture.h"

namespace wenx {
namespace {

class Case : public test::EditTest {};

// In both texts "|" stands for the point, so one string gives the contents and the position. A
// null change of case must leave modified at 0.
struct CaseCase {
    const char* before;
    void (*command)();
    int arg;
    const char* after;
    int modified;
};

TEST_F(Case, WordsAndCharacters) {
    // A positive count works forward and leaves the point after the last word or character; a
    // negative one changes text behind the point and leaves the point there. Starting inside a
    // word, "he|llo" capitalizes the letter at the point. A line break counts as one character, so
    // 3 from "a|b\ncd" covers b, the break and c. Counts too large stop at the end of the text.
    const CaseCase cases[] = {
        {"|hELLO wORLD", cmd_case_word_capitalize, 2, "Hello World|", 1},
        {"hELLO wORLD|", cmd_case_word_capitalize, -2, "Hello World|", 1},
        {"he|llo", cmd_case_word_capitalize, 1, "heLlo|", 1},
        {"|3com", cmd_case_word_capitalize, 1, "3com|", 0},
        {"|one\n  two", cmd_case_word_capitalize, 2, "One\n  Two|", 1},
        {"end|  ", cmd_case_word_capitalize, 1, "end  |", 0},
        {"|foo bar", cmd_case_word_upper, 1, "FOO| bar", 1},
        {"|FOO bar", cmd_case_word_upper, 1, "FOO| bar", 0},
        {"|foo_bar", cmd_case_word_upper, 1, "FOO|_bar", 1},
        {"foo bar|", cmd_case_word_upper, -2, "FOO BAR|", 1},
        {"|one\ntwo three", cmd_case_word_upper, 2, "ONE\nTWO| three", 1},
        {"|FOO Bar", cmd_case_word_lower, 2, "foo bar|", 1},
        {"|abc", cmd_case_character_capitalize, 3, "ABC|", 1},
        {"a|b\ncd", cmd_case_character_capitalize, 3, "aB\nC|d", 1},
        {"abc|", cmd_case_character_capitalize, -2, "aBC|", 1},
        {"|a", cmd_case_character_capitalize, 5, "A|", 1},
        {"|1+", cmd_case_character_capitalize, 2, "1+|", 0},
    };
    for (const CaseCase& c : cases) {
        set_text(c.before);
        EXPECT_EQ(run(c.command, c.arg), 0) << c.before;
        EXPECT_EQ(text(), c.after) << c.before << " (" << c.arg << ")";
        EXPECT_EQ(current_buffer->modified, c.modified) << c.before;
    }
}

TEST_F(Case, RegionBetweenLinesAndPointStays) {
    set_text("abc\nd|ef\nghi\njkl");
    EXPECT_EQ(run(cmd_case_region_upper), 2);
    EXPECT_EQ(test::message_text(), "No mark.");
    EXPECT_EQ(current_buffer->modified, 0);

    // The region runs from the earlier to the later of mark and point, excluding the character at
    // its end: D changes, e does not.
    push_mark(line(0), 1);
    EXPECT_EQ(run(cmd_case_region_upper), 0);
    EXPECT_EQ(text(), "aBC\nD|ef\nghi\njkl");
    // Now the mark lies after the point, so the region runs from e up to, but not including, the
    // final l.
    push_mark(line(3), 2);
    EXPECT_EQ(run(cmd_case_region_upper), 0);
    EXPECT_EQ(text(), "aBC\nD|EF\nGHI\nJKl");
    EXPECT_EQ(run(cmd_case_region_lower), 0);
    EXPECT_EQ(text(), "aBC\nD|ef\nghi\njkl");
}

TEST_F(Case, RegionWithAMarkPastItsLineEnd) {
    // A mark left beyond its line's end by an edit counts as the line's end.
    set_text("|abc\ndef");
    push_mark(line(1), 3);
    // Writes the bad position straight into the mark just pushed, since push_mark is given a valid
    // one.
    current_buffer->mark_ring[current_buffer->ring_index]->char_index = 40;
    EXPECT_EQ(run(cmd_case_region_upper), 0);
    EXPECT_EQ(text(), "|ABC\nDEF");
}

TEST_F(Case, CodePageUmlautsOnlyInThePcProgram) {
    set_text("|\x81\x84\x94\x82\xe9x");
    // The text is six bytes long, so the region covers all of it. The final x changes in both
    // builds, which shows that the command ran.
    push_mark(line(0), 6);
    EXPECT_EQ(run(cmd_case_region_upper), 0);
    if constexpr (pc_build)
        EXPECT_EQ(text(), "|\x9a\x8e\x99\x82\xe9X");
    else
        EXPECT_EQ(text(), "|\x81\x84\x94\x82\xe9X") << "bytes of 0x80 and above may be UTF-8";
}

}  // namespace
}  // namespace wenx
