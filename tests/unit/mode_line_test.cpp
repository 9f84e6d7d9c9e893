// The mode-line template language: every directive, the escapes, the limits
// of the 255-character text and of the row.
#include "display/mode_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "command/command_loop.h"
#include "command/macros.h"
#include "display/window.h"
#include "files/paths.h"
#include "store/buffer.h"
#include "store/point.h"
#include "store/text.h"
#include "support/scripted_console.h"
#include "support/store_check.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

// Fixture that renders the mode line of one window. The columns, the glitch and the template are
// globals, so SetUp saves them before a test changes them and TearDown puts them back. A test
// starts with 80 columns, no glitch and a single window on the buffer "Main".
class ModeLine : public ::testing::Test {
  protected:
    void SetUp() override {
        test::reset_store();
        test::console().reset();
        saved_columns = terminal_columns;
        saved_glitch = standout_glitch;
        // Saved before the first build() overwrites the global, so saved_template also serves as
        // the text that the two default-template tests pass in.
        std::strcpy(saved_template, mode_line_template);
        terminal_columns = 80;
        standout_glitch = 0;
        window_rows = 23;
        buffer = test::make_buffer("Main", {"text"});
        window = make_first_window();
        set_window_buffer(window, buffer);
    }
    void TearDown() override {
        terminal_columns = saved_columns;
        standout_glitch = saved_glitch;
        std::strcpy(mode_line_template, saved_template);
        recursion_depth = 0;
        defining_macro = 0;
        test::reset_store();
    }

    // Copies templ over the global template, from which build_mode_line takes it, and renders the
    // fixture's window. The 256 bytes hold the longest text, 255 characters, and its NUL.
    std::string build(const char* templ, int fill = '-') {
        std::strcpy(mode_line_template, templ);
        char text[256];
        build_mode_line(window, fill, text);
        return text;
    }

    Buffer* buffer = nullptr;
    Window* window = nullptr;
    int saved_columns = 0;
    int saved_glitch = 0;
    char saved_template[mode_line_template_size] = "";
};

TEST_F(ModeLine, TheDefaultTemplate) {
    std::string text = build(saved_template, ' ');
    std::string expected = "     WENX (Text)   Buffer: Main  \"[No file]\" - (10:00) ";
    // The fill ends two columns short of the terminal: 80 - 2 = 78.
    expected += std::string(78 - expected.size(), ' ');
    EXPECT_EQ(text, expected);
}

TEST_F(ModeLine, TheDefaultTemplateForAModifiedFileWithoutStandout) {
    buffer->modified = 1;
    buffer->file_name = copy_string("/home/user/notes.txt");
    std::string shown = display_file_name(buffer->file_name, 1);
    std::string text = build(saved_template, '-');
    std::string expected = "---  WENX (Text)   Buffer: Main  \"" + shown + "\" * (10:00) ";
    expected += std::string(78 - expected.size(), '-');
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.size(), 78u);
}

TEST_F(ModeLine, Directives) {
    struct Case {
        const char* templ;
        std::string expected;
    };
    // Without a number %c gives one fill character, and 0 gives none. Unknown letters and an
    // unfinished escape or directive at the end vanish. %s adds no second blank after a blank, so
    // "%s%s" gives one. %m picks the second of its two characters for an unmodified buffer. %e
    // ends the text: "ab" and 76 dashes make 78, and "cd" is dropped.
    const Case cases[] = {
        {"plain text", "plain text"},
        {"%c|%3c|%0c", "-|---|"},
        {"a\\%b\\\\c", "a%b\\c"},
        {"ends\\", "ends"},
        {"ends%", "ends"},
        {"count%12", "count"},
        {"x%zy%Qz", "xyz"},
        {"%s%s|%s", " | "},
        {"a %sb", "a b"},
        {"%m*-", "-"},
        {"%m*", ""},
        {"%m", ""},
        {"%b|%F|%f", "Main|[No file]|[No file]"},
        {"%w|", "|"},
        {"%[%]", ""},
        {"%n", "1"},
        {"%t", "10:00"},
        {"<%(shown%)>", "<shown>"},
        {"<%M>", "<Text>"},
        {"ab%ecd", std::string("ab") + std::string(76, '-')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        EXPECT_EQ(build(c.templ), c.expected);
    }
}

TEST_F(ModeLine, ModesAreNamedInTheirOrderAndTheLastBlankIsTakenBack) {
    buffer->major_mode = 2;
    // minor_show_match adds no name. The other names come out in the renderer's own order, not in
    // the order of the flags here.
    buffer->minor_modes = minor_auto_indent | minor_show_match | minor_auto_fill |
                          minor_over_write | minor_word_abbrev;
    EXPECT_EQ(build("(%M)"), "(C Fill Abbrev OvrWt AI)");
    defining_macro = 1;
    buffer->minor_modes = minor_show_match;
    buffer->major_mode = 0;
    EXPECT_EQ(build("(%M)"), "(Fundamental Def)");
    buffer->major_mode = 3;
    defining_macro = 0;
    EXPECT_EQ(build("(%M)"), "(Lisp)");
}

TEST_F(ModeLine, TheFileNameAndItsLastPart) {
    buffer->file_name = copy_string("/work/src/main.c");
    EXPECT_EQ(build("%F"), "main.c");
    EXPECT_EQ(build("%f"), display_file_name(buffer->file_name, 1));
}

TEST_F(ModeLine, BufferNumberAndDirectory) {
    Buffer* second = test::make_buffer("second", {"x"});
    set_window_buffer(window, second);
    EXPECT_EQ(build("%n"), "2");
    EXPECT_EQ(build("%d"), display_file_name(current_directory(), 1));
}

TEST_F(ModeLine, RecursiveEditsShowAtMostTenBrackets) {
    recursion_depth = 2;
    EXPECT_EQ(build("%[x%]"), "[[x]]");
    recursion_depth = 11;
    EXPECT_EQ(build("%[x%]"), std::string(10, '[') + "x" + std::string(10, ']'));
}

TEST_F(ModeLine, HorizontalScrollShowsAnArrow) {
    window->offset = 10;
    EXPECT_EQ(build("%w"), ">");
}

TEST_F(ModeLine, SuppressedTextIsShownOnlyInTheBottomWindow) {
    Window* below = split_window(window, 1);
    // Suppressed text must still be parsed: the number in %3c, the escaped percent sign and %b are
    // stepped over as units, and output resumes only after %).
    EXPECT_EQ(build("a%(b%3c\\%%b%)c"), "ac");
    char text[256];
    std::strcpy(mode_line_template, "a%(b%)c");
    // build() renders the upper window, so the bottom one is rendered directly.
    build_mode_line(below, '-', text);
    EXPECT_EQ(std::string(text), "abc");
}

TEST_F(ModeLine, FillStopsEarlierOnAStandoutGlitch) {
    EXPECT_EQ(build("%e").size(), 78u);
    standout_glitch = 1;
    // A glitch of 1 costs two more columns: 80 - 2 - 2 = 76.
    EXPECT_EQ(build("%e").size(), 76u);
    terminal_columns = 40;
    standout_glitch = 0;
    EXPECT_EQ(build("abc%e"), "abc" + std::string(35, '-'));
    // A text that already reaches the column gets no fill.
    EXPECT_EQ(build("%50c%e"), std::string(50, '-'));
}

TEST_F(ModeLine, TheTextNeverPassesTwoHundredAndFiftyFiveCharacters) {
    EXPECT_EQ(build("%300c").size(), 255u);
    // Twenty digits exceed even a 64-bit integer; the count must stay large and not wrap to a
    // small or negative one.
    EXPECT_EQ(build("%99999999999999999999c").size(), 255u);
    std::string long_name(200, 'n');
    set_buffer_name(buffer, long_name.c_str());
    // Two names of 200 letters ask for 400 characters, so the second is cut and nothing is left
    // for %M.
    EXPECT_EQ(build("%b%b%M").size(), 255u);
}

TEST(ModeLinePuts, AppendsWhatFitsAndEndsWithANul) {
    char text[8];
    mode_line_ptr = text;
    // Room for five characters; the NUL then goes to text[5], still inside the array.
    mode_line_end = text + 5;
    mode_line_puts("abc");
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(mode_line_ptr, text + 3);
    // The pointer rests on the NUL, so this call overwrites it. With 5 - 3 = 2 places left, only
    // "de" is kept.
    mode_line_puts("defg");
    EXPECT_STREQ(text, "abcde");
    EXPECT_EQ(mode_line_ptr, text + 5);
}

TEST(TimeString, Pieces) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 7;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 30;
    // A negative value lets mktime decide about daylight saving, so the local time stays 09:05:30.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    char out[32];
    // The two numbers are the start and the end, end excluded, in the 25-character ctime form: 11
    // to 16 is "09:05".
    EXPECT_STREQ(time_string(&t, out, 11, 16), "09:05");
    // With no destination and an end of -1 the whole text comes back without its line end, which
    // only an end of 25 includes.
    EXPECT_STREQ(time_string(&t, nullptr, 0, -1), "Mon Dec  7 09:05:30 2026");
    EXPECT_STREQ(time_string(&t, out, 0, 24), "Mon Dec  7 09:05:30 2026");
    EXPECT_EQ(std::string(time_string(&t, out, 0, 25)), "Mon Dec  7 09:05:30 2026\n");
}

}  // namespace
}  // namespace wenx
