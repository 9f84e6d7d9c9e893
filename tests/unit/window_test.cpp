// The window ring: splitting, deleting and resizing keep the geometry, the
// saved points survive selection, and windows are moved so that point is
// always on one of their text rows.
#include "display/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/prompt.h"
#include "files/buffer_files.h"
#include "store/buffer.h"
#include "store/line_list.h"
#include "store/point.h"
#include "support/store_check.h"

namespace wenx {
namespace {

using test::line_index;
using test::make_buffer;
using test::nth_line;
using test::numbered;
using test::unwind_code;
using test::window_heights;

// Windows, buffers, the prompt column and the scroll step are global, so the fixture resets them
// before and after each test. A prompt column of zero means no prompt is being answered, and a
// scroll step of zero makes repositioning recentre. Both change what the window functions do, so a
// test that needs another value sets it for itself.
class WindowRing : public ::testing::Test {
  protected:
    void SetUp() override {
        test::reset_store();
        prompt_column = 0;
        scroll_step = 0;
    }
    void TearDown() override {
        scroll_step = 0;
        prompt_column = 0;
        test::reset_store();
    }

    // One window of the given rows showing the buffer, which is current.
    Window* one_window(Buffer* b, int rows) {
        // The row count must be set first, because the first window takes its height from it.
        window_rows = rows;
        Window* w = make_first_window();
        set_window_buffer(w, b);
        return w;
    }
};

TEST_F(WindowRing, FirstWindowIsAloneInTheRing) {
    window_rows = 23;
    Window* w = make_first_window();
    EXPECT_EQ(first_window, w);
    EXPECT_EQ(current_window, w);
    // A lone window is its own neighbour on both sides, so code that walks the ring needs no null
    // check on the links.
    EXPECT_EQ(w->next, w);
    EXPECT_EQ(w->prev, w);
    EXPECT_EQ(w->height, 23);
    // A new first window shows nothing yet. It gets its text when a buffer is set, which
    // one_window does for the other tests.
    EXPECT_EQ(w->buffer, nullptr);
    EXPECT_EQ(w->top_line, nullptr);
    EXPECT_EQ(w->flags, 0);
    EXPECT_EQ(w->offset, 0);
}

TEST_F(WindowRing, SplitDividesTheRowsAndTheSplitWindowKeepsTheRemainder) {
    struct Case {
        int rows;
        // The number of windows to add, so the rows are shared among n + 1. Zero and negative
        // numbers count as one.
        int n;
        std::vector<int> expected;
    };
    // The share is rounded down and the remainder stays with the split window: 23 rows in three
    // give 7 apiece and 2 over, hence 9, 7, 7. Nine rows with -3 are split in two, as 5 and 4.
    const Case cases[] = {
        {21, 2, {7, 7, 7}}, {22, 2, {8, 7, 7}}, {23, 2, {9, 7, 7}},
        {24, 1, {12, 12}},  {24, 0, {12, 12}},  {9, -3, {5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rows " + std::to_string(c.rows) + " n " + std::to_string(c.n));
        test::reset_store();
        Window* top = one_window(make_buffer("a", numbered(50)), c.rows);
        Line* top_line = top->top_line;
        Window* below = split_window(top, c.n);
        EXPECT_EQ(window_heights(), c.expected);
        EXPECT_EQ(below, top->next);
        // The upper window loses rows at its bottom, so its first line must not move.
        EXPECT_EQ(top->top_line, top_line);
        EXPECT_EQ(below->buffer, top->buffer);
        EXPECT_STORE_SOUND();
    }
}

TEST_F(WindowRing, SplitThatWouldLeaveTooFewRowsChangesNothing) {
    struct Case {
        int rows;
        int n;
    };
    // In each case the share comes to a single row: 3 / 2, 5 / 3 and 2 / 2 all round down to 1,
    // one short of the minimum.
    for (const Case& c : {Case{3, 1}, Case{5, 2}, Case{2, 1}}) {
        test::reset_store();
        Window* w = one_window(make_buffer("a", numbered(5)), c.rows);
        EXPECT_EQ(unwind_code([&] { split_window(w, c.n); }), 2);
        EXPECT_EQ(test::message_text(), "Resulting window would be too small.");
        EXPECT_EQ(window_heights(), std::vector<int>{c.rows});
    }
}

TEST_F(WindowRing, NewWindowHasPointOnItsMiddleRow) {
    Buffer* b = make_buffer("a", numbered(100));
    Window* w = one_window(b, 24);
    // This moves the buffer's point after the window was made, so the copy held by the window is
    // out of date when the split reads it.
    set_point(nth_line(b, 50), 3);
    Window* below = split_window(w, 1);
    // The split window's point is the buffer's own, not an older copy.
    EXPECT_EQ(below->point_line, nth_line(b, 50));
    EXPECT_EQ(below->point_char, 3);
    EXPECT_EQ(line_index(b, below->top_line), 50 - (12 - 1) / 2);
    EXPECT_EQ(window_row_of_line(below, nth_line(b, 50)) - window_top_row(below), 5);
}

TEST_F(WindowRing, DeletingTheTopWindowKeepsTheTextBelowOnItsRows) {
    Buffer* b = make_buffer("a", numbered(100));
    Window* top = one_window(b, 24);
    set_point(nth_line(b, 60), 0);
    Window* below = split_window(top, 1);
    Line* shown = below->top_line;
    int row = window_row_of_line(below, shown);
    ASSERT_EQ(row, 12);
    delete_window(top);
    EXPECT_EQ(first_window, below);
    EXPECT_EQ(window_heights(), std::vector<int>{24});
    EXPECT_EQ(window_row_of_line(below, shown), row);
    EXPECT_EQ(current_window, below);
    EXPECT_STORE_SOUND();
}

TEST_F(WindowRing, DeletingAnotherWindowGivesItsRowsToTheWindowAbove) {
    Buffer* b = make_buffer("a", numbered(100));
    Window* top = one_window(b, 24);
    Window* middle = split_window(top, 2);  // 8, 8, 8: middle is the one below top
    Window* bottom = middle->next;
    // The window to be deleted is made current, so that the selection has to move to the neighbour
    // that receives its rows.
    set_current_window(middle);
    Line* kept = top->top_line;
    delete_window(middle);
    EXPECT_EQ(window_heights(), (std::vector<int>{16, 8}));
    EXPECT_EQ(top->top_line, kept);
    EXPECT_EQ(current_window, top);
    // Both links are checked, since a ring mended in one direction alone would still look right
    // when walked forwards.
    EXPECT_EQ(top->next, bottom);
    EXPECT_EQ(bottom->prev, top);
    EXPECT_STORE_SOUND();
}

TEST_F(WindowRing, TheOnlyWindowCannotBeDeletedOrResized) {
    Window* w = one_window(make_buffer("a", numbered(3)), 23);
    EXPECT_EQ(unwind_code([&] { delete_window(w); }), 2);
    EXPECT_EQ(test::message_text(), "You only have one window!");
    EXPECT_EQ(unwind_code([&] { resize_window(w, 2); }), 2);
    EXPECT_EQ(test::message_text(), "You only have one window!");
    EXPECT_EQ(window_heights(), std::vector<int>{23});
}

TEST_F(WindowRing, ResizingMovesRowsBetweenNeighboursRoundTheRing) {
    struct Case {
        int which;  // 0 first, 1 middle, 2 last
        int n;
        std::vector<int> expected;
    };
    // Growing takes rows from the window below and shrinking gives them to the one above. At the
    // ends this goes round the ring: the first window's neighbour above is the last, and the last
    // one's neighbour below is the first. The sum stays 24 throughout.
    const Case cases[] = {
        {0, -2, {6, 8, 10}},  // the first window gives rows to the last
        {2, 2, {6, 8, 10}},   // the last window takes rows from the first
        {1, 3, {8, 11, 5}},   // grows at the expense of the window below
        {1, -3, {11, 5, 8}},  // shrinks in favour of the window above
        {1, 0, {8, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("window " + std::to_string(c.which) + " by " + std::to_string(c.n));
        test::reset_store();
        Window* top = one_window(make_buffer("a", numbered(10)), 24);
        split_window(top, 2);
        Window* w = top;
        // Walking next from the top window gives the positions used in the table.
        for (int i = 0; i < c.which; ++i) w = w->next;
        resize_window(w, c.n);
        EXPECT_EQ(window_heights(), c.expected);
    }
}

TEST_F(WindowRing, ResizingBelowTwoRowsChangesNothing) {
    Window* top = one_window(make_buffer("a", numbered(10)), 24);
    split_window(top, 2);
    // Taking 7 from 8 rows would leave 1 in the resized window itself.
    EXPECT_EQ(unwind_code([&] { resize_window(top->next, -7); }), 2);
    EXPECT_EQ(test::message_text(), "Resulting window would be too small.");
    // Growing takes the rows from the window below, which must keep two.
    EXPECT_EQ(unwind_code([&] { resize_window(top, 7); }), 2);
    EXPECT_EQ(window_heights(), (std::vector<int>{8, 8, 8}));
}

TEST_F(WindowRing, SelectionReturnsToEachWindowsSavedPoint) {
    Buffer* a = make_buffer("a", numbered(30));
    Buffer* b = make_buffer("b", numbered(30));
    Window* top = one_window(a, 24);
    switch_to_buffer(a);
    set_point(nth_line(a, 4), 2);
    Window* below = split_window(top, 1);
    set_window_buffer(below, b);
    set_current_window(below);
    EXPECT_EQ(current_buffer, b);
    set_point(nth_line(b, 7), 1);
    set_current_window(top);
    EXPECT_EQ(current_buffer, a);
    EXPECT_EQ(a->line, nth_line(a, 4));
    EXPECT_EQ(a->char_index, 2);
    set_current_window(below);
    EXPECT_EQ(b->line, nth_line(b, 7));
    EXPECT_EQ(b->char_index, 1);
    EXPECT_STORE_SOUND();
}

// A window's saved point never lies on a freed line: a deletion moves it to
// where the text went at once, and selecting the window goes there.  A saved
// point lost with its buffer (none) takes the buffer's own point.
TEST_F(WindowRing, SelectingAWindowWhoseSavedLineIsGone) {
    Buffer* a = make_buffer("a", numbered(30));
    Window* top = one_window(a, 24);
    Window* below = split_window(top, 1);
    below->point_line = nth_line(a, 9);
    below->point_char = 2;
    // The variable is assigned directly, because selecting through the function would save and
    // restore points and overwrite the ones just set up.
    current_window = top;
    set_point(nth_line(a, 20), 1);
    unlink_lines_after(a, nth_line(a, 7), 3, nth_line(a, 10));  // lines 8 .. 10
    EXPECT_STORE_SOUND();
    set_current_window(below);
    EXPECT_EQ(a->line, nth_line(a, 7));
    EXPECT_EQ(a->char_index, 3);

    set_current_window(top);
    set_point(nth_line(a, 12), 0);
    // Null marks a window with no saved point, which is different from one whose point was moved
    // by a deletion.
    below->point_line = nullptr;
    set_current_window(below);
    EXPECT_EQ(below->point_line, nth_line(a, 12));
    EXPECT_EQ(a->line, nth_line(a, 12));
}

TEST_F(WindowRing, SelectingClampsASavedIndexBeyondTheLine) {
    Buffer* a = make_buffer("a", numbered(30));
    Window* top = one_window(a, 24);
    Window* below = split_window(top, 1);
    below->point_line = nth_line(a, 5);
    below->point_char = 40;
    set_current_window(below);
    // The saved index 40 is cut to the length of the line, in the buffer and in the window's own
    // copy, so the two agree afterwards.
    EXPECT_EQ(a->char_index, 6);  // "line 5"
    EXPECT_EQ(below->point_char, 6);
}

TEST_F(WindowRing, PointIsNotSavedWhileAPromptIsAnswered) {
    Buffer* a = make_buffer("a", numbered(30));
    Window* top = one_window(a, 24);
    Window* below = split_window(top, 1);
    top->point_line = nth_line(a, 2);
    set_point(nth_line(a, 20), 0);
    prompt_column = 5;
    set_current_window(below);
    EXPECT_EQ(top->point_line, nth_line(a, 2));
}

// With scroll-step s, a point moved just outside a window of 12 rows (11 text
// rows, top at line 50) brings the window back as the variable says.
TEST_F(WindowRing, RepositioningFollowsScrollStep) {
    struct Case {
        int step;
        int point;
        int expected_top;
    };
    const Case cases[] = {
        {0, 61, 61 - 5},   // recentred
        {1, 61, 51},       // one line below: scrolls by one, point on the last row
        {1, 49, 49},       // one line above: point on the first row
        {3, 61, 53},       // point two rows above the last
        {3, 48, 46},       // point on the third row
        {1, 71, 71 - 5},   // a jump of the page size or more recentres
        {-1, 61, 61 - 5},  // counted from the height: point would be on the first row
        {-9, 61, 53},      // point two rows above the last
        {-10, 61, 52},     // point one row above the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step) + " point " + std::to_string(c.point));
        test::reset_store();
        Buffer* b = make_buffer("a", numbered(200));
        Window* w = one_window(b, 12);
        set_window_top(w, nth_line(b, 50));
        scroll_step = c.step;
        // The saved point is set directly, so the window is left with point outside it until
        // reposition_window runs.
        w->point_line = nth_line(b, c.point);
        reposition_window(w);
        EXPECT_EQ(line_index(b, w->top_line), c.expected_top);
    }
}

// Whatever scroll-step holds, point lands on one of the window's text rows.
TEST_F(WindowRing, RepositioningAlwaysBringsPointIntoTheWindow) {
    // The steps lie on both sides of the text rows, 11, and of the height, 12, with either sign,
    // where an error of one in the limits would show.
    for (int step : {-100, -30, -13, -12, -11, -2, 1, 2, 10, 11, 12, 13, 100}) {
        // One and ten lines above the window, then one and three below it.
        for (int point : {49, 40, 61, 63}) {
            SCOPED_TRACE("step " + std::to_string(step) + " point " + std::to_string(point));
            test::reset_store();
            Buffer* b = make_buffer("a", numbered(200));
            Window* w = one_window(b, 12);
            set_window_top(w, nth_line(b, 50));
            scroll_step = step;
            w->point_line = nth_line(b, point);
            reposition_window(w);
            // A line outside the text rows gives -1, so any row from zero up is proof enough.
            EXPECT_GE(window_row_of_line(w, w->point_line), 0);
        }
    }
}

TEST_F(WindowRing, RepositioningRecentresAWindowShowingNothingOfItsBuffer) {
    Buffer* a = make_buffer("a", numbered(100));
    Buffer* b = make_buffer("b", numbered(100));
    Window* w = one_window(a, 12);
    // With this step a window close to point would scroll by a line, so landing on a recentred top
    // shows that the stale top line was not used for measuring.
    scroll_step = 1;
    w->top_line = nth_line(b, 10);
    w->point_line = nth_line(a, 40);
    reposition_window(w);
    EXPECT_EQ(line_index(a, w->top_line), 35);
    // A window with no top line is treated in the same way: 80 - 5 = 75.
    w->top_line = nullptr;
    w->point_line = nth_line(a, 80);
    reposition_window(w);
    EXPECT_EQ(line_index(a, w->top_line), 75);
}

TEST_F(WindowRing, RecentringNearTheStartStopsAtTheFirstLine) {
    Buffer* b = make_buffer("a", numbered(100));
    Window* w = one_window(b, 24);
    // Half of the 23 text rows would put 11 lines above point, but there are just three.
    w->point_line = nth_line(b, 3);
    recentre_window(w);
    EXPECT_EQ(w->top_line, b->first_line);
}

TEST_F(WindowRing, RowsOfLinesAndWindows) {
    Buffer* b = make_buffer("a", numbered(5));
    Window* top = one_window(b, 24);
    Window* below = split_window(top, 1);
    set_window_top(top, b->first_line);
    EXPECT_EQ(window_top_row(top), 0);
    EXPECT_EQ(window_top_row(below), 12);
    EXPECT_EQ(window_row_of_line(top, nth_line(b, 4)), 4);
    set_window_top(below, nth_line(b, 3));
    EXPECT_EQ(window_row_of_line(below, nth_line(b, 4)), 13);
    // A line above the window's top has no row, even though it belongs to the same buffer.
    EXPECT_EQ(window_row_of_line(below, nth_line(b, 2)), -1);

    // A window outside the ring has no row. It draws a complaint, where a walk looking for it
    // could go round without end.
    Window stray{};
    EXPECT_EQ(unwind_code([&] { window_top_row(&stray); }), 2);
    EXPECT_EQ(test::message_text(), "window?");
}

TEST_F(WindowRing, LineOutsideTheTextRowsHasNoRow) {
    Buffer* b = make_buffer("a", numbered(50));
    Window* w = one_window(b, 12);  // 11 text rows
    set_window_top(w, b->first_line);
    EXPECT_EQ(window_row_of_line(w, nth_line(b, 10)), 10);
    EXPECT_EQ(window_row_of_line(w, nth_line(b, 11)), -1);
}

TEST_F(WindowRing, WindowsAreFoundByBufferNameAndType) {
    Buffer* a = make_buffer("a", numbered(3));
    Buffer* p = make_buffer("proc", numbered(3));
    p->type = buffer_process;
    Buffer* hidden = make_buffer("hidden", numbered(3));
    Window* top = one_window(a, 24);
    Window* below = split_window(top, 1);
    set_window_buffer(below, p);
    EXPECT_EQ(window_of_buffer(p), below);
    EXPECT_EQ(window_of_buffer(hidden), nullptr);
    EXPECT_EQ(window_of_buffer(nullptr), nullptr);
    // The name is tried first, so "a" finds its window although the type asked for is that of the
    // other one.
    EXPECT_EQ(find_window_for("a", buffer_process), top);
    // A buffer that exists but is not shown counts like an unknown name: the search falls back to
    // a window whose buffer has the type.
    EXPECT_EQ(find_window_for("hidden", buffer_process), below);
    EXPECT_EQ(find_window_for("nothing", buffer_process), below);
    EXPECT_EQ(find_window_for("nothing", buffer_scratch), nullptr);
}

TEST_F(WindowRing, PopToAnUnshownBufferWithOneWindowSplitsTheScreen) {
    Buffer* a = make_buffer("a", numbered(30));
    Buffer* other = make_buffer("other", numbered(30));
    switch_to_buffer(a);
    Window* top = one_window(a, 24);
    // The second argument asks for the text to be cleared and the third is the type the buffer is
    // given. With a single window the screen is split first.
    pop_to_buffer("other", 0, buffer_file);
    EXPECT_EQ(window_heights(), (std::vector<int>{12, 12}));
    // The window the user was in keeps its buffer, and the new one below is selected.
    EXPECT_EQ(top->buffer, a);
    EXPECT_EQ(current_window, top->next);
    EXPECT_EQ(current_window->buffer, other);
    EXPECT_EQ(current_buffer, other);
    EXPECT_EQ(other->type, buffer_file);
    EXPECT_STORE_SOUND();
}

TEST_F(WindowRing, PopWithSeveralWindowsUsesTheWindowAbove) {
    Buffer* a = make_buffer("a", numbered(30));
    Window* top = one_window(a, 24);
    Window* below = split_window(top, 1);
    // Selecting the lower window makes the upper one the place for the pop, which creates the
    // buffer as no such name exists.
    set_current_window(below);
    pop_to_buffer("fresh", 1, buffer_scratch);
    Buffer* fresh = find_buffer_by_name("fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(current_window, top);
    EXPECT_EQ(top->buffer, fresh);
    EXPECT_EQ(fresh->type, buffer_scratch);
    // Shown now: popping again finds its window and leaves its type alone.
    set_current_window(below);
    // The type asked for here differs from the first one, so a change to a buffer already on show
    // would be noticed.
    pop_to_buffer("fresh", 0, buffer_process);
    EXPECT_EQ(current_window, top);
    EXPECT_EQ(fresh->type, buffer_scratch);
    EXPECT_STORE_SOUND();
}

TEST_F(WindowRing, PopWithClearEmptiesTheBuffer) {
    Buffer* a = make_buffer("a", numbered(30));
    Buffer* out = make_buffer("out", numbered(30));
    // The flag is set by hand so that clearing it can be seen.
    out->modified = 1;
    switch_to_buffer(a);
    one_window(a, 24);
    pop_to_buffer("out", 1, buffer_process);
    // An emptied buffer still has one line, which is first and last at once. Windows and points
    // rely on having a line to refer to.
    EXPECT_EQ(out->first_line, out->last_line);
    EXPECT_EQ(out->modified, 0);
    EXPECT_EQ(current_window->buffer, out);
    EXPECT_STORE_SOUND();
}

TEST_F(WindowRing, PopWhileAPromptIsAnsweredIsRefused) {
    Buffer* a = make_buffer("a", numbered(30));
    Window* top = one_window(a, 24);
    split_window(top, 1);
    // A non-zero column stands for a prompt in progress, during which the selected window must not
    // change.
    prompt_column = 3;
    EXPECT_EQ(unwind_code([] { pop_to_buffer("x", 0, buffer_scratch); }), 2);
    EXPECT_EQ(current_window, top);
}

// A window that loses its top line or saved point is moved at once to where
// the deleted text began, and still flagged for the next redisplay.
TEST_F(WindowRing, DeletionMovesWindowsThatLoseTheirLines) {
    Buffer* b = make_buffer("a", numbered(40));
    Window* top = one_window(b, 24);
    Window* below = split_window(top, 1);
    set_window_top(top, nth_line(b, 0));
    top->point_line = nth_line(b, 5);
    set_window_top(below, nth_line(b, 20));
    below->point_line = nth_line(b, 25);
    below->point_char = 3;
    // Setting up the windows may have raised flags, so they are cleared to leave just those raised
    // by the deletions.
    top->flags = below->flags = 0;
    unlink_lines_after(b, nth_line(b, 5), 2, nth_line(b, 20));  // lines 6 .. 20
    // The upper window lost neither its top nor its point, so it is not flagged.
    EXPECT_EQ(top->flags, 0);
    EXPECT_EQ(below->flags, window_recentre);
    EXPECT_EQ(below->top_line, nth_line(b, 5));
    EXPECT_EQ(below->point_line, nth_line(b, 10));  // "line 25" stays
    EXPECT_EQ(below->point_char, 3);
    unlink_lines_after(b, nth_line(b, 4), 1, nth_line(b, 5));
    EXPECT_EQ(top->flags, window_take_point);
    EXPECT_EQ(top->point_line, nth_line(b, 4));
    EXPECT_EQ(top->point_char, 1);
    EXPECT_EQ(below->top_line, nth_line(b, 4));
    EXPECT_STORE_SOUND();
}

TEST_F(WindowRing, NumberedWindowCountsItsTopLine) {
    Buffer* b = make_buffer("a", numbered(40));
    Window* w = one_window(b, 24);
    w->flags |= window_number_lines;
    set_window_top(w, nth_line(b, 17));
    EXPECT_EQ(w->top_line_number, 18);
    set_window_top(w, b->first_line);
    EXPECT_EQ(w->top_line_number, 1);
}

TEST_F(WindowRing, WindowsOfAnEmptiedBufferKeepNoFreedLine) {
    Buffer* b = make_buffer("a", numbered(40));
    Window* top = one_window(b, 24);
    Window* below = split_window(top, 1);
    set_window_top(below, nth_line(b, 30));
    // Top line and saved point are put on different lines deep in the text, so both have to be
    // moved when the text goes.
    below->point_line = nth_line(b, 33);
    clear_buffer_text(b);
    for (Window* w : {top, below}) {
        EXPECT_EQ(w->top_line, b->first_line);
        EXPECT_EQ(w->point_line, b->first_line);
        // Both flags are expected in both windows: each lost its place in the text, and the next
        // redisplay has to settle its top and its point again.
        EXPECT_EQ(w->flags & (window_recentre | window_take_point),
                  window_recentre | window_take_point);
    }
    EXPECT_STORE_SOUND();
}

}  // namespace
}  // namespace wenx
