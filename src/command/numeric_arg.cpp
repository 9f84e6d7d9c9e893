// Numeric arguments and the commands that build them.
#include "command/numeric_arg.h"

#include "command/command_loop.h"
#include "command/command_procs.h"
#include "command/executor.h"
#include "command/key_reader.h"
#include "display/message.h"
#include "store/errors.h"

namespace wenx {

// Builds the numeric argument from keys and leaves it in shared variables for the next command.
// cmd_gather_numeric_argument multiplies by four per repeated key and passes a digit or minus on
// to digit_argument, which gathers the number. Both push back the key that ended the input and set
// this_command to command_argument.
std::int16_t numeric_arg_value = 1;
int numeric_arg_kind = 0;
int numeric_arg_digits = 0;

namespace {

inline bool is_ascii_digit(int key) { return key >= '0' && key <= '9'; }

// Reads the next key of a number: with the echo wait until the echo has been
// shown, then plainly.
int next_number_key(int& shown) {
    if (shown) return getch();
    return wait_key_with_echo(&shown);
}

}  // namespace

// Also sets the kind, so a value set from code counts as a given argument.
void set_arg_value(int n) {
    numeric_arg_kind = 1;
    numeric_arg_value = static_cast<std::int16_t>(n);
}

void set_arg_kind(int kind) { numeric_arg_kind = kind; }

// Leaves the kind alone; -32768 negates to itself in 16 bits.
int negate_arg() {
    numeric_arg_value = static_cast<std::int16_t>(-numeric_arg_value);
    return numeric_arg_value;
}

void clear_arg() {
    numeric_arg_kind = 0;
    numeric_arg_value = 1;
}

void cmd_gather_numeric_argument() {
    // Taken before more keys are read, so later keys are compared with the one that started the
    // command.
    int repeat_key = last_key;
    int shown = 0;
    numeric_arg_kind = 1;
    numeric_arg_value = 1;
    this_command = command_argument;
    for (;;) {
        std::int16_t times4 = static_cast<std::int16_t>(numeric_arg_value * 4);
        // Values run 4, 16, 64 up to 16384; the next product, 65536, wraps to 0 and is discarded,
        // so the argument stays at 16384.
        if (times4 != 0) numeric_arg_value = times4;
        int key = next_number_key(shown);
        if (key < 0) return;  // the end of an init-file line
        if (is_ascii_digit(key) || key == '-') {
            // Kind 0 makes digit_argument start afresh, so the multiplier is not mixed into the
            // typed number.
            numeric_arg_kind = 0;
            digit_argument(key);
            return;
        }
        if (shown) set_message(key_echo_buffer);
        if (key == repeat_key) continue;
        push_back_key(key);
        return;
    }
}

// Works on the magnitude and keeps the sign apart until the end, so that digits extend a negative
// number properly: -12 followed by 5 becomes 12, then 125, then -125.
void digit_argument(int key) {
    int sign = 0;
    int shown = 0;
    if (!is_ascii_digit(key) && key != '-') complain();
    if (numeric_arg_kind == 0) {
        numeric_arg_value = 0;
        numeric_arg_digits = 0;
    } else if (numeric_arg_kind == 2) {
        // A lone sign left 1 or -1 in the value; keep its sign but drop the 1, or it would become
        // a leading digit.
        sign = numeric_arg_value < 0 ? -1 : 1;
        numeric_arg_value = 0;
    }
    if (sign == 0) sign = numeric_arg_value < 0 ? -1 : 1;
    if (sign == -1) numeric_arg_value = static_cast<std::int16_t>(-numeric_arg_value);
    if (key == '-') {
        sign = -sign;
        key = -2;  // read the next key first
    }
    for (;;) {
        if (key == -2) {
            if (shown) message_append("");
            key = next_number_key(shown);
        }
        if (shown) set_message(key_echo_buffer);
        if (!is_ascii_digit(key)) break;
        // Wraps at 16 bits: 4000 followed by 0 gives 40000, stored as -25536.
        numeric_arg_value = static_cast<std::int16_t>(numeric_arg_value * 10 + (key - '0'));
        numeric_arg_digits = 1;
        key = -2;
    }
    if (numeric_arg_digits) {
        numeric_arg_kind = 1;
    } else {
        // No digit came, so a bare minus means -1; kind 2 lets a later digit take over just the
        // sign.
        numeric_arg_value = 1;
        if (numeric_arg_kind == 0) numeric_arg_kind = 2;
    }
    numeric_arg_value = static_cast<std::int16_t>(sign * numeric_arg_value);
    this_command = command_argument;
    // A key of -1 (the end of an init-file line) is never pushed back.
    if (key >= 0) push_back_key(key);
}

// Passes on the key that was typed, so digit_argument complains if that is neither a digit nor a
// minus.
void cmd_digit() { digit_argument(last_key); }
void cmd_digit_0() { digit_argument('0'); }
void cmd_digit_1() { digit_argument('1'); }
void cmd_digit_2() { digit_argument('2'); }
void cmd_digit_3() { digit_argument('3'); }
void cmd_digit_4() { digit_argument('4'); }
void cmd_digit_5() { digit_argument('5'); }
void cmd_digit_6() { digit_argument('6'); }
void cmd_digit_7() { digit_argument('7'); }
void cmd_digit_8() { digit_argument('8'); }
void cmd_digit_9() { digit_argument('9'); }

}  // namespace wenx
