// Filling: the fill engine, sentence spacing, and the commands fill-paragraph
// and fill-region.  See fill.h for the promises kept here.
//
// The engine walks the text once from its start: it joins a line to the next
// while the point is short of the margin, and breaks the line before the word
// that ran past it.  The point only moves forward through the text, and a
// break is made only after a word on the line, which is what makes every
// fill end.
#include "edit/fill.h"

#include <algorithm>
#include <cstring>

#include "command/command_loop.h"
#include "command/command_procs.h"
#include "command/numeric_arg.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "edit/insert.h"
#include "edit/kill_ring.h"
#include "edit/misc.h"
#include "edit/motion.h"
#include "edit/paragraph.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/marks.h"
#include "store/point.h"

namespace wenx {

int right_margin = 78;
int left_margin = 0;
int fill_use_left_margin = 0;

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t';
}

bool ends_sentence(char c) {
    return c != '\0' && std::strchr("?!.:", c) != nullptr;
}

bool closes_quote(char c) {
    return c != '\0' && std::strchr("\")]", c) != nullptr;
}

bool at_line_end() {
    return line_buffer[current_buffer->char_index] == '\0';
}

// A character that is neither a blank nor a TAB stands before index on the
// point line.
bool word_before(int index) {
    for (int i = 0; i < index && line_buffer[i]; ++i)
        if (!blank(line_buffer[i])) return true;
    return false;
}

// Plain deletion of n characters before the point on its line: white space
// is thrown away, not killed.
void delete_before_point(int n) {
    for (; n > 0; --n) delete_chars(-1, 1);
}

// The point is at or after the end mark, as long as the point has not left
// the end mark's line for a later one: every break but the last is made
// short of the mark, which moves with the text, and a join at the buffer's
// last line is refused.  The one break that can pass the mark is the one
// whose deleted white space ran up to it (fill_loop ends after it).
bool reached(const Mark* end) {
    const Buffer* b = current_buffer;
    Position e = clamped_mark_position(end);
    return b->line == e.line && b->char_index >= e.char_index;
}

// The later (earlier) of two lines of the current buffer.
Line* later_line(Line* a, Line* b) {
    return line_order(a, 0, b, 0) == 1 ? b : a;
}
Line* earlier_line(Line* a, Line* b) {
    return line_order(a, 0, b, 0) == 1 ? a : b;
}

// The fill commands' flag is clear again however they end.
struct LeftMarginFlag {
    explicit LeftMarginFlag(int on) { fill_use_left_margin = on; }
    ~LeftMarginFlag() { fill_use_left_margin = 0; }
    LeftMarginFlag(const LeftMarginFlag&) = delete;
    LeftMarginFlag& operator=(const LeftMarginFlag&) = delete;
};

void fill_loop(const Mark* end, int squeeze, int indent) {
    Buffer* b = current_buffer;
    int last_break = -1;
    for (;;) {
        if (point_column() >= right_margin && word_before(b->char_index)) {
            // Break before the word that ran past the margin, unless it is
            // the first on its line: the break then comes after it.
            if (last_break > 0 && word_before(last_break))
                b->char_index = std::min(last_break, static_cast<int>(std::strlen(line_buffer)));
            if (reached(end)) return;
            if (at_line_end()) {
                line_move(1, 1, 0);
                indent_to_column(indent);
            } else {
                cmd_delete_white_space();
                // White space up to the end pulls the end mark back to the
                // point: the line is still broken there, and the point is
                // then past the end, on the new line.
                bool passes_end = reached(end);
                insert_newlines(1);
                if (squeeze && next_two_lines_empty()) {
                    cmd_end_of_line();
                    delete_chars(1, 1);
                }
                indent_to_column(indent);
                if (passes_end) return;
            }
            last_break = -1;
            continue;
        }
        if (reached(end)) return;
        last_break = b->char_index;
        if (at_line_end()) {
            // The join and its two blanks are checked together, so that a
            // refusal never leaves two words run into one.
            if (b->line->next && b->char_index + line_length(b->line->next) + 2 >= line_buffer_size)
                line_too_long(2);
            delete_chars(1, 1);
            insert_char(' ', 2);
        } else {
            const char* next = std::strchr(line_buffer + b->char_index + 1, ' ');
            b->char_index = next ? static_cast<int>(next - line_buffer)
                                 : static_cast<int>(std::strlen(line_buffer));
        }
        fix_sentence_spacing();
    }
}

}  // namespace

void fix_sentence_spacing() {
    Buffer* b = current_buffer;
    int start = b->char_index;
    int end = start;
    while (start > 0 && blank(line_buffer[start - 1])) --start;
    while (blank(line_buffer[end])) ++end;
    b->char_index = end;
    int run = end - start;
    if (run == 0) return;
    int wanted = 1;
    if (start == 0) {
        wanted = 0;
    } else if (run >= 2) {
        int i = start - 1;
        while (i > 0 && closes_quote(line_buffer[i])) --i;
        if (ends_sentence(line_buffer[i])) wanted = 2;
    }
    if (run > wanted)
        delete_before_point(run - wanted);
    else if (run < wanted)
        insert_char(' ', wanted - run);
}

void fill_text(Line* line1, int char1, Line* line2, int char2, int squeeze, int indent) {
    Buffer* b = current_buffer;
    Mark* back = make_mark(b->line, b->char_index, 1);
    Mark* end = nullptr;
    try {
        order_positions(line1, char1, line2, char2);
        // The end is marked first, so that it follows the text when the
        // first line is re-indented (it may be the last line too).
        int length2 = line_length(line2);
        end = make_mark(line2, char2 > length2 ? length2 : char2, 1);
        set_point(line1, char1);
        if (line_indent_kind(line1) >= b->char_index) {
            if (fill_use_left_margin) {
                int goal = para_head_indent - para_body_indent + indent;
                indent_to_column(goal > 0 ? goal : 0);
                fill_use_left_margin = 0;
            }
            cmd_first_non_blank();
        }
        fill_loop(end, squeeze, indent);
    } catch (...) {
        try {
            go_to_mark(back);
        } catch (...) {
            // The first failure is the one reported.
        }
        if (end) delete_mark(end);
        delete_mark(back);
        this_command = last_command = command_plain;
        throw;
    }
    go_to_mark(back);
    delete_mark(back);
    delete_mark(end);
    // A kill after the fill does not append to what the fill deleted.
    this_command = last_command = command_plain;
    message_now("");
}

void fill_marked_region(int use_margin) {
    Position mark = clamped_mark_position(current_mark());
    Position here;
    get_point_pos(&here);
    LeftMarginFlag flag(use_margin);
    fill_text(here.line, here.char_index, mark.line, mark.char_index, 0,
              use_margin ? left_margin : 0);
}

void cmd_fill_paragraph() {
    int given = is_an_arg();
    LeftMarginFlag flag(given);
    find_paragraph(-1);
    fill_text(para_head, 0, para_tail, line_length(para_tail), 0,
              given ? left_margin : para_body_indent);
}

void cmd_fill_region() {
    Position mark = clamped_mark_position(current_mark());
    Line* line1 = current_buffer->line;
    int char1 = current_buffer->char_index;
    Line* line2 = mark.line;
    int char2 = mark.char_index;
    order_positions(line1, char1, line2, char2);
    // A region that ends at the start of a line holds nothing of that line,
    // which a join would otherwise pull into the last paragraph.
    if (char2 == 0 && line2 != line1 && line2->prev) {
        line2 = line2->prev;
        char2 = line_length(line2);
    }
    int given = is_an_arg();
    LeftMarginFlag flag(given);
    for (bool first = true;; first = false) {
        // Separators between the region's paragraphs are passed over here: a
        // paragraph that begins after the region is none of its business.
        while (is_paragraph_separator(line1) && line1 != line2) {
            line1 = line1->next;
            char1 = 0;
        }
        if (is_paragraph_separator(line1)) {
            if (first) complain();
            return;
        }
        set_point(line1, char1);
        find_paragraph(1);
        Line* start = later_line(line1, para_head);
        Line* end = earlier_line(line2, para_tail);
        Mark* tail = make_mark(para_tail, 0, 1);
        try {
            fill_text(start, start == line1 ? char1 : 0, end,
                      end == line2 ? char2 : line_length(end), 0,
                      given ? left_margin : para_body_indent);
        } catch (...) {
            delete_mark(tail);
            throw;
        }
        Line* after = tail->line->next;
        delete_mark(tail);
        if (!after || end == line2) return;
        line1 = after;
        char1 = 0;
    }
}

}  // namespace wenx
