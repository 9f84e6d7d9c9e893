// Keyboard macros: the hooks the key reader, the executor and the command
// loop use.
#pragma once

#include "command/record.h"

namespace wenx {

// A keyboard macro is being defined: typed keys are recorded.
extern int defining_macro;
// While set, the key reader takes keys from the keyboard even while a macro
// runs (an interactive macro's prompt).
extern int macro_prompt_from_keyboard;

// The next key of the running macros, or -1 when none runs or all are done.
int macro_next_key();
// Appends a typed key to the keyboard macro being defined.
void record_macro_key(int key);
// 1 while a keyboard macro supplies keys.
int in_macro();
// Stops every running macro; a definition in progress goes on.
void cancel_macros();
// Pushes a macro for execution with the numeric argument as its repeat count.
void run_macro(const Record* macro);
// Sets up the keyboard macro "keyboard-macro" at start-up.
void init_keyboard_macro();
// 1 when some macro has not been saved.
int macros_unsaved();

}  // namespace wenx
