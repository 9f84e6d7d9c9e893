// Questions on the message line.
//
// Every question is answered by editing the first line of the buffer
// "*minibuf*" with the ordinary commands of the main keymap; the buffer's
// other lines are the history that ^N and ^P walk.  This concern alone keeps
// these promises: one prompt runs at a time (a second one is refused with the
// bell); whatever a prompt changes (prompt_active and prompt_column, the
// current buffer, the numeric argument, the command kinds, current_command)
// is put back on every way out of it, an unwinding error included; no pointer
// to *minibuf* or its lines outlives that buffer.
#pragma once

#include "display/format.h"

namespace wenx {

struct Buffer;
struct Line;

// The variable `abort-char`: the key that ends a prompt as aborted (C-G).
extern int abort_char;
// The variable `expand-environment-variables`: $NAME references in an answer
// are expanded at each terminator.
extern int expand_environment_variables;
// Non-zero while a prompt is answered on the message line: the message-row
// column of the cursor.
extern int prompt_column;
// Non-zero while a prompt runs.
extern int prompt_active;

// The answer of the last prompt; valid until the next one.
inline constexpr int prompt_result_size = 512;
extern char prompt_result[prompt_result_size];
// A prompt text is at most 127 characters.
inline constexpr int prompt_text_size = 128;

// The *minibuf* buffer and the history line ^N and ^P walk from; both null
// until first used and after *minibuf* is killed.
extern Buffer* minibuf_buffer;
extern Line* minibuf_history_line;

// A key callback: takes the terminator key (-1 for the end of input) and
// returns nonzero to go on prompting, 0 to end the prompt with the text.
using PromptCallback = int (*)(int key);

// The *minibuf* buffer, made (type Scratch) when there is none.
Buffer* get_minibuf_buffer();
// Adds a text to the prompt history; with mark_as_start it becomes the
// history line the next walk starts from.
void add_minibuf_history(const char* text, int mark_as_start);
// Expands the $NAME references of the environment in the current buffer's
// working line; undefined names stay as they are.
void expand_env_vars();

// Edits an answer: it ends at a character of terminators (or the end of
// input), after the callback, when given, has returned 0 for it.  ^R inserts
// default_answer (may be null).  The prompt text is shown as it is.  Returns
// prompt_result, or null for an empty answer.  The abort key, and while an
// init file is read any error, unwinds with the message as a complaint.
const char* read_prompt_line(const char* terminators, PromptCallback callback,
                             const char* default_answer, const char* prompt);

// Copies a text into out (size bytes) with each '%' doubled, so that a
// prompt format built from it shows the text as it is.
char* quote_percent(const char* text, char* out, int size);

// Asks a question: the prompt is fmt formatted with its arguments (at most
// 127 characters); an empty answer gives default_answer, or the complaint
// "[No default]" when that is null.  The answer stays valid until the next
// question.
const char* ask_v(const char* default_answer, const char* fmt, FormatArgs args);
template <class... A>
const char* ask(const char* default_answer, const char* fmt, const A&... a) {
    return ask_v(default_answer, fmt, format_args(a...));
}

// A question with the caller's terminators and key callback; null for an
// empty answer.
const char* ask_with_callback_v(const char* terminators, PromptCallback callback,
                                const char* default_answer, const char* fmt, FormatArgs args);
template <class... A>
const char* ask_with_callback(const char* terminators, PromptCallback callback,
                              const char* default_answer, const char* fmt, const A&... a) {
    return ask_with_callback_v(terminators, callback, default_answer, fmt, format_args(a...));
}

// A question answered with one key: 1 for Y, 0 for N (either case); the abort
// key complains "[Aborted]"; the end of an init-file line is No.
int ask_yes_no_v(const char* fmt, FormatArgs args);
template <class... A>
int ask_yes_no(const char* fmt, const A&... a) {
    return ask_yes_no_v(fmt, format_args(a...));
}

// Asks the formatted question on the message line (no default answer, the
// text shown literally); returns when the answer begins with Y or y, else
// unwinds as a complaint (code 2).
void confirm_v(const char* fmt, FormatArgs args);
template <class... A>
void confirm(const char* fmt, const A&... a) {
    confirm_v(fmt, format_args(a...));
}

}  // namespace wenx
