// The compile-error list.  Entries are allocated one at a time and freed
// together; nothing but this file links or frees them.  An entry is never
// moved to other lines: when its message line or its file line leaves its
// buffer, the entry loses that line (null) and is passed over from then on;
// when the parsed buffer or a file buffer of an entry is killed, the whole
// list goes.  parse-errors always ends: each search
// starts after the previous match, and an empty match moves the point one
// character on before the next search.
#include "files/compile_errors.h"

#include <new>

#include "command/command_procs.h"
#include "command/numeric_arg.h"
#include "display/message.h"
#include "display/window.h"
#include "edit/motion.h"
#include "files/buffer_files.h"
#include "search/regex_compile.h"
#include "search/search.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_list.h"
#include "store/memory.h"
#include "store/point.h"
#include "store/text.h"
#include "terminal/screen.h"

namespace wenx {

ErrorEntry* error_list_head = nullptr;
ErrorEntry* current_error = nullptr;
Buffer* error_buffer = nullptr;
char error_format_string[error_format_string_size] =
    "^\\{\",\\}\\([^:\"( \t]*\\)\\{\"\\, line ,:,(\\} *\\([0-9][0-9]*\\)[:)]\\|::  "
    "*\\([^(]*\\)(\\([0-9]*\\))$\\|( \\([^(]*\\)(\\([0-9]*\\)) ),";
int error_window_size = 20;

namespace {

// Counts the frees of the list: a routine that holds an entry across a call
// that may run commands knows by it whether the entry is still there (an
// address compared cannot tell, as a new entry may take the freed memory).
unsigned error_list_frees = 0;

// The line number of a message: its leading digits (none gives 0).  Nine
// digits at most reach it, so it never wraps.
int message_line_number(const char* text) {
    int n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) n = n * 10 + (*text - '0');
    return n;
}

// Moves a walk through a buffer's lines to line number target (1-based; a
// number below 1 is the first line), stopping at the buffer's ends.  number
// is the walk line's number, kept true, so that a target past the end does
// not shift the numbers of later messages.
Line* walk_to_line(Buffer* buffer, Line* walk, int& number, int target) {
    if (target < 1) target = 1;
    while (number < target && walk != buffer->last_line && walk->next) {
        walk = walk->next;
        ++number;
    }
    while (number > target && walk != buffer->first_line && walk->prev) {
        walk = walk->prev;
        --number;
    }
    return walk;
}

void entries_lose_lines(Buffer*, Position) {
    for (ErrorEntry* e = error_list_head; e; e = e->next) {
        if (line_is_leaving(e->error_line)) e->error_line = nullptr;
        if (line_is_leaving(e->file_line)) e->file_line = nullptr;
    }
}

void entries_lose_buffer(Buffer* killed) {
    bool holds = error_buffer == killed;
    for (const ErrorEntry* e = error_list_head; e && !holds; e = e->next)
        holds = e->file_buffer == killed;
    if (holds) free_error_list();
    if (error_buffer == killed) error_buffer = nullptr;
}

LineHolder error_list_holder(entries_lose_lines, entries_lose_buffer);

}  // namespace

void free_error_list() {
    ++error_list_frees;
    for (ErrorEntry* e = error_list_head; e;) {
        ErrorEntry* next = e->next;
        e->~ErrorEntry();
        checked_free(e);
        e = next;
    }
    error_list_head = nullptr;
    current_error = nullptr;
}

ErrorEntry* add_error(ErrorEntry* prev, Line* error_line, Buffer* file_buffer, Line* file_line,
                      int char_index) {
    if (!prev) free_error_list();
    ErrorEntry* e = new (checked_alloc(sizeof(ErrorEntry))) ErrorEntry;
    e->file_buffer = file_buffer;
    e->error_line = error_line;
    e->file_line = file_line;
    e->char_index = char_index;
    e->prev = prev;
    if (prev) {
        prev->next = e;
    } else {
        error_list_head = e;
        current_error = e;
    }
    return e;
}

void cmd_parse_errors() {
    free_error_list();
    go_to_buffer_start();
    error_buffer = current_buffer;
    const OwnPattern pattern(error_format_string);

    ErrorEntry* prev = nullptr;
    unsigned frees = error_list_frees;
    int prev_number = -1;
    // Visiting a file runs its auto-execute entries, which may edit or kill
    // buffers, and with a file buffer of an entry the list made so far: the
    // walk is held, the message's place is the point, which the buffer keeps
    // right, and the parse ends when the list it was making has gone.
    HeldPosition walk(nullptr, nullptr, HeldPosition::OnLeave::drop);
    int walk_number = 1;
    for (;;) {
        Position start;
        get_point_pos(&start);
        Position* found = search_from_point(1, pattern.code, pattern.alternatives);
        if (!found) break;
        set_point(found->line, found->char_index);

        char file_name[path_storage_size];
        char number[10];
        copy_group(1, file_name, sizeof file_name);
        copy_group(2, number, sizeof number);
        Buffer* file = find_file_buffer(nullptr, file_name, 1);
        if (current_buffer != error_buffer || error_list_frees != frees) break;
        Position at;
        get_point_pos(&at);
        // The walk lets go of its buffer when that is killed.
        if (file != walk.buffer() || !walk.line()) {
            prev_number = -1;
            walk.set(file, Position{file->first_line, 0});
            walk_number = 1;
        }
        int n = message_line_number(number);
        // One entry per distinct line of a file in a row.
        if (n != prev_number) {
            walk.set(file, Position{walk_to_line(file, walk.line(), walk_number, n), 0});
            prev = add_error(prev, at.line, file, walk.line(), 0);
            frees = error_list_frees;
            prev_number = n;
        }
        // An empty match would be found here again.
        if (at.line == start.line && at.char_index == start.char_index) {
            if (at_buffer_end()) break;
            forward_chars(1);
        }
    }
    if (error_list_head) cmd_current_error();
}

void step_error(int forward, int n) {
    if (!current_error) complain("No errors!");
    ErrorEntry* e = current_error;
    if (!(forward ? e->next : e->prev))
        complain("You're at the %s error.", forward ? "last" : "first");
    if (n < 1) n = 1;
    for (; n > 0; --n) {
        ErrorEntry* next = forward ? e->next : e->prev;
        if (!next) break;
        e = next;
    }
    current_error = e;
}

void step_error_and_show(int forward) {
    // Each step moves at least one entry or complains at the end, so the
    // skipping of entries whose lines are gone always ends.
    do {
        step_error(forward, arg_value());
    } while (!error_is_valid());
    cmd_current_error();
}

int error_is_valid() {
    const ErrorEntry* e = current_error;
    if (!e || !error_buffer || !e->file_buffer) return 0;
    return e->error_line && e->file_line;
}

void size_error_window(int percent) {
    int rows = terminal_lines * percent / 100;
    Window* w = current_window;
    if (rows < 1 || !w || w->next == w) return;
    int n = rows + 1 - w->height;
    // Growing takes the rows from the next window, which keeps its two.
    if (n > 0 && n > w->next->height - 2) n = w->next->height - 2;
    if (n != 0) resize_window(w, n);
}

void cmd_current_error() {
    if (!current_error) complain("No errors!");
    if (!error_is_valid()) {
        request_bell();
        return;
    }
    const ErrorEntry* e = current_error;
    Buffer* file = e->file_buffer;
    Window* error_window = window_of_buffer(error_buffer);
    Window* file_window = window_of_buffer(file);
    if (error_window && !file_window) {
        set_current_window(error_window);
        pop_to_buffer(file->name, 0, -1);
        file_window = current_window;
    } else if (file_window && !error_window) {
        set_current_window(file_window);
        pop_to_buffer(error_buffer->name, 0, -1);
        error_window = current_window;
    } else if (!error_window && !file_window) {
        pop_to_buffer(error_buffer->name, 0, -1);
        error_window = current_window;
        pop_to_buffer(file->name, 0, -1);
        file_window = current_window;
    }
    // The windows were found by the buffers' names: never set a point in a
    // window that shows another buffer.
    if (error_window->buffer != error_buffer || file_window->buffer != file) complain();

    // Each point goes on a line of its window's buffer, which need not be the
    // current buffer even in the current window (a prompt's *minibuf*).
    set_current_window_and_buffer(error_window);
    set_point(e->error_line, 0);
    set_window_top(error_window, e->error_line);
    // The message stays the first row: no recentring left over from before.
    error_window->flags &= ~window_recentre;
    size_error_window(error_window_size);

    set_current_window_and_buffer(file_window);
    set_point(e->file_line, e->char_index);
}

void cmd_next_error() { step_error_and_show(1); }

void cmd_previous_error() { step_error_and_show(0); }

}  // namespace wenx
