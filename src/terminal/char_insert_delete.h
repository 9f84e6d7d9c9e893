// Line update by character insertion and deletion (termcap programs only):
// the entry points that the terminal set-up, the cursor optimiser and the
// character writer rely on.
//
// Until rows are updated by character operations, insert mode is never
// entered and compute_char_costs chooses no character operation.
#pragma once

namespace wenx {

// The terminal is in insert mode (im sent, ei not yet sent); off at start.
extern int insert_mode_on;
// The length of im, 0 when the terminal lacks it.
extern int cost_im;

// on non-zero and insert mode off: sends im and notes it on (nothing on a
// terminal without im).  on 0 and insert mode on: sends ei and notes it off.
void set_insert_mode(int on);
// The costs of the character insertion and deletion strings, computed once at
// terminal set-up, and the choice of updating rows by character operations.
void compute_char_costs();

// The variable `use-i/d-char`: rows are updated by character insertion and
// deletion.
extern int use_id_char;
// Writes into out the characters of a line's text as the screen shows them
// from column offset on, at most max characters and a NUL; a line that
// reaches max columns ends in "!" at position max - 1.
void expand_line_text(int offset, const char* text, char* out, int max, int visible_spaces);
// 1 when the screen row now holds exactly the text (from column on), 0 when
// the caller must rewrite the row.
int update_row_by_char_ops(const char* text, int row, int column);

}  // namespace wenx
