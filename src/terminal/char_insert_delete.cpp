// Line update by character insertion and deletion (termcap programs only).
//
// This file alone keeps insert_mode_on true to the terminal: im and ei are
// sent only by set_insert_mode.
#include "terminal/char_insert_delete.h"

#include "edit/char_class.h"
#include "store/stream.h"
#include "terminal/screen.h"
#include "terminal/terminal_caps.h"

namespace wenx {

int insert_mode_on = 0;
int cost_im = 0;
int use_id_char = 0;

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

void expand_line_text(int offset, const char* text, char* out, int max, int visible_spaces) {
    int stop = internal_tabstop > 0 ? internal_tabstop : 1;
    int column = 0;
    int written = 0;
    auto put = [&](int ch) {
        if (column >= offset && written < max) out[written++] = static_cast<char>(ch);
        ++column;
    };
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && written < max;
         ++p) {
        int c = *p;
        if (c == '\t') {
            int n = stop - column % stop;
            put(visible_spaces ? '>' : ' ');
            while (--n > 0) put(' ');
        } else if (screen_class(c) & class_control) {
            // As the row writer draws it: a caret and the letter, "?" for DEL.
            put('^');
            put((c & 0x7F) ^ 0x40);
        } else {
            put(c == ' ' && visible_spaces ? '_' : c & 0x7F);
        }
        if (written >= max) {
            out[max - 1] = '!';
            break;
        }
    }
    out[written] = '\0';
}

int update_row_by_char_ops(const char*, int, int) {
    // No character operation is chosen yet: the caller rewrites the row.
    return 0;
}

}  // namespace wenx
