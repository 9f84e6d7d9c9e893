// Paragraphs and filling: lines joined and broken so that they end before
// the right margin.
#pragma once

namespace wenx {

struct Line;

// The variable `right-margin`: filled lines end before this display column;
// auto-fill refills a line once typing reaches it.
extern int right_margin;
// The variable `left-margin`: the indentation of lines that filling and the
// newline commands start when it is not 0.
extern int left_margin;

// Fills the text between two positions (in either order).  squeeze is 1 only
// for auto-fill while typing; indent is the column of the lines it starts.
void fill_text(Line* line1, int char1, Line* line2, int char2, int squeeze, int indent);

}  // namespace wenx
