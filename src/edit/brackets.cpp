// Bracket matching and list motion.  See brackets.h for the invariants kept
// here.
//
// The scan finds its candidates (the six brackets and the quote, and in C
// buffers also the single quote and the slash) with the pattern engine, one
// line at a time, and keeps a scan position of its own: the point stays where
// it is, so an abort in the middle of a long scan leaves nothing to repair.
#include "edit/brackets.h"

#include <cstring>

#include "command/command_procs.h"
#include "command/numeric_arg.h"
#include "display/message.h"
#include "edit/char_class.h"
#include "edit/motion.h"
#include "search/regex_compile.h"
#include "search/regex_match.h"
#include "search/search.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_list.h"

namespace wenx {

const char* const paren_pairs = "(){}[]";
std::int16_t paren_match_status = paren_matched;
Position paren_match_position;

namespace {
LineHolder bracket_match_holder([] {
    if (line_is_leaving(paren_match_position.line)) paren_match_position = Position{};
});
}  // namespace

namespace {

constexpr int paren_pair_count = 6;

// The index of c in paren_pairs, or -1.
int pair_index(int c) {
    if (c <= 0 || c > 0xFF) return -1;
    const void* at = std::memchr(paren_pairs, c, paren_pair_count);
    return at ? static_cast<int>(static_cast<const char*>(at) - paren_pairs) : -1;
}

// The bracket bits of a character at point.  In the termcap programs a byte
// of 0x80 or above is text of its own (it may be UTF-8), never a bracket,
// although its low seven bits would look like one.
unsigned char bracket_class(int c) {
    c &= 0xFF;
    if (!pc_build && c >= 0x80) return 0;
    return syntax_class(c) & (class_open | class_close);
}

// The next candidate from the scan position (line, index) in
// search_direction, found as the line search finds it, never wrapping round
// the buffer.  On success (line, index) is the candidate itself.
bool next_candidate(Line*& line, int& index, const OwnPattern& pattern) {
    if (!search_lines(line, index, nullptr, pattern.alternatives, false)) return false;
    index = match_start_index;
    return true;
}

}  // namespace

int is_escaped(const char* text, int index) {
    int backslashes = 0;
    for (int i = index - 1; i >= 0 && text[i] == '\\'; --i) ++backslashes;
    return backslashes & 1;
}

Position* find_matching_paren(int c, int dir, int accept_mismatch, int stop_at_line_start) {
    Buffer* b = current_buffer;
    const bool c_buffer = b->major_mode == mode_c;
    const OwnPattern pattern(c_buffer ? "[(){}[\\]/\"']" : "[(){}[\\]\"]");
    int at = pair_index(c);
    if (at < 0) complain("[Cannot match %c's]", c);
    dir = dir < 0 ? -1 : 1;
    int partner_at = at + dir;
    int partner = partner_at >= 0 && partner_at < paren_pair_count
                      ? static_cast<unsigned char>(paren_pairs[partner_at])
                      : 0;

    // The matcher reads stored texts: the point line's edits are stored first.
    save_line_buffer();
    SaveRestore<int> direction(search_direction, dir);
    Line* scan_line = b->line;
    int scan_index = b->char_index;
    int depth = 0;
    int quote = 0;
    int comment = -1;  // -1: no comment delimiter met yet
    bool stopped = false;
    int last = 0;
    while (depth >= 0) {
        Line* line = scan_line;
        int index = scan_index;
        if (!next_candidate(line, index, pattern)) break;
        // Strings never continue across a line end.
        if (line != scan_line) quote = 0;
        scan_line = line;
        scan_index = dir > 0 ? index + 1 : index;
        // Valid until the next access of the block cache: read it now.
        const char* text = line_text(line);
        int ch = static_cast<unsigned char>(text[index]);
        if (is_escaped(text, index)) continue;
        if (quote == 0 && ch == '/') {
            int state = comment;
            if (index > 0 && text[index - 1] == '*')
                state = dir > 0 ? 0 : 1;
            else if (text[index + 1] == '*')
                state = dir > 0 ? 1 : 0;
            // The far end of a comment met first: the scan began inside it,
            // and what it counted there was comment text.
            if (state == 0 && comment == -1) {
                depth = 0;
                quote = 0;
            }
            comment = state;
        }
        if (comment == 1) continue;
        if (ch == '"' || ch == '\'') {
            if (ch == quote)
                quote = 0;
            else if (quote == 0)
                quote = ch;
            continue;
        }
        if (quote != 0) continue;
        unsigned char cls = screen_class(ch);
        if (cls & class_open) {
            last = ch;
            depth += dir;
            if (index == 0 && stop_at_line_start && depth >= 0) {
                stopped = true;
                break;
            }
        } else if (cls & class_close) {
            last = ch;
            depth -= dir;
        }
    }
    paren_match_position.line = scan_line;
    paren_match_position.char_index = scan_index;

    int status = depth >= 0 ? paren_unbalanced : last == partner ? paren_matched : paren_mismatched;
    if (stopped) {
        paren_match_status = paren_matched;
        return nullptr;
    }
    paren_match_status = static_cast<std::int16_t>(status);
    if (status == paren_matched || (status == paren_mismatched && accept_mismatch == 1))
        return &paren_match_position;
    return nullptr;
}

void report_paren_match() {
    switch (paren_match_status) {
        case paren_mismatched:
            message("[Mismatched parentheses]");
            request_bell();
            break;
        case paren_unbalanced:
            message("[Unbalanced parenthesis]");
            request_bell();
            break;
        default:
            break;
    }
}

void goto_matching_paren(int dir) {
    Buffer* b = current_buffer;
    int ch = static_cast<unsigned char>(line_buffer[b->char_index]);
    if (pair_index(ch) < 0 || is_escaped(line_buffer, b->char_index)) complain();
    if (dir > 0) forward_chars(1);
    Position* found = find_matching_paren(ch, dir, 1, 0);
    if (dir > 0) backward_chars(1);
    if (found) set_point_pos(found);
    report_paren_match();
}

void sexp_step(int dir, int lists_only) {
    Buffer* b = current_buffer;
    const unsigned char wanted = dir > 0 ? class_open : class_close;
    if (dir < 0) {
        // Nothing lies before the start of the buffer.
        if (at_buffer_start()) return;
        backward_chars(1);
    }
    for (;;) {
        int ch = static_cast<unsigned char>(line_buffer[b->char_index]);
        if (!lists_only && is_word_char(ch)) {
            SaveRestore<int> mode(syntax_mode, b->major_mode);
            if (dir > 0) {
                forward_words(1);
            } else {
                // From just after the word's last character, so that a word
                // of one character is a word too.
                forward_chars(1);
                backward_words(1);
            }
            return;
        }
        if (bracket_class(ch) & wanted) {
            goto_matching_paren(dir);
            return;
        }
        if (dir > 0 ? at_buffer_end() : at_buffer_start()) return;
        if (dir > 0)
            forward_chars(1);
        else
            backward_chars(1);
    }
}

namespace {

// n steps forward, backward for a negative n.  The count is taken whole, so
// that the most negative argument does not turn back into itself.
void sexp_steps(int n, int lists_only) {
    int dir = n < 0 ? -1 : 1;
    for (int left = n < 0 ? -n : n; left > 0; --left) sexp_step(dir, lists_only);
}

}  // namespace

void cmd_forward_s_expression() {
    sexp_steps(arg_value(), 0);
}

void cmd_backward_s_expression() {
    sexp_steps(-arg_value(), 0);
}

void cmd_forward_list() {
    sexp_steps(arg_value(), 1);
}

void cmd_backward_list() {
    sexp_steps(-arg_value(), 1);
}

void cmd_backward_up_list() {
    int c = current_buffer->major_mode == mode_c ? '}' : ')';
    if (Position* found = find_matching_paren(c, -1, 0, 1))
        set_point_pos(found);
    else
        report_paren_match();
}

void cmd_down_list() {
    const OwnPattern pattern(current_buffer->major_mode == mode_c ? "[{([\\])}]" : "[()]");
    Position* found = search_from_point(1, nullptr, pattern.alternatives);
    if (found) {
        int ch = static_cast<unsigned char>(line_text(found->line)[found->char_index - 1]);
        if (bracket_class(ch) & class_close) found = nullptr;
    }
    if (!found) complain("[No contained expression]");
    set_point_pos(found);
}

}  // namespace wenx
