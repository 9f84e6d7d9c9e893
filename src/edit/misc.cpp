// Small commands that share no data.  Each is a command of the command table;
// they keep no state between calls.
#include "edit/misc.h"

#include <cstring>

#include "command/command_procs.h"
#include "command/executor.h"
#include "command/key_reader.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "command/variables.h"
#include "display/format.h"
#include "display/message.h"
#include "display/mode_line.h"
#include "display/paging.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "display/window_commands.h"
#include "edit/char_class.h"
#include "edit/fill.h"
#include "edit/insert.h"
#include "edit/kill_ring.h"
#include "edit/mark_commands.h"
#include "edit/motion.h"
#include "files/buffer_files.h"
#include "files/file_io.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/point.h"
#include "store/stream.h"
#include "store/text.h"
#if !WENX_PC
#include "terminal/console.h"
#include "terminal/screen.h"
#endif

namespace wenx {

namespace {

// Keys can be negative, so the sign is tested before syntax_class sees the value; a negative key
// simply counts as no digit.
bool is_digit(int c) {
    return c >= 0 && (syntax_class(c) & class_digit) != 0;
}

}  // namespace

int first_non_blank_index(const char* text) {
    // The terminating NUL is neither a blank nor a TAB, so it ends the scan, and a text of blanks
    // alone gives its length.
    int i = 0;
    while (text[i] == ' ' || text[i] == '\t') ++i;
    return i;
}

int indentation_column(const char* text) { return display_width(text, first_non_blank_index(text)); }

void cmd_first_non_blank() {
    current_buffer->char_index = first_non_blank_index(line_buffer);
}

void cmd_date() {
    message(": %f %s", time_string(nullptr, nullptr, 0, -1));
}

void cmd_character_to_octal_insert() {
    int shown = 0;
    int key = wait_key_with_echo(&shown);
    if (shown) message("%s", key_echo_buffer);
    // A negative key has no octal form, so nothing is inserted.
    if (key < 0) return;
    char text[8];
    // At least three digits, zero-padded: a TAB (9) goes in as \011.
    format_into(text, "\\%03o", key);
    // All of the escape or nothing: a part of one would read as another.
    if (std::strlen(line_buffer) + std::strlen(text) >= line_buffer_size) line_too_long(2);
    insert_string(text, 0);
}

void cmd_string_length() {
    const char* text = line_buffer;
    int index = current_buffer->char_index;
    const char* open = find_char_in_string(-1, text, index, '"');
    // At the end of the line, index + 1 would lie beyond the NUL, so the forward search is skipped
    // and the command complains.
    const char* close = text[index] ? find_char_in_string(1, text, index + 1, '"') : nullptr;
    if (!open || !close) complain("Where are the quotes?");
    int count = 0;
    // Each turn consumes one character of the string as its reader would see it, whatever its
    // length in the source. For a\n\101 the turns take a, then \n, then \101, so the count is 3.
    for (const char* p = open + 1; p < close; ++count) {
        // A backslash directly before the closing quote has nothing to escape and counts by
        // itself.
        if (*p != '\\' || p + 1 >= close) {
            ++p;
        } else if (!is_digit(static_cast<unsigned char>(p[1]))) {
            p += 2;
        } else {
            ++p;
            // A numeric escape takes at most three digits: \1012 counts as two characters, \101
            // and 2.
            for (int digits = 0;
                 digits < 3 && p < close && is_digit(static_cast<unsigned char>(*p)); ++digits)
                ++p;
        }
    }
    message("%d characters", count);
}

// Takes out the character before point and puts it back behind the one that followed it. With abc
// and point at 1, the a is deleted, point steps over b, and a is inserted again, giving bac.
void cmd_transpose_characters() {
    Buffer* b = current_buffer;
    int length = static_cast<int>(std::strlen(line_buffer));
    // At index 0 no character precedes point. At the end of a one-character line the step back
    // below would lead to index 0, and line_buffer[-1] would be read.
    if (b->char_index == 0 || (b->char_index >= length && length == 1)) complain();
    // At the end of the line the last two characters are exchanged: abc becomes acb.
    if (b->char_index >= length) backward_chars(1);
    int c = static_cast<unsigned char>(line_buffer[b->char_index - 1]);
    // A count of one keeps the deleted character out of the kill ring.
    delete_chars(-1, 1);
    forward_chars(1);
    insert_char(c, 1);
}

// Exchanges the text addresses of the point line and the line above; the Line records themselves
// keep their places in the list.
void cmd_transpose_lines() {
    Buffer* b = current_buffer;
    Line* line = b->line;
    if (line == b->first_line) return;
    // Must come before the addresses are read, since edits in the working line are not yet in the
    // line store.
    save_line_buffer();
    Line* above = line->prev;
    // The changed bit is kept inside the address, so it is masked off for the exchange and then
    // set on both lines.
    std::uint32_t text = line->address & ~line_changed_bit;
    line->address = (above->address & ~line_changed_bit) | line_changed_bit;
    above->address = text | line_changed_bit;
    get_line(line->address, line_buffer);
    // The working line now matches the store again and must not be written back.
    line_buffer_changed = 0;
    if (line != b->last_line) {
        // Moving on lets a repeated command carry the same line down: A, B, C with point on B
        // becomes B, A, C, then B, C, A.
        set_point(line->next, 0);
    } else {
        int length = static_cast<int>(std::strlen(line_buffer));
        // Point stays on the last record, whose new text may be shorter than the old one.
        if (b->char_index > length) b->char_index = length;
    }
    mark_modified();
}

void save_modified_buffers(int ask_first) {
    // The questions, the naming and the writes run commands, which may kill
    // any buffer: the walk is over held buffers.  A failed write leaves the
    // buffer being written current, to be seen; every other way out (a
    // question aborted or answered no, a refusal) comes back to the buffer it
    // started from, as the end of the walk does.
    HeldBuffer remembered(current_buffer);
    HeldBufferList buffers;
    bool writing = false;
    try {
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            Buffer* b = buffers[i];
            if (!b || !b->modified || b->type != buffer_file) continue;
            switch_to_buffer(b);
            if (!b->file_name) {
                const char* answer =
                    ask("", "Buffer \"%s\" needs a file name; type Return to skip: ", b->name);
                b = buffers[i];
                if (!b || !answer || !*answer) continue;
                // set_buffer_file_name lower-cases the name in place.
                static_assert(prompt_result_size <= path_storage_size);
                char name[path_storage_size];
                std::strcpy(name, answer);
                set_buffer_file_name(b, name);
            }
            if (ask_first && !ask_yes_no("Write %s? ", b->file_name)) continue;
            // The name is copied: writing may rename the buffer's file.
            char name[path_storage_size];
            copy_string_n(name, b->file_name, static_cast<int>(sizeof name) - 1);
            confirm_file_overwrite(name);
            writing = true;
            write_buffer_file(name, 0);
            writing = false;
            mark_unmodified();
        }
    } catch (...) {
        if (!writing) switch_back(remembered);
        throw;
    }
    switch_back(remembered);
}

void cmd_write_modified_files() {
    if (!modified_buffers_exist(0)) {
        message("[No buffers need saving]");
        return;
    }
    // A numeric argument, whatever its value, makes the command ask before each write.
    save_modified_buffers(is_an_arg());
}

void cmd_goto_line() {
    // The answer to "Line: " is a line number of its own, 32 bits wide: it
    // never passes through the 16-bit numeric argument.
    int n = arg_value();
#if !WENX_PC
    if (!is_an_arg() || n <= 0) {
        // The terminal answers with a cursor position report, which arrives
        // as keys for ansi-codes.
        if (console_request_cursor_position()) return;
        n = ask_number("Line: ", 10);
    }
#else
    if (!is_an_arg()) n = ask_number("Line: ", 10);
#endif
    Line* target = next_line(current_buffer->first_line, n > 1 ? n - 1 : 0);
    push_mark_if_far(target);
    set_point(target, 0);
}

void cmd_make_buffer_unmodified() {
    mark_unmodified();
}

void cmd_left_margin_here() {
    left_margin = point_column();
}

void cmd_right_margin_here() {
    right_margin = point_column();
}

#if !WENX_PC

namespace {

// A decimal number read as keys (none gives 0) and the key that ended it in
// *end.  Large numbers stop growing: no sequence names one that big.
int read_sequence_number(int* end) {
    int n = 0;
    int c = getch();
    while (is_digit(c)) {
        // Further digits are still read but dropped, so n stays below 1000000 and cannot overflow.
        if (n < 100000) n = n * 10 + (c - '0');
        c = getch();
    }
    *end = c;
    return n;
}

[[noreturn]] void unsupported_code() {
    complain("[Unsupported ANSI code received]");
}

// The function keys of a "z" sequence.  Numbers outside the table, and those
// the table leaves open, are not keys this editor knows.
void function_key(int n) {
    switch (n) {
        case 193:
            cmd_set_mark();
            return;
        case 194:
            cmd_pop_mark();
            return;
        case 195:
            cmd_kill_region();
            return;
        case 208:
            cmd_query_replace_string();
            return;
        case 209:
            cmd_i_search_forward();
            return;
        case 210:
            cmd_write_modified_files();
            return;
        case 211:
            cmd_replace_string();
            return;
        case 212:
            cmd_i_search_reverse();
            return;
        case 213:
            cmd_exit_wenx();
            return;
        case 214:
            cmd_backward_word();
            return;
        case 216:
            cmd_forward_word();
            return;
        case 218:
            cmd_next_window();
            return;
        // These numbers, like 225 to 232 below, are accepted and ignored, while others such as 223
        // and 224 complain.
        case 215:
        case 217:
        case 219:
        case 220:
        case 221:
        case 222:
            return;
        default:
            if (n >= 225 && n <= 232) return;
            unsupported_code();
    }
}

}  // namespace

void goto_screen_position(int row, int column) {
    if (!physical_screen || row < 0 || row >= window_rows) complain();
    while (row > 0 && physical_screen[row].identity == identity_empty) --row;
    const ScreenLine& shown = physical_screen[row];
    ScreenIdentity id = shown.identity;
    if (id == identity_empty || is_mode_line_identity(id) || id == identity_unknown) complain();
    // The row's record may be out of date when the text changed since it
    // was drawn: only a line the window still shows is a target.  A line that
    // left its buffer has been taken off the row already.
    Window* window = shown.window;
    Line* line = shown.line;
    if (!window_in_ring(window) || !window->buffer || !line ||
        window_row_of_line(window, line) < 0)
        complain();
    // During a prompt the window may be current while *minibuf* is the
    // current buffer: the line is the window's buffer's.
    set_current_window_and_buffer(window);
    set_point(line, column_to_index(line, column < 0 ? 0 : column));
}

// Reads a number and the key that ends it, and picks the command by that key. The cursor and
// paging keys ignore the number.
void cmd_ansi_codes() {
    int c = 0;
    int n = read_sequence_number(&c);
    switch (c) {
        case 'A':
            cmd_previous_line();
            return;
        case 'B':
            cmd_next_line();
            return;
        case 'C':
            cmd_forward_character();
            return;
        case 'D':
            cmd_backward_character();
            return;
        case 'H':
            cmd_beginning_of_window();
            return;
        case 'J':
            if (n == 2)
                cmd_clear_and_redraw();
            else
                function_key(n);
            return;
        case 'P':
            cmd_previous_page();
            return;
        case 'Q':
            cmd_next_page();
            return;
        case 'R':
            cmd_scroll_up();
            return;
        case 'S':
            cmd_scroll_down();
            return;
        case 'z':
            function_key(n);
            return;
        case ';': {
            int d = 0;
            int m = read_sequence_number(&d);
            if (d == 'R') {
                // The report counts from 1, the screen from 0: 5;10R goes to row 4, column 9. A
                // missing column gives -1, which is taken as 0, but a missing row is refused.
                goto_screen_position(n - 1, m - 1);
            } else if (d == 'H') {
                // Both numbers are ignored for this key.
                cmd_end_of_window();
                cmd_beginning_of_line();
            } else {
                unsupported_code();
            }
            return;
        }
        default:
            unsupported_code();
    }
}

#endif

}  // namespace wenx
