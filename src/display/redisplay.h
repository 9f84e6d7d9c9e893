// Redisplay: the screen follows the buffers, points and windows.
#pragma once

namespace wenx {

// Brings the screen up to date with the windows, their buffers and the message
// line.  In wenx-fw and wenx-dos it gives way to typed keys and picks up where
// it stopped at its next call.
void redisplay();

// The mode lines (and the clock they show) must be redrawn.
extern int mode_line_dirty;

}  // namespace wenx
