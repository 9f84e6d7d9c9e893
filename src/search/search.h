// The search primitives on top of the matcher: the line-by-line buffer
// search with its optional wrap, the anchored tests, the replacement builder,
// the copying of matched groups and the remembered search string.
//
// This concern keeps these invariants: only a search made while
// search_interactive is set ever wraps round the buffer, and after a wrap the
// point line is never searched again; the point never moves here; every
// text built or copied here stays within its room (511 characters for a
// line), and an unset group reads as the empty text.
#pragma once

#include "search/regex_compile.h"
#include "search/regex_match.h"
#include "store/point.h"

namespace wenx {

inline constexpr int last_search_string_size = 128;

// The variable `match-regular-expressions`: the search and replace commands
// take their patterns in regular-expression syntax.
extern int match_regular_expressions;
// The variable `wrap-search`: interactive searches continue from the other
// end of the buffer.
extern int wrap_search;
// Set only while a search command or incremental search is searching.
extern int search_interactive;
// The default answer of the search commands, at most 127 characters.
extern char last_search_string[last_search_string_size];
// The position the last successful buffer search returned.
extern Position found_position;

// Compiles the pattern into the shared pair (regexp 1 regular-expression
// syntax, 0 plain) and searches from the point; null when nothing is found.
// In an empty buffer it returns null without compiling.
Position* search(const char* pattern, int dir, int regexp);
// search with search_interactive set while it runs: the search of a command
// the user typed, which may wrap.
Position* interactive_search(const char* pattern, int dir, int regexp);
// Copies an answer into one of the 128-byte texts (size its room), refusing
// what does not fit with the refusal as a complaint.
void keep_answer(char* out, int size, const char* answer, const char* refusal);
// The next match in the current buffer from (line, index) in
// search_direction, a line at a time (backward from one character before
// index), with the code or, when it is null, the alternatives; with may_wrap
// it goes on from the buffer's other end but never searches the starting
// line again.  On success line is the matched line and match_start_index and
// match_end_index are set.
bool search_lines(Line*& line, int index, const unsigned char* code,
                  const unsigned char* const* alternatives, bool may_wrap);
// Searches the current buffer from the point, a line at a time, in the
// direction (1 forward, -1 backward): forward the result is the end of the
// match, backward its start.  The point is not moved; the working line is
// stored first.  A long search complains "[Aborted]" when abort-char is
// typed, and "Search string too long/complex." when a pattern with a
// back-reference exhausts its step budget on a line.
Position* search_from_point(int dir, const unsigned char* code,
                            const unsigned char* const* alternatives);
// 1 when the regular expression matches text at index (compiled into the
// shared pair, every alternative tried in order).  The groups stay set for
// copy_group, which reads text: it must stay valid until then.
int looking_at(const char* pattern, const char* text, int index);
// 1 when the plain-syntax pattern's first alternative matches at the point.
int looking_at_plain(const char* pattern);
// Rebuilds the line last matched in copy mode (match_line_copy) into out
// (512 bytes) with the match replaced by replacement_string ('&' the whole
// match, '\d' group d, '\c' the character c), or removed when delete_only.
// match_end_index becomes the index where the next try on the new line
// starts: the end of the inserted text, at least 1, one further after an
// empty match, never beyond the new line's end.  A line of more than 511
// characters is the error "[line too long]".
void substitute(char* out, int delete_only);
// Appends group n's text of the last match (nothing when it is unset) at out
// and returns the new end.  limit is the end of out's room, the NUL's byte
// included: a group that leaves no byte for it is the failure "[line too
// long]", before anything is written: an error with how 1, a complaint with
// how 2 (line_too_long).
char* append_group(char* out, const char* limit, int n, int how);
// Copies group n's text into out (size bytes: at most size - 1 characters)
// and ends it with a NUL; a longer group complains "[line too long]" with out
// unchanged.
void copy_group(int n, char* out, int size);
void remember_search(const char* s);
const char* get_last_search_string();

}  // namespace wenx
