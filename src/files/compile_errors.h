// The compile-error list: entries that point both at a compiler message in
// the parsed buffer and at the named line of the named file, the commands
// that build it and walk it, and the sizing of the error window.
//
// Entries point into two buffers.  An entry whose message line or file line
// leaves its buffer loses that line (it becomes null) and is invalid from then
// on: every use checks error_is_valid first.  Killing the parsed buffer or any
// file buffer of an entry frees the whole list, so no entry ever refers to a
// freed buffer or line.
#pragma once

namespace wenx {

struct Buffer;
struct Line;

struct ErrorEntry {
    Buffer* file_buffer = nullptr;  // the buffer visiting the named file
    Line* error_line = nullptr;     // the message's line in error_buffer
    Line* file_line = nullptr;      // the named line in file_buffer
    int char_index = 0;             // always 0
    ErrorEntry* prev = nullptr;
    ErrorEntry* next = nullptr;
};

extern ErrorEntry* error_list_head;
// The entry shown by current-error; null when there is no list.
extern ErrorEntry* current_error;
// The buffer that was parsed.
extern Buffer* error_buffer;

// The variables `error-format-string` (the pattern of compiler messages, at
// most 255 characters: group 1 the file name and group 2 the line number in
// every alternative) and `error-window-size` (percent of the screen given
// to the error window, 20).
inline constexpr int error_format_string_size = 256;
extern char error_format_string[error_format_string_size];
extern int error_window_size;

// Frees every entry; error_list_head and current_error become null.
void free_error_list();
// A new entry after prev; a null prev starts a new list (the old one freed
// first) whose head and current entry it is.
ErrorEntry* add_error(ErrorEntry* prev, Line* error_line, Buffer* file_buffer, Line* file_line,
                      int char_index);
// Moves current_error n entries toward next (forward 1) or prev (forward 0),
// stopping quietly at the end of the list; an n below 1 moves one entry.
// "No errors!" without a list, "You're at the %s error." at the end it
// would move from.
void step_error(int forward, int n);
// The body of next-error and previous-error: steps by the numeric argument
// until the entry is valid, then shows it.
void step_error_and_show(int forward);
// 1 when current_error still has both of its lines.
int error_is_valid();
// Sizes the current window to percent of the screen lines (its text rows;
// the mode line comes on top).  Nothing below one row or with one window;
// a neighbour is never shrunk below its smallest size.
void size_error_window(int percent);

}  // namespace wenx
