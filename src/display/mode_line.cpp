// The mode line.  The template in `mode-line` is a small language of plain
// characters, "\" escapes and "%" directives, interpreted afresh for a window
// whenever redisplay finds its mode-line row out of date.
//
// The text of one mode line is built in a buffer of 255 characters and a NUL;
// nothing ever writes at or beyond mode_line_end.
#include "display/mode_line.h"

#include <cstring>

#include "command/command_loop.h"
#include "command/macros.h"
#include "display/format.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "files/paths.h"
#include "platform/clock.h"
#include "store/buffer.h"
#include "store/build.h"
#include "store/text.h"
#include "terminal/screen.h"
#if WENX_PC
#include "pc/pc_colors.h"
#endif

namespace wenx {

char mode_line_template[mode_line_template_size] =
    "%3c %w %[%sWENX (%M)   Buffer: %b  \"%f\" %]%s%m*- %((%t)%s%)%e";
int mode_line_should_standout = 1;
char* mode_line_ptr = nullptr;
char* mode_line_end = nullptr;

namespace {

constexpr int mode_line_text_size = 256;  // 255 characters and the NUL
constexpr int max_brackets = 10;

// The start of the text being built.
char* mode_line_start = nullptr;

const char* const major_mode_names[] = {"Fundamental ", "Text ", "C ", "Lisp "};

struct MinorModeWord {
    int bit;
    const char* word;
};
// In the order they are shown; show-match is never shown.
constexpr MinorModeWord minor_mode_words[] = {
    {minor_auto_fill, "Fill "},
    {minor_word_abbrev, "Abbrev "},
    {minor_over_write, "OvrWt "},
    {minor_auto_indent, "AI "},
};

void put_char(int c) {
    if (mode_line_ptr < mode_line_end) {
        *mode_line_ptr++ = static_cast<char>(c);
        *mode_line_ptr = '\0';
    }
}

void put_repeated(int c, int count) {
    for (; count > 0 && mode_line_ptr < mode_line_end; --count) put_char(c);
}

int buffer_number(const Buffer* buffer) {
    int n = 1;
    for (const Buffer* b = buffer_list; b && b != buffer; b = b->next) ++n;
    return n;
}

void put_modes(const Buffer* buffer) {
    char* start = mode_line_ptr;
    int major = buffer->major_mode;
    mode_line_puts(major >= 0 && major < 4 ? major_mode_names[major] : "");
    for (const MinorModeWord& m : minor_mode_words)
        if (buffer->minor_modes & m.bit) mode_line_puts(m.word);
    if (defining_macro) mode_line_puts("Def ");
    // Every word ends in a blank; the last one is taken back.
    if (mode_line_ptr > start) *--mode_line_ptr = '\0';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Interprets the template for the window into the text at mode_line_ptr.
void interpret_template(const Window* window, int fill) {
    const Buffer* buffer = window->buffer;
    const char* p = mode_line_template;
    bool suppressed = false;
    while (*p) {
        char c = *p++;
        if (c == '\\') {
            if (!*p) return;
            c = *p++;
            if (!suppressed) put_char(static_cast<unsigned char>(c));
            continue;
        }
        if (c != '%') {
            if (!suppressed) put_char(static_cast<unsigned char>(c));
            continue;
        }
        int count = 1;
        if (is_digit(*p)) {
            count = 0;
            // Larger counts than a row can show change nothing.
            while (is_digit(*p)) {
                if (count < mode_line_text_size) count = count * 10 + (*p - '0');
                ++p;
            }
        }
        if (!*p) return;
        char directive = *p++;
        if (suppressed && directive != ')') continue;
        switch (directive) {
            case 'c':
                put_repeated(fill, count);
                break;
            case 'w':
                if (window->offset > 0) put_char('>');
                break;
            case '[':
                put_repeated('[', recursion_depth < max_brackets ? recursion_depth : max_brackets);
                break;
            case ']':
                put_repeated(']', recursion_depth < max_brackets ? recursion_depth : max_brackets);
                break;
            case 's':
                if (mode_line_ptr == mode_line_start || mode_line_ptr[-1] != ' ') put_char(' ');
                break;
            case 'M':
                if (buffer) put_modes(buffer);
                break;
            case 'b':
                if (buffer && buffer->name) mode_line_puts(buffer->name);
                break;
            case 'f':
                mode_line_puts(buffer && buffer->file_name ? display_file_name(buffer->file_name, 1)
                                                           : "[No file]");
                break;
            case 'F':
                mode_line_puts(buffer && buffer->file_name ? base_name(buffer->file_name)
                                                           : "[No file]");
                break;
            case 'm':
                if (!p[0] || !p[1]) return;
                put_char(static_cast<unsigned char>(buffer && buffer->modified ? p[0] : p[1]));
                p += 2;
                break;
            case 'n': {
                char number[12];
                mode_line_puts(format_into(number, "%D", buffer_number(buffer)));
                break;
            }
            case 'd':
                mode_line_puts(display_file_name(current_directory(), 1));
                break;
            case 't': {
                char clock[8];
                mode_line_puts(time_string(nullptr, clock, 11, 16));
                break;
            }
            case '(':
                if (window->next != first_window) suppressed = true;
                break;
            case ')':
                suppressed = false;
                break;
            case 'e': {
                int column = terminal_columns - 2 - 2 * standout_glitch;
                put_repeated(fill, column - static_cast<int>(mode_line_ptr - mode_line_start));
                return;
            }
            default:
                break;
        }
    }
}

}  // namespace

void mode_line_puts(const char* text) {
    while (*text && mode_line_ptr < mode_line_end) *mode_line_ptr++ = *text++;
    *mode_line_ptr = '\0';
}

void build_mode_line(const Window* window, int fill, char* out) {
    mode_line_start = out;
    mode_line_ptr = out;
    mode_line_end = out + (mode_line_text_size - 1);
    *mode_line_ptr = '\0';
    interpret_template(window, fill);
}

void draw_mode_line(Window* window) {
    int row = image_row;
#if !WENX_PC
    if (mode_line_should_standout && !terminal_has_standout()) mode_line_should_standout = 0;
#endif
    int standout = mode_line_should_standout ? 1 : 0;
    int fill = pc_build || !standout ? '-' : ' ';
    char text[mode_line_text_size];
    build_mode_line(window, fill, text);
#if WENX_PC
    if (standout) mode_line_colors();
    int written = screen_put_string(text, standout, 1);
    if (written) finish_screen_row(row);
    normal_colors();
#else
    // The standout cells switch standout on before the first byte that is
    // really sent; it goes off again before the rest of the row is cleared.
    int written = screen_put_string(text, standout, 1);
    if (standout) set_standout_mode(0);
    if (written) finish_screen_row(row);
#endif
}

const char* time_string(const std::time_t* t, char* out, int from, int to) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static char calendar[32];
    std::time_t when = t ? *t : platform::calendar_now();
    std::tm tm = platform::local_time(when);
    // The run-time library's fixed layout: "Sun Dec 27 09:05:30 2026\n", the
    // day of the month padded with a blank.
    format_into(calendar, "%s %s%3d %02d:%02d:%02d %D\n", days[tm.tm_wday % 7],
                months[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<long>(tm.tm_year) + 1900);
    int length = static_cast<int>(std::strlen(calendar));
    if (to < 0 || to > length) {
        to = length;
        if (to > 0 && calendar[to - 1] == '\n') --to;
    }
    if (from < 0) from = 0;
    if (from > to) from = to;
    calendar[to] = '\0';
    if (!out) return calendar + from;
    std::memcpy(out, calendar + from, static_cast<std::size_t>(to - from + 1));
    return out;
}

}  // namespace wenx
