// Bracket matching and list motion: finding the bracket that matches a given
// one, the report of how the last search for a match ended, and the commands
// that move over s-expressions and lists.
//
// This concern alone writes paren_match_status and paren_match_position:
// they always describe the last call of find_matching_paren, and nothing
// else changes them except a caller that starts afresh by clearing the status.
// The scan never moves the point and never touches the search commands'
// compiled pattern: it compiles into storage of its own.
#pragma once

#include <cstdint>

#include "store/point.h"

namespace wenx {

enum ParenMatchStatus : int {
    paren_matched = 0,     // matched, or the scan stopped quietly at a line start
    paren_mismatched = 1,  // the bracket found is not the partner
    paren_unbalanced = 2,  // no bracket was found
};

// "(){}[]": each opening bracket followed by its closing one.
extern const char* const paren_pairs;
// The result of the last find_matching_paren.
extern std::int16_t paren_match_status;
// Where the last scan ended: looking forward, just after the bracket found;
// looking backward, on it.
extern Position paren_match_position;

// Looks for the partner of the bracket c from the point, forward (dir 1) or
// backward (dir -1), skipping escaped brackets, strings (which never run
// across a line end) and, in C buffers, comments.  Returns
// paren_match_position on a match (or a mismatch when accept_mismatch is 1),
// else null; the point is where it was.  stop_at_line_start: an opening
// bracket at index 0 that does not end the scan ends it quietly (status 0,
// null).  A c that is no bracket complains "[Cannot match %c's]".  A long
// scan gives way to abort-char like every search.
Position* find_matching_paren(int c, int dir, int accept_mismatch, int stop_at_line_start);
// "[Mismatched parentheses]" or "[Unbalanced parenthesis]" with the bell, by
// paren_match_status; a match says nothing.  Never unwinds.
void report_paren_match();
// 1 when an odd number of backslashes stands right before text[index].
int is_escaped(const char* text, int index);
// Moves the point from the bracket at point to its partner (dir 1: after a
// closing bracket ahead; dir -1: onto an opening bracket behind), reporting a
// mismatch (the point still moves) or no partner (the point stays).  No
// bracket at point, or an escaped one: a complaint with the bell only.
void goto_matching_paren(int dir);
// Moves the point over one expression (a word of the buffer's mode or a
// bracketed list; lists_only 1: lists alone) in direction dir.
void sexp_step(int dir, int lists_only);

}  // namespace wenx
