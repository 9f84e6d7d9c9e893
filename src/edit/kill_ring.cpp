// Deletion, the kill ring and yank.  See kill_ring.h for the invariants kept
// here.  Every routine that builds a line checks its length first and stores
// every new text before it changes a link or an address, so a refusal or a
// failing store leaves the text as it was.
#include "edit/kill_ring.h"

#include <cstring>

#include "command/command_loop.h"
#include "command/command_procs.h"
#include "command/key_reader.h"
#include "command/numeric_arg.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "edit/insert.h"
#include "edit/motion.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_list.h"
#include "store/line_pool.h"
#include "store/marks.h"
#include "store/point.h"
#include "store/text.h"

namespace wenx {

Line* kill_ring[kill_ring_size] = {};
std::int16_t kill_ring_index = 0;
char scratch_line[line_buffer_size];

namespace {

std::uint32_t text_address(const Line* line) {
    return line->address & ~line_changed_bit;
}

bool same_position(const Position& a, const Position& b) {
    return a.line == b.line && a.char_index == b.char_index;
}

int clamp_index(const Line* line, int index) {
    if (index < 0) return 0;
    int length = line_length(line);
    return index > length ? length : index;
}

// A line made of two pieces of text: a piece alone is text that already was
// one line; two non-empty pieces may make at most longest_joined_line.
bool pieces_fit(int a, int b) {
    return a == 0 || b == 0 || a + b <= longest_joined_line;
}

// The text of a stretch between two positions of one list, in text order.
struct Stretch {
    int first_part;  // its characters on its first line
    int last_part;   // on its last line, when it has several
    bool several;    // it holds a line break
};

Stretch stretch_of(const Line* line1, int char1, const Line* line2, int char2) {
    if (line1 == line2) return {char2 > char1 ? char2 - char1 : 0, 0, false};
    return {line_length(line1) - char1, char2, true};
}

// Whether a copy of the stretch fits between head and tail characters of a
// target line.
bool copy_fits(int head, const Stretch& s, int tail) {
    if (!s.several)
        return s.first_part == 0 || head + tail == 0 ||
               head + s.first_part + tail <= longest_joined_line;
    return pieces_fit(head, s.first_part) && pieces_fit(s.last_part, tail);
}

// Whether cutting the ordered range out joins its two lines within the limit.
bool cut_fits(const Line* line1, int char1, const Line* line2, int char2) {
    return line1 == line2 || pieces_fit(char1, line_length(line2) - char2);
}

// The positions ordered; false when they are not in one list.
bool ordered(Line*& line1, int& char1, Line*& line2, int& char2) {
    if (line_order(line1, char1, line2, char2) < 0) return false;
    order_positions(line1, char1, line2, char2);
    return true;
}

// The next slot from the current one that yank-pop would take: towards older
// kills, towards newer ones with a negative argument.  Only empty slots are
// passed over; the current slot itself is reached again after ten steps.
int next_full_slot(int step) {
    int index = kill_ring_index;
    for (int i = 0; i < kill_ring_size; ++i) {
        index += step;
        if (index < 0) index = kill_ring_size - 1;
        if (index >= kill_ring_size) index = 0;
        if (kill_ring[index]) break;
    }
    return index;
}

// Puts a detached list into the next slot, giving back what the slot held.
void take_next_slot(Line* list) {
    kill_ring_index = static_cast<std::int16_t>((kill_ring_index + 1) % kill_ring_size);
    free_lines(kill_ring[kill_ring_index]);
    kill_ring[kill_ring_index] = list;
}

}  // namespace

Position clamped_mark_position(const Mark* mark) {
    return {mark->line, clamp_index(mark->line, mark->char_index)};
}

void close_region(Line* line1, int char1, Line* line2, int char2) {
    Buffer* b = current_buffer;
    char2 = clamp_index(line2, char2);
    if (!cut_fits(line1, clamp_index(line1, char1), line2, char2)) line_too_long(2);
    set_point(line1, char1);
    char1 = b->char_index;
    // The rest of line2 is copied aside first: on one line it overlaps the
    // place it goes to.
    copy_line_text(line2, scratch_line);
    mark_modified();
    if (line1 != line2 && char1 == 0 && char2 == 0) {
        line1->address = text_address(line2);
        std::strcpy(line_buffer, scratch_line);
    } else {
        std::memmove(line_buffer + char1, scratch_line + char2,
                     std::strlen(scratch_line + char2) + 1);
    }
    fix_marks_on_delete(line1, char1, line2, char2);
    mark_line_changed(line1);
}

Line* detach_region(Line* line1, int char1, Line* line2, int char2) {
    if (!line2 || !line1) complain();
    char1 = clamp_index(line1, char1);
    char2 = clamp_index(line2, char2);
    if (!ordered(line1, char1, line2, char2)) complain();
    if (line1 == line2 && char1 == char2) complain();
    if (!cut_fits(line1, char1, line2, char2)) line_too_long(2);
    bool several = line1 != line2;
    // Both new texts are stored and the record taken before the buffer changes.
    copy_line_text(line1, scratch_line);
    if (!several) scratch_line[char2] = '\0';
    std::uint32_t first_text = put_line(scratch_line + char1);
    std::uint32_t last_text = 0;
    if (several) {
        copy_line_text(line2, scratch_line);
        scratch_line[char2] = '\0';
        last_text = put_line(scratch_line);
    }
    Line* list = new_line_record();
    list->address = first_text;
    close_region(line1, char1, line2, char2);
    if (!several) return list;
    Line* first_between = cut_lines_after(current_buffer, line1, current_buffer->char_index, line2);
    list->next = first_between;
    first_between->prev = list;
    line2->address = last_text;
    return list;
}

Position* yank_lines(Line* first, int first_char, Line* last, int last_char, Line* target_line,
                     int target_char, Buffer* target_buffer) {
    static Position end;
    save_line_buffer();
    first_char = clamp_index(first, first_char);
    last_char = clamp_index(last, last_char);
    target_char = clamp_index(target_line, target_char);
    bool several = first != last;
    if (!several && last_char < first_char) last_char = first_char;
    Stretch s = stretch_of(first, first_char, last, last_char);
    int tail_length = line_length(target_line) - target_char;
    if (!copy_fits(target_char, s, tail_length)) line_too_long(2);

    // The new texts of the target line and, with several lines, of the last
    // new line, built and stored before anything is linked.
    char built[line_buffer_size];
    char tail[line_buffer_size];
    get_line(target_line->address, built);
    std::strcpy(tail, built + target_char);
    get_line(first->address, scratch_line);
    std::memcpy(built + target_char, scratch_line + first_char,
                static_cast<std::size_t>(s.first_part));
    built[target_char + s.first_part] = '\0';
    if (!several) std::strcat(built, tail);
    std::uint32_t target_text = put_line(built);
    std::uint32_t last_text = 0;
    if (several) {
        get_line(last->address, built);
        built[last_char] = '\0';
        std::strcat(built, tail);
        last_text = put_line(built);
    }
    // The records are all taken before any is linked.
    Line* spare = nullptr;
    if (several) {
        try {
            for (const Line* l = first->next;; l = l->next) {
                Line* record = new_line_record();
                record->next = spare;
                spare = record;
                if (l == last) break;
            }
        } catch (...) {
            free_lines(spare);
            throw;
        }
    }

    if (target_buffer == current_buffer) {
        mark_modified();
    } else if (target_buffer && !target_buffer->modified) {
        target_buffer->modified = 1;
        mode_line_dirty = 1;
    }
    target_line->address = target_text | line_changed_bit;
    Line* latest = target_line;
    int end_index = target_char + s.first_part;
    if (several) {
        for (const Line* l = first->next;; l = l->next) {
            Line* record = spare;
            spare = spare->next;
            link_line_after(target_buffer, latest, record);
            record->address = (l == last ? last_text : text_address(l)) | line_changed_bit;
            latest = record;
            if (l == last) break;
        }
        end_index = last_char;
    }
    fix_marks_on_insert(target_line, target_char, latest, end_index);
    if (current_buffer && current_buffer->line) {
        get_line(current_buffer->line->address, line_buffer);
        line_buffer_changed = 0;
        current_buffer->char_index = clamp_index(current_buffer->line, current_buffer->char_index);
    }
    end.line = latest;
    end.char_index = end_index;
    return &end;
}

void delete_chars(int dir, int n) {
    Position start;
    get_point_pos(&start);
    if (dir == 1)
        forward_chars(n);
    else
        backward_chars(n);
    Position here;
    get_point_pos(&here);
    if (same_position(start, here)) complain();
    if (n > 1 || n < -1) {
        kill_to_ring(start, 1);
        return;
    }
    Line* line1 = start.line;
    int char1 = start.char_index;
    Line* line2 = here.line;
    int char2 = here.char_index;
    ordered(line1, char1, line2, char2);
    if (!cut_fits(line1, char1, line2, char2)) {
        set_point_pos(&start);
        line_too_long(2);
    }
    close_region(line1, char1, line2, char2);
    unlink_lines_after(current_buffer, line1, current_buffer->char_index, line2);
}

void kill_to_ring(Position pos, int moved) {
    Position here;
    get_point_pos(&here);
    if (!pos.line) complain();
    pos.char_index = clamp_index(pos.line, pos.char_index);
    Position origin = moved ? pos : here;
    const Position& other = moved ? here : pos;
    Line* line1 = here.line;
    int char1 = here.char_index;
    Line* line2 = pos.line;
    int char2 = pos.char_index;
    if (!ordered(line1, char1, line2, char2) || (line1 == line2 && char1 == char2)) complain();
    bool prepend = line_order(other.line, other.char_index, origin.line, origin.char_index) == 1;
    Line* slot = kill_ring[kill_ring_index];
    bool merge = last_command == command_kill && slot;
    bool fits = cut_fits(line1, char1, line2, char2);
    if (fits && merge) {
        Stretch s = stretch_of(line1, char1, line2, char2);
        fits = prepend ? copy_fits(0, s, line_length(slot))
                       : copy_fits(line_length(last_line_of(slot)), s, 0);
    }
    if (!fits) {
        set_point_pos(&origin);
        line_too_long(2);
    }
    set_point(line1, char1);
    Line* list = detach_region(line1, char1, line2, char2);
    if (!merge) {
        take_next_slot(list);
    } else {
        Line* last = last_line_of(list);
        try {
            if (prepend) {
                yank_lines(list, 0, last, line_length(last), slot, 0, nullptr);
            } else {
                Line* end = last_line_of(slot);
                yank_lines(list, 0, last, line_length(last), end, line_length(end), nullptr);
            }
        } catch (...) {
            // The killed text is kept as a kill of its own rather than lost.
            take_next_slot(list);
            this_command = command_kill;
            throw;
        }
        free_lines(list);
    }
    this_command = command_kill;
}

void kill_word(int forward) {
    Position start;
    get_point_pos(&start);
    if (forward)
        cmd_forward_word();
    else
        cmd_backward_word();
    kill_to_ring(start, 1);
}

void cmd_delete_next_character() {
    delete_chars(1, arg_value());
}

void cmd_delete_previous_character() {
    Buffer* b = current_buffer;
    if (!(b->minor_modes & minor_over_write)) {
        delete_chars(-1, arg_value());
        return;
    }
    // Over-write: the characters before point become blanks, point stays
    // before them; never beyond the line's start.
    int n = arg_value();
    if (n > b->char_index) n = b->char_index;
    if (n < 0) n = 0;
    backward_chars(n);
    set_arg_value(n);
    last_key = ' ';
    cmd_self_insert();
    backward_chars(n);
}

void cmd_kill_region() {
    kill_to_ring(clamped_mark_position(current_mark()), 0);
}

void cmd_copy_region() {
    Position mark = clamped_mark_position(current_mark());
    Position here;
    get_point_pos(&here);
    if (same_position(mark, here)) complain();
    save_line_buffer();
    Line* line1 = here.line;
    int char1 = here.char_index;
    Line* line2 = mark.line;
    int char2 = mark.char_index;
    bool reachable = ordered(line1, char1, line2, char2);
    if (reachable && !copy_fits(0, stretch_of(line1, char1, line2, char2), 0)) line_too_long(2);
    std::uint32_t empty = put_line("");
    Line* record = new_line_record();
    record->address = empty;
    take_next_slot(record);
    if (reachable) yank_lines(line1, char1, line2, char2, record, 0, nullptr);
}

void cmd_delete_white_space() {
    Buffer* b = current_buffer;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    int start = b->char_index;
    int end = start;
    while (start > 0 && blank(line_buffer[start - 1])) --start;
    while (blank(line_buffer[end])) ++end;
    if (start == end) return;
    std::memmove(line_buffer + start, line_buffer + end, std::strlen(line_buffer + end) + 1);
    mark_modified();
    mark_line_changed(b->line);
    fix_marks_on_delete(b->line, start, b->line, end);
    b->char_index = start;
}

void cmd_delete_blank_lines() {
    Buffer* b = current_buffer;
    if (!is_blank_text(line_buffer + b->char_index)) return;
    Mark* mark = make_mark(b->line, b->char_index, 1);
    try {
        bool keep_none = !is_blank_text(line_buffer);
        while (is_blank_text(line_buffer) && b->line->prev) set_point(b->line->prev, 0);
        if (b->line == b->first_line) keep_none = true;
        b->char_index = static_cast<int>(std::strlen(line_buffer));
        cmd_delete_white_space();
        line_move(1, 1, 0);
        while (is_blank_text(line_buffer)) {
            cmd_delete_white_space();
            // The buffer's last line has no line break after it to delete.
            if (b->line == b->last_line) break;
            delete_chars(1, 1);
        }
        bool at_end = b->line == b->last_line && line_buffer[b->char_index] == '\0';
        if (!keep_none && !at_end) open_lines(1);
    } catch (...) {
        delete_mark(mark);
        throw;
    }
    go_to_mark(mark);
    delete_mark(mark);
}

void cmd_kill_next_word() {
    kill_word(1);
}

void cmd_kill_previous_word() {
    kill_word(0);
}

void cmd_kill_to_end_of_line() {
    Buffer* b = current_buffer;
    Position target{b->line, 0};
    if (is_an_arg()) {
        int n = arg_value();
        if (n != 0) {
            Line* reached = next_line(b->line, n);
            bool short_walk = n > 0 && lines_between(b->line, reached) < n;
            target.line = reached;
            target.char_index = short_walk || reached == b->line ? line_length(reached) : 0;
        }
    } else if (is_blank_text(line_buffer + b->char_index) && b->line->next) {
        target.line = b->line->next;
    } else {
        target.char_index = static_cast<int>(std::strlen(line_buffer));
    }
    kill_to_ring(target, 0);
}

void cmd_kill_to_end_of_sentence() {
    Position start;
    get_point_pos(&start);
    cmd_forward_sentence();
    kill_to_ring(start, 1);
}

void cmd_kill_to_beginning_of_sentence() {
    negate_arg();
    cmd_kill_to_end_of_sentence();
}

void cmd_kill_s_expression() {
    Position start;
    get_point_pos(&start);
    cmd_forward_s_expression();
    kill_to_ring(start, 1);
}

void cmd_yank() {
    Line* slot = kill_ring[kill_ring_index];
    if (!slot) complain("[Nothing to yank!]");
    save_line_buffer();
    this_command = command_yank;
    Buffer* b = current_buffer;
    Line* last = last_line_of(slot);
    Position end = *yank_lines(slot, 0, last, line_length(last), b->line, b->char_index, b);
    push_mark_at_point();
    set_point_pos(&end);
}

void cmd_yank_pop() {
    Mark* mark = current_mark();
    if (last_command != command_yank) complain("Yank something first!");
    Buffer* b = current_buffer;
    Position from = clamped_mark_position(mark);
    Position here;
    get_point_pos(&here);
    int index = next_full_slot(arg_value() < 0 ? 1 : -1);
    Line* slot = kill_ring[index];
    Line* last = last_line_of(slot);

    // Everything is checked before the old yank is cut out: its removal, and
    // the new text where it stood.
    Line* line1 = from.line;
    int char1 = from.char_index;
    Line* line2 = here.line;
    int char2 = here.char_index;
    if (!ordered(line1, char1, line2, char2)) complain();
    bool empty = line1 == line2 && char1 == char2;
    int tail_length = line_length(line2) - char2;
    if (!cut_fits(line1, char1, line2, char2) ||
        !copy_fits(char1, stretch_of(slot, 0, last, line_length(last)), tail_length))
        line_too_long(2);
    if (empty)
        set_point(line1, char1);
    else
        free_lines(detach_region(line1, char1, line2, char2));

    kill_ring_index = static_cast<std::int16_t>(index);
    this_command = command_yank;
    Position end = *yank_lines(slot, 0, last, line_length(last), b->line, b->char_index, b);
    set_mark_position(mark, b->line, b->char_index);
    set_point_pos(&end);
}

}  // namespace wenx
