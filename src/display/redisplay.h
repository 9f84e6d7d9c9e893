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

namespace wenx {

// Set from the pending-key test by the waits and redisplay; cleared whenever a
// key is read from the console.
extern int typeahead_seen;

// Draws message_buffer on the message row now.  Does nothing at all while
// input is pending; with give_way 1 it gives way to typeahead.
void update_message_line(int give_way);

}  // namespace wenx
