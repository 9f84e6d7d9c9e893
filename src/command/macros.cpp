// Keyboard macros.  Recording and playing them comes with the macro commands;
// until then no macro is ever defined or running, and these hooks say so.
#include "command/macros.h"

namespace wenx {

int defining_macro = 0;
int macro_prompt_from_keyboard = 0;

int macro_next_key() { return -1; }
void record_macro_key(int) {}
int in_macro() { return 0; }
void cancel_macros() {}
void run_macro(const Record*) {}
void init_keyboard_macro() {}
int macros_unsaved() { return 0; }

}  // namespace wenx
