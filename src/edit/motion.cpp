// Motion by characters, lines, words and sentences.  See motion.h for what
// this concern keeps.  Columns are measured with the display's own rule
// (display_width), so the goal column and the column reached agree with
// what the screen shows.
#include "edit/motion.h"

#include <cstring>

#include "command/command_loop.h"
#include "command/command_procs.h"
#include "command/numeric_arg.h"
#include "display/redisplay.h"
#include "edit/char_class.h"
#include "search/search.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/point.h"
#include "store/text.h"

namespace wenx {

std::int16_t goal_column = 0;

namespace {

// A sentence boundary: a line of nothing but blanks and TABs, or one of the
// three sentence-ending characters.
constexpr const char* sentence_pattern = "^[ \t]*$\\|[?.!]";
// After an ending character: a closing quote or parenthesis followed by
// blanks or by the end of the line.
constexpr const char* closer_pattern = "[\")]  *\\|[\")]$";
constexpr const char* blank_pattern = "  *";

Position point() {
    Position p;
    get_point_pos(&p);
    return p;
}

bool precedes(const Position& a, const Position& b) {
    return line_order(a.line, a.char_index, b.line, b.char_index) == 1;
}

}  // namespace

bool at_buffer_end() {
    const Buffer* b = current_buffer;
    return b->line == b->last_line && line_buffer[b->char_index] == '\0';
}

bool at_buffer_start() {
    const Buffer* b = current_buffer;
    return b->line == b->first_line && b->char_index == 0;
}

void forward_chars(int n) {
    if (n < 0) {
        backward_chars(-n);
        return;
    }
    Buffer* b = current_buffer;
    for (; n > 0; --n) {
        if (line_buffer[b->char_index]) {
            ++b->char_index;
        } else if (b->line->next) {
            set_point(b->line->next, 0);
        } else {
            return;
        }
    }
}

void backward_chars(int n) {
    if (n < 0) {
        forward_chars(-n);
        return;
    }
    Buffer* b = current_buffer;
    for (; n > 0; --n) {
        if (b->char_index > 0) {
            --b->char_index;
        } else if (b->line->prev) {
            set_point(b->line->prev, 0);
            b->char_index = static_cast<int>(std::strlen(line_buffer));
        } else {
            return;
        }
    }
}

void line_move(int dir, int n, int keep_goal) {
    Buffer* b = current_buffer;
    Line* target = dir == 1 ? next_line(b->line, n) : prev_line(b->line, n);
    if (target == b->line) {
        b->char_index = dir == 1 ? static_cast<int>(std::strlen(line_buffer)) : 0;
        return;
    }
    if (keep_goal) {
        this_command = command_line_move;
        if (last_command != command_line_move)
            goal_column = static_cast<std::int16_t>(display_width(line_buffer, b->char_index));
    }
    set_point(target, 0);
    if (keep_goal) b->char_index = column_to_index(target, goal_column);
}

int column_to_index(const Line* line, int goal) {
    // The columns of a line's prefixes only grow with its length: the first
    // prefix that reaches goal is found by halving.
    const char* text = line_text(line);
    int low = 0;
    int high = static_cast<int>(std::strlen(text));
    if (display_width(text, high) < goal) return high;
    while (low < high) {
        int mid = low + (high - low) / 2;
        if (display_width(text, mid) >= goal)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

void cmd_forward_character() {
    forward_chars(arg_value());
}

void cmd_backward_character() {
    backward_chars(arg_value());
}

void cmd_next_line() {
    if (at_buffer_end()) complain("");
    line_move(1, arg_value(), 1);
}

void cmd_previous_line() {
    if (at_buffer_start()) complain("");
    line_move(-1, arg_value(), 1);
}

void cmd_beginning_of_line() {
    current_buffer->char_index = 0;
}

void cmd_end_of_line() {
    current_buffer->char_index = static_cast<int>(std::strlen(line_buffer));
}

void cmd_beginning_of_file() {
    push_mark_if_far(current_buffer->first_line);
    set_point(current_buffer->first_line, 0);
}

void cmd_end_of_file() {
    push_mark_if_far(current_buffer->last_line);
    go_to_buffer_end();
}

void forward_words(int n) {
    if (n < 0) {
        backward_words(-n);
        return;
    }
    Buffer* b = current_buffer;
    for (; n > 0 && !at_buffer_end(); --n) {
        to_word(1);
        while (line_buffer[b->char_index] && syntax_word_char(line_buffer[b->char_index])) ++b->char_index;
    }
    this_command = command_plain;
}

void backward_words(int n) {
    if (n < 0) {
        forward_words(-n);
        return;
    }
    Buffer* b = current_buffer;
    for (; n > 0 && !at_buffer_start(); --n) {
        to_word(-1);
        while (b->char_index > 0 && syntax_word_char(line_buffer[b->char_index - 1])) --b->char_index;
    }
    this_command = command_plain;
}

void cmd_forward_word() {
    forward_words(arg_value());
}

void cmd_backward_word() {
    backward_words(arg_value());
}

void sentence_step(int dir) {
    Buffer* b = current_buffer;
    const Position start = point();
    // Where the last search started: a search that would start there again
    // finds the same boundary again (a buffer ending in an empty line), so
    // the motion ends where it stands.
    Position searched_from{nullptr, -1};
    for (;;) {
        Position from = point();
        if (from.line == searched_from.line && from.char_index == searched_from.char_index) return;
        searched_from = from;
        Position* found = search(sentence_pattern, dir, 1);
        if (!found) {
            if (dir < 0)
                go_to_buffer_start();
            else
                go_to_buffer_end();
            return;
        }
        const Position match = *found;
        set_point_pos(&match);
        if (dir < 0) {
            // The sentence begins at the first word after the boundary, when
            // that lies before where the motion started.
            to_word(1);
            if (precedes(point(), start)) return;
            set_point_pos(&match);
            continue;
        }
        if (is_blank_text(line_buffer)) {
            // A blank line: the sentence ends at the end of the line before it.
            set_point(b->line, 0);
            backward_chars(1);
            if (precedes(start, point())) return;
            to_word(1);
            continue;
        }
        if (looking_at(closer_pattern, line_buffer, b->char_index)) {
            forward_chars(1);
            return;
        }
        if (line_buffer[b->char_index] == '\0') return;
        if (looking_at(blank_pattern, line_buffer, b->char_index)) return;
        // Not a sentence end (a decimal point, an abbreviation): on from here.
    }
}

void cmd_forward_sentence() {
    int n = arg_value();
    if (n < 0) {
        negate_arg();
        cmd_backward_sentence();
        return;
    }
    for (; n > 0 && !at_buffer_end(); --n) sentence_step(1);
}

void cmd_backward_sentence() {
    int n = arg_value();
    if (n < 0) {
        negate_arg();
        cmd_forward_sentence();
        return;
    }
    for (; n > 0 && !at_buffer_start(); --n) sentence_step(-1);
}

void to_word(int direction) {
    Buffer* b = current_buffer;
    if (direction == 1) {
        for (;;) {
            int i = b->char_index;
            while (line_buffer[i] && !syntax_word_char(line_buffer[i])) ++i;
            b->char_index = i;
            if (line_buffer[i] || !b->line->next) return;
            set_point(b->line->next, 0);
        }
    }
    for (;;) {
        int i = b->char_index;
        while (i > 0 && !syntax_word_char(line_buffer[i - 1])) --i;
        b->char_index = i;
        if (i > 0 || !b->line->prev) return;
        // To the end of the previous line (end-of-line).
        set_point(b->line->prev, 0);
        b->char_index = static_cast<int>(std::strlen(line_buffer));
    }
}

}  // namespace wenx
