// The search primitives.  See search.h for the invariants kept here.
#include "search/search.h"

#include <cstring>

#include "search/replace.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_list.h"
#include "store/text.h"

namespace wenx {

int match_regular_expressions = 0;
int wrap_search = 0;
int search_interactive = 0;
char last_search_string[last_search_string_size] = {};
Position found_position;

namespace {
// found_position outlives the search that set it, so when its line goes away the whole position is
// reset; otherwise it would keep pointing at a line that is gone.
LineHolder found_position_holder([] {
    if (line_is_leaving(found_position.line)) found_position = Position{};
});
}  // namespace

namespace {

constexpr int longest_line = line_buffer_size - 1;

}  // namespace

Position* search(const char* pattern, int dir, int regexp) {
    Buffer* b = current_buffer;
    // Emptiness is judged from line_buffer because the point line's latest text may not be stored
    // yet. On this early return the shared pair still holds the previous pattern.
    if (b->first_line == b->last_line && line_buffer[0] == '\0' && b->char_index == 0)
        return nullptr;
    compile_pattern(pattern, regexp, compiled_pattern, alternatives_table);
    return search_from_point(dir, compiled_pattern, alternatives_table);
}

// line may already have moved when this returns false, so a caller can use it only after true.
bool search_lines(Line*& line, int index, const unsigned char* code,
                  const unsigned char* const* alternatives, bool may_wrap) {
    const Buffer* b = current_buffer;
    const int dir = search_direction;
    // Taken before the first step to a neighbour, so a search that leaves this line at once still
    // stops on coming back to it.
    Line* const start_line = line;
    // Backward from index 5 the tries start at 4; from index 0 they start on the previous line,
    // where -1 stands for its end.
    if (dir < 0) {
        if (line == b->first_line && index == 0) {
            if (!may_wrap) return false;
            line = b->last_line;
            if (line == start_line) return false;
            index = -1;
        } else if (index == 0) {
            line = line->prev;
            index = -1;
        } else {
            --index;
        }
    } else if (line != b->last_line && index >= line_length(line)) {
        line = line->next;
        index = 0;
    }
    for (;;) {
        if (match_in_line(line, index, code, alternatives, 1)) return true;
        Line* next;
        if (dir < 0) {
            next = line == b->first_line ? nullptr : line->prev;
            index = -1;
        } else {
            next = line == b->last_line ? nullptr : line->next;
            index = 0;
        }
        if (!next) {
            if (!may_wrap) return false;
            next = dir < 0 ? b->last_line : b->first_line;
        }
        // Only a wrapped search comes back to the starting line; it is not
        // searched again.
        if (next == start_line) return false;
        line = next;
    }
}

Position* interactive_search(const char* pattern, int dir, int regexp) {
    search_interactive = 1;
    // The flag drops to 0 rather than to its former value, so this must not run inside a caller
    // that still needs it set.
    ScopeExit cleared([] { search_interactive = 0; });
    return search(pattern, dir, regexp);
}

void keep_answer(char* out, int size, const char* answer, const char* refusal) {
    if (!answer) answer = "";
    // With size 128, 127 characters fit and 128 are refused. The test precedes the copy, so a
    // refusal leaves out as it was.
    if (std::strlen(answer) >= static_cast<std::size_t>(size)) complain("%s", refusal);
    copy_string_n(out, answer, size - 1);
}

Position* search_from_point(int dir, const unsigned char* code,
                            const unsigned char* const* alternatives) {
    save_line_buffer();
    search_direction = dir;
    Line* line = current_buffer->line;
    if (!search_lines(line, current_buffer->char_index, code, alternatives,
                      search_interactive && wrap_search))
        return nullptr;
    // Written only on success. Each successful search reuses this one object, so a caller that
    // needs the position later must copy it.
    found_position.line = line;
    found_position.char_index = dir < 0 ? match_start_index : match_end_index;
    return &found_position;
}

int looking_at(const char* pattern, const char* text, int index) {
    // This overwrites the shared pair, so a caller still working with an earlier pattern has to
    // compile that again.
    compile_pattern(pattern, 1, compiled_pattern, alternatives_table);
    return match_at(text, index, alternatives_table, 0);
}

int looking_at_plain(const char* pattern) {
    compile_pattern(pattern, 0, compiled_pattern, alternatives_table);
    return match_at(line_buffer, current_buffer->char_index, alternatives_table, 1);
}

namespace {

char* append_group_of(const char* text, char* out, const char* limit, int n, int how) {
    if (!group_is_set(n)) return out;
    int start = group_starts[n];
    int length = group_ends[n] - start;
    // A group of 9 characters fits in 10 bytes of room and one of 10 does not, as the NUL needs a
    // byte.
    if (length >= limit - out) line_too_long(how);
    std::memcpy(out, text + start, static_cast<std::size_t>(length));
    return out + length;
}

}  // namespace

char* append_group(char* out, const char* limit, int n, int how) {
    return append_group_of(matched_text(), out, limit, n, how);
}

void substitute(char* out, int delete_only) {
    // Built aside: out is usually the working line and must not be half
    // rewritten when the line grows too long.
    char built[line_buffer_size];
    char* end = built;
    const char* const limit = built + line_buffer_size;
    const char* old = match_line_copy;
    int old_length = static_cast<int>(std::strlen(old));
    // The bounds are forced into 0 <= start <= stop <= old_length: 7 and 9 on a five-character
    // line both become 5, an empty match at the end.
    int start = match_start_index < 0 ? 0 : match_start_index;
    int stop = match_end_index;
    if (start > old_length) start = old_length;
    if (stop < start) stop = start;
    if (stop > old_length) stop = old_length;
    auto put = [&](char c) {
        if (end - built >= longest_line) line_too_long(1);
        *end++ = c;
    };
    for (int i = 0; i < start; ++i) put(old[i]);
    if (!delete_only) {
        for (const char* r = replacement_string; *r; ++r) {
            if (*r == '&') {
                end = append_group_of(old, end, limit, 0, 1);
                continue;
            }
            if (*r != '\\') {
                put(*r);
                continue;
            }
            char d = r[1];
            // A lone backslash at the end stands for itself; stopping here keeps r from stepping
            // past the NUL.
            if (!d) {
                put('\\');
                break;
            }
            ++r;
            // Only 1 to 9 can name a group, so \0 inserts the digit 0 and \& a plain ampersand.
            if (d >= '1' && d <= '9' && d - '0' <= group_count + 1)
                end = append_group_of(old, end, limit, d - '0', 1);
            else
                put(d);
        }
    }
    // Taken before the tail is copied, while end still marks the end of the inserted text. For an
    // empty match at 1 in "abc" replaced by "X", next is 2, then 3, so the next try on "aXbc"
    // starts after the b.
    int next = static_cast<int>(end - built);
    // An empty match must never be found again at the same place.
    if (start == stop) ++next;
    if (next < 1) next = 1;
    for (int i = stop; i < old_length; ++i) put(old[i]);
    *end = '\0';
    int new_length = static_cast<int>(end - built);
    std::memcpy(out, built, static_cast<std::size_t>(new_length) + 1);
    match_end_index = next < new_length ? next : new_length;
}

void copy_group(int n, char* out, int size) {
    if (size < 1) return;
    *append_group(out, out + size, n, 2) = '\0';
}

void remember_search(const char* s) {
    // Null empties the default. A longer text is cut here without complaint, so search_command
    // passes its answer through keep_answer first.
    copy_string_n(last_search_string, s ? s : "", last_search_string_size - 1);
}

const char* get_last_search_string() {
    return last_search_string;
}

}  // namespace wenx
