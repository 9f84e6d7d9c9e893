// Keyboard macros: named sequences of keys, the one keyboard macro that typed
// keys are recorded into, and the stack of macros being played back.
//
// A running macro never calls commands itself: it hands its keys to the key
// reader, which gives them out before typed keys.  This concern alone keeps
// these promises:
// - "keyboard-macro" is always the first macro of the list; it is never
//   freed, renamed or deleted, and it is never unsaved;
// - a macro record stays where it is when it is redefined in place, so the
//   keys bound to it run the new body; nothing that refers to a macro (a
//   keymap slot, an auto-execute entry, an abbreviation hook, a running
//   frame) is left pointing at it when it is deleted;
// - keys are handed out from the top frame only, and a frame is freed when
//   its passes are used up; the stack never grows beyond a fixed depth, so a
//   macro that runs itself ends with a complaint instead of taking all the
//   memory there is.
#pragma once

#include <cstdint>

#include "command/record.h"

namespace wenx {

struct Stream;

enum MacroFlag : int {
    macro_unsaved = 0x01,  // not yet written to a macro file
};

// A macro: begins with the record fields, so that a keymap slot, an
// auto-execute entry or an abbreviation hook can point to it.
struct Macro : Record {
    int length = 0;  // keys in the body
    int size = 0;    // bytes allocated for the body
    int flags = 0;
    unsigned char* body = nullptr;  // one byte per key
    Macro* next = nullptr;          // the next macro of macro_list
};

// One running macro.
struct MacroFrame {
    MacroFrame* next = nullptr;  // the frame below
    Macro* macro = nullptr;
    int offset = 0;          // index of its next key
    std::int16_t count = 0;  // passes left, the current one included; wraps
};

// The deepest the stack of running macros may grow.
inline constexpr int macro_stack_limit = 10000;

// "keyboard-macro": typed keys are recorded into it.
extern Macro kbd_macro;
// Every macro in the order they were added, kbd_macro first.
extern Macro* macro_list;
// The running macros, top first; null when none runs.
extern MacroFrame* macro_stack;

// A keyboard macro is being defined: typed keys are recorded.
extern int defining_macro;
// While set, the key reader takes keys from the keyboard even while a macro
// runs and records none (an interactive macro's prompt); the prompt reader
// clears it when its prompt ends.
extern int macro_prompt_from_keyboard;

// Sets up the keyboard macro "keyboard-macro" at start-up: an empty body of
// 16 bytes, first on the list.
void init_keyboard_macro();
// Appends a macro record (type 3) at the end of the list; a record already on
// it stays where it is.
void add_macro(Macro* macro);
// Takes a macro off the list without freeing it (a record about to be
// reused).
void take_macro_off_list(Macro* macro);
// Takes a named macro off the list, removes every reference to it (keymap
// slots, auto-execute entries, abbreviation hooks, its running frames) and
// frees it.  The keyboard macro is never given here.
void delete_macro_record(Macro* macro);
// The macro of exactly that name, or null.
Macro* find_macro(const char* name);

// Appends a typed key to the keyboard macro being defined.  When its body
// cannot grow, the body is emptied and the complaint "[Can't allocate storage
// for keyboard macro]" is raised; the definition goes on.
void record_macro_key(int key);
// 1 while a macro runs (also during the command its last key started).
int in_macro();
// Starts a macro: count passes (a count of 0 or less wraps, so 0 means
// 65536).  Complains when the stack is at its limit.
void push_macro(Macro* macro, int count);
// push_macro with the numeric argument as the count.
void run_macro(const Record* macro);
// The next key of the running macros, or -1 when none is left.
int macro_next_key();
// Stops every running macro; a definition in progress goes on.
void cancel_macros();
// 1 when a macro other than the keyboard macro has not been saved.
int macros_unsaved();

// Asks for a macro name with completion over the names in list order (exact
// names only); the macro, or null when none was chosen.
Macro* choose_macro(const char* prompt);

// The body of a macro file line as keys: '\c' is c, '^?' is 127, '^' and a
// letter or one of @ [ \ ] ^ _ is that code & 0x1F, anything else is itself.
// Complains "[Premature end of line]" or "Bad control-character: '%c'".
// out has room for macro_body_limit keys (a prompt answer's most); returns
// the number of keys.
inline constexpr int macro_body_limit = 511;
int parse_macro_body(const char* text, unsigned char* out);
// Writes the macro's line of a macro file: "define-macro", its name and its
// body, each separated by a blank, and a line feed.  The body is the inverse
// of parse_macro_body for every key code ('\\' and '^' escaped, control codes
// and DEL in the '^' form, every other byte as itself).
void write_macro_line(Stream* out, const Macro* macro);
// The length of that line, its line feed not counted.
int macro_line_length(const Macro* macro);

}  // namespace wenx
