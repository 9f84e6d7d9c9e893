// Comment filling: fill-comment and the parsing of `comment-format`.  See
// comment_fill.h for the promises kept here.
//
// The comment is found by plain searches for the opening before the point
// and for the closing after it.  Its text is then stripped of the line
// headers and trailers, filled with the right margin narrowed by them, and
// decorated again; the opening is split onto a line of its own for the time
// of the command and joined back at the end.  Three marks of this call (the
// opening, the text's start and its end) carry the positions through the
// edits.
#include "edit/comment_fill.h"

#include <cstring>

#include "command/command_procs.h"
#include "command/variables.h"
#include "display/redisplay.h"
#include "edit/fill.h"
#include "edit/insert.h"
#include "edit/kill_ring.h"
#include "edit/mark_commands.h"
#include "edit/motion.h"
#include "search/search.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/marks.h"
#include "store/point.h"

namespace wenx {

char comment_format[80] = "/*%n%! * %c%!%n */";

char comment_opening[comment_part_size] = "";
char comment_header[comment_part_size] = "";
char comment_trailer[comment_part_size] = "";
char comment_closing[comment_part_size] = "";
char comment_opening_text[comment_part_size] = "";
char comment_closing_text[comment_part_size] = "";
int comment_newlines = 0;

namespace {

constexpr int part_count = 4;

bool blank(char c) {
    return c == ' ' || c == '\t';
}

int length_of(const char* text) {
    return static_cast<int>(std::strlen(text));
}

// The text as a plain-syntax pattern that matches exactly it: the characters
// that keep a meaning in plain syntax are quoted.
void plain_pattern(const char* text, char* out) {
    for (; *text; ++text) {
        if (*text == '\\' || *text == '^' || *text == '$') *out++ = '\\';
        *out++ = *text;
    }
    *out = '\0';
}

// Inserts a piece of decoration at the point whole, or complains with nothing
// inserted: half a closing would leave the comment open.
void insert_whole(const char* text, int length) {
    if (static_cast<int>(std::strlen(line_buffer)) + length >= line_buffer_size) line_too_long(2);
    for (int i = 0; i < length; ++i) insert_char(static_cast<unsigned char>(text[i]), 1);
}

// The start of a match whose end a forward search returned.
Position match_start(const Position& end, int length) {
    return {end.line, end.char_index - length};
}

bool follows(const Position& first, const Position& second) {
    return line_order(first.line, first.char_index, second.line, second.char_index) == 1;
}

// Plain deletions on the point line, never through the kill ring.
void delete_forward(int n) {
    for (; n > 0; --n) delete_chars(1, 1);
}
void delete_backward(int n) {
    for (; n > 0; --n) delete_chars(-1, 1);
}

// The marks of one call, given back on every way out.
struct CommentMarks {
    Mark* start = nullptr;  // where the opening began
    Mark* text = nullptr;   // where the comment's text begins
    Mark* end = nullptr;    // where the comment's text ends
    bool closing_placed = false;
    CommentMarks() = default;
    CommentMarks(const CommentMarks&) = delete;
    CommentMarks& operator=(const CommentMarks&) = delete;
    ~CommentMarks() {
        for (Mark* m : {start, text, end})
            if (m) {
                try {
                    delete_mark(m);
                } catch (...) {
                }
            }
    }
};

// Where the decorated text of a line ends: at the end mark on its line,
// else at the line's end.
int decorated_end(const Line* line, const Mark* end) {
    int length = line_length(line);
    if (line != end->line) return length;
    return end->char_index < length ? end->char_index : length;
}

// The decoration taken off one line: leading white space and the header
// (not on the opening's own line, which begins with the opening) and the
// trailer before the decorated end.  A line of nothing but the header, its
// trailing blanks lost, is an empty line of the text: its header goes too.
void strip_line(Line* line, const Line* opening_line, const Mark* end, const char* header_text) {
    Buffer* b = current_buffer;
    set_point(line, 0);
    if (line != opening_line) {
        cmd_delete_white_space();
        int header_length = length_of(header_text);
        int bare_length = header_length;
        while (bare_length > 0 && blank(header_text[bare_length - 1])) --bare_length;
        if (header_length > 0 && std::strncmp(line_buffer, header_text, header_length) == 0)
            delete_forward(header_length);
        else if (bare_length > 0 && decorated_end(line, end) == bare_length &&
                 std::strncmp(line_buffer, header_text, bare_length) == 0)
            delete_forward(bare_length);
    }
    int trailer_length = length_of(comment_trailer);
    int stop = decorated_end(line, end);
    if (trailer_length > 0 && stop > trailer_length &&
        std::strncmp(line_buffer + stop - trailer_length, comment_trailer, trailer_length) == 0) {
        b->char_index = stop;
        delete_backward(trailer_length);
    }
}

}  // namespace

void trim_comment_part(const char* source, char* destination) {
    while (blank(*source) || *source == '\r') ++source;
    int n = 0;
    for (; *source && n < comment_part_size - 1; ++source)
        if (*source != '\r') destination[n++] = *source;
    while (n > 0 && blank(destination[n - 1])) --n;
    destination[n] = '\0';
}

void parse_comment_format(const char* format) {
    char parts[part_count][comment_part_size] = {};
    int part = 0;
    int length = 0;
    int newlines = 0;
    auto put = [&](char c) {
        if (length >= comment_part_size - 1) complain("[Comment format part too long: %s]", format);
        parts[part][length++] = c;
    };
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            put(*p);
            continue;
        }
        switch (p[1]) {
            case '!':
            case 'c':
                if (part == part_count - 1)
                    complain("[Too many parts in comment format: %s]", format);
                ++part;
                length = 0;
                break;
            case 'n':
                if (part == 1 || part == 2)
                    complain("%%n not allowed in line header or trailer: %s", p);
                if (part == 3) newlines = 1;
                put('\r');
                break;
            case 't':
                put('\t');
                break;
            case '%':
                put('%');
                break;
            case '\0':
                complain("[Unknown comment escape: %%]");
            default:
                complain("[Unknown comment escape: %%%c]", static_cast<unsigned char>(p[1]));
        }
        ++p;
    }
    if (part != part_count - 1) complain("[Comment format needs four parts: %s]", format);
    char opening_text[comment_part_size];
    char closing_text[comment_part_size];
    trim_comment_part(parts[0], opening_text);
    trim_comment_part(parts[3], closing_text);
    if (!opening_text[0] || !closing_text[0])
        complain("[Comment format needs an opening and a closing: %s]", format);
    std::memcpy(comment_opening, parts[0], comment_part_size);
    std::memcpy(comment_header, parts[1], comment_part_size);
    std::memcpy(comment_trailer, parts[2], comment_part_size);
    std::memcpy(comment_closing, parts[3], comment_part_size);
    std::memcpy(comment_opening_text, opening_text, comment_part_size);
    std::memcpy(comment_closing_text, closing_text, comment_part_size);
    comment_newlines = newlines;
}

namespace {

// Takes the decoration off the comment's text, fills it and decorates it
// again, ending with the closing inserted at the end mark.
void refill_comment(CommentMarks& marks, int column) {
    Buffer* b = current_buffer;

    // The opening on a line of its own for the time of the command.
    go_to_mark(marks.start);
    insert_newlines(1);
    Line* const opening_line = b->line;
    cmd_delete_white_space();

    // Over the opening: its characters are in the buffer already; blanks and
    // line breaks of the part are made where the buffer lacks them.  A line
    // break moves on to the next line only when the text continues there.
    for (const char* p = comment_opening; *p; ++p) {
        if (*p == '\r') {
            bool text_below = marks.end->line != b->line;
            if (line_buffer[b->char_index] == '\0' && b->line->next && text_below)
                set_point(b->line->next, 0);
            else
                insert_newlines(1);
        } else if (blank(*p)) {
            if (line_buffer[b->char_index] != *p) insert_char(static_cast<unsigned char>(*p), 1);
        } else {
            forward_chars(1);
        }
    }
    marks.text = make_mark(b->line, b->char_index, 1);
    // A point inside the opening with no closing after it leaves no text.
    if (!follows(Position{marks.text->line, marks.text->char_index},
                 Position{marks.end->line, marks.end->char_index}))
        set_mark_position(marks.end, marks.text->line, marks.text->char_index);

    // The header as it begins a line once the leading white space is gone.
    const char* header_text = comment_header;
    while (blank(*header_text)) ++header_text;
    for (Line* line = marks.text->line;; line = line->next) {
        strip_line(line, opening_line, marks.end, header_text);
        if (line == marks.end->line || !line->next) break;
    }

    push_mark(marks.text->line, marks.text->char_index);
    go_to_mark(marks.end);
    {
        SaveRestore<int> margin(right_margin, right_margin - column - length_of(comment_header) -
                                                  length_of(comment_trailer) + 2);
        fill_marked_region(0);
    }
    cmd_pop_mark();

    for (Line* line = b->line;; line = line->next) {
        bool last = line == marks.end->line;
        if (line != opening_line) {
            set_point(line, 0);
            indent_to_column(column);
            insert_whole(comment_header, length_of(comment_header));
            // An end at the start of an empty text line stays after the header.
            if (last && marks.end->char_index < b->char_index)
                set_mark_position(marks.end, b->line, b->char_index);
        }
        if (!last || comment_newlines) {
            set_point(line, decorated_end(line, marks.end));
            insert_whole(comment_trailer, length_of(comment_trailer));
            if (last) set_mark_position(marks.end, b->line, b->char_index);
        }
        if (last || !line->next) break;
    }

    // A closing without a line break that does not fit the margin, or the
    // line, goes to a line of its own.
    go_to_mark(marks.end);
    cmd_delete_white_space();
    int closing_length = length_of(comment_closing);
    if (!comment_newlines && (line_column(b->line, b->char_index) + closing_length > right_margin ||
                              length_of(line_buffer) + closing_length >= line_buffer_size)) {
        insert_newlines(1);
        indent_to_column(column);
    }
    for (const char* p = comment_closing; *p;) {
        if (*p == '\r') {
            insert_newlines(1);
            indent_to_column(column);
            ++p;
            continue;
        }
        const char* piece_end = std::strchr(p, '\r');
        int length = piece_end ? static_cast<int>(piece_end - p) : length_of(p);
        insert_whole(p, length);
        marks.closing_placed = true;
        p += length;
    }
}

}  // namespace

void fill_comment_with_format(const char* format) {
    parse_comment_format(format);
    Buffer* b = current_buffer;
    char open_pattern[2 * comment_part_size];
    char close_pattern[2 * comment_part_size];
    plain_pattern(comment_opening_text, open_pattern);
    plain_pattern(comment_closing_text, close_pattern);
    const int open_length = length_of(comment_opening_text);
    const int close_length = length_of(comment_closing_text);

    Position* found = search(open_pattern, -1, 0);
    if (!found) complain("No opening %s to match to.", comment_opening_text);
    const Position opening = *found;
    found = search(close_pattern, -1, 0);
    if (found && follows(opening, *found))
        complain("[Must be between %s and %s to re-format]", comment_opening_text,
                 comment_closing_text);

    // The comment ends after the next closing, unless another opening comes
    // first or there is none: then it ends at the point.
    Position here;
    get_point_pos(&here);
    Position comment_end = here;
    bool closed = false;
    found = search(close_pattern, 1, 0);
    if (found) {
        const Position close_end = *found;
        found = search(open_pattern, 1, 0);
        closed = !found ||
                 !follows(match_start(*found, open_length), match_start(close_end, close_length));
        if (closed) comment_end = close_end;
    }

    const int column = line_column(opening.line, opening.char_index);
    CommentMarks marks;
    marks.start = make_mark(opening.line, opening.char_index, 1);
    set_point_pos(&comment_end);
    if (closed) delete_backward(close_length);
    marks.end = make_mark(b->line, b->char_index, 1);
    try {
        refill_comment(marks, column);
    } catch (...) {
        // A refusal on the way leaves what was done, but never a comment
        // that has lost its closing.
        if (closed && !marks.closing_placed) {
            try {
                go_to_mark(marks.end);
                insert_whole(comment_closing_text, close_length);
            } catch (...) {
                // The first failure is the one reported.
            }
        }
        throw;
    }

    // The opening joins the line it began on again.
    go_to_mark(marks.start);
    cmd_end_of_line();
    delete_chars(1, 1);
}

void cmd_fill_comment() {
    fill_comment_with_format(comment_format);
}

}  // namespace wenx
