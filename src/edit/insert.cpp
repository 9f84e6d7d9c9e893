// Insertion, indentation and the typing commands.  See insert.h for the
// promises every insertion keeps; the typing commands honour the buffer's
// minor modes (over-write, auto-fill, auto-indent, show-match, word-abbrev).
#include "edit/insert.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "command/command_procs.h"
#include "command/executor.h"
#include "command/key_reader.h"
#include "command/macros.h"
#include "command/numeric_arg.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "edit/abbrev.h"
#include "edit/brackets.h"
#include "edit/c_indent.h"
#include "edit/char_class.h"
#include "edit/fill.h"
#include "edit/kill_ring.h"
#include "edit/lisp.h"
#include "edit/misc.h"
#include "edit/motion.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_list.h"
#include "store/marks.h"
#include "store/point.h"
#include "store/text.h"
#include "terminal/screen.h"

namespace wenx {

int c_indentation_increment = 8;
int paren_flash_delay = 5;

namespace {

// Lines of more characters than this get no more from insertion with wrap.
constexpr int wrap_length = 510;

}  // namespace

int next_tab_stop(int column) { return column + tab_width(column); }

int point_column() { return display_width(line_buffer, current_buffer->char_index); }

void insert_newlines(int n) {
    if (n <= 0) return;
    Buffer* b = current_buffer;
    Line* start = b->line;
    int index = b->char_index;
    // The head is stored before anything changes, so a store that fails
    // leaves the buffer and the working line as they were.
    std::uint32_t head_address = 0;
    if (index > 0) {
        char head[line_buffer_size];
        std::memcpy(head, line_buffer, static_cast<std::size_t>(index));
        head[index] = '\0';
        head_address = put_line(head);
    }
    mark_modified();
    // Each new line is linked with its own stored empty text, so no line of
    // the buffer is ever without a text.
    Line* last = start;
    for (int i = 0; i < n; ++i) {
        std::uint32_t empty = put_line("");
        last = insert_line_after(b, last);
        last->address = empty;
    }
    if (index > 0) {
        start->address = head_address;
        std::memmove(line_buffer, line_buffer + index, std::strlen(line_buffer + index) + 1);
    } else {
        // The old text moves to the last new line by its address; the working
        // line, edited or not, goes with it.
        std::swap(start->address, last->address);
    }
    mark_line_changed(start);
    b->line = last;
    b->char_index = 0;
    mark_line_changed(last);
    fix_marks_on_insert(start, index, last, 0);
}

void open_lines(int n) {
    Line* line = current_buffer->line;
    int index = current_buffer->char_index;
    insert_newlines(n);
    set_point(line, index);
}

int insert_char(int ch, int n) {
    if (n <= 0) return n;
    // A NUL would end the line's text where it stands: nothing is inserted.
    if ((ch & 0xFF) == 0) return 0;
    Buffer* b = current_buffer;
    insert_chars_in_string(ch, line_buffer, b->char_index, n, line_buffer_size);
    mark_modified();
    mark_line_changed(b->line);
    fix_marks_on_insert(b->line, b->char_index, b->line, b->char_index + n);
    b->char_index += n;
    return n;
}

void insert_key(int ch) {
    if (ch == '\n')
        insert_newlines(arg_value());
    else
        insert_char(ch, arg_value());
}

void insert_string(const char* text, int wrap) {
    if (!text || !*text) return;
    Buffer* b = current_buffer;
    // The stretch inserted since the last line break, told to the marks and
    // the modified flag once.
    Line* from_line = b->line;
    int from_index = b->char_index;
    auto account = [&] {
        if (b->line == from_line && b->char_index == from_index) return;
        mark_modified();
        mark_line_changed(b->line);
        fix_marks_on_insert(from_line, from_index, b->line, b->char_index);
    };
    int length = static_cast<int>(std::strlen(line_buffer));
    try {
        for (const char* p = text; *p; ++p) {
            if (*p == '\n' || (wrap && length >= wrap_length)) {
                account();
                insert_newlines(1);
                from_line = b->line;
                from_index = 0;
                length = static_cast<int>(std::strlen(line_buffer));
                if (*p == '\n') continue;
            }
            insert_chars_in_string(static_cast<unsigned char>(*p), line_buffer, b->char_index, 1,
                                   line_buffer_size);
            ++b->char_index;
            ++length;
        }
    } catch (...) {
        // What went in before the failure stays, and is accounted for.
        account();
        throw;
    }
    account();
}

void indent_to_column(int goal) {
    cmd_first_non_blank();
    int column = point_column();
    if (column > goal) {
        cmd_delete_white_space();
        column = 0;
    }
    for (int stop = next_tab_stop(column); stop <= goal; stop = next_tab_stop(column)) {
        insert_char('\t', 1);
        column = stop;
    }
    if (goal > column) insert_char(' ', goal - column);
}

void maybe_expand_abbrev() {
    Buffer* b = current_buffer;
    if (!(b->minor_modes & minor_word_abbrev)) return;
    if (is_word_char(last_key) || b->char_index <= 0) return;
    if (!is_word_char(static_cast<unsigned char>(line_buffer[b->char_index - 1]))) return;
    expand_abbrev();
}

void cmd_self_insert() {
    Buffer* b = current_buffer;
    int key = last_key;
    maybe_expand_abbrev();
    if (!(b->minor_modes & minor_over_write) || key == '\n') {
        insert_key(key);
    } else {
        for (int i = 0, n = arg_value(); i < n; ++i) {
            char under = line_buffer[b->char_index];
            if (under == '\t') {
                // A TAB goes only when its last column is typed over, so the
                // text after it stays in place.
                int column = point_column();
                if (column + 1 == next_tab_stop(column)) delete_chars(1, 1);
            } else if (under) {
                delete_chars(1, 1);
            }
            insert_char(key, 1);
        }
    }
    if ((b->minor_modes & minor_auto_fill) && point_column() >= right_margin) {
        int indent = b->minor_modes & minor_auto_indent ? indentation_column(line_buffer) : left_margin;
        fill_text(b->line, 0, b->line, static_cast<int>(std::strlen(line_buffer)), 1, indent);
    }
}

void cmd_handle_tab() {
    Buffer* b = current_buffer;
    if (b->major_mode == mode_lisp) {
        int old = b->char_index;
        cmd_first_non_blank();
        Mark* mark = old > b->char_index ? make_mark(b->line, old, 1) : nullptr;
        try {
            lisp_indent();
        } catch (...) {
            if (mark) delete_mark(mark);
            throw;
        }
        if (mark) {
            go_to_mark(mark);
            delete_mark(mark);
        } else {
            cmd_first_non_blank();
        }
        return;
    }
    if (b->major_mode == mode_c && line_buffer[0] == '\0') {
        c_brace_indent(c_indentation_increment);
        return;
    }
    cmd_self_insert();
}

void cmd_quoted_insert() {
    int shown = 0;
    int key = wait_key_with_echo(&shown);
    if (shown) message("%s", key_echo_buffer);
    if (key <= 0) return;
    insert_key(key);
}

void cmd_paren_flash() {
    // Whatever an earlier match attempt left is not this bracket's report.
    paren_match_status = paren_matched;
    Buffer* b = current_buffer;
    int key = last_key;
    if (!(screen_class(key) & class_close)) {
        cmd_self_insert();
        return;
    }
    bool indented = false;
    bool have_match = false;
    Position match;
    if (is_blank_text(line_buffer)) {
        Position* found = nullptr;
        if (b->major_mode == mode_c && key == '}') {
            found = c_brace_indent(0);
            indented = true;
        } else if (b->major_mode == mode_lisp && key == ')') {
            found = lisp_indent();
            indented = true;
        }
        if (found) {
            match = *found;
            have_match = true;
        }
    }
    cmd_self_insert();
    if (!(b->minor_modes & minor_show_match) || input_pending() || in_macro()) return;
    backward_chars(1);
    if (!indented) {
        if (Position* found = find_matching_paren(key, -1, 0, 1)) {
            match = *found;
            have_match = true;
        }
    }
    forward_chars(1);
    if (have_match) {
        if (current_window && window_row_of_line(current_window, match.line) != -1) {
            Position here;
            get_point_pos(&here);
            set_point_pos(&match);
            sit_for(paren_flash_delay);
            set_point_pos(&here);
        } else {
            message("%s", line_text(match.line));
        }
    }
    report_paren_match();
}

void newline_with_indent(int indent) {
    Buffer* b = current_buffer;
    int column = indentation_column(line_buffer);
    maybe_expand_abbrev();
    bool lisp = b->major_mode == mode_lisp;
    if (lisp || indent || is_blank_text(line_buffer)) cmd_delete_white_space();
    int n = arg_value();
    if (n == 1 && line_buffer[b->char_index] == '\0' && next_two_lines_empty())
        set_point(b->line->next, 0);
    else
        insert_newlines(n);
    if (!indent) return;
    if (lisp)
        lisp_indent();
    else
        indent_to_column(left_margin != 0 ? left_margin : column);
}

void cmd_newline() {
    newline_with_indent(current_buffer->minor_modes & minor_auto_indent);
}

void cmd_newline_and_indent() {
    newline_with_indent(1);
}

void cmd_newline_and_backup() {
    open_lines(arg_value());
}

}  // namespace wenx
