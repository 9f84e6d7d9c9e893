// Variables: the table, set and print, and number parsing.
#include "command/variables.h"

#include <cstdint>

#include "edit/char_class.h"
#include "store/errors.h"

namespace wenx {

int parse_number(const char* text, int base, int strict, int* out) {
    int sign = 1;
    if (*text == '-') {
        sign = -1;
        ++text;
    }
    std::int16_t value = 0;
    for (; *text; ++text) {
        unsigned char c = static_cast<unsigned char>(*text);
        if (syntax_class(c) & class_digit) {
            int digit = c - '0';
            if (digit >= base) complain("You must specify in base %d.", base);
            value = static_cast<std::int16_t>(value * base + digit);
        } else {
            if (strict) return -1;
            break;
        }
    }
    *out = static_cast<std::int16_t>(sign * value);
    return 0;
}

}  // namespace wenx
