// The pattern compiler: one pass over the pattern with one character of
// look-ahead, writing byte code straight into the caller's code buffer.  See
// regex_compile.h for the invariants kept here; the one that matters most is
// that every byte goes through emit, which refuses to write past the buffer.
#include "search/regex_compile.h"

#include <cstring>

#include "store/errors.h"

namespace wenx {

unsigned char compiled_pattern[pattern_code_size];
AlternativesTable alternatives_table;
int group_count = 0;
int case_ignore_search = 0;

namespace {

// Code in use before a pattern character beyond which nothing more is taken.
constexpr int code_limit_before_item = 250;
// A class opcode at or past this offset leaves no room for its bitmap and an
// END behind it.
constexpr int code_limit_for_class = 240;

// The compile state of the one compilation in progress.
const unsigned char* pattern_cursor;
int pushed_back;  // -1 when the slot is empty
unsigned char* code_start;
unsigned char* output;
const unsigned char** table_cursor;  // the next entry to fill
int table_entries;                   // alternative starts stored so far
unsigned char* items_start;          // where the current alternative's items begin

// What one alternative, or one member of a set, keeps while it is compiled.
struct PartState {
    int open_groups[max_groups];
    int depth = 0;
    unsigned char* last_item = nullptr;     // the item a following '*' applies to
    unsigned char* string_count = nullptr;  // count byte of the open literal string
};

[[noreturn]] void too_complex() {
    complain("Search string too long/complex.");
}

// The next pattern character, 0 at the end (repeatedly).
int pattern_getc() {
    if (pushed_back >= 0) {
        int c = pushed_back;
        pushed_back = -1;
        return c;
    }
    int c = *pattern_cursor;
    if (c) ++pattern_cursor;
    return c;
}

void pattern_ungetc(int c) {
    pushed_back = c;
}

void emit(int byte) {
    if (output - code_start >= pattern_code_size) too_complex();
    *output++ = static_cast<unsigned char>(byte);
}

void push_group(PartState& st, int n) {
    if (st.depth >= max_groups) complain("Too many ('s; max is %d.", max_groups);
    st.open_groups[st.depth++] = n;
}

void emit_close(PartState& st) {
    emit(re::CLOSE);
    emit(st.open_groups[--st.depth]);
}

void literal(PartState& st, int c) {
    if (st.string_count) {
        emit(c);
        ++*st.string_count;
        return;
    }
    st.last_item = output;
    emit(case_ignore_search ? re::STRING_FOLD : re::STRING);
    emit(1);
    st.string_count = output - 1;
    emit(c);
}

// A '*' stars the last character of an open literal string, or the last item
// when it can repeat; after a starred item it changes nothing; anything else
// makes it a literal character.
void star(PartState& st) {
    if (unsigned char* count = st.string_count) {
        st.string_count = nullptr;
        unsigned char op = count[-1];
        if (*count == 1) {
            // op 1 c becomes op+1 c
            count[-1] = static_cast<unsigned char>(op + 1);
            count[0] = count[1];
            --output;
            st.last_item = count - 1;
        } else {
            // op n c1..cn becomes op n-1 c1..cn-1, op+1 cn
            unsigned char c = output[-1];
            --*count;
            output[-1] = static_cast<unsigned char>(op + 1);
            emit(c);
            st.last_item = output - 2;
        }
        return;
    }
    if (!st.last_item) return literal(st, '*');
    unsigned char op = *st.last_item;
    if (op & 1) return;
    switch (op) {
        case re::ANY:
        case re::CLASS:
        case re::NOT_CLASS:
        case re::BACKREF:
            *st.last_item = static_cast<unsigned char>(op + 1);
            return;
        default:
            return literal(st, '*');
    }
}

void add_to_class(unsigned char* bitmap, int c) {
    // The bitmap describes codes 0 to 127; higher codes are never members.
    if (c < 128) bitmap[c >> 3] |= static_cast<unsigned char>(1 << (c & 7));
}

void compile_class() {
    unsigned char* opcode = output;
    emit(re::CLASS);
    if (output - code_start >= code_limit_for_class) too_complex();
    unsigned char* bitmap = output;
    std::memset(bitmap, 0, class_bitmap_size);
    int c = pattern_getc();
    if (c == '^') {
        *opcode = re::NOT_CLASS;
        c = pattern_getc();
    }
    bool any_member = false;
    for (;; c = pattern_getc()) {
        if (c == 0) complain("Missing ].");
        if (c == ']') break;
        any_member = true;
        if (c == '\\') {
            c = pattern_getc();
            if (c == 0) complain("Missing ].");
            add_to_class(bitmap, c);
            continue;
        }
        int next = pattern_getc();
        if (next != '-') {
            pattern_ungetc(next);
            add_to_class(bitmap, c);
            continue;
        }
        int last = pattern_getc();
        if (last == 0) complain("Missing ].");
        add_to_class(bitmap, c);
        for (int x = c + 1; x <= last; ++x) add_to_class(bitmap, x);
    }
    if (!any_member) complain("Empty [].");
    output = bitmap + class_bitmap_size;
}

int compile_part(int kind);

void compile_set() {
    emit(re::SET);
    unsigned char* count = output;
    emit(0);
    for (;;) {
        unsigned char* length = output;
        emit(0);
        int more = compile_part(2);
        *length = static_cast<unsigned char>(output - length);
        ++*count;
        if (!more) break;
    }
}

// The end of an alternative list (kind 0 or 1) or of a set member (kind 2).
int finish_part(int kind, PartState& st, int result, bool at_pattern_end) {
    st.string_count = nullptr;
    if (kind == 1) {
        // Group 0 must still be open: a stray "\)" closed it.
        if (st.depth == 0) complain("Unmatched ()'s.");
        emit_close(st);
    }
    if (st.depth) complain("Unmatched ()'s.");
    if (kind == 2 && at_pattern_end) complain("Missing }.");
    emit(re::END);
    return result;
}

void new_alternative(int kind, PartState& st) {
    if (kind == 2) complain("Unexpected \\| in set.");
    if (table_entries >= max_alternatives)
        complain("Too many alternates; max %d.", max_alternatives);
    bool popped = st.depth > 0;
    if (popped) emit_close(st);
    emit(re::END);
    *table_cursor++ = output;
    ++table_entries;
    group_count = 0;
    emit(re::OPEN);
    emit(0);
    group_count = 1;
    st = PartState{};
    if (popped) push_group(st, 0);
    items_start = output;
}

// What one character of a pattern, or one backslash sequence, did to its
// part.
enum class Step {
    item,         // an item a following '*' may apply to, which ends the open string
    no_item,      // a literal character, a star or a new alternative
    member_ends,  // a set's member ended with ',': more members follow
    set_ends,     // a set's member ended with "\}": the set is complete
};

// A backslash sequence; d is the character after the backslash.
Step compile_escape(int kind, PartState& st, int d) {
    switch (d) {
        case 0:
            complain("Premature end of pattern.");
        case '(':
            if (group_count >= max_groups) complain("Too many ('s; max is %d.", max_groups);
            emit(re::OPEN);
            emit(group_count);
            push_group(st, group_count);
            ++group_count;
            return Step::item;
        case ')':
            if (st.depth == 0) complain("Too many )'s.");
            emit_close(st);
            return Step::item;
        case '<':
            emit(re::BEGIN_WORD);
            return Step::item;
        case '>':
            emit(re::END_WORD);
            return Step::item;
        case '{':
            compile_set();
            return Step::item;
        case '|':
            new_alternative(kind, st);
            return Step::no_item;
        case '}':
            if (kind != 2) complain("Unexpected }.");
            return Step::set_ends;
        default:
            if (d < '1' || d > '9') {
                literal(st, d);
                return Step::no_item;
            }
            emit(re::BACKREF);
            emit(d - '0');
            return Step::item;
    }
}

// One character of the pattern, c, with what follows it where it needs that.
Step compile_char(int kind, PartState& st, int c) {
    if (kind == 0 && (c == '.' || c == '[' || c == '*')) {
        literal(st, c);
        return Step::no_item;
    }
    switch (c) {
        case ',':
            if (kind == 2) return Step::member_ends;
            break;
        case '$': {
            int next = pattern_getc();
            pattern_ungetc(next);
            if (next != 0 && next != '\\') break;
            emit(re::END_LINE);
            return Step::item;
        }
        case '^':
            if (output != items_start) break;
            emit(re::BEGIN_LINE);
            return Step::item;
        case '.':
            emit(re::ANY);
            return Step::item;
        case '[':
            compile_class();
            return Step::item;
        case '*':
            star(st);
            return Step::no_item;
        case '\\':
            return compile_escape(kind, st, pattern_getc());
        default:
            break;
    }
    literal(st, c);
    return Step::no_item;
}

// Kind 0: plain syntax; 1: regular-expression syntax, top level; 2: one member
// of a set.  Returns 0 when a member ended with "\}", else 1.
int compile_part(int kind) {
    PartState st;
    if (kind == 1) {
        emit(re::OPEN);
        emit(group_count);
        push_group(st, group_count);
        ++group_count;
        items_start = output;
    }
    for (;;) {
        int c = pattern_getc();
        if (c == 0) return finish_part(kind, st, 1, true);
        if (output - code_start > code_limit_before_item) too_complex();
        unsigned char* item = output;
        switch (compile_char(kind, st, c)) {
            case Step::item:
                st.string_count = nullptr;
                st.last_item = item;
                break;
            case Step::no_item:
                break;
            case Step::member_ends:
                return finish_part(kind, st, 1, false);
            case Step::set_ends:
                return finish_part(kind, st, 0, false);
        }
    }
}

}  // namespace

void compile_pattern(const char* pattern, int regexp, unsigned char* code,
                     const unsigned char** alternatives) {
    pattern_cursor = reinterpret_cast<const unsigned char*>(pattern ? pattern : "");
    pushed_back = -1;
    code_start = code;
    output = code;
    alternatives[0] = code;
    table_cursor = alternatives + 1;
    table_entries = 1;
    items_start = code;
    group_count = 0;
    try {
        compile_part(regexp ? 1 : 0);
    } catch (...) {
        // What was compiled so far must never be run.
        alternatives[0] = nullptr;
        throw;
    }
    *table_cursor = nullptr;
}

}  // namespace wenx
