// The cursor-motion optimiser of the termcap programs: the terminal cursor is
// brought from where the editor knows it to be to where the next character
// goes, by the cheapest way the terminal description offers.  Cost is the
// number of characters sent; motion_impossible stands for a way that cannot
// be taken.
//
// Every move here leaves physical_row and physical_column true.  A move by
// reprinting sends characters the image holds, so it is taken only over cells
// whose standout state is the terminal's current one, and never in insert
// mode (insert mode is left first): otherwise the reprinted characters would
// change what the terminal shows.  No tab character is ever sent.
#include "terminal/cursor_motion.h"

#include <termcap.h>

#include <cstring>

#include "store/stream.h"
#include "terminal/char_insert_delete.h"
#include "terminal/console.h"
#include "terminal/screen.h"
#include "terminal/terminal_caps.h"

namespace wenx {

int cost_ho = motion_impossible;
int cost_ll = motion_impossible;
int cost_up = motion_impossible;
int cost_ei = 0;
const char* cm_expansion = nullptr;
MotionChoice last_motion;

namespace {

int last_row() {
    return terminal_lines - 1;
}

int length_or(const char* capability, int absent) {
    return capability ? static_cast<int>(std::strlen(capability)) : absent;
}

unsigned char standout_state_bit() {
    return standout_mode_on ? cell_standout : 0;
}

// The cells of a row from one column up to, not including, another can be
// reprinted as they are: each was sent in the terminal's current standout
// state.
bool reprintable(int row, int from, int to) {
    const unsigned char* cells = screen_text[row].start;
    unsigned char state = standout_state_bit();
    for (int c = from; c < to; ++c)
        if ((cells[c] & cell_standout) != state) return false;
    return true;
}

void reprint_move(int, int column) {
    if (insert_mode_on) set_insert_mode(0);
    const unsigned char* cells = screen_text[physical_row].start;
    int entry_state = standout_mode_on;
    for (int c = physical_column; c < column; ++c) {
        // Only when no other way was left does a cell of the other standout
        // state come here; it is reprinted in its own state.
        int wanted = (cells[c] & cell_standout) ? 1 : 0;
        if (wanted != standout_mode_on) set_standout_mode(wanted);
        terminal_put_char(cells[c] & 0x7F);
    }
    if (standout_mode_on != entry_state) set_standout_mode(entry_state);
    physical_column = column;
}

void backspace_move(int, int column) {
    for (int n = physical_column - column; n > 0; --n) {
        if (cap::bc)
            put_pad(cap::bc, 1);
        else
            terminal_put_char('\b');
    }
    physical_column = column;
}

void cr_move(int, int column) {
    terminal_put_char('\r');
    physical_column = 0;
    tab_move(column);
}

void down_move(int row, int) {
    for (int n = row - physical_row; n > 0; --n) put_pad(cap::nl, 1);
    physical_row = row;
}

void up_move(int row, int) {
    for (int n = physical_row - row; n > 0; --n) put_pad(cap::up, 1);
    physical_row = row;
}

void cm_move(int row, int column) {
    put_pad(cm_expansion, 1);
    physical_row = row;
    physical_column = column;
}

void home_move(int row, int column) {
    put_pad(cap::ho, 1);
    physical_row = 0;
    physical_column = 0;
    down_move(row, column);
    tab_move(column);
}

void ll_move(int row, int column) {
    put_pad(cap::ll, 1);
    physical_row = last_row();
    physical_column = 0;
    up_move(row, column);
    tab_move(column);
}

// The cheapest of methods first .. last (the earlier on equal cost).
int cheapest(int first, int last) {
    int best = first;
    for (int m = first + 1; m <= last; ++m)
        if (motion_methods[m].cost < motion_methods[best].cost) best = m;
    return best;
}

}  // namespace

MotionMethod motion_methods[motion_method_count] = {
    {0, reprint_move}, {0, backspace_move}, {0, cr_move},   {0, down_move},
    {0, up_move},      {0, cm_move},        {0, home_move}, {0, ll_move},
};

void tab_move(int column) {
    if (physical_column > column)
        backspace_move(physical_row, column);
    else if (physical_column < column)
        reprint_move(physical_row, column);
}

void compute_motion_costs() {
    cost_ho = length_or(cap::ho, motion_impossible);
    cost_ll = length_or(cap::ll, motion_impossible);
    cost_up = length_or(cap::up, motion_impossible);
    cost_ei = length_or(cap::ei, 0);
    cost_im = length_or(cap::im, 0);
}

void move_cursor(int row, int column) {
    if (physical_row == row && physical_column == column) return;
    int dv = row - physical_row;
    int dh = column - physical_column;
    int s = insert_mode_on && mi_flag ? cost_im + cost_ei : 0;

    // The horizontal part runs after the vertical one, on the target row.
    // from_left: the carriage-return cost, also the finish of home and last
    // line; formed only when the decision needs it.
    int from_left = -1;
    auto carriage_return_cost = [&] {
        if (from_left < 0)
            from_left = reprintable(row, 0, column) ? column + 1 + s : motion_impossible;
        return from_left;
    };
    int horizontal;
    if ((dh == 0 || dh == 1) && reprintable(row, physical_column, column)) {
        motion_methods[motion_reprint].cost = dh + s;
        horizontal = motion_reprint;
    } else {
        motion_methods[motion_reprint].cost =
            dh >= 0 && reprintable(row, physical_column, column) ? dh + s : motion_impossible;
        motion_methods[motion_backspace].cost = dh < 0 ? -dh + s : motion_impossible;
        motion_methods[motion_carriage_return].cost = carriage_return_cost();
        horizontal = cheapest(motion_reprint, motion_carriage_return);
    }
    motion_methods[motion_down].cost = dv >= 0 ? dv : motion_impossible;
    motion_methods[motion_up].cost = dv < 0 ? -dv * cost_up : motion_impossible;
    int vertical = cheapest(motion_down, motion_up);
    int relative = motion_methods[horizontal].cost + motion_methods[vertical].cost;

    bool absolute_wins = false;
    int absolute = motion_method_count;
    if (relative > 3) {
        if (cap::cm) {
            cm_expansion = tgoto(cap::cm, column, row);
            motion_methods[motion_cursor_motion].cost = length_or(cm_expansion, motion_impossible);
        } else {
            motion_methods[motion_cursor_motion].cost = motion_impossible;
        }
        motion_methods[motion_home].cost = cost_ho + row + carriage_return_cost();
        motion_methods[motion_last_line].cost =
            (last_row() - row) * cost_up + cost_ll + carriage_return_cost();
        absolute = cheapest(motion_cursor_motion, motion_last_line);
        absolute_wins = relative >= motion_methods[absolute].cost;
    }

    last_motion = MotionChoice{};
    if (absolute_wins) {
        last_motion.absolute = absolute;
        if (insert_mode_on && !mi_flag) set_insert_mode(0);
        motion_methods[absolute].handler(row, column);
        return;
    }
    if (physical_row != row) {
        last_motion.vertical = vertical;
        motion_methods[vertical].handler(row, column);
    }
    if (physical_column != column) {
        last_motion.horizontal = horizontal;
        if (insert_mode_on) set_insert_mode(0);
        motion_methods[horizontal].handler(row, column);
    }
}

}  // namespace wenx
