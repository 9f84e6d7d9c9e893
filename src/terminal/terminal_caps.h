// The termcap programs' description of the terminal: the capability strings
// and flags read by terminal_setup, and the set-up's own routines.
//
// Everything here is set once by terminal_setup and read by the screen code of
// src/terminal; nothing outside src/terminal includes this header.  Absent
// capabilities are null pointers.  Parameterised strings (cm, cs, AL, DL, IC,
// DC) come in the termcap library's own syntax and are expanded only with
// tgoto (expand_count, or tgoto itself inside src/terminal).
#pragma once

namespace wenx {

namespace cap {

// In the order they are read.  Each points to storage of its own.
extern const char* vs;  // cursor very visible
extern const char* ve;  // cursor normal
extern const char* al;  // insert one line
extern const char* dl;  // delete one line
extern const char* sp;  // sent by goto-line when its argument is not positive
extern const char* cs;  // set the scroll region (row parameters)
extern const char* so;  // standout on
extern const char* se;  // standout off
extern const char* cm;  // cursor motion (row and column parameters)
extern const char* cl;  // clear the screen
extern const char* ce;  // clear to the end of the line
extern const char* ho;  // cursor home
extern const char* up;  // cursor up (also the termcap library's UP)
extern const char* bc;  // backspace (also the termcap library's BC)
extern const char* ic;  // insert character
extern const char* im;  // enter insert mode
extern const char* dc;  // delete character
extern const char* ei;  // leave insert mode
extern const char* ll;  // cursor to the first column of the last line
extern const char* sf;  // scroll forward
extern const char* sr;  // scroll reverse
extern const char* vb;  // visible bell
extern const char* ks;  // keypad transmit on
extern const char* ke;  // keypad transmit off
extern const char* ti;  // start cursor-addressing mode
extern const char* te;  // end cursor-addressing mode
extern const char* AL;  // insert n lines
extern const char* DL;  // delete n lines
extern const char* IC;  // insert n characters
extern const char* DC;  // delete n characters
extern const char* ip;  // padding after an inserted character
extern const char* bl;  // audible bell
extern const char* nl;  // cursor down one line

}  // namespace cap

// The cursor may be moved while the terminal is in insert mode.
extern int mi_flag;
// The terminal underlines instead of overstriking.
extern int ul_flag;

// The terminal's name as set-up found it (TERM or typed), for the choice of
// the terminal type.
inline constexpr int terminal_name_size = 12;

// Reads the name typed at the prompt: the whole line is read (so nothing of
// it is left for the shell), at most 11 characters kept; end of input gives
// an empty name.
void read_terminal_name(char (&name)[terminal_name_size]);
// Writes the formatted message to the terminal, with the argument's control
// characters shown as ^X, and ends the process with exit status 1 at once.
[[noreturn]] void fatal_exit(const char* format, const char* argument);
// A capability with one count parameter (AL, DL, IC, DC) expanded for n; the
// text lives until the next expansion.
const char* expand_count(const char* capability, int n);

}  // namespace wenx
