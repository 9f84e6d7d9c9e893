// The message formatter and the printed key notation.
//
// Every text the editor builds from a format goes through format_to_stream:
// messages, prompts, typeout lines, file names built from templates, init-file
// error records, terminal diagnostics.  The directive set is the editor's own:
// flags '-' and '0' (in that order), a width (digits or '*'), a precision
// ('.' then digits or '*'), and the conversions
//   %%  %c          %d %o %x (16-bit, signed)   %D %O %X (32-bit, signed)
//   %s text  %b buffer name  %f running command's name  %n plural "s"
//   %p key name  %l (next conversion upper-cased: %ld is %D)
// Numbers are always signed: %x of the 16-bit 0xFFFF is "-1".
//
// Arguments are typed and checked: a directive without an argument, or with
// one of the wrong kind, is a complaint, never undefined behaviour.  An
// integer argument serves %c/%d/%o/%x/%n/%p/'*' (its low 16 bits) and
// %D/%O/%X (its low 32 bits).
#pragma once

#include <cstddef>

#include "store/format_args.h"
// terminal_printf, which the store also writes through.
#include "store/reports.h"

namespace wenx {

struct Stream;

// The formatter: writes the expansion of fmt into the stream, one character at
// a time through the stream's put operation.
void format_to_stream(Stream* stream, const char* fmt, FormatArgs args);
// Formats into buf of size bytes and ends the text with a NUL: at most size - 1
// characters are stored.  buf may also be one of the arguments.
void format_to_buffer(char* buf, int size, const char* fmt, FormatArgs args);

// The formatter's general routine for formatting into a caller's array.
template <std::size_t N, class... A>
char* format_into(char (&buf)[N], const char* fmt, const A&... a) {
    format_to_buffer(buf, static_cast<int>(N), fmt, format_args(a...));
    return buf;
}
template <class... A>
char* format_into_n(char* buf, int size, const char* fmt, const A&... a) {
    format_to_buffer(buf, size, fmt, format_args(a...));
    return buf;
}

// The static 100-byte buffer, overwritten by each call (at most 99 characters).
inline constexpr int format_static_size = 100;
const char* format_static_v(const char* fmt, FormatArgs args);
template <class... A>
const char* format_static(const char* fmt, const A&... a) {
    return format_static_v(fmt, format_args(a...));
}

template <class... A>
void stream_printf(Stream* stream, const char* fmt, const A&... a) {
    format_to_stream(stream, fmt, format_args(a...));
}

// The printable name of a key code, at most 19 characters and a NUL:
// "ESC", "C-A" .. "C-_", "^?", or the character itself.
inline constexpr int key_name_size = 20;
void key_name(int key, char* out);

}  // namespace wenx
