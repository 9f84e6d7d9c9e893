// Replace and query replace: every match of a pattern after the point, or in
// the region, replaced by a text that may quote the match and its groups;
// query-replace-string asks about each match with one key, with a one-level
// undo and a recursive edit to change the buffer before going on.
//
// This concern keeps these invariants:
// - nothing is replaced outside the range: a match on the range's last line
//   counts only when it ends before the end bound, which keeps its distance
//   from the end of that line while replacements change the line;
// - every replacement moves the next try on (the rules of substitute), so a
//   replacement loop always ends;
// - a rebuilt line that would pass the line limit ends the command as a
//   complaint with the working line as it was before that replacement: no
//   text, not even a recursive edit's, is thrown away;
// - the undo record names the text of its line just before the last
//   replacement; a recursive edit uses it up, since the line may have been
//   edited or deleted meanwhile;
// - the pattern and the replacement are never cut to fit their 127
//   characters: a longer answer is refused before anything changes.
#pragma once

namespace wenx {

struct Line;

inline constexpr int replacement_string_size = 128;
inline constexpr int last_replace_search_size = 128;

// The current replacement text, at most 127 characters.
extern char replacement_string[replacement_string_size];
// The pattern of the last replace command, the default of the next one.
extern char last_replace_search[last_replace_search_size];

// Set while query replace waits for the user's answer at the terminal (which
// no macro or init-file line gives).
extern int replace_asking;

// The body of the replace commands: query asks at each match, in_region
// limits the range to the region (else it runs from the point to the end of
// the buffer).  Ends with "(%d substitution%n)" on the message line.
void replace_command(int query, int in_region);
// Replaces the matches of the compiled pattern from (start line, start
// index) to (end line, end index) and returns how many were replaced.  The
// pattern is the shared compiled pair; the point ends after the last match
// looked at.  While asking, a recursive edit may change the buffer: the range
// then runs from the point to the end of the buffer.
int replace_loop(int query, Line* start_line, int start_index, Line* end_line, int end_index);
// The recursive edit of query replace: the point stays where it is (after
// the match, or at its start when C-W deleted it) and goes to the start of
// the match when the edit ends, unless a numeric argument is in force then;
// the pattern, the replacement and the search default are kept over it.
void query_replace_edit();

}  // namespace wenx
