// Incremental search: the point follows the match of the string typed so far,
// key by key, and Backspace or Rubout takes back exactly one key with its
// string and its position.
//
// The string is a plain-syntax pattern ('.', '[' and '*' are literal; '^',
// '$' and backslash sequences keep their meaning), searched with wrap-search
// in force.  This concern keeps these invariants: isearch_string never holds
// more than 127 characters and never a NUL inside it, and isearch_end always
// points at its end; every searching key opens one level of an explicit
// history (never a deeper stack), so a long search cannot exhaust the stack;
// backing up to a level gives back its string and its position exactly;
// search_interactive is set only while a search runs.
#pragma once

namespace wenx {

struct Position;

inline constexpr int isearch_string_size = 128;

// The string being searched for and its terminating NUL.
// The variable `search-exit-char`: the key that ends an incremental search.
extern int search_exit_char;

extern char isearch_string[isearch_string_size];
extern char* isearch_end;

// The commands i-search-forward (direction 1) and i-search-reverse (-1): the
// search from the point until search-exit-char, a key that is not part of the
// search (pushed back to run as a command), or abort-char on a level that
// found its match (back to the start).  A search that ends mark-threshold
// lines or more from its start pushes the start on the mark ring; the final
// string becomes the default of the search commands.
void isearch(int direction);

// Runs the levels of one search from its first, which stands at position,
// and returns how the first level ended: 1 leave the point where it is, 2 the
// first level was backed out of, 4 abort (3, abort while failing, never
// reaches the first level, which always found its match).
int isearch_level(int direction, const Position* position);

}  // namespace wenx
