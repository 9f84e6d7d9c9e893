// The message line: its text, the flags that tell redisplay and the key reader
// what to do with it, and the request to ring the bell at the next redisplay.
// Drawing the row is redisplay's work; ringing the bell is the terminal's.
#pragma once

#include "display/format.h"
#include "store/reports.h"

namespace wenx {

// The text of the message line, at most 127 characters and a NUL.
extern char message_buffer[message_buffer_size];
// The message row must be redrawn.
extern int message_dirty;
// While set, the key reader does not clear a shown message before it waits.
extern int message_sticky;
// Ring the bell at the next redisplay.
extern int bell_pending;

// Makes text the message line (nothing while an init file is read).
void set_message(const char* text);
void message_v(const char* fmt, FormatArgs args);
// Formats behind the current message, the whole staying within 127 characters.
void message_append_v(const char* fmt, FormatArgs args);
// Formats into the message line and draws it at once (also while an init file
// is read); leaves message_sticky alone.
void message_now_v(const char* fmt, FormatArgs args);
void request_bell();

template <class... A>
void message(const char* fmt, const A&... a) {
    message_v(fmt, format_args(a...));
}
template <class... A>
void message_append(const char* fmt, const A&... a) {
    message_append_v(fmt, format_args(a...));
}
template <class... A>
void message_now(const char* fmt, const A&... a) {
    message_now_v(fmt, format_args(a...));
}

}  // namespace wenx
