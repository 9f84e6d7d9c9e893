// The paging and display commands: where they leave the window's top line and
// the point, with and without numeric arguments.
#include "display/paging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "store/buffer.h"
#include "store/point.h"
#include "support/scripted_console.h"
#include "support/store_check.h"
#include "support/termcap_session.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

using test::line_index;
using test::make_buffer;
using test::nth_line;
using test::numbered;

// Calls the paging, scrolling and redraw commands directly and checks which line is at the top of
// the window and where the point ends up. window_on builds the state: a buffer of numbered lines,
// a window of some height, its top line and the point, all counted from 0. The commands read their
// argument from shared state, so a test sets it before the call, and SetUp clears it together with
// the prompt column. A second fixture adds a scripted terminal for the commands whose effect shows
// in the screen rows and the output.
class Paging : public ::testing::Test {
  protected:
    void SetUp() override {
        test::reset_store();
        prompt_column = 0;
        clear_arg();
    }
    void TearDown() override {
        prompt_column = 0;
        clear_arg();
        test::reset_store();
    }

    // A window of the given height at the top of the screen showing a buffer
    // of n lines from line `top`, point at the start of `point`.
    Window* window_on(int lines, int height, int top, int point) {
        b = make_buffer("Main", numbered(lines));
        // The height counts the mode line too: 22 rows leave 21 for text. It is set before
        // make_first_window, since the window is made to fit it.
        window_rows = height;
        Window* w = make_first_window();
        set_window_buffer(w, b);
        set_window_top(w, nth_line(b, top));
        // Set last, after the buffer and the top line, so that the test decides where the point
        // stands in or out of the window.
        set_point(nth_line(b, point), 0);
        return w;
    }

    int top_index() const { return line_index(b, current_window->top_line); }
    int point_index() const { return line_index(b, b->line); }

    Buffer* b = nullptr;
};

TEST_F(Paging, NextPageMovesByTheTextRowsLessOne) {
    Window* w = window_on(100, 22, 0, 5);
    cmd_next_page();
    EXPECT_EQ(top_index(), 20);
    EXPECT_EQ(point_index(), 20);
    EXPECT_EQ(b->char_index, 0);
    // The window's own record of the point has to follow the buffer's.
    EXPECT_EQ(w->point_line, nth_line(b, 20));
    EXPECT_EQ(bell_pending, 0);
}

TEST_F(Paging, NextPageAtTheEndRingsTheBellAndMovesNothing) {
    window_on(100, 22, 85, 90);
    cmd_next_page();
    EXPECT_EQ(bell_pending, 1);
    EXPECT_EQ(top_index(), 85);
    EXPECT_EQ(point_index(), 90);
}

TEST_F(Paging, PreviousPageStopsAtTheStartWithoutABell) {
    window_on(100, 22, 50, 60);
    cmd_previous_page();
    EXPECT_EQ(top_index(), 30);
    EXPECT_EQ(point_index(), 30);
    // From 30 these two reach 10 and then 0, where the second is cut short; unlike the move
    // forward, that is not an error.
    cmd_previous_page();
    cmd_previous_page();
    EXPECT_EQ(top_index(), 0);
    EXPECT_EQ(point_index(), 0);
    EXPECT_EQ(bell_pending, 0);
}

TEST_F(Paging, ATinyWindowStillPagesOneLine) {
    window_on(100, 2, 10, 10);
    // Height 2 leaves one text row, and one less would be 0, a page that never moves. The size is
    // kept at 1 or more.
    EXPECT_EQ(page_size(current_window), 1);
    cmd_next_page();
    EXPECT_EQ(top_index(), 11);
}

// The numeric argument: a number scrolls by lines, a negative one turns the
// direction round, a sign alone pages once.
TEST_F(Paging, ArgumentsOfThePageCommands) {
    struct Case {
        bool forward;
        int kind;
        int value;
        int expected_top;
    };
    const Case cases[] = {
        {true, 1, 4, 44},   // C-U C-V scrolls by four lines
        {true, 1, -3, 37},  // backward by three
        {false, 1, 4, 36},    {false, 1, -3, 43},
        {true, 2, -1, 20},  // a sign alone: one page backward
        {true, 2, 1, 60},     {false, 2, -1, 60},
        {true, 1, -32768, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.forward ? "next" : "previous") + " kind " +
                     std::to_string(c.kind) + " value " + std::to_string(c.value));
        test::reset_store();
        window_on(200, 22, 40, 45);
        set_arg_value(c.value);
        // Set after the value, because elsewhere in these tests set_arg_value alone is enough to
        // make a numeric argument, which would replace the kind.
        set_arg_kind(c.kind);
        if (c.forward)
            cmd_next_page();
        else
            cmd_previous_page();
        EXPECT_EQ(top_index(), c.expected_top);
        // A row below 0 would mean that the point had been left outside the window.
        EXPECT_GE(window_row_of_line(current_window, b->line), 0);
    }
}

TEST_F(Paging, PagingDoesNothingWhileAPromptIsAnswered) {
    window_on(100, 22, 10, 12);
    // A prompt column other than 0 means that an answer is being typed; the four commands below
    // must then leave both the top line and the point alone.
    prompt_column = 4;
    cmd_next_page();
    cmd_previous_page();
    cmd_beginning_of_window();
    cmd_end_of_window();
    EXPECT_EQ(top_index(), 10);
    EXPECT_EQ(point_index(), 12);
}

TEST_F(Paging, ScrollingMovesPointOnlyWhenItWouldLeaveTheWindow) {
    window_on(100, 22, 10, 10);
    set_arg_value(3);
    cmd_scroll_up();
    EXPECT_EQ(top_index(), 13);
    EXPECT_EQ(point_index(), 13);

    test::reset_store();
    window_on(100, 22, 10, 20);
    set_point(nth_line(b, 20), 4);
    set_arg_value(3);
    cmd_scroll_up();
    EXPECT_EQ(top_index(), 13);
    EXPECT_EQ(point_index(), 20);
    EXPECT_EQ(b->char_index, 4);

    // Without an argument the scroll is one line, from 13 to 12; the old 3 would have given 10.
    clear_arg();
    cmd_scroll_down();
    EXPECT_EQ(top_index(), 12);
    EXPECT_EQ(point_index(), 20);
}

TEST_F(Paging, ScrollingStopsAtTheEndsOfTheBuffer) {
    window_on(30, 22, 2, 10);
    set_arg_value(10);
    cmd_scroll_down();
    EXPECT_EQ(top_index(), 0);
    // Scrolling up may go on until the last line, 29, is alone at the top, and the point is taken
    // along.
    set_arg_value(100);
    cmd_scroll_up();
    EXPECT_EQ(top_index(), 29);
    EXPECT_EQ(point_index(), 29);
    // A negative count scrolls the other way, from 29 back to 24.
    set_arg_value(-5);
    cmd_scroll_up();
    EXPECT_EQ(top_index(), 24);
}

TEST_F(Paging, BeginningOfWindow) {
    struct Case {
        int kind;
        int value;
        int expected;
    };
    // A window of 11 text rows with its top at line 20.
    for (const Case& c : {Case{0, 1, 20}, Case{1, 3, 22}, Case{1, 50, 30}}) {
        test::reset_store();
        window_on(100, 12, 20, 25);
        set_point(nth_line(b, 25), 3);
        if (c.kind) set_arg_value(c.value);
        cmd_beginning_of_window();
        EXPECT_EQ(point_index(), c.expected);
        EXPECT_EQ(b->char_index, 0);
    }
}

TEST_F(Paging, EndOfWindow) {
    struct Case {
        int kind;
        int value;
        int lines;
        int expected_line;
        bool at_end;
    };
    // A window of 10 text rows with its top at line 20.
    const Case cases[] = {
        {0, 1, 100, 29, true},   // end of the 10th line
        {1, 2, 100, 28, false},  // start of the 9th
        {1, 1, 100, 29, false}, {1, 40, 100, 20, false},
        {0, 1, 25, 24, true},  // the buffer ends first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value));
        test::reset_store();
        window_on(c.lines, 11, 20, 22);
        if (c.kind) set_arg_value(c.value);
        cmd_end_of_window();
        EXPECT_EQ(point_index(), c.expected_line);
        int length = static_cast<int>(std::to_string(c.expected_line).size()) + 5;
        EXPECT_EQ(b->char_index, c.at_end ? length : 0);
    }
}

#if !WENX_PC

class PagingOnScreen : public Paging {
  protected:
    void SetUp() override {
        Paging::SetUp();
        test::console().reset();
        test::start_termcap_terminal("wenx-ansi");
        // No message or mode line may be waiting, or the first draw would also write what an
        // earlier test left.
        message_buffer[0] = '\0';
        message_dirty = 0;
        mode_line_dirty = 0;
    }
    std::string draw() {
        // Gives what was written since the last call; an empty string therefore means that the
        // screen already matched.
        redisplay();
        return test::terminal_output();
    }
};

TEST_F(PagingOnScreen, RedrawDisplayRecentresOrPutsPointOnTheGivenRow) {
    window_on(100, terminal_lines - 1, 0, 50);
    cmd_redraw_display();
    // Without an argument the point's line goes to the middle: 11 is half of the 22 text rows.
    EXPECT_EQ(top_index(), 50 - 11);
    set_arg_value(0);
    cmd_redraw_display();
    EXPECT_EQ(top_index(), 50);
    set_arg_value(3);
    cmd_redraw_display();
    EXPECT_EQ(top_index(), 47);
    set_arg_value(-2);
    cmd_redraw_display();
    EXPECT_EQ(top_index(), 52);
}

// C-L while a prompt is answered: the current buffer is the prompt's, and the
// window keeps its own buffer's lines.
TEST_F(PagingOnScreen, RedrawDisplayDuringAPromptRecentresOnTheWindowsOwnPoint) {
    window_on(100, terminal_lines - 1, 0, 50);
    current_window->point_line = nth_line(b, 50);
    Buffer* prompt = make_buffer("*minibuf*", {""});
    cmd_redraw_display();
    EXPECT_EQ(current_window->buffer, b);
    EXPECT_EQ(top_index(), 50 - 11);
    EXPECT_EQ(current_window->point_line, nth_line(b, 50));
    EXPECT_EQ(current_buffer, prompt);
    EXPECT_STORE_SOUND();
}

TEST_F(PagingOnScreen, RedrawDisplayTwiceClearsTheCentredWindowsRows) {
    window_on(100, terminal_lines - 1, 0, 50);
    window_rows = terminal_lines - 1;
    draw();
    cmd_redraw_display();  // already centred by the first redisplay
    // Nothing has to scroll, so the command marks the rows empty in both screen images. Without
    // that the next redisplay would find them equal and write nothing.
    for (int r = 0; r < window_rows; ++r) {
        EXPECT_EQ(physical_screen[r].identity, identity_empty) << r;
        EXPECT_EQ(desired_screen[r].identity, identity_empty) << r;
    }
    std::string out = draw();
    EXPECT_NE(out.find("line 39"), std::string::npos);
    EXPECT_NE(out.find("line 60"), std::string::npos);
    EXPECT_NE(out.find("WENX"), std::string::npos);
    EXPECT_EQ(draw(), "");
}

TEST_F(PagingOnScreen, RedrawDisplayChoosesTheOffsetOfPointsRowAfresh) {
    std::string long_line(150, 'x');
    b = make_buffer("Main", {"a", long_line});
    window_rows = terminal_lines - 1;
    Window* w = make_first_window();
    set_window_buffer(w, b);
    set_point(nth_line(b, 1), 120);
    draw();
    // The offset is the point's column less half of the 80 columns: 120 gives 80. A later move to
    // column 100 is still in view and keeps it.
    ASSERT_EQ(physical_screen[1].offset, 80);
    set_point(nth_line(b, 1), 100);  // still shown from 80
    draw();
    ASSERT_EQ(physical_screen[1].offset, 80);
    // Point's line already on the row asked for: the rows are drawn again,
    // and the offset of point's row is chosen afresh.
    set_arg_value(1);
    cmd_redraw_display();
    // An offset of -1 says that none is chosen; the next draw then works it out from column 100,
    // giving 60 in place of the 80 it had kept.
    EXPECT_EQ(physical_screen[1].offset, -1);
    draw();
    EXPECT_EQ(physical_screen[1].offset, 60);
    EXPECT_EQ(current_window->top_line, b->first_line);
}

TEST_F(PagingOnScreen, ScrollNextPageRollsTheTextLineByLine) {
    window_on(200, terminal_lines - 1, 0, 0);
    window_rows = terminal_lines - 1;
    draw();
    cmd_scroll_next_page();
    // A page here is 21 lines, one less than the 22 text rows. Rolling line by line must end where
    // a single jump would.
    EXPECT_EQ(top_index(), 21);
    cmd_scroll_previous_page();
    EXPECT_EQ(top_index(), 0);
}

#endif  // !WENX_PC

}  // namespace
}  // namespace wenx
