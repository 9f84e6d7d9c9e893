// The PC video driver of wenx-pc, on the BIOS video services.
//
// This file alone calls interrupt 10h and the video ports, and it keeps the
// character writer's cursor and the BIOS cursor together: every routine that
// moves one sets the other.
#include "pc/pc_video.h"

#include <cstdint>

#include "platform/bios.h"
#include "terminal/screen.h"

namespace wenx {

// Turns drawing requests into register blocks for the BIOS: video_call loads the service number,
// call sends the block, and answers come back in the same registers. The variables here are shared
// by all the routines, so pc_video_setup or ega_43_line_mode has to run before they can be relied
// on. A string goes byte by byte through pc_video_put_char, which writes at the BIOS cursor and
// then advances both cursors, so that the next byte lands in the next cell.
int pc_video_columns = 80;
int pc_video_rows = 25;
int pc_video_page = 0;
int text_attribute = 7;
int pc_video_cursor_row = 0;
int pc_video_cursor_column = 0;

namespace {

constexpr unsigned ega_information = 0x87;
constexpr unsigned display_buffer_length = 0x4C;
constexpr unsigned crtc_port = 0x63;
constexpr int underline_location = 0x14;

std::uint16_t word(int high, int low) {
    return static_cast<std::uint16_t>(((high & 0xFF) << 8) | (low & 0xFF));
}

platform::Registers video_call(int ah, int al) {
    platform::Registers r;
    r.ax = word(ah, al);
    return r;
}

void call(platform::Registers& r) { platform::bios_video_interrupt_10h(r); }

void set_cursor_shape(int first_line, int last_line) {
    platform::Registers r = video_call(0x01, 0);
    r.cx = word(first_line, last_line);
    call(r);
}

// The index must go out first: it selects the register that the write to the following port then
// fills.
void set_crtc_register(int index, int value) {
    std::uint16_t port = platform::bios_data_word(crtc_port);
    platform::port_out(port, static_cast<std::uint8_t>(index));
    platform::port_out(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value));
}

void set_bios_cursor_to_writer() {
    pc_video_set_cursor(pc_video_cursor_row * 256 + pc_video_cursor_column);
}

}  // namespace

void pc_video_set_mode(int mode) {
    platform::Registers r = video_call(0x00, mode);
    call(r);
}

// Moves the BIOS cursor alone. A caller that goes on with the character writer must set
// pc_video_cursor_row and pc_video_cursor_column as well, as move_cursor does.
void pc_video_set_cursor(int position) {
    platform::Registers r = video_call(0x02, 0);
    r.bx = word(pc_video_page, 0);
    r.dx = static_cast<std::uint16_t>(position);
    call(r);
}

int pc_video_get_cursor() {
    platform::Registers r = video_call(0x03, 0);
    r.bx = word(pc_video_page, 0);
    call(r);
    return r.dx;
}

void pc_video_read_cursor(int* row, int* column) {
    int position = pc_video_get_cursor();
    *row = position >> 8;
    *column = position & 0xFF;
}

void pc_video_scroll(int n, int top, int left, int bottom, int right) {
    // The count is sent without a sign, so the direction picks the service: -2 becomes service 07h
    // with 2 lines.
    platform::Registers r = n >= 0 ? video_call(0x06, n) : video_call(0x07, -n);
    r.bx = word(text_attribute, 0);
    r.cx = word(top, left);
    r.dx = word(bottom, right);
    call(r);
}

void pc_video_write_char(int ch, int count) {
    if (count < 1) return;  // the BIOS would take a count of 0 as 65536
    platform::Registers r = video_call(0x09, ch);
    r.bx = word(pc_video_page, text_attribute);
    r.cx = static_cast<std::uint16_t>(count);
    call(r);
}

int pc_video_get_mode() {
    platform::Registers r = video_call(0x0F, 0);
    call(r);
    return r.ax & 0xFF;
}

int pc_video_get_columns() {
    platform::Registers r = video_call(0x0F, 0);
    call(r);
    return r.ax >> 8;
}

int pc_video_get_page() {
    platform::Registers r = video_call(0x0F, 0);
    call(r);
    return r.bx >> 8;
}

int pc_video_count_rows() {
    int columns = pc_video_get_columns();
    if (columns == 0) return 25;
    // Dropping the low byte matters at 43 lines: the length 7040 (0x1B80) becomes 6912, and 6912 /
    // 2 / 80 is 43. Unmasked it would give 44, which the limit below turns into 25. At 25 lines,
    // 4096 gives 25 either way.
    int length = platform::bios_data_word(display_buffer_length) & 0xFF00;
    int rows = length / 2 / columns;
    return rows > 43 ? 25 : rows;
}

void pc_video_cursor_left() {
    if (pc_video_cursor_column != 0) --pc_video_cursor_column;
    set_bios_cursor_to_writer();
}

namespace {

// One row down; at the bottom the whole display scrolls up a line instead.
void next_row() {
    if (++pc_video_cursor_row > pc_video_rows - 1) {
        pc_video_cursor_row = pc_video_rows - 1;
        pc_video_scroll(1, 0, 0, pc_video_rows - 1, pc_video_columns - 1);
    }
}

}  // namespace

void pc_video_line_feed() {
    next_row();
    set_bios_cursor_to_writer();
}

// Filling the bottom right cell scrolls the whole display: with 80 columns, column 79 wraps to 0
// and next_row finds no row left.
void pc_video_advance_cursor() {
    if (++pc_video_cursor_column > pc_video_columns - 1) {
        pc_video_cursor_column = 0;
        next_row();
    }
    set_bios_cursor_to_writer();
}

void pc_video_put_char(int ch) {
    switch (ch & 0xFF) {
        case 0:
            break;
        case 7:
            ring_bell(1);
            break;
        case 8:
            pc_video_cursor_left();
            break;
        case 10:
            pc_video_line_feed();
            break;
        case 13:
            pc_video_cursor_column = 0;
            set_bios_cursor_to_writer();
            break;
        default:
            pc_video_write_char(ch & 0xFF, 1);
            pc_video_advance_cursor();
            break;
    }
}

void pc_video_put_string(const char* text) {
    for (; *text; ++text) pc_video_put_char(static_cast<unsigned char>(*text));
}

void ega_43_line_mode() {
    pc_video_page = pc_video_get_page();
    pc_video_columns = pc_video_get_columns();
    pc_video_rows = pc_video_count_rows();
    // Setting a mode clears the display and homes the cursor, so it is skipped when mode 3 is
    // already on.
    if (pc_video_get_mode() != 3) pc_video_set_mode(3);
    int kept = pc_video_get_cursor();
    platform::Registers font = video_call(0x11, 0x12);  // the ROM 8x8 set, block 0
    font.bx = 0;
    call(font);
    platform::bios_set_data_byte(ega_information,
                                 platform::bios_data_byte(ega_information) | 0x01);
    set_cursor_shape(0x06, 0x00);
    set_crtc_register(underline_location, 7);
    platform::Registers print_screen = video_call(0x12, 0);
    print_screen.bx = 0x20;
    call(print_screen);
    // Counted again because loading the font changes the buffer length; if the adapter ignored the
    // load, the count stays as it was.
    pc_video_rows = pc_video_count_rows();
    pc_video_set_cursor(kept);
    pc_video_read_cursor(&pc_video_cursor_row, &pc_video_cursor_column);
}

// The driver's variables keep their old values here, so code that goes on drawing must read them
// again, as pc_video_setup does.
void ega_25_line_mode() {
    pc_video_set_mode(3);
    platform::bios_set_data_byte(ega_information,
                                 platform::bios_data_byte(ega_information) & 0x80);
    set_cursor_shape(0x06, 0x07);
    set_crtc_register(underline_location, 0x0D);
}

void pc_video_setup() {
    if (pc_video_count_rows() == 43) ega_25_line_mode();
    // The page comes before the cursor, because the cursor query below asks for the cursor of
    // pc_video_page.
    pc_video_page = pc_video_get_page();
    pc_video_columns = pc_video_get_columns();
    pc_video_rows = pc_video_count_rows();
    pc_video_read_cursor(&pc_video_cursor_row, &pc_video_cursor_column);
}

// The speaker sounds about 1630 Hz while port 61h has bits 0 and 1 set.  The
// busy loop that held it on for a while means nothing here: the terminal's
// bell, which the speaker rings, has a length of its own.
void ring_bell(int) {
    platform::port_out(0x43, 0xB6);
    // The divisor goes low byte first, then high: 0x02DC is 732, and the timer's 1193182 Hz
    // divided by 732 is about 1630.
    platform::port_out(0x42, 0xDC);
    platform::port_out(0x42, 0x02);
    std::uint8_t kept = platform::port_in(0x61);
    platform::port_out(0x61, static_cast<std::uint8_t>(kept | 0x03));
    platform::port_out(0x61, kept);
}

}  // namespace wenx
