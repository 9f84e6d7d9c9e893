// Variables: the table, set and print, and number parsing.
#pragma once

namespace wenx {

// Reads a number in the base: 0 with the value in *out, or -1 when strict and
// the text is not a number.  A digit too large for the base complains "You
// must specify in base %d.".  16-bit arithmetic.
int parse_number(const char* text, int base, int strict, int* out);

}  // namespace wenx
