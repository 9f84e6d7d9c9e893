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

}  // namespace wenx
