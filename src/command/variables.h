// Variables: the table of the editor's settings, the commands set and print,
// and number reading.
//
// The table is the one list of the settings by name, in the order in which
// completion offers them and listings show them.  Each entry points to storage
// that the owning concern defines and reads directly; set is the only writer
// that goes by name, and it stores a value only after every check of it has
// passed, so a refused answer leaves the variable and the screen as they were.
#pragma once

#include "command/record.h"
#include "display/format.h"
#include "store/build.h"

namespace wenx {

enum VariableFlag : int {
    variable_decimal = 0x01,
    variable_octal = 0x02,
    variable_boolean = 0x04,
    variable_string = 0x08,
    variable_key = 0x10,
    variable_file_name = 0x20,
    variable_kind_mask = 0x3F,
    // What set does after storing a value.
    variable_redraw_mode_lines = 0x40,
    variable_redraw_screen = 0x80,
    variable_reapply_console = 0x100,
};

struct VariableEntry : Record {
    // An int for the number, boolean and key kinds; a char array for the
    // string and file-name kinds.
    void* value = nullptr;
    int flags = 0;
    // The size of a text's char array (at most size - 1 characters are
    // stored); 0 for the other kinds.
    int size = 0;
};

// 38 variables in wenx-fw and wenx-dos, 40 in wenx-pc, ended by an entry with
// a null name.
inline constexpr int variable_count = pc_build ? 40 : 38;
extern VariableEntry variable_table[variable_count + 1];

// Settings that no other concern reads: stored for set and print.
extern int physical_tabstop;         // `physical-tabstop`: motion never sends tabs
extern int interrupt_character;      // `interrupt-character`: stored only

// Reads a number in the base: 0 with the value in *out, or -1 when strict and
// the text is not a number.  A digit too large for the base complains "You
// must specify in base %d.".  16-bit arithmetic: a longer number wraps.
int parse_number(const char* text, int base, int strict, int* out);
// parse_number for what counts past 16 bits (line numbers, buffer numbers):
// never wraps; a number beyond 32 bits is held at the nearest 32-bit limit.
int parse_wide_number(const char* text, int base, int strict, int* out);

// Asks with no default (an empty answer complains "[No default]") and reads
// the answer strictly in the base with parse_wide_number: "That's not a
// number!" for anything but a number.  The prompt is fmt formatted with its
// arguments.
int ask_number_v(const char* fmt, int base, FormatArgs args);
template <class... A>
int ask_number(const char* fmt, int base, const A&... a) {
    return ask_number_v(fmt, base, format_args(a...));
}

// The variable's value as text into out (size bytes): decimal, octal, "on" or
// "off", the stored text, or the key's name.  Returns out.
char* format_variable_value(const VariableEntry* var, char* out, int size);

// The entry of the variable of that name, or null.
VariableEntry* find_variable_by_name(const char* name);
// The variable chosen by name with completion over the variables' names, or
// null when the answer names none.
VariableEntry* choose_variable(const char* prompt);

void cmd_set();
void cmd_print();

}  // namespace wenx
