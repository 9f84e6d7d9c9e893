// The console and screen operations.
//
// The three programs differ only in how they reach the keyboard and the
// screen.  Everything above this layer (redisplay, the key reader, start-up
// and exit, the stream layer) calls these operations by name, and each program
// links its own bodies: nothing is switched at run time.
//
//   bodies                           wenx-fw               wenx-dos              wenx-pc
//   key read, key-ready test         terminal/firmware_    console-dos/          pc/pc_keyboard*
//                                    console.cpp
//   idle routine                     terminal/console_idle.cpp (shared)          pc/pc_keyboard*
//   console_write                    firmware_console.cpp  console-dos/          pc/
//   screen set-up and output         terminal/ (termcap)   terminal/ (termcap)   pc/
//   make_screen, screen_goto         terminal/shared_screen_image.cpp (all three)
//
// Unit tests link a scripted console instead (keys from a queue, the virtual
// clock, output recorded).
//
// Rows and columns count from 0; the screen is terminal_lines rows of
// terminal_columns columns, the last row (window_rows) being the message line.
#pragma once

#include <cstddef>
#include <cstdint>

// console_write and console_put_padded, the two the stream layer writes
// through, are declared with the store's other needs of the layers above.
#include "store/reports.h"

namespace wenx {

// On return terminal_columns, terminal_lines, standout_glitch and can_scroll
// are set; a terminal that cannot be used ends the process with exit status 1
// before anything else is shown.
void terminal_setup();
// Called once after terminal_setup, before the first cursor move.
void compute_motion_costs();
// Allocates the screen descriptions and the character image.
void make_screen();
// Takes the screen over (start-up, and after a shell escape).
void terminal_start();
// Gives the screen back with the cursor at the start of the message row and
// that row blank.
void terminal_stop(const char* message);

// Blocks until a key is typed and returns it, 0 to 255; never an end-of-input
// value.  Runs console_idle while no key is waiting.
int console_read_key();
// 1 when a key is waiting, else 0; always 0 while idle_redisplay_active is
// set; never consumes a key.
int console_key_ready();
// May redraw the screen (the mode-line clock); returns quickly when there is
// nothing to do.
void console_idle();
// Blocks until a key is waiting or timeout_ms has passed, without reading it;
// true when a key is waiting.  The timed waits (sit_for) sleep here.
bool console_wait_key(std::int64_t timeout_ms);
// Hands everything written to the console so far to the terminal now (the
// firmware console collects its characters until it is asked for a key).
void console_flush_output();

// Asks the terminal where its cursor is, when its description says how (the
// termcap string `sp`): the answer, a cursor position report, arrives as keys.
// false, with nothing sent, for a terminal that cannot be asked; wenx-pc's
// screen is never asked.
bool console_request_cursor_position();
// Writes the text at the cursor straight onto the screen: wenx-pc's video
// driver's character writer.  The termcap programs write it into the
// terminal stream.
void console_put_text(const char* text);
// The name of a key as the PC keyboard names its scan codes, while a PC
// keymap is described or when the last key read was a scan code; null
// otherwise, and always in the termcap programs, whose keys are bytes.
const char* console_key_name(int key);
// Set while console_idle runs redisplay: console_key_ready answers 0 then.
extern int idle_redisplay_active;

}  // namespace wenx

namespace wenx {

// The wait of the termcap programs' key-read loop: blocks until a key is
// waiting or the minute of the time of day changes (when the idle routine has
// work again).  Shared by wenx-fw and wenx-dos.
void console_wait_idle();

}  // namespace wenx
