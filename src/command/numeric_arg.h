// Numeric arguments: C-U multiplies by four, ESC followed by digits or '-'
// gives a number, and digits may follow C-U.  The argument commands mark
// themselves as argument commands, so that the command loop keeps the
// argument for the next command; the key that ends the number is pushed back
// and dispatched as the command that receives the argument.
//
// Arithmetic is 16-bit two's complement, as the value has always been.
#pragma once

#include <cstdint>

namespace wenx {

// The argument, 1 when none was given.
extern std::int16_t numeric_arg_value;
// 0 no argument; 1 an argument (digits, or C-U multipliers); 2 only a sign.
extern int numeric_arg_kind;
// At least one digit was typed since the number was started.
extern int numeric_arg_digits;

inline int arg_value() { return numeric_arg_value; }
inline int arg_kind() { return numeric_arg_kind; }
inline int is_an_arg() { return numeric_arg_kind != 0 ? 1 : 0; }
void set_arg_value(int n);
void set_arg_kind(int kind);
int negate_arg();
void clear_arg();
void digit_argument(int key);

}  // namespace wenx
