// The window commands over the window ring: splitting, moving between
// windows, sizes, sideways scrolling, window-find and
// goto-window-with-buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/command_table.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/window.h"
#include "display/window_commands.h"
#include "command/command_procs.h"
#include "files/buffer_files.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/point.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/session_fixture.h"
#include "support/store_check.h"

namespace wenx {
namespace {

// Wraps the command so that a test can put it on a key of its choice and have it run from inside a
// prompt. The entry below has static storage because the keymap holds a pointer to it.
void probe_next_window() { cmd_next_window(); }
const CommandEntry next_window_entry{{record_command, "probe-next-window"}, probe_next_window};

class WindowCommands : public test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Read after the base SetUp, which prepares the session this buffer belongs to.
        main = current_buffer;
        // Starting from null means a later value can only come from the command under test.
        previous_buffer = nullptr;
    }
    void TearDown() override {
        // The tests leave an argument set and one rebinds a key in the shared keymap. Both are
        // undone here, or they would reach the next test.
        clear_arg();
        install_default_bindings();
        SessionTest::TearDown();
    }
    static int index_of(const Window* target) {
        int i = 0;
        // The ring has no end, so the walk stops at the window whose next is the first. The match
        // is tested before that, so the last window is found too, and -1 means the window is not
        // in the ring.
        for (Window* w = first_window;; w = w->next, ++i) {
            if (w == target) return i;
            if (w->next == first_window) return -1;
        }
    }
    // Queues the keys, then runs the command and returns the code it unwound with, or 0 when it
    // ended normally.
    static int run(void (*command)(), const std::string& keys = "") {
        test::console().type(keys);
        return test::unwind_code(command);
    }
    Buffer* main = nullptr;
};

TEST_F(WindowCommands, SplitWithAnArgumentMakesThatManyWindows) {
    set_arg_value(3);
    EXPECT_EQ(run(cmd_split_current_window), 0);
    // The division rounds down and the split window keeps the rest: 22 rows would give 8, 7 and 7.
    int h = window_rows / 3;
    EXPECT_EQ(test::window_heights(), (std::vector<int>{window_rows - 2 * h, h, h}));
    EXPECT_EQ(index_of(current_window), 1);  // the new window directly below
    // Commands called directly leave the argument standing, so it has to be cleared by hand before
    // the next one.
    clear_arg();
    EXPECT_EQ(run(cmd_delete_other_windows), 0);
    set_arg_value(1);
    EXPECT_EQ(run(cmd_split_current_window), 0);  // like no argument
    EXPECT_EQ(test::window_heights().size(), 2u);
    EXPECT_STORE_SOUND();
}

TEST_F(WindowCommands, OneWindowRefusals) {
    for (void (*command)() : {cmd_previous_window, cmd_next_window, cmd_page_next_window,
                              cmd_delete_current_window, cmd_grow_window, cmd_shrink_window}) {
        EXPECT_EQ(run(command), unwind_complaint);
        EXPECT_EQ(test::message_text(), "You only have one window!");
    }
    // As many windows as there are rows would leave one row apiece, which is below the minimum.
    set_arg_value(window_rows);
    EXPECT_EQ(run(cmd_split_current_window), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Resulting window would be too small.");
    EXPECT_EQ(test::window_heights(), std::vector<int>{window_rows});
}

TEST_F(WindowCommands, MovingBetweenWindowsGoesRound) {
    // The split leaves the lower window current. It is the last in the ring, so "next" has to wrap
    // round to the first.
    cmd_split_current_window();
    Window* lower = current_window;
    EXPECT_EQ(run(cmd_next_window), 0);
    EXPECT_EQ(current_window, first_window);
    EXPECT_EQ(run(cmd_previous_window), 0);
    EXPECT_EQ(current_window, lower);
}

TEST_F(WindowCommands, NextWindowDuringAPromptOnlyRingsTheBell) {
    cmd_split_current_window();
    Window* before = current_window;
    main_keymap['#'] = &next_window_entry;
    test::console().type("a#b\r");
    // The '#' runs its command in the middle of the answer and adds no character to it, so the
    // text is "ab".
    EXPECT_STREQ(ask(nullptr, ": q "), "ab");
    EXPECT_EQ(current_window, before);
    EXPECT_EQ(bell_pending, 1);
}

TEST_F(WindowCommands, GrowAndShrinkIgnoreTheSign) {
    cmd_split_current_window();
    std::vector<int> start = test::window_heights();
    set_arg_value(-2);
    EXPECT_EQ(run(cmd_grow_window), 0);  // the lower window gains from the first
    EXPECT_EQ(test::window_heights(), (std::vector<int>{start[0] - 2, start[1] + 2}));
    // The argument is still -2, so shrinking by the same amount must restore the starting heights.
    EXPECT_EQ(run(cmd_shrink_window), 0);
    EXPECT_EQ(test::window_heights(), start);
}

TEST_F(WindowCommands, DeleteCurrentWindowGivesItsRowsAndRemembersItsBuffer) {
    cmd_split_current_window();
    // Giving the lower window a buffer of its own makes it visible which buffer is remembered and
    // which becomes current.
    Buffer* other = find_or_create_buffer(current_window, "other");
    switch_to_buffer(other);
    EXPECT_EQ(run(cmd_delete_current_window), 0);
    EXPECT_EQ(test::window_heights(), std::vector<int>{window_rows});
    EXPECT_EQ(previous_buffer, other);
    EXPECT_EQ(current_buffer, main);
}

TEST_F(WindowCommands, DeleteOtherWindowsFromTheMiddle) {
    set_arg_value(3);
    cmd_split_current_window();
    clear_arg();
    // With three windows the split leaves the second one current. It has neighbours on both sides,
    // and it has to become the head of the ring.
    Window* middle = current_window;
    Line* top = middle->top_line;
    EXPECT_EQ(run(cmd_delete_other_windows), 0);
    EXPECT_EQ(first_window, middle);
    EXPECT_EQ(test::window_heights(), std::vector<int>{window_rows});
    EXPECT_EQ(middle->top_line, top);  // a one-line buffer: nothing above it
    EXPECT_STORE_SOUND();
}

struct ScrollCase {
    void (*command)();
    int arg;  // 0: none
    int offset_before;
    int offset_after;
};

TEST_F(WindowCommands, ScrollingSideways) {
    // Without an argument the step is 10, and the offset stops at zero: 4 - 10 gives 0. A negative
    // argument reverses the direction, so scrolling left by -4 from 2 would reach -2 and ends at
    // 0.
    const ScrollCase cases[] = {
        {cmd_scroll_left, 0, 0, 10},  {cmd_scroll_left, 3, 5, 8},  {cmd_scroll_right, 0, 4, 0},
        {cmd_scroll_right, 0, 25, 15}, {cmd_scroll_right, 7, 7, 0}, {cmd_scroll_left, -4, 2, 0},
    };
    for (const ScrollCase& c : cases) {
        current_window->offset = c.offset_before;
        if (c.arg) set_arg_value(c.arg);
        else clear_arg();
        c.command();
        EXPECT_EQ(current_window->offset, c.offset_after);
    }
}

TEST_F(WindowCommands, NumberLinesAndVisibleSpacesToggle) {
    cmd_number_lines_in_window();
    EXPECT_TRUE(current_window->flags & window_number_lines);
    // The window starts at the buffer's first line, and lines are counted from 1.
    EXPECT_EQ(current_window->top_line_number, 1);
    cmd_number_lines_in_window();
    EXPECT_FALSE(current_window->flags & window_number_lines);
    cmd_visible_spaces_in_window();
    EXPECT_TRUE(current_window->flags & window_visible_spaces);
}

TEST_F(WindowCommands, WindowFindShowsTheResultBelow) {
    Line* top = current_window->top_line;
    // The "b" picks select-buffer, and the rest of the keys answer that command's own prompt.
    EXPECT_EQ(run(cmd_window_find, "bnotes\r"), 0);
    EXPECT_EQ(test::window_heights().size(), 2u);
    EXPECT_EQ(first_window->buffer, main);
    EXPECT_EQ(first_window->top_line, top);
    EXPECT_EQ(current_window, first_window->next);
    EXPECT_STREQ(current_buffer->name, "notes");
    EXPECT_EQ(current_window->buffer, current_buffer);
    EXPECT_STORE_SOUND();
}

TEST_F(WindowCommands, WindowFindRefusals) {
    EXPECT_EQ(run(cmd_window_find, "z"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "T: find-tag, F: find-file, B: select-buffer.");
    EXPECT_EQ(run(cmd_window_find, "b\x07"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Aborted]");
    // Neither a wrong letter nor an aborted prompt leaves a split window behind.
    EXPECT_EQ(test::window_heights(), std::vector<int>{window_rows});
    EXPECT_EQ(current_buffer, main);
}

// Typed while a prompt is answered, its command's own prompt is refused: the
// window still shows its buffer from the same top line.
TEST_F(WindowCommands, WindowFindDuringAPromptLeavesTheWindowAsItWas) {
    Line* top = current_window->top_line;
    // The literal is in two parts because 4 is a hex digit: written together, "\x184" would be
    // read as one longer escape. The closing C-G aborts the search.
    EXPECT_EQ(run(cmd_search_forward, "\x18" "4b\x07"), unwind_complaint);
    EXPECT_EQ(current_window->buffer, main);
    EXPECT_EQ(current_window->top_line, top);
    EXPECT_EQ(current_buffer, main);
    EXPECT_STORE_SOUND();
}

TEST_F(WindowCommands, GotoWindowWithBuffer) {
    cmd_split_current_window();
    Buffer* other = find_or_create_buffer(current_window, "other");
    switch_to_buffer(other);
    Window* lower = current_window;
    // Going back to the upper window makes main current again, so the command has a window to move
    // to and a previous buffer to record.
    cmd_next_window();
    // The window showing it is selected.
    EXPECT_EQ(run(cmd_goto_window_with_buffer, "other\r"), 0);
    EXPECT_EQ(current_window, lower);
    EXPECT_EQ(previous_buffer, main);
    // A buffer no window shows is popped up in another window.
    EXPECT_EQ(run(cmd_goto_window_with_buffer, "third\r"), 0);
    EXPECT_STREQ(current_buffer->name, "third");
    EXPECT_EQ(current_window->buffer, current_buffer);
    // With two windows open the pop reuses one and does not split again.
    EXPECT_EQ(test::window_heights().size(), 2u);
    EXPECT_STORE_SOUND();
}

}  // namespace
}  // namespace wenx
