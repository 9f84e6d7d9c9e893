// The pattern engine under random input: a pattern is compiled in either
// syntax and run on random lines by every entry point (a line in copy mode,
// an anchored test, a buffer search with and without wrap), and the
// replacement builder and the group copier run on what was found.  Whatever
// the input, nothing may crash, every position must lie within its line,
// every set group within the match and in order, and every rebuilt line
// within 511 characters; and the line scan's shortcuts must find what the
// plain matcher finds, with the same groups and messages.  Complaints (of
// the compiler, the step budget, a line too long) are ordinary outcomes.
//
// An input is: a flags byte, an index byte, then the pattern, the text and
// the replacement separated by NUL bytes; the text's lines are split at
// newlines (at most four, each cut to 511 characters).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/message.h"
#include "search/regex_compile.h"
#include "search/regex_match.h"
#include "search/replace.h"
#include "search/search.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_pool.h"
#include "store/point.h"

namespace {

using namespace wenx;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Positions and groups of a successful match on a text of the length.
void check_match(int length, bool check_start) {
    check(match_end_index >= 0 && match_end_index <= length);
    if (check_start) check(match_start_index >= 0 && match_start_index <= match_end_index);
    for (int n = 0; n < max_groups; ++n) {
        check(group_starts[n] >= -1 && group_starts[n] <= length);
        check(group_ends[n] >= -1 && group_ends[n] <= length);
        if (!group_is_set(n)) continue;
        if (check_start) check(group_starts[n] >= match_start_index);
        check(group_ends[n] <= match_end_index);
    }
}

template <class F>
bool runs(F&& f) {
    try {
        f();
        return true;
    } catch (const Unwind&) {
        return false;
    }
}

struct Input {
    int flags = 0;
    int index = 0;
    std::string pattern, text, replacement;
    std::vector<std::string> lines;
};

Input parse(const std::uint8_t* data, std::size_t size) {
    Input in;
    if (size > 0) in.flags = data[0];
    if (size > 1) in.index = data[1];
    std::string* fields[] = {&in.pattern, &in.text, &in.replacement};
    int field = 0;
    for (std::size_t i = 2; i < size && field < 3; ++i) {
        if (data[i] == 0) {
            ++field;
            continue;
        }
        fields[field]->push_back(static_cast<char>(data[i]));
    }
    if (in.replacement.size() > replacement_string_size - 1)
        in.replacement.resize(replacement_string_size - 1);
    std::string line;
    for (char c : in.text + "\n") {
        if (c != '\n') {
            if (line.size() < line_buffer_size - 1) line.push_back(c);
            continue;
        }
        if (in.lines.size() < 4) in.lines.push_back(line);
        line.clear();
    }
    return in;
}

// A buffer of the lines in a fresh store, made current.
struct FuzzBuffer {
    Buffer buffer;
    std::vector<Line*> lines;

    FuzzBuffer(const std::vector<std::string>& texts, int point_line, int point_index) {
        init_block_cache();
        Line* prev = nullptr;
        for (const std::string& text : texts) {
            Line* line = new_line_record();
            line->address = put_line(text.c_str());
            line->prev = prev;
            if (prev) prev->next = line;
            prev = line;
            lines.push_back(line);
        }
        buffer.first_line = lines.front();
        buffer.last_line = lines.back();
        buffer.line = lines[point_line];
        current_buffer = &buffer;
        get_line(buffer.line->address, line_buffer);
        line_buffer_changed = 0;
        int length = static_cast<int>(std::strlen(line_buffer));
        buffer.char_index = point_index > length ? length : point_index;
    }
    ~FuzzBuffer() {
        free_lines(lines.front());
        current_buffer = nullptr;
    }
    int length_of(const Line* line) const {
        for (std::size_t n = 0; n < lines.size(); ++n)
            if (lines[n] == line) return static_cast<int>(std::strlen(stored_line_text(line)));
        check(false);
        return 0;
    }
};

void copy_every_group(const char* text, int length) {
    for (int n = 0; n < max_groups; ++n) {
        char out[16];
        std::memset(out, 'x', sizeof out);
        if (runs([&] { copy_group(n, out, sizeof out); })) {
            int copied = static_cast<int>(std::strlen(out));
            check(copied < static_cast<int>(sizeof out));
            if (group_is_set(n)) {
                check(copied == group_ends[n] - group_starts[n]);
                check(std::memcmp(out, text + group_starts[n], copied) == 0);
            } else {
                check(copied == 0);
            }
        } else {
            check(group_is_set(n) && group_ends[n] - group_starts[n] >= 16);
            check(out[0] == 'x');
        }
        (void)length;
    }
}

// What a match attempt on a line leaves: whether it matched, where, the
// groups and the message line.
struct Outcome {
    int found = 0, start = 0, end = 0;
    int starts[max_groups], ends[max_groups];
    std::string message;
    bool operator==(const Outcome& o) const {
        return found == o.found && message == o.message &&
               (!found || (start == o.start && end == o.end &&
                           std::memcmp(starts, o.starts, sizeof starts) == 0 &&
                           std::memcmp(ends, o.ends, sizeof ends) == 0));
    }
};

void run_line(const Input& in, int regexp, int direction) {
    FuzzBuffer b(in.lines, 0, 0);
    const std::string& text = in.lines[0];
    int length = static_cast<int>(text.size());
    int index = in.index % (length + 2) - 1;
    search_direction = direction;
    Outcome with[2];
    bool ran[2];
    for (int shortcuts : {0, 1}) {
        match_shortcuts = shortcuts;
        message_buffer[0] = '\0';
        Outcome& o = with[shortcuts];
        ran[shortcuts] = runs([&] {
            o.found = match_in_line(b.lines[0], index, compiled_pattern, alternatives_table, 0);
        });
        o.start = match_start_index;
        o.end = match_end_index;
        for (int n = 0; n < max_groups; ++n) {
            o.starts[n] = group_is_set(n) ? group_starts[n] : -1;
            o.ends[n] = group_is_set(n) ? group_ends[n] : -1;
        }
        o.message = message_buffer;
    }
    // The step budget counts the steps taken, which the shortcuts change:
    // one way may run out of it where the other does not.
    if (ran[0] && ran[1]) check(with[0] == with[1]);
    if (!ran[1] || !with[1].found) return;
    check_match(length, true);
    if (direction > 0 && index >= 0) check(match_start_index >= index);
    if (direction < 0 && index >= 0) check(match_start_index <= index);
    copy_every_group(match_line_copy, length);
    std::strcpy(replacement_string, in.replacement.c_str());
    (void)regexp;
    if (runs([&] { substitute(line_buffer, in.flags & 8 ? 1 : 0); })) {
        int new_length = static_cast<int>(std::strlen(line_buffer));
        check(new_length < line_buffer_size);
        check(match_end_index >= 0 && match_end_index <= new_length);
        // The next try is never at 0 of a line with something in it.
        check(new_length == 0 || match_end_index >= 1);
    }
}

void run_anchored(const Input& in) {
    const std::string& text = in.lines[0];
    int length = static_cast<int>(text.size());
    int index = in.index % (length + 1);
    int found = 0;
    if (!runs([&] { found = match_at(text.c_str(), index, alternatives_table, 0); })) return;
    if (!found) return;
    check(match_start_index == index);
    check_match(length, true);
    copy_every_group(text.c_str(), length);
}

void run_buffer(const Input& in, int direction) {
    int point_line = (in.flags >> 6) % static_cast<int>(in.lines.size());
    FuzzBuffer b(in.lines, point_line, in.index);
    search_interactive = in.flags & 16 ? 1 : 0;
    wrap_search = in.flags & 32 ? 1 : 0;
    Position* p = nullptr;
    bool ok = runs([&] { p = search_from_point(direction, compiled_pattern, alternatives_table); });
    search_interactive = 0;
    wrap_search = 0;
    check(current_buffer->line == b.lines[point_line]);
    if (!ok || !p) return;
    int length = b.length_of(p->line);
    check(p->char_index >= 0 && p->char_index <= length);
    check_match(length, true);
    const char* text = matched_text();
    check(text && static_cast<int>(std::strlen(text)) == length);
    copy_every_group(text, length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in = parse(data, size);
    int regexp = in.flags & 1;
    case_ignore_search = in.flags & 2 ? 1 : 0;
    int direction = in.flags & 4 ? -1 : 1;
    if (!runs([&] {
            compile_pattern(in.pattern.c_str(), regexp, compiled_pattern, alternatives_table);
        })) {
        check(alternatives_table[0] == nullptr);
        return 0;
    }
    // The code and the table stay inside their buffers.
    int n = 0;
    for (; alternatives_table[n]; ++n) {
        check(n < max_alternatives);
        check(alternatives_table[n] >= compiled_pattern &&
              alternatives_table[n] < compiled_pattern + pattern_code_size);
    }
    check(group_count >= 0 && group_count <= max_groups);

    run_line(in, regexp, direction);
    run_anchored(in);
    run_buffer(in, direction);
    return 0;
}
