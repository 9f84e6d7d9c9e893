// Typeout: listings shown over the screen page by page with "--more--", or
// sent into a scratch buffer shown in another window.
//
// A producer calls typeout_start, then typeout once per line or piece, then
// typeout_stop.  While a screen typeout runs, redisplay does nothing; every
// row it writes is marked unknown so that the next redisplay rewrites it.  A
// buffer typeout never empties a buffer that holds the user's text: it picks
// a fresh name instead.
#pragma once

#include "display/format.h"

namespace wenx {

struct Window;

// The variable `send-typeout-to-buffer`: typeout goes into a buffer.
extern int send_typeout_to_buffer;
// Set while a typeout is on the screen.
extern int in_typeout;
// The screen row being written, from 0, and the column where an open line
// goes on.
extern int typeout_row;
extern int typeout_column;
// The user stopped the listing at "--more--": further output is dropped.
extern int typeout_stopped;
// 1 when every typeout call is a whole line; 0 when calls add pieces to a
// line and typeout with no format ends it.
extern int typeout_whole_lines;
// The window that was current when a buffer typeout began.
extern Window* typeout_saved_window;

// At most 131 characters of one typeout call are kept.
inline constexpr int typeout_line_size = 132;

void typeout_start(const char* buffer_name, int whole_lines);
// Writes one line or piece; a null format only ends the open line.
void typeout_v(const char* fmt, FormatArgs args);
template <class... A>
void typeout(const char* fmt, const A&... a) {
    typeout_v(fmt, format_args(a...));
}
// Ends the listing: a screen typeout shows "----------" and waits for a key,
// which becomes the next command unless it is a space.
void typeout_stop();

}  // namespace wenx
