// Motion: the point moved by characters across line ends, by lines with a
// remembered goal column, to the ends of lines and of the buffer, by words
// and by sentences.  Motion never changes text.
//
// This concern alone keeps goal_column: it is taken from the point when a
// run of line moves begins and kept while consecutive commands are line
// moves, so moving through short lines does not lose the column.
#pragma once

#include <cstdint>

namespace wenx {

struct Line;

// The display column that consecutive line moves aim at.
extern std::int16_t goal_column;

// n characters forward (backward for negative n); a line break counts as one.
// Stops silently at the buffer's end (start).
// Whether the point stands at the end of the buffer's last line, or at the
// start of its first.
bool at_buffer_end();
bool at_buffer_start();

void forward_chars(int n);
void backward_chars(int n);
// Moves n lines down (dir 1) or up (other dir), stopping at the buffer's
// ends; without a line to move to, point goes to the end (dir 1) or start of
// its line.  keep_goal non-zero makes this a line move that lands on
// goal_column.
void line_move(int dir, int n, int keep_goal);
// The first index of the line whose display column is at or beyond goal, or
// the line's length.
int column_to_index(const Line* line, int goal);
// n words forward (backward for negative n), words by the syntax_mode row;
// the command kind becomes plain.
void forward_words(int n);
void backward_words(int n);
// One sentence forward (dir 1) or backward (dir -1).  Ends at the buffer's
// end or start when no further sentence boundary lies that way.
void sentence_step(int dir);

// direction 1: forward to the next word character; otherwise backward until
// the character before the point is a word character.  Crosses line ends; at
// the buffer's end (start) it stops there.
void to_word(int direction);

}  // namespace wenx
