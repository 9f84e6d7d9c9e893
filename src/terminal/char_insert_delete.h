// Line update by character insertion and deletion (termcap programs only).
//
// When `use-i/d-char` is on, redisplay hands each row it must write to
// update_row_by_char_ops as the whole text the row should show; the row of
// the character image is compared with it, and gaps are opened or closed on
// the terminal where a simple count of the characters sent finds it cheaper
// than rewriting the rest of the row.  Whatever stays different is left to
// the ordinary row writer.  The terminal's insert mode is kept here.
#pragma once

namespace wenx {

// The terminal is in insert mode (im sent, ei not yet sent); off at start.
extern int insert_mode_on;

// The costs of the strings, in characters, fixed by compute_char_costs:
// dc, ic, im and ce 0 when absent, the parameterised DC and IC 9999.
extern int cost_dc;
extern int cost_DC;
extern int cost_ic;
extern int cost_IC;
extern int cost_im;
extern int cost_ce;

// The variable `use-i/d-char`: rows are updated by character insertion and
// deletion.
extern int use_id_char;

// on non-zero and insert mode off: sends im and notes it on (nothing on a
// terminal without im).  on 0 and insert mode on: sends ei and notes it off.
// Every so, se and reprinted character must be sent outside insert mode; the
// routines that send them call this first.
void set_insert_mode(int on);

// Computes the costs above from the terminal's strings and sets
// `use-i/d-char` on exactly when the terminal can insert characters (ic, im
// or IC).  Called once by the terminal set-up, after its fix-ups.
void compute_char_costs();

// Brings the screen row, from column on, towards the text (one whole row,
// printable 7-bit characters as expand_line_text, screen.h, writes them) by character
// insertion and deletion where they pay.  The row is taken to be right when
// it shows what the row writer would make of the text: a text that reaches
// the last column shows "!" in the column before it instead.  Returns 1 when
// the row now shows exactly that (nothing more is written on it), 0 when the
// caller must rewrite the row (the image stays true to the terminal either
// way).  Never gives way to typed keys; may leave insert mode on.
int update_row_by_char_ops(const char* text, int row, int column);

// --- The steps of the update, each usable on its own.

// Opens n positions at (row, column) on the terminal and in the image and
// writes text[column] .. text[column + n - 1] (printable 7-bit characters)
// into them, outside standout; a row whose written part would reach the last
// column loses its end first, so that nothing is pushed into it.  Leaves
// insert mode on when the terminal has im.  Does nothing when the terminal
// cannot insert n positions (see insert_chars_worth) or column + n would
// reach the last column.
void screen_insert_chars(int row, int column, int n, const char* text);
// Deletes n characters at (row, column) on the terminal and in the image.
// Does nothing when the terminal has neither dc nor (for n above 1) DC, or
// column + n lies beyond the row's written part.
void screen_delete_chars(int row, int column, int n);
// How many of the first n positions hold the same character in a and b.
int count_equal_chars(const unsigned char* a, const unsigned char* b, int n);
// Walks a and b from their start while they hold the same character (at most
// n, never past a's NUL) and counts the characters matched from the first
// non-blank one on.
int count_matching_run(const unsigned char* a, const unsigned char* b, int n);
// 1 when opening n positions saves more characters than it sends; 0 also
// when the terminal cannot insert n positions.
int insert_chars_worth(int saved, int n);
// 1 when deleting n characters saves more than it sends (a rewrite of a row
// whose length changes would also send ce); 0 also when the terminal cannot.
int delete_chars_worth(int saved, int n, int same_length);

}  // namespace wenx
