// The PC BIOS of wenx-pc on the terminal: the colour text adapter with its
// data area and ports, the speaker, the keyboard, and the drawing of the
// adapter's picture onto the terminal.
//
// Invariants kept here alone:
//  - the data area is the one record of the video state (mode, geometry,
//    cursors, cursor shape): the services read it back rather than keep
//    copies, so a program that writes it sees what a PC would;
//  - `shown` says, cell by cell, what the terminal was last sent (or that it
//    is unknown); a drawing sends exactly the cells that differ from it, a
//    scroll passed on to the terminal moves it with the rows, and the
//    terminal's cursor and colours are tracked the same way, unknown after
//    anything that may have moved them;
//  - the terminal is taken (raw, automatic margins off) only by a drawing and
//    given back (colours and margins as they were) before a child and on every
//    way out; the next drawing after that clears it and draws every cell;
//  - the keyboard decodes the terminal's bytes in order and never loses one:
//    bytes of a sequence not yet complete wait in `pending`, and at most one
//    decoded key waits in `next_key` until it is taken.
// Everything is static and trivially destructible (the exit hook draws after
// static destructors may have run).
#include "platform/bios.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/clock.h"
#include "platform/internal.h"
#include "platform/key_decoder.h"
#include "platform/terminfo.h"

namespace platform {

namespace {

constexpr int columns = 80;
constexpr int max_rows = 43;
constexpr int cells = columns * max_rows;
constexpr std::uint16_t blank_cell = 0x0720;

// How long the rest of an escape sequence or a UTF-8 character may take to
// come before the bytes are taken as they are.
constexpr std::int64_t sequence_wait_ms = 50;

// --- The adapter and the machine around it. ---
struct Machine {
    bool powered = false;
    std::uint16_t memory[cells];
    std::uint8_t data[256];
    std::uint8_t crtc[32];
    std::uint8_t crtc_index = 0;
    std::uint8_t timer2_mode = 0;    // the counting mode of channel 2
    std::uint8_t timer2_access = 0;  // 1 low byte, 2 high byte, 3 low then high
    bool timer2_high_next = false;
    std::uint16_t timer2_divisor = 0;
    std::uint8_t port61 = 0;
    int ega = -1;  // -1 not asked yet, 0 no, 1 yes
    // Something the picture shows may have changed since the last drawing.
    bool changed = true;
};
Machine g_machine;

// --- The monitor: the terminal the adapter is drawn onto. ---
// Where the terminal's cursor stands and the colours it writes in.
struct Pen {
    int row = -1, column = -1;  // -1: not known
    int attribute = -1;         // -1: the terminal's own colours
};

struct Monitor {
    bool attached = false;
    bool taken = false;
    std::string* sink = nullptr;  // tests: the drawing goes here
    int sink_rows = 0, sink_columns = 0;
    std::uint32_t shown[cells];  // shown_unknown where not known
    int shown_rows = 0;          // the display's rows when last drawn
    int monitor_rows = 0, monitor_columns = 0;
    Pen pen;
    MonitorAbilities abilities;
    int bells_pending = 0;
};
Monitor g_monitor;
constexpr std::uint32_t shown_unknown = 0xFFFFFFFF;

// Set while the terminal is taken, for the signal handlers.
volatile sig_atomic_t g_taken_for_signal = 0;
constexpr char give_back_modes[] = "\x1b[0m\x1b[?7h";

// --- Output of one drawing, sent in as few writes as it takes. ---
char g_output[8192];
std::size_t g_output_length = 0;

// --- The keyboard. ---
unsigned char g_pending[64];
int g_pending_length = 0;
int g_next_key = -1;

constexpr char32_t cp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

std::uint8_t low(std::uint16_t r) { return std::uint8_t(r & 0xFF); }
std::uint8_t high(std::uint16_t r) { return std::uint8_t(r >> 8); }

// --- The data area. ---

std::uint16_t data_word(unsigned offset) {
    return std::uint16_t(g_machine.data[offset & 0xFF] | (g_machine.data[(offset + 1) & 0xFF] << 8));
}
void set_data_word(unsigned offset, std::uint16_t value) {
    g_machine.data[offset & 0xFF] = low(value);
    g_machine.data[(offset + 1) & 0xFF] = high(value);
}

constexpr unsigned data_mode = 0x49, data_columns = 0x4A, data_buffer_length = 0x4C,
                   data_page_start = 0x4E, data_cursors = 0x50, data_cursor_shape = 0x60,
                   data_active_page = 0x62, data_crtc_port = 0x63, data_last_row = 0x84,
                   data_char_height = 0x85, data_ega_info = 0x87;

int display_rows() { return g_machine.data[data_last_row] + 1; }

std::uint16_t cursor_of(int page) { return data_word(data_cursors + 2 * unsigned(page & 7)); }

void set_mode(std::uint8_t al) {
    Machine& m = g_machine;
    m.data[data_mode] = al & 0x7F;
    set_data_word(data_columns, columns);
    set_data_word(data_buffer_length, 0x1000);
    set_data_word(data_page_start, 0);
    for (unsigned page = 0; page < 8; ++page) set_data_word(data_cursors + 2 * page, 0);
    set_data_word(data_cursor_shape, 0x0607);
    m.data[data_active_page] = 0;
    set_data_word(data_crtc_port, 0x3D4);
    m.data[data_last_row] = 24;
    m.data[data_char_height] = 14;
    m.data[data_ega_info] = std::uint8_t((m.data[data_ega_info] & 0x7F) | (al & 0x80));
    if (!(al & 0x80))
        for (std::uint16_t& cell : m.memory) cell = blank_cell;
}

void power_on_once() {
    if (g_machine.powered) return;
    bios_power_on();
}

// --- The monitor. ---

bool monitor_size(int* rows, int* cols) {
    if (g_monitor.sink) {
        *rows = g_monitor.sink_rows > 0 ? g_monitor.sink_rows : max_rows;
        *cols = g_monitor.sink_columns > 0 ? g_monitor.sink_columns : columns;
        return true;
    }
    return bios_terminal_size(rows, cols);
}

// An EGA is what a monitor of 43 rows or more is attached to; asked once per
// power-on, as hardware does not change under a running program.
bool is_ega() {
    if (g_machine.ega < 0) {
        int rows = 0, cols = 0;
        g_machine.ega = (monitor_size(&rows, &cols) && rows < max_rows) ? 0 : 1;
    }
    return g_machine.ega == 1;
}

void send_output() {
    if (g_output_length == 0) return;
    std::size_t n = g_output_length;
    g_output_length = 0;
    if (g_monitor.sink) {
        g_monitor.sink->append(g_output, n);
        return;
    }
    int error;
    internal::write_loop(1, g_output, n, &error);
}

void put(const char* text, std::size_t n) {
    while (n > 0) {
        if (g_output_length == sizeof g_output) send_output();
        std::size_t room = sizeof g_output - g_output_length;
        std::size_t take = n < room ? n : room;
        std::memcpy(g_output + g_output_length, text, take);
        g_output_length += take;
        text += take;
        n -= take;
    }
}
void put(const char* text) { put(text, std::strlen(text)); }

// --- Drawing: what brings the terminal from what it shows to the memory. ---

// A drawing of one row, sent or only counted.  It works on the row's cells
// as the terminal shows them (`cells`, kept up to date as it goes) and on a
// pen of its own, so that a trial on copies costs nothing but the count.
struct Painter {
    Pen pen;
    std::uint32_t* cells;  // the row `row` as the terminal shows it
    int row;
    bool counting;
    std::size_t bytes = 0;
};

void send(Painter& p, const char* text, std::size_t n) {
    if (p.counting)
        p.bytes += n;
    else
        put(text, n);
}
void send(Painter& p, const char* text) { send(p, text, std::strlen(text)); }

void send_glyph(Painter& p, unsigned char c) {
    char32_t u = cp437[c];
    char b[3];
    std::size_t n;
    if (u < 0x80) {
        b[0] = char(u);
        n = 1;
    } else if (u < 0x800) {
        b[0] = char(0xC0 | (u >> 6));
        b[1] = char(0x80 | (u & 0x3F));
        n = 2;
    } else {
        b[0] = char(0xE0 | (u >> 12));
        b[1] = char(0x80 | ((u >> 6) & 0x3F));
        b[2] = char(0x80 | (u & 0x3F));
        n = 3;
    }
    send(p, b, n);
}

// Whether the cells of the painter's row from one column up to another can be
// written again as the terminal shows them, one byte each, to move the cursor
// over them: known, in the colours now set and of a one-byte glyph.
bool reprintable(const Painter& p, int from, int to) {
    for (int c = from; c < to; ++c) {
        std::uint32_t cell = p.cells[c];
        if (cell == shown_unknown || int(cell >> 8) != p.pen.attribute || cp437[cell & 0xFF] >= 0x80)
            return false;
    }
    return true;
}

// Moves the terminal's cursor by the shortest way known to be safe: the
// terminal is raw and never at its last row when a line feed is sent, so
// neither CR nor LF does more than move.  Cells are written again only on the
// painter's own row.
void move_to(Painter& p, int row, int column) {
    Pen& pen = p.pen;
    char b[24];
    int n = std::snprintf(b, sizeof b, "\x1b[%d;%dH", row + 1, column + 1);
    // The drawing for terminals with more abilities leaves out the
    // parameters that are 1 anyway.
    if (g_monitor.abilities.erases_in_colours && column == 0)
        n = row == 0 ? std::snprintf(b, sizeof b, "\x1b[H") : std::snprintf(b, sizeof b, "\x1b[%dH", row + 1);
    std::string_view way(b, std::size_t(n));
    auto consider = [&](std::string_view other) {
        if (other.size() < way.size()) way = other;
    };
    char rel[16] = "";
    bool reprint = false;
    if (pen.row >= 0) {
        if (column == 0 && row == pen.row) consider("\r");
        if (column == 0 && row == pen.row + 1) consider("\r\n");
    }
    if (pen.row >= 0 && pen.column >= 0) {
        int d = column - pen.column;
        if (row == pen.row + 1 && d == 0) consider("\n");
        if (row == pen.row - 1 && d == 0) consider("\x1b[A");
        if (row == pen.row && d == -1) consider("\b");
        if (row == pen.row && d != 0) {
            int k = std::snprintf(rel, sizeof rel, "\x1b[%d%c", d > 0 ? d : -d, d > 0 ? 'C' : 'D');
            consider(std::string_view(rel, std::size_t(k)));
        }
        if (row == pen.row && row == p.row && d > 0 && std::size_t(d) < way.size() &&
            reprintable(p, pen.column, column))
            reprint = true;
    }
    // To the next row a little way in: its first cells written again after
    // a new line, where they are known.
    bool from_start = false;
    if (g_monitor.abilities.erases_in_colours && !reprint && pen.row >= 0 && row == pen.row + 1 &&
        row == p.row && column > 0 && std::size_t(column) + 2 < way.size() &&
        reprintable(p, 0, column))
        from_start = true;
    if (reprint) {
        for (int c = pen.column; c < column; ++c) send_glyph(p, std::uint8_t(p.cells[c]));
    } else if (from_start) {
        send(p, "\r\n");
        for (int c = 0; c < column; ++c) send_glyph(p, std::uint8_t(p.cells[c]));
    } else {
        send(p, way.data(), way.size());
    }
    pen.row = row;
    pen.column = column;
}

// The attribute as SGR colours: the PC's colour numbers (blue first) turned
// into the ANSI ones (red first); 8 to 15 are the bright colours, in the
// background too (no blinking).
void set_colours(Painter& p, int attribute) {
    static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int fg = attribute & 15, bg = (attribute >> 4) & 15;
    char b[24];
    int n = std::snprintf(b, sizeof b, "\x1b[%d;%dm", (fg < 8 ? 30 : 90) + ansi[fg & 7],
                          (bg < 8 ? 40 : 100) + ansi[bg & 7]);
    send(p, b, std::size_t(n));
    p.pen.attribute = attribute;
}

bool is_blank(std::uint16_t cell) {
    unsigned char c = std::uint8_t(cell);
    return c == ' ' || c == 0;  // both are shown as a blank
}

// Whether the terminal's erases may stand for blanks of the display: it
// erases in the colours set, and its erases stop where the display ends.
bool erases_exactly() {
    const Monitor& mon = g_monitor;
    return mon.abilities.erases_in_colours &&
           (mon.monitor_columns <= columns || mon.abilities.erases_characters);
}

// The first column from which the wanted row up to `cols` is blanks of one
// attribute (cols when there is none), and that attribute.
int blank_tail(const std::uint16_t* want, int cols, int* attribute) {
    int t = cols;
    while (t > 0 && is_blank(want[t - 1]) && (want[t - 1] >> 8) == (want[cols - 1] >> 8)) --t;
    *attribute = cols > 0 ? want[cols - 1] >> 8 : 0;
    return t;
}

// Erases the painter's row from column c to the display's end in the
// attribute's colours: to the end of the terminal's row when that is where
// the display ends, else that many characters.  The cursor stays.
void erase_rest(Painter& p, const std::uint16_t* want, int c, int cols, int attribute) {
    if (p.pen.row != p.row || p.pen.column != c) move_to(p, p.row, c);
    if (p.pen.attribute != attribute) set_colours(p, attribute);
    if (g_monitor.monitor_columns <= columns) {
        send(p, "\x1b[K");
    } else {
        char b[16];
        send(p, b, std::size_t(std::snprintf(b, sizeof b, "\x1b[%dX", cols - c)));
    }
    for (int x = c; x < cols; ++x) p.cells[x] = want[x];
}

// Sends the cells of the painter's row that differ from `want` (up to `cols`,
// the display's columns the terminal shows).  Where the rest of the row is
// blanks in one colour and the terminal erases exactly, an erase stands for
// them when it costs less than writing them.
void paint_row(Painter& p, const std::uint16_t* want, int cols) {
    const int mcols = g_monitor.monitor_columns;
    int tail_attribute = 0;
    int tail = erases_exactly() ? blank_tail(want, cols, &tail_attribute) : cols;
    for (int c = 0; c < cols; ++c) {
        std::uint16_t cell = want[c];
        if (p.cells[c] == cell) continue;
        if (c >= tail) {
            // Writing the rest costs a byte a cell and a little for each
            // stretch of cells left as they are.
            int writing = 0;
            for (int x = c, gap = 0; x < cols; ++x) {
                if (p.cells[x] == want[x]) {
                    ++gap;
                    continue;
                }
                writing += 1 + (gap < 4 ? gap : 4);
                gap = 0;
            }
            int erasing = mcols <= columns ? 3 : (cols - c >= 10 ? 5 : 4);
            if (erasing < writing) {
                erase_rest(p, want, c, cols, tail_attribute);
                return;
            }
        }
        int attribute = cell >> 8;
        if (p.pen.row != p.row || p.pen.column != c) move_to(p, p.row, c);
        if (attribute != p.pen.attribute) set_colours(p, attribute);
        send_glyph(p, std::uint8_t(cell));
        p.cells[c] = cell;
        // At the terminal's last column the cursor stays or not as the
        // terminal pleases.
        p.pen.column = c + 1 < mcols ? c + 1 : -1;
    }
}

// A shift of a row's cells by the terminal's character insertion (k blanks at
// `at`, the cells after them pushed right) or deletion (k cells at `at`, the
// cells after them pulled left and blanks coming in at the end).
struct Shift {
    int at = 0, k = 0;  // k 0: none
    bool insert = false;
};

void apply_shift(Painter& p, const std::uint16_t* want, const Shift& s) {
    if (p.pen.row != p.row || p.pen.column != s.at) move_to(p, p.row, s.at);
    // The cells coming in take the colours set: set them to some the row wants.
    if (p.pen.attribute < 0) set_colours(p, want[s.at] >> 8);
    char b[16];
    int n = s.k == 1 ? std::snprintf(b, sizeof b, "\x1b[%c", s.insert ? '@' : 'P')
                     : std::snprintf(b, sizeof b, "\x1b[%d%c", s.k, s.insert ? '@' : 'P');
    send(p, b, std::size_t(n));
    std::uint32_t blank = std::uint32_t(p.pen.attribute << 8) | ' ';
    std::uint32_t* cells = p.cells;
    if (s.insert) {
        std::memmove(cells + s.at + s.k, cells + s.at, sizeof *cells * std::size_t(columns - s.at - s.k));
        for (int x = s.at; x < s.at + s.k; ++x) cells[x] = blank;
    } else {
        std::memmove(cells + s.at, cells + s.at + s.k, sizeof *cells * std::size_t(columns - s.at - s.k));
        for (int x = columns - s.k; x < columns; ++x) cells[x] = blank;
    }
}

// Draws row r of the memory onto the terminal (or, counting, only says what
// that would cost) after the shift.
std::size_t draw_row(int r, int cols, const Shift& shift, bool counting) {
    Monitor& mon = g_monitor;
    std::uint32_t* shown_row = mon.shown + r * columns;
    std::uint32_t copy[columns];
    if (counting) std::memcpy(copy, shown_row, sizeof copy);
    Painter p{mon.pen, counting ? copy : shown_row, r, counting};
    const std::uint16_t* want = g_machine.memory + r * columns;
    if (shift.k > 0) apply_shift(p, want, shift);
    paint_row(p, want, cols);
    if (!counting) mon.pen = p.pen;
    return p.bytes;
}

// The cheapest way to draw row r: as it is, or after the terminal's insertion
// or deletion of characters moved the cells it still shows to where they are
// wanted.  Only on a terminal that fills with the colours set and is as wide
// as the display, where a shift affects the display's row alone.
Shift best_shift(int r, int cols) {
    const Monitor& mon = g_monitor;
    Shift best;
    if (!mon.abilities.erases_in_colours || !mon.abilities.shifts_characters ||
        mon.monitor_columns != columns)
        return best;
    const std::uint32_t* shown_row = mon.shown + r * columns;
    const std::uint16_t* want = g_machine.memory + r * columns;
    int a = 0, b = cols - 1;
    while (a < cols && shown_row[a] == want[a]) ++a;
    while (b > a && shown_row[b] == want[b]) --b;
    if (a >= b) return best;
    std::size_t best_cost = draw_row(r, cols, best, true);
    constexpr int longest_shift = 40;
    for (int k = 1; k <= longest_shift && a + k < cols; ++k) {
        for (bool insert : {true, false}) {
            // Worth a trial only when the first cells moved land where wanted.
            bool lands = insert ? want[a + k] == shown_row[a] : want[a] == shown_row[a + k];
            if (!lands) continue;
            Shift s{a, k, insert};
            std::size_t cost = draw_row(r, cols, s, true);
            if (cost < best_cost) {
                best_cost = cost;
                best = s;
            }
        }
    }
    return best;
}

// The most common attribute of the display's blank cells: the colours a
// clear paints in when the terminal clears in the colours set.
int common_blank_attribute(int rows, int cols) {
    int count[256] = {};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            std::uint16_t cell = g_machine.memory[r * columns + c];
            if (is_blank(cell)) ++count[cell >> 8];
        }
    int best = 0x07;
    for (int a = 0; a < 256; ++a)
        if (count[a] > count[best]) best = a;
    return best;
}

// The terminal cleared and the cursor home.  When it clears in the colours
// set and is no larger than the display, it is cleared in the colours most
// of the display's blanks have, which are then known shown; else in its own
// colours, and nothing is known shown.
// Called by a drawing once it has taken the monitor's size.
void clear_monitor() {
    Monitor& mon = g_monitor;
    int rows = display_rows(), mrows = mon.monitor_rows, mcols = mon.monitor_columns;
    Painter p{Pen{}, nullptr, 0, false};
    if (mon.abilities.erases_in_colours && mrows <= rows && mcols <= columns) {
        int attribute = common_blank_attribute(mrows, mcols);
        set_colours(p, attribute);
        put("\x1b[H\x1b[2J");
        for (std::uint32_t& cell : mon.shown) cell = std::uint32_t(attribute << 8) | ' ';
    } else {
        put("\x1b[0m\x1b[H\x1b[2J");
        for (std::uint32_t& cell : mon.shown) cell = shown_unknown;
    }
    mon.pen.row = mon.pen.column = 0;
    mon.pen.attribute = p.pen.attribute;
}

// Moves rows top..bottom of the terminal n rows up (n > 0) or down (n < 0)
// with its own line deletion and insertion inside a scrolling region, when
// that costs less than drawing the moved cells again; `shown` moves with
// them.  Called after the adapter's memory was scrolled, before any drawing:
// the terminal then still shows the picture before the scroll.  The rows
// uncovered are erased: in `fill`'s colours on a terminal that fills with the
// colours set and is as wide as the display, and they are then known blank;
// else in the terminal's own colours, and they are unknown.
void scroll_monitor(int n, int top, int bottom, int fill) {
    Monitor& mon = g_monitor;
    if (!mon.taken || mon.shown_rows != display_rows() || bottom >= mon.monitor_rows ||
        mon.monitor_columns < columns)
        return;
    int height = bottom - top + 1;
    int moved = n > 0 ? n : -n;
    if (moved >= height) return;
    const bool known_fill = mon.abilities.erases_in_colours && mon.monitor_columns == columns;
    const std::uint32_t uncovered_cell = known_fill ? std::uint32_t(fill << 8) | ' ' : shown_unknown;
    auto shown_row = [&](int r) { return mon.shown + r * columns; };
    auto memory_row = [](int r) { return g_machine.memory + r * columns; };
    // Cells to send either way: as the terminal is, and as it would be after
    // the scroll.
    int stay_cost = 0, scroll_cost = 0;
    for (int r = top; r <= bottom; ++r) {
        int from = r + n;
        bool uncovered = from < top || from > bottom;
        for (int c = 0; c < columns; ++c) {
            std::uint16_t cell = memory_row(r)[c];
            if (shown_row(r)[c] != cell) ++stay_cost;
            if ((uncovered ? uncovered_cell : shown_row(from)[c]) != cell) ++scroll_cost;
        }
    }
    int colour_cost = 0;
    if (known_fill && mon.pen.attribute != fill) {
        Painter count{Pen{}, nullptr, 0, true};
        set_colours(count, fill);
        colour_cost = int(count.bytes);
    }
    char b[64];
    int length = std::snprintf(b, sizeof b, "%s\x1b[%d;%dr\x1b[%d;1H\x1b[%d%c\x1b[r",
                               known_fill ? "" : "\x1b[0m", top + 1, bottom + 1, top + 1, moved,
                               n > 0 ? 'M' : 'L');
    if (scroll_cost + colour_cost + length >= stay_cost) return;
    if (colour_cost > 0) {
        Painter p{mon.pen, nullptr, 0, false};
        set_colours(p, fill);
    }
    put(b, std::size_t(length));
    if (n > 0) {
        for (int r = top; r <= bottom; ++r)
            for (int c = 0; c < columns; ++c)
                shown_row(r)[c] = r + n <= bottom ? shown_row(r + n)[c] : uncovered_cell;
    } else {
        for (int r = bottom; r >= top; --r)
            for (int c = 0; c < columns; ++c)
                shown_row(r)[c] = r + n >= top ? shown_row(r + n)[c] : uncovered_cell;
    }
    // Setting and resetting the region homes the cursor on most terminals,
    // not all: where it is is not known.
    mon.pen.row = mon.pen.column = -1;
    mon.pen.attribute = known_fill ? fill : -1;
}

void take_terminal() {
    if (!g_monitor.sink) internal::terminal_set_raw(true);
    put("\x1b[?7l\x1b[?25h");
    clear_monitor();
    g_monitor.taken = true;
    if (!g_monitor.sink) g_taken_for_signal = 1;
}

void draw() {
    Monitor& mon = g_monitor;
    if (!mon.attached) return;
    // The keyboard is asked often while the editor waits: with nothing new
    // to show, a drawing costs nothing.
    if (mon.taken && !g_machine.changed && mon.bells_pending == 0) return;
    g_machine.changed = false;
    int mrows = max_rows, mcols = columns;
    if (!monitor_size(&mrows, &mcols)) {
        mrows = max_rows;
        mcols = columns;
    }
    bool resized = display_rows() != mon.shown_rows || mrows != mon.monitor_rows ||
                   mcols != mon.monitor_columns;
    mon.shown_rows = display_rows();
    mon.monitor_rows = mrows;
    mon.monitor_columns = mcols;
    if (!mon.taken)
        take_terminal();
    else if (resized)
        clear_monitor();

    int rows = display_rows() < mrows ? display_rows() : mrows;
    int cols = columns < mcols ? columns : mcols;
    for (int r = 0; r < rows; ++r) {
        const std::uint32_t* shown_row = mon.shown + r * columns;
        const std::uint16_t* want = g_machine.memory + r * columns;
        int c = 0;
        while (c < cols && shown_row[c] == want[c]) ++c;
        if (c == cols) continue;
        draw_row(r, cols, best_shift(r, cols), false);
    }
    for (; mon.bells_pending > 0; --mon.bells_pending) put("\a");
    std::uint16_t cursor = cursor_of(0);
    int row = high(cursor), col = low(cursor);
    if (row >= rows) row = rows - 1;
    if (col >= cols) col = cols - 1;
    if (mon.pen.row != row || mon.pen.column != col) {
        Painter p{mon.pen, mon.shown + row * columns, row, false};
        move_to(p, row, col);
        mon.pen = p.pen;
    }
    send_output();
}

void give_back() {
    if (!g_monitor.taken) return;
    draw();
    put(give_back_modes);
    send_output();
    g_monitor.taken = false;
    g_taken_for_signal = 0;
}

// --- The keyboard: the terminal's bytes decoded (key_decoder.h) as they come. ---

void take_bytes(int n) {
    std::memmove(g_pending, g_pending + n, std::size_t(g_pending_length - n));
    g_pending_length -= n;
}

// Decodes the terminal's bytes until a key is waiting in g_next_key.  Without
// wait, false when no key can be had without waiting for the user (the rest
// of a sequence is still waited for, a little).
bool decode_a_key(bool wait) {
    while (g_next_key < 0) {
        if (g_pending_length == 0) {
            if (!wait && !terminal_input_ready()) return false;
            g_pending[g_pending_length++] = terminal_read_byte();
        }
        DecodedKey d = decode_key(g_pending, g_pending_length, false);
        if (d.taken == 0) {
            if (g_pending_length < int(sizeof g_pending) &&
                (terminal_input_ready() || terminal_wait_input(sequence_wait_ms))) {
                g_pending[g_pending_length++] = terminal_read_byte();
                continue;
            }
            d = decode_key(g_pending, g_pending_length, true);
        }
        take_bytes(d.taken);
        if (d.key == untypable_key) {
            // A PC keyboard cannot type it: the beep is heard at once.
            if (g_monitor.attached && g_monitor.bells_pending < 4) ++g_monitor.bells_pending;
            draw();
            continue;
        }
        g_next_key = d.key;
    }
    return true;
}

}  // namespace

// --- Interrupt 10h. ---

void bios_video_interrupt_10h(Registers& regs) {
    power_on_once();
    Machine& m = g_machine;
    if (high(regs.ax) != 0x03 && high(regs.ax) != 0x0F) m.changed = true;
    switch (high(regs.ax)) {
        case 0x00:
            set_mode(low(regs.ax));
            break;
        case 0x01:
            set_data_word(data_cursor_shape, regs.cx);
            break;
        case 0x02:
            set_data_word(data_cursors + 2 * unsigned(high(regs.bx) & 7), regs.dx);
            break;
        case 0x03:
            regs.dx = cursor_of(high(regs.bx));
            regs.cx = data_word(data_cursor_shape);
            break;
        case 0x06:
        case 0x07: {
            bool up = high(regs.ax) == 0x06;
            int top = high(regs.cx), left = low(regs.cx);
            int bottom = high(regs.dx), right = low(regs.dx);
            if (bottom > display_rows() - 1) bottom = display_rows() - 1;
            if (right > columns - 1) right = columns - 1;
            if (top > bottom || left > right) break;
            int height = bottom - top + 1;
            int n = low(regs.ax);
            if (n == 0 || n > height) n = height;
            std::uint16_t blank = std::uint16_t((high(regs.bx) << 8) | ' ');
            auto row = [](int r) { return g_machine.memory + r * columns; };
            if (up) {
                for (int r = top; r + n <= bottom; ++r)
                    for (int c = left; c <= right; ++c) row(r)[c] = row(r + n)[c];
                for (int r = bottom - n + 1; r <= bottom; ++r)
                    for (int c = left; c <= right; ++c) row(r)[c] = blank;
            } else {
                for (int r = bottom; r - n >= top; --r)
                    for (int c = left; c <= right; ++c) row(r)[c] = row(r - n)[c];
                for (int r = top; r < top + n; ++r)
                    for (int c = left; c <= right; ++c) row(r)[c] = blank;
            }
            if (left == 0 && right == columns - 1) scroll_monitor(up ? n : -n, top, bottom, high(regs.bx));
            break;
        }
        case 0x09: {
            if ((high(regs.bx) & 7) != 0) break;  // only page 0 is kept
            std::uint16_t cursor = cursor_of(0);
            int r = high(cursor), c = low(cursor);
            if (r >= display_rows() || c >= columns) break;
            int at = r * columns + c, end = display_rows() * columns;
            std::uint16_t cell = std::uint16_t((low(regs.bx) << 8) | low(regs.ax));
            for (int i = 0; i < regs.cx && at < end; ++i) m.memory[at++] = cell;
            break;
        }
        case 0x0F:
            regs.ax = std::uint16_t((data_word(data_columns) << 8) | m.data[data_mode]);
            regs.bx = std::uint16_t((m.data[data_active_page] << 8) | low(regs.bx));
            break;
        case 0x11:
            if (low(regs.ax) == 0x12 && is_ega()) {
                m.data[data_last_row] = max_rows - 1;
                m.data[data_char_height] = 8;
                set_data_word(data_buffer_length, (max_rows + 1) * columns * 2);
            }
            break;
        default:
            break;  // 12h BL = 20h (print screen) included: nothing to see
    }
}

// --- Interrupt 16h. ---

bool bios_keyboard_interrupt_16h(Registers& regs) {
    power_on_once();
    switch (high(regs.ax)) {
        case 0x00:
            draw();
            decode_a_key(true);
            regs.ax = std::uint16_t(g_next_key);
            g_next_key = -1;
            return false;
        case 0x01:
            draw();
            if (!decode_a_key(false)) return true;
            regs.ax = std::uint16_t(g_next_key);
            return false;
        default:
            return true;
    }
}

// --- Data area and ports. ---

std::uint8_t bios_data_byte(unsigned offset) {
    power_on_once();
    return g_machine.data[offset & 0xFF];
}

std::uint16_t bios_data_word(unsigned offset) {
    power_on_once();
    return data_word(offset);
}

void bios_set_data_byte(unsigned offset, std::uint8_t value) {
    power_on_once();
    g_machine.data[offset & 0xFF] = value;
    g_machine.changed = true;
}

void port_out(std::uint16_t port, std::uint8_t value) {
    power_on_once();
    Machine& m = g_machine;
    switch (port) {
        case 0x3D4:
            m.crtc_index = value & 0x1F;
            break;
        case 0x3D5:
            m.crtc[m.crtc_index] = value;
            break;
        case 0x43:
            if ((value >> 6) == 2) {  // channel 2
                m.timer2_access = (value >> 4) & 3;
                m.timer2_mode = (value >> 1) & 7;
                m.timer2_high_next = m.timer2_access == 2;
            }
            break;
        case 0x42:
            if (m.timer2_high_next)
                m.timer2_divisor = std::uint16_t((m.timer2_divisor & 0x00FF) | (value << 8));
            else
                m.timer2_divisor = std::uint16_t((m.timer2_divisor & 0xFF00) | value);
            if (m.timer2_access == 3) m.timer2_high_next = !m.timer2_high_next;
            break;
        case 0x61: {
            bool was_on = (m.port61 & 3) == 3;
            m.port61 = value;
            bool square_wave = (m.timer2_mode & 3) == 3;
            // A burst of beeps between two drawings is not a long noise.
            if (!was_on && (value & 3) == 3 && square_wave && g_monitor.attached &&
                g_monitor.bells_pending < 4)
                ++g_monitor.bells_pending;
            break;
        }
        default:
            break;
    }
}

std::uint8_t port_in(std::uint16_t port) {
    power_on_once();
    switch (port) {
        case 0x61: return g_machine.port61;
        case 0x3D5: return g_machine.crtc[g_machine.crtc_index];
        default: return 0xFF;
    }
}

// --- The machine and its terminal. ---

bool bios_terminal_size(int* rows, int* cols) {
    winsize ws{};
    if (ioctl(1, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    *rows = ws.ws_row;
    *cols = ws.ws_col;
    return true;
}

MonitorAbilities terminal_abilities(const char* term) {
    MonitorAbilities a;
    std::string entry;
    if (!terminfo_entry(term, entry)) return a;
    a.erases_in_colours = terminfo_flag(entry, terminfo_back_color_erase);
    a.erases_characters = terminfo_has_string(entry, terminfo_erase_chars);
    a.shifts_characters = terminfo_has_string(entry, terminfo_parm_ich) &&
                          terminfo_has_string(entry, terminfo_parm_dch);
    return a;
}

void bios_attach_terminal() {
    power_on_once();
    g_monitor.abilities = terminal_abilities(std::getenv("TERM"));
    g_monitor.sink = nullptr;
    g_monitor.attached = true;
    g_monitor.taken = false;
}

void bios_draw_display() {
    power_on_once();
    draw();
}

bool bios_wait_keystroke(std::int64_t timeout_ms) {
    power_on_once();
    draw();
    std::int64_t deadline = clock_ms() + (timeout_ms > 0 ? timeout_ms : 0);
    for (;;) {
        if (decode_a_key(false)) return true;
        std::int64_t left = timeout_ms < 0 ? -1 : deadline - clock_ms();
        if (timeout_ms >= 0 && left <= 0) return false;
        if (!terminal_wait_input(left)) return decode_a_key(false);
    }
}

void bios_power_on() {
    Machine& m = g_machine;
    m.powered = true;
    std::memset(m.data, 0, sizeof m.data);
    std::memset(m.crtc, 0, sizeof m.crtc);
    m.crtc_index = 0;
    m.timer2_mode = m.timer2_access = 0;
    m.timer2_high_next = false;
    m.timer2_divisor = 0;
    m.port61 = 0;
    m.ega = -1;
    m.changed = true;
    m.data[data_ega_info] = 0x60;  // 256 KiB of display memory
    set_mode(3);
    g_monitor.attached = g_monitor.taken = false;
    g_monitor.sink = nullptr;
    g_monitor.bells_pending = 0;
    g_taken_for_signal = 0;
    g_output_length = 0;
    g_pending_length = 0;
    g_next_key = -1;
}

void bios_draw_into(std::string* sink, int rows, int cols, MonitorAbilities abilities) {
    power_on_once();
    g_monitor.abilities = abilities;
    g_monitor.sink = sink;
    g_monitor.sink_rows = rows;
    g_monitor.sink_columns = cols;
    g_monitor.attached = sink != nullptr;
    g_monitor.taken = false;
    g_output_length = 0;
}

std::uint16_t bios_display_cell(int row, int column) {
    power_on_once();
    if (row < 0 || row >= max_rows || column < 0 || column >= columns) return 0;
    return g_machine.memory[row * columns + column];
}

char32_t cp437_character(unsigned char c) { return cp437[c]; }

namespace internal {

void bios_release_terminal() { give_back(); }

void bios_finish_display() {
    if (!g_monitor.attached) return;
    if (!g_monitor.taken) draw();
    give_back();
    // The machine is off: later ways out (the exit hook after platform_exit)
    // draw nothing.
    g_monitor.attached = false;
}

void bios_release_from_signal() {
    if (g_taken_for_signal) {
        ssize_t r = write(1, give_back_modes, sizeof give_back_modes - 1);
        (void)r;
    }
}

}  // namespace internal

}  // namespace platform
