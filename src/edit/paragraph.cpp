// Paragraphs: their recognition by indentation, and forward-paragraph and
// backward-paragraph.  See paragraph.h.  The recognition walks line records
// and never moves the point, so it cannot disturb the working line.
#include "edit/paragraph.h"

#include "command/command_procs.h"
#include "command/numeric_arg.h"
#include "display/redisplay.h"
#include "edit/misc.h"
#include "edit/motion.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_list.h"
#include "store/point.h"
#include "store/text.h"

namespace wenx {

int backslash_line = 0;
Line* para_head = nullptr;
Line* para_tail = nullptr;

namespace {
// The paragraph found last is only read by the command that found it; a
// command after the lines went finds its own.
LineHolder paragraph_holder([] {
    if (line_is_leaving(para_head)) para_head = nullptr;
    if (line_is_leaving(para_tail)) para_tail = nullptr;
});
}  // namespace
int para_head_indent = 0;
int para_body_indent = 0;

namespace {

bool begins_with_backslash(const Line* line) {
    return line && line_text(line)[0] == '\\';
}

int kind_of(const Line* line) {
    return line_indent_kind(line);
}

// The 1-based number of a line in the current buffer, 0 for none: for the
// internal-error text only.
int line_number_of(const Line* line) {
    int n = 1;
    for (const Line* l = current_buffer->first_line; l; l = l->next, ++n)
        if (l == line) return n;
    return 0;
}

// One paragraph forward (dir 1) or backward; false when a forward move
// reached the buffer's end, so that the rest of the count is dropped.
bool paragraph_step(int dir) {
    Buffer* b = current_buffer;
    if (dir > 0) {
        find_paragraph(1);
        set_point(para_tail, 0);
        if (para_tail == b->last_line) {
            cmd_end_of_line();
            return false;
        }
        line_move(1, 1, 0);
        return true;
    }
    Position start;
    get_point_pos(&start);
    try {
        find_paragraph(-1);
        // At the very start of a paragraph the one before it is wanted.
        while (b->line == para_head && b->char_index == 0) {
            if (at_buffer_start()) complain();
            backward_chars(1);
            find_paragraph(-1);
            if (at_buffer_start()) complain();
            backward_chars(1);
            find_paragraph(-1);
        }
    } catch (...) {
        set_point_pos(&start);
        throw;
    }
    set_point(para_head, 0);
    if (para_head != b->first_line && is_paragraph_separator(para_head->prev)) line_move(-1, 1, 0);
    return true;
}

void paragraph_move(int dir) {
    int n = arg_value();
    if (n < 0) {
        n = -n;
        dir = -dir;
    }
    for (; n > 0; --n)
        if (!paragraph_step(dir)) return;
}

}  // namespace

int line_indent_kind(const Line* line) {
    if (!line) return kind_no_line;
    backslash_line = 0;
    const char* text = line_text(line);
    if (is_blank_text(text)) return kind_blank;
    if (text[0] == '.') return kind_formatter;
    if (text[0] == '\\') {
        backslash_line = 1;
        if (!line->next) return kind_formatter;
        return begins_with_backslash(line->next) ? kind_formatter : 0;
    }
    return indentation_column(text);
}

int is_paragraph_separator(const Line* line) {
    return line_indent_kind(line) < 0 ? 1 : 0;
}

int breaks_paragraph(const Line* line) {
    return is_paragraph_separator(line) || begins_with_backslash(line) ? 1 : 0;
}

Line* last_line_of_same_indent(Line* line) {
    int kind = kind_of(line);
    if (kind < 0) return line;
    while (line->next && kind_of(line->next) == kind && !begins_with_backslash(line->next))
        line = line->next;
    return line;
}

void find_paragraph(int dir) {
    const Buffer* b = current_buffer;
    Line* line = b->line;
    Line* head = nullptr;
    Line* body = nullptr;
    Line* tail = nullptr;
    if (is_paragraph_separator(line)) {
        if (dir == -1) {
            while (is_paragraph_separator(line)) {
                if (line == b->first_line) complain();
                line = line->prev;
            }
        } else {
            while (is_paragraph_separator(line)) {
                if (line == b->last_line) complain();
                line = line->next;
            }
            head = line;
            body = breaks_paragraph(head->next) ? head : head->next;
        }
    }
    if (!head) {
        Line* before = line->prev;
        Line* after = line->next;
        int kind = kind_of(line);
        if (begins_with_backslash(line) || is_paragraph_separator(before)) {
            head = line;
            if (!breaks_paragraph(after)) body = after;
        } else {
            if (breaks_paragraph(after)) {
                tail = body = line;
            } else if (kind_of(after) == kind || kind_of(before) == kind) {
                body = line;
            } else {
                // Neither neighbour shares the line's indentation.
                int before_kind = kind_of(before);
                if (before_kind > kind && after && kind_of(after) == kind_of(after->next)) {
                    head = line;
                    body = after;
                } else {
                    head = before_kind < kind ? line : before;
                    body = head->next;
                }
            }
            // The head, looked for upward over the lines of the same kind.
            for (Line* s = line; !head;) {
                Line* q = s->prev;
                int q_kind = kind_of(q);
                if (q_kind < 0) {
                    head = s;
                } else if (q_kind != kind || begins_with_backslash(q)) {
                    // A line of another kind: the first of a block of its
                    // own kind, or the differently indented first line.
                    head = kind_of(q->prev) == q_kind ? s : q;
                } else {
                    s = q;
                }
            }
        }
    }
    if (!body) body = head;
    if (!tail && body) tail = last_line_of_same_indent(body);
    if (!head || !body || !tail)
        complain("BUG! tail(%d),head(%d),body(%d)!", line_number_of(tail), line_number_of(head),
                 line_number_of(body));
    para_head = head;
    para_tail = tail;
    para_head_indent = kind_of(head);
    para_body_indent = kind_of(body);
}

void cmd_forward_paragraph() {
    paragraph_move(1);
}

void cmd_backward_paragraph() {
    paragraph_move(-1);
}

}  // namespace wenx
