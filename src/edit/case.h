// Case commands: the letters of single characters, of words and of the region
// changed to upper or lower case in place.
//
// What a letter is, and what its other case is, is decided only by
// upcase_char_at and downcase_char_at (the syntax_mode row).  These routines
// keep one promise: the buffer is marked modified, and a line's changed bit
// set, only when a character actually changed, so a command that finds
// nothing to change leaves the modified flag alone.
#pragma once

namespace wenx {

struct Line;

// Changes the case of every character between the two positions (either
// order), walking with forward_chars so that a line end counts as one step.
// up non-zero upper-cases, else lower-cases.  Point ends at the later
// position (or at the buffer's end when that cannot be reached).
void case_range(Line* line1, int char1, Line* line2, int char2, int up);
// forward-word by the numeric argument, then case_range over the words
// passed.  A positive argument leaves point after the last word, a negative
// one where it was.
void case_words(int up);
// case_range between point and the current mark ("No mark." without one);
// point stays where it was.
void case_region(int up);

}  // namespace wenx
