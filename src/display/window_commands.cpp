// The window commands: short procedures over the window ring's operations.
// They change windows and flags only; the next redisplay shows the result.
#include "display/window_commands.h"

#include <cstdlib>
#include <cstring>

#include "command/buffer_commands.h"
#include "command/command_procs.h"
#include "command/command_table.h"
#include "command/executor.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "display/paging.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "edit/char_class.h"
#include "files/buffer_files.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_list.h"
#include "store/point.h"
#include "store/text.h"

namespace wenx {

namespace {

// Both checks run before anything changes, so a refusal leaves the selection as it was.
void select_neighbour(Window* w) {
    if (prompt_column != 0) complain();
    if (only_one_window()) complain("You only have one window!");
    set_current_window(w);
}

// The argument's magnitude, 1 when none was given.
int arg_magnitude() { return std::abs(arg_value()); }

// The sign is kept, so a negative argument reverses the scroll commands, and an explicit 0 gives 0
// rather than 10.
int scroll_amount() { return is_an_arg() ? arg_value() : 10; }

void run_command(CommandProc procedure) { execute_command(find_command_by_proc(procedure)); }

}  // namespace

void cmd_previous_window() { select_neighbour(current_window->prev); }

void cmd_next_window() { select_neighbour(current_window->next); }

void cmd_delete_current_window() {
    // The buffer is read first, because delete_window frees the window record.
    set_previous_buffer(current_window->buffer);
    delete_window(current_window);
}

// With two or more windows in the ring, next is never the current window itself, so the current
// one survives.
void cmd_delete_other_windows() {
    while (!only_one_window()) delete_window(current_window->next);
}

void cmd_split_current_window() {
    // The argument counts the resulting windows, while split_window takes the additional ones: 3
    // gives n = 2, and no argument gives two windows.
    int n = is_an_arg() ? arg_value() - 1 : 1;
    set_current_window(split_window(current_window, n));
}

// The argument's sign is dropped: -3 grows the window by 3 rows, just as 3 does.
void cmd_grow_window() { resize_window(current_window, arg_magnitude()); }

void cmd_shrink_window() { resize_window(current_window, -arg_magnitude()); }

void cmd_page_next_window() {
    if (only_one_window()) complain("You only have one window!");
    cmd_next_window();
    try {
        // Paging acts on the selected window, so the starting window is selected again afterwards,
        // on failure too, before the error is passed on.
        cmd_next_page();
    } catch (...) {
        cmd_previous_window();
        throw;
    }
    cmd_previous_window();
}

void cmd_number_lines_in_window() {
    current_window->flags ^= window_number_lines;
    // Setting the same top line again recounts top_line_number, which is not kept while the flag
    // is off; the flag must therefore be flipped first.
    set_window_top(current_window, current_window->top_line);
}

void cmd_visible_spaces_in_window() {
    current_window->flags ^= window_visible_spaces;
    cmd_clear_and_redraw();
}

void cmd_goto_window_with_buffer() {
    char name[prompt_result_size];
    copy_string_n(name, ask_buffer_name(previous_buffer), prompt_result_size - 1);
    Buffer* wanted = find_buffer_by_name(name);
    if (wanted) {
        // The walk starts below the current window and ends just above it: in a ring A, B, C with
        // B current, it tries C, then A. The current window is tried only when it is alone.
        Window* w = only_one_window() ? current_window : current_window->next;
        for (;;) {
            if (w->buffer == wanted) {
                // Recorded before the selection, which switches current_buffer.
                set_previous_buffer(current_buffer);
                set_current_window(w);
                return;
            }
            if (w == current_window || w->next == current_window) break;
            w = w->next;
        }
    }
    set_previous_buffer(current_buffer);
    pop_to_buffer(name, 0, -1);
}

void cmd_window_find() {
    // Held across the command, whose prompt may run commands that delete
    // these lines or kill the buffers.  The window's own buffer is not the
    // current one while a prompt is answered.
    Position point;
    get_point_pos(&point);
    HeldPosition saved_point(current_buffer, point);
    HeldPosition saved_top(current_window->buffer, current_window->top_line);

    CommandProc chosen = nullptr;
    switch (fold_upper(wait_key_with_echo(nullptr))) {
        case 'B': chosen = cmd_select_buffer; break;
        case 'F': chosen = cmd_find_file; break;
        case 'T': chosen = cmd_find_tag; break;
        default: complain("T: find-tag, F: find-file, B: select-buffer.");
    }
    // The current window shows again what it showed before, whatever the
    // command did to it; a buffer killed meanwhile has been replaced in its
    // windows already.
    auto put_back = [&] {
        if (Buffer* remembered = saved_point.buffer()) {
            switch_to_buffer(remembered);
            set_point_pos(&saved_point.position());
        }
        if (Buffer* shown = saved_top.buffer()) {
            set_window_buffer(current_window, shown);
            set_window_top(current_window, saved_top.line());
        }
    };
    Buffer* result;
    try {
        run_command(chosen);
        result = current_buffer;
    } catch (...) {
        put_back();
        throw;
    }
    put_back();
    if (only_one_window()) split_window(current_window, 1);
    Window* other = current_window->next;
    set_window_buffer(other, result);
    set_current_window(other);
}

namespace {

// Moves the current window's view n columns to the right (left when n is
// negative), never before the first column.
void shift_window_columns(int n) {
    current_window->offset += n;
    // An offset of 4 shifted by -10 becomes 0, not -6.
    if (current_window->offset < 0) current_window->offset = 0;
    mode_line_dirty = 1;
}

}  // namespace

void cmd_scroll_left() { shift_window_columns(scroll_amount()); }

void cmd_scroll_right() { shift_window_columns(-scroll_amount()); }

}  // namespace wenx
