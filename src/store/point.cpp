// The point, the working line and the line primitives.  These routines alone
// load line_buffer from the store when the point changes lines, and they
// always store an edited working line before.  See point.h for the
// invariants kept here.
#include "store/point.h"

#include <cstring>
#include <utility>

#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/marks.h"
#include "store/reports.h"

namespace wenx {

char line_buffer[line_buffer_size] = {};
int line_buffer_changed = 0;
int fetched_line_length = 0;
int line_order_distance = 0;
int mark_threshold = 22;

namespace {

// The longest text that copy_into_line places: its last character at 509.
constexpr int copy_limit = line_buffer_size - 2;

}  // namespace

// A null line inside the position counts as a change of line, so the point line is stored and
// loaded afresh even though the point stays on it.
void set_point_pos(const Position* position) {
    if (!position) return;
    Buffer* b = current_buffer;
    bool changes_line = !position->line || position->line != b->line;
    // Must come before the load below, which overwrites line_buffer and would lose an unsaved
    // edit.
    if (changes_line) save_line_buffer();
    if (position->line) b->line = position->line;
    if (changes_line) get_line(b->line->address, line_buffer);
    int index = position->char_index < 0 ? 0 : position->char_index;
    // Measured only after the load, so the clamp uses the target line's text. go_to_mark relies on
    // it, since a mark may lie past its line's end: index 40 on a 12-character line becomes 12.
    int length = static_cast<int>(std::strlen(line_buffer));
    b->char_index = index > length ? length : index;
}

void set_point(Line* line, int char_index) {
    Position p{line, char_index};
    set_point_pos(&p);
}

void get_point_pos(Position* out) {
    out->line = current_buffer->line;
    out->char_index = current_buffer->char_index;
}

void go_to_buffer_start() {
    set_point(current_buffer->first_line, 0);
}

void go_to_buffer_end() {
    set_point(current_buffer->last_line, 0);
    // end-of-line: the index becomes the length of the working line.
    current_buffer->char_index = static_cast<int>(std::strlen(line_buffer));
}

const char* line_text(const Line* line) {
    // An edited point line is newer in line_buffer than in the store, so it must not be read from
    // there.
    if (current_buffer && line == current_buffer->line) return line_buffer;
    return stored_line_text(line);
}

char* copy_line_text(const Line* line, char* out) {
    if (current_buffer && line == current_buffer->line) {
        // strcpy must not be given the same buffer as source and target.
        if (out != line_buffer) std::strcpy(out, line_buffer);
        fetched_line_length = static_cast<int>(std::strlen(line_buffer));
        return out;
    }
    get_line(line->address, out);
    return out;
}

int line_length(const Line* line) {
    return static_cast<int>(std::strlen(line_text(line)));
}

Line* next_line(Line* line, int n) {
    if (n < 0) return prev_line(line, -n);
    if (!line) return nullptr;
    while (n-- > 0 && line->next) line = line->next;
    return line;
}

Line* prev_line(Line* line, int n) {
    if (n < 0) return next_line(line, -n);
    if (!line) return nullptr;
    while (n-- > 0 && line->prev) line = line->prev;
    return line;
}

Line* last_line_of(Line* line) {
    if (!line) return nullptr;
    while (line->next) line = line->next;
    return line;
}

int line_in_list(const Line* first, const Line* line) {
    for (const Line* l = first; l; l = l->next)
        if (l == line) return 1;
    return 0;
}

// Walks outward from line1 in both directions at once, one line a step. If line2 lies three lines
// before line1, backward meets it at step 3: the result is 0 and the distance 3. Equal positions
// give 0.
int line_order(const Line* line1, int char1, const Line* line2, int char2) {
    line_order_distance = 0;
    if (line1 == line2) return char1 < char2 ? 1 : 0;
    const Line* forward = line1;
    const Line* backward = line1;
    for (int steps = 0;; ++steps) {
        if (forward == line2) {
            line_order_distance = steps;
            return 1;
        }
        if (backward == line2) {
            line_order_distance = steps;
            return 0;
        }
        // Both ends of the list were passed without meeting line2; the distance stays 0.
        if (!forward && !backward) return -1;
        if (forward) forward = forward->next;
        if (backward) backward = backward->prev;
    }
}

int lines_between(const Line* line1, const Line* line2) {
    // The indexes do not matter here, only the distance does. Adjacent lines give 1.
    if (line_order(line1, 0, line2, 0) < 0) return 0;
    return line_order_distance;
}

int order_positions(Line*& line1, int& char1, Line*& line2, int& char2) {
    // Unrelated lines give -1 and so also leave here unswapped. Equal positions give 0 and are
    // swapped, which changes no value.
    if (line_order(line1, char1, line2, char2) != 0) return 0;
    std::swap(line1, line2);
    std::swap(char1, char2);
    return 1;
}

int current_line_number() {
    int n = 1;
    for (const Line* l = current_buffer->first_line; l && l != current_buffer->line; l = l->next)
        ++n;
    return n;
}

void push_mark_if_far(const Line* target) {
    // Measures from the present point, so call it before the point moves. With the threshold at
    // 22, a target 21 lines away pushes nothing.
    if (lines_between(current_buffer->line, target) >= mark_threshold) push_mark_at_point();
}

void mark_modified() {
    if (!current_buffer->modified) {
        current_buffer->modified = 1;
        mode_line_changed();
    }
    // Set on every call, because the working line may have been stored since the buffer was first
    // modified.
    line_buffer_changed = 1;
}

// Leaves line_buffer_changed alone, so an edited working line still gets stored.
void mark_unmodified() {
    if (current_buffer->modified) {
        current_buffer->modified = 0;
        mode_line_changed();
    }
}

void insert_chars_in_string(int c, char* text, int index, int count, int limit) {
    if (count <= 0) return;
    // The index must not exceed the text's length, as the search for the NUL starts there.
    int n = index + static_cast<int>(std::strlen(text + index));
    // Compared without forming count + n, which a large count could wrap.
    if (count >= limit - n) line_too_long(2);
    // The ranges may overlap, hence memmove; the extra byte carries the NUL along. With limit 512
    // and 500 characters, a count of 11 fits and 12 is refused.
    std::memmove(text + index + count, text + index, static_cast<std::size_t>(n - index + 1));
    std::memset(text + index, c, static_cast<std::size_t>(count));
}

void copy_into_line(char* buffer, int index, const char* text) {
    int length = static_cast<int>(std::strlen(text));
    if (index < 0 || index >= line_buffer_size || (length > 0 && length > copy_limit - index))
        line_too_long(1);
    // At index 500, ten characters fill 500 to 509 and the NUL lands on 510; whatever followed in
    // the buffer is cut off.
    std::memcpy(buffer + index, text, static_cast<std::size_t>(length) + 1);
}

int next_two_lines_empty() {
    const Line* first = current_buffer->line->next;
    if (!first || !first->next) return 0;
    // Each length is taken before the next line is fetched, so no pointer into the block cache is
    // kept across an access.
    return line_length(first) == 0 && line_length(first->next) == 0 ? 1 : 0;
}

}  // namespace wenx
