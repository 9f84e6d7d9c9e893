// The key reader: every key the editor acts on, whether typed, replayed from a
// macro, pushed back by a command or taken from an init-file line, comes
// through getch.  It keeps the screen up to date before it waits for the
// keyboard, records typed keys into a keyboard macro being defined and echoes
// keys for the key-echo display.  The timed wait for a key (sit_for) is here
// too: it ends when the key reader would have a key to give.
#pragma once

namespace wenx {

// The last key getch returned (never -1).
extern int last_key;
// A text whose characters are handed out as keys before anything else; null
// when there is none.
extern const char* input_string;
// The variable `meta-key`: a console byte with bit 7 set means ESC followed by
// its low 7 bits.
extern int meta_key;

// The next key, 0 to 255, or -1 when an init file is being read and its line
// is used up.
int getch();
// Puts a key on the pushback stack (at most 9; a tenth is dropped).
void push_back_key(int key);
// The last pushed key, or -1 when none.
int pop_back_key();
// The next key from the console, after the meta split.
int read_terminal_key();
// 1 when a key can be had without waiting, else 0.
int input_pending();
// Runs the binding of a key in the main keymap.
void dispatch_key(int key);

// Brings the screen up to date, then waits until a key is pending or the time
// has passed: tenths of a second in wenx-fw and wenx-dos, BIOS clock ticks in
// wenx-pc.  Sets typeahead_seen to the pending-key test's last answer; the
// key itself stays for getch.  A wait that would run past midnight ends there.
void sit_for(int count);

}  // namespace wenx
