// Filling: lines joined and broken so that they end before the right
// margin, with one blank between words and two after the end of a sentence.
// The fill engine serves fill-paragraph, fill-region, auto-fill while typing
// and comment filling.
//
// This concern keeps these promises: a fill always comes to an end, however
// narrow the room between the indentation and the right margin (every line
// it makes keeps at least one word); it deletes only white space, and never
// through the kill ring; a refusal on the way (a join that would pass the
// line limit) stops it with what it had done, the point back where it was
// and its marks given back; fill_use_left_margin is clear again when a fill
// command ends, by any way out; fill-region changes no line outside the
// region (a region ending at a line's start holds nothing of that line).
#pragma once

namespace wenx {

struct Line;

// The variable `right-margin`: filled lines end before this display column;
// auto-fill refills a line once typing reaches it.
extern int right_margin;
// The variable `left-margin`: the indentation of lines that filling and the
// newline commands start when it is not 0.
extern int left_margin;
// Set while a fill command was given a numeric argument: the first line the
// fill treats is re-indented to its head's offset from the body plus the
// indent, and the flag cleared.
extern int fill_use_left_margin;

// Normalises the run of blanks and TABs around the point, and leaves the
// point at its end: none at the start of a line; two after one of "?!.:"
// (also behind closing quotes, parentheses and brackets) when the run was at
// least two long; one otherwise.
void fix_sentence_spacing();
// Fills the text between two positions (in either order).  squeeze is 1 only
// for auto-fill while typing (a break then swallows one of two empty lines
// that follow); indent is the column of the lines it starts.  The point
// returns to where it was, following the text.
void fill_text(Line* line1, int char1, Line* line2, int char2, int squeeze, int indent);
// fill_text from the point to the current mark ("No mark." without one),
// indenting new lines to left-margin when use_margin is set, else to 0.
void fill_marked_region(int use_margin);

}  // namespace wenx
