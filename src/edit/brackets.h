// Bracket matching: finding the bracket that matches a given one, and the
// report of how the last search for a match ended.
//
// This concern alone writes paren_match_status and paren_match_position:
// they always describe the last call of find_matching_paren, and nothing
// else changes them except a caller that starts afresh by clearing the status.
#pragma once

#include <cstdint>

#include "store/point.h"

namespace wenx {

enum ParenMatchStatus : int {
    paren_matched = 0,     // matched, or the scan stopped quietly at a line start
    paren_mismatched = 1,  // the bracket found is not the partner
    paren_unbalanced = 2,  // no bracket was found
};

// The result of the last find_matching_paren.
extern std::int16_t paren_match_status;
// Where the last scan ended: looking forward, just after the bracket found;
// looking backward, on it.
extern Position paren_match_position;

// Looks for the partner of the bracket c from the point, forward (dir 1) or
// backward (dir -1), skipping strings and, in C buffers, comments.  Returns
// paren_match_position on a match (or a mismatch when accept_mismatch is 1),
// else null; the point is where it was.  stop_at_line_start: an opening
// bracket at index 0 that does not end the scan ends it quietly.
Position* find_matching_paren(int c, int dir, int accept_mismatch, int stop_at_line_start);
// "[Mismatched parentheses]" or "[Unbalanced parenthesis]" with the bell, by
// paren_match_status; a match says nothing.  Never unwinds.
void report_paren_match();

}  // namespace wenx
