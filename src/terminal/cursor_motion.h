// The cursor-motion optimiser of the termcap programs: its method table and
// costs.  move_cursor itself is a screen operation (terminal/screen.h).
#pragma once

namespace wenx {

// Cost of a method that cannot be used.
inline constexpr int motion_impossible = 1000;

using MotionHandler = void (*)(int row, int column);

struct MotionMethod {
    int cost;
    MotionHandler handler;
};

// In table order, which is the tie-break within each group.
enum MotionMethodIndex : int {
    motion_reprint,
    motion_backspace,
    motion_carriage_return,
    motion_down,
    motion_up,
    motion_cursor_motion,
    motion_home,
    motion_last_line,
    motion_method_count
};

// The costs left by the last move_cursor's planning (a method not costed by
// that planning keeps an older value).
extern MotionMethod motion_methods[motion_method_count];

// Fixed by compute_motion_costs: lengths of ho, ll and up (motion_impossible
// when absent) and of ei (0 when absent).
extern int cost_ho;
extern int cost_ll;
extern int cost_up;
extern int cost_ei;

// The cm string expanded for the target of the move being planned.
extern const char* cm_expansion;

// The methods chosen by the last move_cursor call that moved (for tests and
// measurements): the vertical and horizontal method of a relative move, or
// the absolute method; motion_method_count where none was used.
struct MotionChoice {
    int vertical = motion_method_count;
    int horizontal = motion_method_count;
    int absolute = motion_method_count;
};
extern MotionChoice last_motion;

// The horizontal finish of the carriage-return, home and last-line methods:
// backspaces to the left, reprinting to the right.
void tab_move(int column);

}  // namespace wenx
