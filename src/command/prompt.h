// Questions on the message line.
#pragma once

#include "display/format.h"

namespace wenx {

// The variable `abort-char`: the key that ends a prompt as aborted (C-G).
extern int abort_char;
// Non-zero while a prompt is answered on the message line: the column after
// the prompt text.
extern int prompt_column;

// Asks a question on the message line: the prompt is fmt formatted with its
// arguments (at most 127 characters); an empty answer gives default_answer, or
// the complaint "[No default]" when that is null.  The answer stays valid until
// the next question.
// Adds a text to the prompt history; with mark_as_start it becomes the
// history line the next walk starts from.
void add_minibuf_history(const char* text, int mark_as_start);

const char* ask_v(const char* default_answer, const char* fmt, FormatArgs args);
template <class... A>
const char* ask(const char* default_answer, const char* fmt, const A&... a) {
    return ask_v(default_answer, fmt, format_args(a...));
}

}  // namespace wenx
