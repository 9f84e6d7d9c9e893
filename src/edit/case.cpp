// Case commands.  See case.h for the promise kept here: only a character
// that really changed marks the buffer modified.
#include "edit/case.h"

#include "command/command_procs.h"
#include "command/numeric_arg.h"
#include "edit/char_class.h"
#include "edit/kill_ring.h"
#include "edit/motion.h"
#include "store/buffer.h"
#include "store/marks.h"
#include "store/point.h"

namespace wenx {

namespace {

// Changes the case of the character at point (nothing at a line end); a
// change sets the line's changed bit and marks the buffer modified.
void change_case_at_point(int up) {
    Buffer* b = current_buffer;
    char* p = line_buffer + b->char_index;
    if (*p == '\0') return;
    if (up ? upcase_char_at(p) : downcase_char_at(p)) {
        mark_line_changed(b->line);
        mark_modified();
    }
}

// One step forward: to the next character, or at a line end to the start of
// the next line.  False at the end of the buffer's last line.
bool step_forward() {
    Buffer* b = current_buffer;
    if (line_buffer[b->char_index]) {
        ++b->char_index;
        return true;
    }
    if (!b->line->next) return false;
    set_point(b->line->next, 0);
    return true;
}

bool word_char_at_point() {
    unsigned char c = static_cast<unsigned char>(line_buffer[current_buffer->char_index]);
    return c != 0 && (syntax_class(c) & class_word) != 0;
}

}  // namespace

void case_range(Line* line1, int char1, Line* line2, int char2, int up) {
    order_positions(line1, char1, line2, char2);
    // A position past its line's end (a mark left there by an edit that
    // shortened the line) counts as the line's end.
    int length2 = line_length(line2);
    if (char2 > length2) char2 = length2;
    if (char2 < 0) char2 = 0;
    set_point(line1, char1);
    Buffer* b = current_buffer;
    while (b->line != line2 || b->char_index != char2) {
        change_case_at_point(up);
        if (!step_forward()) break;
    }
}

void case_words(int up) {
    Position start;
    get_point_pos(&start);
    cmd_forward_word();
    case_range(start.line, start.char_index, current_buffer->line, current_buffer->char_index, up);
}

void case_region(int up) {
    Position mark = clamped_mark_position(current_mark());
    Position here;
    get_point_pos(&here);
    case_range(here.line, here.char_index, mark.line, mark.char_index, up);
    set_point_pos(&here);
}

void cmd_case_word_upper() {
    case_words(1);
}

void cmd_case_word_lower() {
    case_words(0);
}

void cmd_case_region_upper() {
    case_region(1);
}

void cmd_case_region_lower() {
    case_region(0);
}

void cmd_case_character_capitalize() {
    int n = arg_value();
    Position start;
    get_point_pos(&start);
    bool back = n < 0;
    if (back) {
        n = -n;
        backward_chars(n);
    }
    for (; n > 0; --n) {
        change_case_at_point(1);
        if (!step_forward()) break;
    }
    if (back) set_point_pos(&start);
}

void cmd_case_word_capitalize() {
    int n = arg_value();
    Position start;
    get_point_pos(&start);
    bool back = n < 0;
    if (back) {
        n = -n;
        backward_words(n);
    }
    Buffer* b = current_buffer;
    for (; n > 0; --n) {
        to_word(1);
        if (at_buffer_end()) break;
        change_case_at_point(1);
        ++b->char_index;
        while (word_char_at_point()) {
            change_case_at_point(0);
            ++b->char_index;
        }
    }
    if (back) set_point_pos(&start);
}

}  // namespace wenx
