// The matcher: runs compiled pattern code over one line's text at a time.
//
// Backtracking is by recursion, one level per starred item and per set
// member, so the depth is bounded by the code, never by the text.  This
// concern alone writes the match state below, and keeps these invariants:
// - every position is an index from the start of the matched text, never a
//   pointer into the block cache (which the next cache access invalidates);
// - a group is set only when both its ends are set and start <= end, both
//   within the text; a branch that fails gives the groups back as they were;
// - failures of a starred item at a position are remembered for the line
//   when no back-reference follows it, so repeated stars stay polynomial;
//   the memo is reset lazily by a stamp per line, so a search that never
//   meets a star pays nothing for it;
// - a pattern that holds a back-reference (where nothing can be remembered)
//   runs under a step budget per line and complains "Search string too
//   long/complex." past it;
// - a long search looks at the keyboard now and then: `abort-char` stops it
//   with "[Aborted]", any other key is pushed back for the key reader.
// - the line scan leaves out lines and start positions the pattern's scan
//   plan rules out (regex_scan.h) and runs a leading '.*' only where it can
//   match; it finds the match, groups and messages that trying every
//   position finds.
// A match never spans a line end; the end of a line (its NUL) is a position
// that END_LINE and empty matches can use.
#pragma once

#include <cstdint>

namespace wenx {

struct Line;

inline constexpr int match_line_copy_size = 512;

// The groups of the last match attempt: text indices, -1 when the group took
// no part.  Read them through group_is_set.
extern int group_starts[10];
extern int group_ends[10];
// The start of the text being matched: valid only while a match runs (and,
// for copy mode and anchored tests, as long as that text stays).
extern const char* match_line_start;
// The first character of the last match and the index just after it.
extern int match_start_index;
extern int match_end_index;
// 1 forward, -1 backward: the direction of the line search in progress.
extern int search_direction;
// The line copied by a copy-mode match_in_line; the replacement builder
// reads the matched line from it.
extern char match_line_copy[match_line_copy_size];

// Every step the matcher has taken since start-up (an item tried, a
// repetition consumed, a back-off, a position tried, a line searched).  Only
// ever grows; tests and benchmarks take differences.
extern std::uint64_t match_steps;
// 1: the line scan takes the shortcuts of the pattern's scan plan
// (regex_scan.h): lines without a literal every match holds, positions whose
// character no match begins with, and the '.*' that needs trying only once.
// 0: every position of every line is tried, as the plain matcher does; the
// results are the same either way, which tests check by comparing the two.
extern int match_shortcuts;
// The step budget of one line (or anchored test) for patterns with a
// back-reference.
inline constexpr int match_step_budget = 1 << 22;

// 1 when group n took part in the last match: both ends set, in order.
int group_is_set(int n);
// All groups unset.
void clear_groups();
// want when c is in the bitmap, !want when it is not; 0 for c == 0 (the end
// of the line) whatever want is.  Codes of 128 and above are never members.
int class_test(const unsigned char* bitmap, int c, int want);
// 1 when the text at index begins with group n's text (an empty group
// matches at once), compared exactly, never folded.  The group must be set.
int backref_matches(int n, int index);
// Tries every position of the line from index (-1, or an index beyond the
// text, means its end) in search_direction; at each position the
// alternatives in table order, the first that matches winning.  stored 1
// matches the stored text in place (callers store the working line first);
// stored 0 copies it into match_line_copy first (the point line comes from
// line_buffer).  On success match_start_index and match_end_index are set.
int match_in_line(Line* line, int index, const unsigned char* code,
                  const unsigned char* const* alternatives, int stored);
// Runs each alternative in order anchored at text[index] (index clamped to
// the text), groups cleared first: 1 on the first success.  text must stay
// valid and unchanged during the call; the keyboard is not looked at.
int match_at(const char* text, int index, const unsigned char* const* alternatives, int first_only);
// The text the last match ran on, fetched again when it was a stored line:
// valid until the next block-cache access.  Null before any match.
const char* matched_text();

}  // namespace wenx
