// Variables: the table, set and print, and number reading.  The table's order
// is the order of completion and of listings; set checks an answer whole
// before it stores anything.
#include "command/variables.h"

#include <cstdint>
#include <cstring>

#include "command/completion.h"
#include "command/file_prompt.h"
#include "command/key_notation.h"
#include "command/key_reader.h"
#include "command/prompt.h"
#include "command/startup.h"
#include "display/message.h"
#include "display/mode_line.h"
#include "display/paging.h"
#include "display/redisplay.h"
#include "display/typeout.h"
#include "display/window.h"
#include "edit/abbrev.h"
#include "edit/char_class.h"
#include "edit/comment_fill.h"
#include "edit/fill.h"
#include "edit/insert.h"
#include "files/compile_errors.h"
#include "files/file_io.h"
#include "files/process.h"
#include "search/isearch.h"
#include "search/regex_compile.h"
#include "search/search.h"
#include "search/tags.h"
#include "store/block_cache.h"
#include "store/errors.h"
#include "store/marks.h"
#include "store/point.h"
#include "store/stream.h"
#include "store/text.h"
#include "terminal/screen.h"
#if WENX_PC
#include "pc/pc_colors.h"
#else
#include "terminal/char_insert_delete.h"
#endif

namespace wenx {

// Storage of settings whose owners keep none (see variables.h).
// Cursor motion is built for the termcap programs only, but the setting is
// in every program's table.
int physical_tabstop = 8;
int interrupt_character = 29;

namespace {

// The enum value in the width of Record::type, the field every table entry stores it in.
constexpr std::uint16_t variable_record = record_variable;

// Builds the row of an int setting. The row keeps only the address, so a change made directly to
// the setting's own variable shows up here too. The flags must name an int kind, because the
// untyped pointer is later cast back according to them.
VariableEntry number(const char* name, int* storage, int flags) {
    VariableEntry e;
    e.type = variable_record;
    e.name = name;
    e.value = storage;
    e.flags = flags;
    return e;
}

// Takes the array itself, not a pointer, so that N is its true size. cmd_set bounds its copies by
// that size: shell_flags has 16 bytes, so it takes 15 characters and the terminator.
template <std::size_t N>
VariableEntry text(const char* name, char (&storage)[N], int flags) {
    VariableEntry e;
    e.type = variable_record;
    e.name = name;
    e.value = storage;
    e.flags = flags;
    e.size = static_cast<int>(N);
    return e;
}

// The first six are kinds, and a row has exactly one of them, which variable_kind_mask isolates.
// The last three are effects that after_set carries out; they are or'ed onto the kind.
constexpr int decimal = variable_decimal;
constexpr int octal = variable_octal;
constexpr int boolean = variable_boolean;
constexpr int string = variable_string;
constexpr int key = variable_key;
constexpr int file_name = variable_file_name;
constexpr int mode_lines = variable_redraw_mode_lines;
constexpr int screen = variable_redraw_screen;
constexpr int console = variable_reapply_console;

// Unchecked cast: valid only for rows built by number(). Callers look at the kind first.
int& int_value(const VariableEntry* var) { return *static_cast<int*>(var->value); }
// The counterpart for rows built by text(), with the same condition.
char* text_value(const VariableEntry* var) { return static_cast<char*>(var->value); }

// Recognised by the address of the storage, so the check does not depend on how the table spells
// the names.
bool is_tab_stop(const VariableEntry* var) {
    return var->value == &internal_tabstop || var->value == &physical_tabstop;
}

// The number answer of set: read strictly, in 16 bits, tab stops at least 1.
int read_set_number(const VariableEntry* var, const char* prompt) {
    // An answer of 644 to an octal variable is stored as 6*64 + 4*8 + 4 = 420.
    int base = (var->flags & variable_octal) ? 8 : 10;
    const char* answer = ask(nullptr, "%s", prompt);
    // Read wide, so that a number past 16 bits is refused rather than
    // stored wrapped.
    int value = 0;
    // Strict reading refuses "12x" instead of taking 12, and 70000 arrives here as 70000 and fails
    // the range test. Complaining unwinds before the caller's assignment, so the old value stays.
    if (parse_wide_number(answer, base, 1, &value) != 0 || value < -32768 || value > 32767)
        complain("That's not a number!");
    if (is_tab_stop(var) && value < 1) complain("[Tab stops must be at least 1]");
    return value;
}

// Runs after the new value is stored, since the redraw and the console switch must work from it.
// One variable may carry several effects; each flag is tested on its own.
void after_set(const VariableEntry* var) {
    if (var->flags & variable_redraw_mode_lines) mode_line_dirty = 1;
    if (var->flags & variable_redraw_screen) {
#if WENX_PC
        // The text attribute follows the colour settings before the redraw.
        normal_colors();
#endif
        cmd_clear_and_redraw();
    }
    if (var->flags & variable_reapply_console) reapply_console_mode();
}

}  // namespace

// A row's position matters: choose_variable uses the index of a chosen name as the index here. The
// last row has a null name, which ends every scan of the table. The rows depend on WENX_PC, so
// variable_count has to follow any row added or removed under either setting.
VariableEntry variable_table[variable_count + 1] = {
    number("abort-char", &abort_char, key),
    number("allow-bad-filenames", &allow_bad_filenames, boolean),
    number("auto-case-abbrev", &auto_case_abbrev, boolean),
#if WENX_PC
    number("background-color", &background_color, decimal | screen),
#endif
    text("bad-filename-extensions", bad_filename_extensions, string),
    number("c-indentation-increment", &c_indentation_increment, decimal),
    number("case-ignore-search", &case_ignore_search, boolean),
    text("comment-format", comment_format, string),
    number("display-bad-filenames", &display_bad_filenames, boolean),
    text("error-format-string", error_format_string, string),
    number("error-window-size", &error_window_size, decimal),
    number("expand-environment-variables", &expand_environment_variables, boolean),
    number("file-creation-mode", &file_creation_mode, octal),
    number("files-should-end-with-newline", &files_should_end_with_newline, boolean),
#if WENX_PC
    number("foreground-color", &foreground_color, decimal | screen),
#endif
    number("internal-tabstop", &internal_tabstop, decimal | screen),
    number("left-margin", &left_margin, decimal),
    number("make-backup-files", &make_backup_files, boolean),
    number("mark-threshold", &mark_threshold, decimal),
    number("marks-should-float", &marks_should_float, boolean),
    number("match-regular-expressions", &match_regular_expressions, boolean),
    number("meta-key", &meta_key, boolean | console),
    text("mode-line", mode_line_template, string | mode_lines),
#if WENX_PC
    number("mode-line-color", &mode_line_color, decimal | mode_lines),
#endif
    number("mode-line-should-standout", &mode_line_should_standout, boolean | mode_lines),
    number("paren-flash-delay", &paren_flash_delay, decimal),
    number("physical-tabstop", &physical_tabstop, decimal | screen),
    number("interrupt-character", &interrupt_character, key | console),
    number("right-margin", &right_margin, decimal),
    number("scroll-step", &scroll_step, decimal),
    number("scroll-all-lines", &scroll_all_lines, boolean),
    number("search-exit-char", &search_exit_char, key),
    number("send-typeout-to-buffer", &send_typeout_to_buffer, boolean),
    text("shell", shell, string),
    text("shell-flags", shell_flags, string),
    text("tag-file", tag_file, file_name),
    text("tmp-file-pathname", tmp_file_pathname, file_name),
#if !WENX_PC
    number("use-i/d-char", &use_id_char, boolean),
#endif
    number("visible-bell", &visible_bell, boolean),
    number("wrap-search", &wrap_search, boolean),
    number("write-files-on-make", &write_files_on_make, boolean),
    VariableEntry{{variable_record, nullptr}, nullptr, 0, 0},
};

namespace {

// A number text as both readings need it: its sign, its value modulo 2^64
// (whose low 16 bits are what 16-bit arithmetic makes of it) and its
// magnitude, held at a ceiling past every 32-bit value.
struct NumberText {
    bool negative = false;
    std::uint64_t wrapped = 0;
    std::uint64_t magnitude = 0;
};

// Accumulation stops once this is reached. The last step starts below 2^32, so multiplying by 10
// and adding a digit stays far inside 64 bits, and a very long number cannot wrap back to a small
// one.
constexpr std::uint64_t magnitude_ceiling = std::uint64_t(1) << 32;

// False when strict and anything but a digit follows the sign.
bool scan_number(const char* text, int base, int strict, NumberText* out) {
    // Collected locally and copied out only on success, so a refused text leaves the caller's
    // result untouched.
    NumberText n;
    // Only a minus is taken as a sign. A '+' counts as a non-digit: strict reading fails on it,
    // the other stops there with 0.
    if (*text == '-') {
        n.negative = true;
        ++text;
    }
    for (; *text; ++text) {
        unsigned char c = static_cast<unsigned char>(*text);
        if (!(syntax_class(c) & class_digit)) {
            if (strict) return false;
            // Without strict the digits so far are the number: "12abc" gives 12 and "abc" gives 0.
            break;
        }
        int digit = c - '0';
        // A digit outside the base, such as 8 in base 8, complains in both modes instead of
        // returning false.
        if (digit >= base) complain("You must specify in base %d.", base);
        // Unsigned arithmetic, so overflow here is defined and keeps the low bits exact however
        // long the number is.
        n.wrapped = n.wrapped * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (n.magnitude < magnitude_ceiling)
            n.magnitude = n.magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    *out = n;
    return true;
}

}  // namespace

// The 16-bit reading, which wraps: 70000 gives 70000 - 65536 = 4464, and 40000 gives -25536.
// Returns 0, or -1 with *out unchanged when a strict text is refused.
int parse_number(const char* text, int base, int strict, int* out) {
    NumberText n;
    if (!scan_number(text, base, strict, &n)) return -1;
    *out = static_cast<std::int16_t>(n.negative ? 0 - n.wrapped : n.wrapped);
    return 0;
}

// The reading that saturates instead of wrapping: 5000000000 gives INT32_MAX and -5000000000 gives
// INT32_MIN. Return values are those of parse_number.
int parse_wide_number(const char* text, int base, int strict, int* out) {
    NumberText n;
    if (!scan_number(text, base, strict, &n)) return -1;
    // Magnitudes up to this limit can be negated as an int without overflow. -2147483648 lies one
    // past it and still comes out exact, because the clamped value is that very number.
    constexpr std::uint64_t most = std::uint64_t(INT32_MAX);
    if (n.negative)
        *out = n.magnitude > most ? INT32_MIN : -static_cast<int>(n.magnitude);
    else
        *out = n.magnitude > most ? INT32_MAX : static_cast<int>(n.magnitude);
    return 0;
}

// With no default an empty answer complains inside ask_v, so the text parsed here is never null.
// No 16-bit limit applies, unlike in set; a huge answer arrives clamped to the int range.
int ask_number_v(const char* fmt, int base, FormatArgs args) {
    const char* answer = ask_v(nullptr, fmt, args);
    int value = 0;
    if (parse_wide_number(answer, base, 1, &value) != 0) complain("That's not a number!");
    return value;
}

// Returns out for use inside an expression. An unknown kind writes nothing, so a caller that
// cannot rule one out must initialise out first, as cmd_print does.
char* format_variable_value(const VariableEntry* var, char* out, int size) {
    switch (var->flags & variable_kind_mask) {
        case variable_decimal: format_into_n(out, size, "%d", int_value(var)); break;
        case variable_octal: format_into_n(out, size, "%o", int_value(var)); break;
        case variable_boolean: format_into_n(out, size, "%s", int_value(var) ? "on" : "off"); break;
        case variable_string:
        case variable_file_name: format_into_n(out, size, "%s", text_value(var)); break;
        // The formatter's %p takes the int key code here, not a pointer.
        case variable_key: format_into_n(out, size, "%p", int_value(var)); break;
        default: break;
    }
    return out;
}

// Exact, case-sensitive match; null when there is none. The result points into the table itself,
// so writing through it changes the live row.
VariableEntry* find_variable_by_name(const char* name) {
    for (VariableEntry* v = variable_table; v->name; ++v)
        if (std::strcmp(v->name, name) == 0) return v;
    return nullptr;
}

// Completion wants a plain null-terminated list of names. It is built on the first call and kept,
// which holds as long as the table's names and order stay fixed at run time.
VariableEntry* choose_variable(const char* prompt) {
    static const char* names[variable_count + 1];
    static bool built = false;
    if (!built) {
        int n = 0;
        for (const VariableEntry* v = variable_table; v->name; ++v) names[n++] = v->name;
        names[n] = nullptr;
        built = true;
    }
    // names[i] is the name of variable_table[i], so the index carries over directly. A negative
    // result means nothing was chosen, and both callers then return without a message.
    int chosen = complete_name(names, prompt, 0);
    if (chosen < 0) return nullptr;
    return &variable_table[chosen];
}

// Each case stores only once its answer has been read and accepted. A complaint unwinds out of the
// switch, so it skips both the store and after_set.
void cmd_set() {
    VariableEntry* var = choose_variable(": %f ");
    if (!var) return;
    // The prompt is shown literally from here on: a '%' in it is not a
    // directive.
    char prompt[format_static_size];
    // Copied to a local array because the questions below format texts of their own. The - 1
    // leaves room for the terminator.
    copy_string_n(prompt, format_static(": %f %s ", var->name), format_static_size - 1);
    switch (var->flags & variable_kind_mask) {
        case variable_decimal:
        case variable_octal: int_value(var) = read_set_number(var, prompt); break;
        case variable_boolean: {
            // The default is the opposite of the current value, so an empty answer toggles the
            // variable.
            const char* answer = ask(int_value(var) ? "off" : "on", "%s", prompt);
            int on = 0;
            if (casefold_compare(answer, "on") == 0)
                on = 1;
            else if (casefold_compare(answer, "off") == 0)
                on = 0;
            else
                complain("Boolean variables must be ON or OFF.");
            int_value(var) = on;
            // Shows the value chosen, which an empty answer would otherwise leave unseen.
            message("%s%s", prompt, on ? "on" : "off");
            break;
        }
        case variable_string: {
            // Only a line end terminates, so spaces belong to the answer. The current value is
            // offered through ^R, not as the result of an empty answer.
            const char* answer = ask_with_callback("\r\n", nullptr, text_value(var), "%s", prompt);
            // An empty answer comes back as null and clears the string. A longer one than the
            // storage holds is cut to size - 1 characters.
            copy_string_n(text_value(var), answer ? answer : "", var->size - 1);
            break;
        }
        case variable_file_name: {
            char shown[prompt_text_size];
            format_into(shown, "%s(default %s) ", prompt, text_value(var));
            // At most 127 characters, each doubled, make 254 plus the terminator, which fits the
            // 256 bytes.
            char quoted[2 * prompt_text_size];
            char expanded[path_storage_size];
            ask_file_name(quote_percent(shown, quoted, sizeof quoted), text_value(var), expanded);
            // A path is refused whole, never cut, since a shortened one would name a different
            // file.
            if (std::strlen(expanded) >= static_cast<std::size_t>(var->size))
                complain("[File name too long]");
            copy_string_n(text_value(var), expanded, var->size - 1);
            break;
        }
        case variable_key: {
            message_now("%s", prompt);
            // The key is read directly, not as an edited answer line, so the prompt has to be put
            // on the message line first.
            int k = read_key_spec();
            if (k < 0) complain("[Empty key sequence]");
            int_value(var) = k;
            break;
        }
        default: return;
    }
    after_set(var);
}

void cmd_print() {
    VariableEntry* var = choose_variable(": %f ");
    if (!var) return;
    char value[message_buffer_size];
    // Keeps the text valid for the message even if the formatting writes nothing.
    value[0] = '\0';
    format_variable_value(var, value, sizeof value);
    // The value goes in as an argument, so a '%' in a setting such as mode-line is printed and not
    // taken as a directive.
    message(": %f %s => %s", var->name, value);
}

}  // namespace wenx
