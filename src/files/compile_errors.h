// The compile-error list: entries that point both at a compiler message in
// the parsed buffer and at the named line of the named file.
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
// most 255 characters) and `error-window-size` (percent of the screen given
// to the error window, 20).
inline constexpr int error_format_string_size = 256;
extern char error_format_string[error_format_string_size];
extern int error_window_size;

// Frees every entry; error_list_head and current_error become null.
void free_error_list();

}  // namespace wenx
