// Line update by character insertion and deletion (termcap programs only).
//
// This file alone keeps insert_mode_on true to the terminal: im and ei are
// sent only by set_insert_mode.
#include "terminal/char_insert_delete.h"

#include "store/stream.h"
#include "terminal/terminal_caps.h"

namespace wenx {

int insert_mode_on = 0;
int cost_im = 0;

void set_insert_mode(int on) {
    if (on && !insert_mode_on) {
        if (!cap::im) return;
        put_pad(cap::im, 1);
        insert_mode_on = 1;
    } else if (!on && insert_mode_on) {
        put_pad(cap::ei, 1);
        insert_mode_on = 0;
    }
}

void compute_char_costs() {
    // Rows are not yet updated by character operations: none is chosen.
}

}  // namespace wenx
