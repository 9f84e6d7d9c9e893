// The IBM PC BIOS of wenx-pc, played on the terminal: a colour text adapter
// (video interrupt 10h, the BIOS data area, the CRT controller's ports), the
// speaker behind the timer and port 61h, and the keyboard (interrupt 16h).
//
// The adapter holds 80 columns by 25 rows of character and attribute cells
// (43 rows after the 8x8 character set is loaded on an EGA) in one display
// page.  Its picture reaches the real terminal only when it is drawn: every
// keyboard call draws it first, and so do a wait for a key, a child's start
// and the exit.  A drawing sends the cells that differ from what the terminal
// was last sent, with ANSI/ECMA-48 sequences (the attribute as SGR colours,
// the code-page-437 characters as UTF-8), and leaves the terminal's cursor
// where the BIOS cursor is.  A scroll of whole rows (06h, 07h over the full
// width) is passed on at once as the terminal's own line deletion or insertion
// inside a scrolling region, when that sends less than drawing the rows
// again; the rows it uncovers are then drawn whole.  Before the first drawing
// the adapter belongs to no terminal: bios_attach_terminal makes the terminal
// its monitor.  From the first drawing
// on the terminal is in raw mode with automatic margins off; before a child
// and on every way out its colours and margins are put back (the saved
// settings are put back by terminal.h's rules), and the next drawing takes it
// again and draws the whole display.
//
// The keyboard reads the terminal's bytes and hands out what a PC keyboard
// would make of them (key_decoder.h says what that is); a character code page
// 437 lacks is no key, and the speaker beeps instead.  A sequence still
// incomplete 50 ms after its last byte came is taken as the keys typed.
//
// Everything here is static and trivially destructible, so the exit hook can
// draw after static destructors have run.
#pragma once

#include <cstdint>
#include <string>

#include "platform/terminal.h"

namespace platform {

// --- Interrupt 10h: video services (AH selects). ---
//   00h  set video mode AL (AL bit 7 set: display memory kept): every mode is
//        the 80x25 colour text mode, memory blanked in attribute 07h, cursor
//        at the top left with shape 0607h; the data area follows.
//   01h  set cursor shape CX.
//   02h  set cursor position DH (row), DL (column) of page BH.
//   03h  read cursor position of page BH: DH, DL; CX the cursor shape.
//   06h  scroll up, 07h scroll down, the rectangle CH/CL (top row, left
//        column) to DH/DL (bottom, right) by AL lines (0: blank it all), the
//        lines uncovered blank in attribute BH.  The rectangle is clipped to
//        the display.
//   09h  write character AL in attribute BL CX times from the cursor of page
//        BH, row after row, never beyond the display's end; the cursor stays.
//   0Fh  video state: AL mode, AH columns, BH active page.
//   11h  with AL = 12h: load the ROM 8x8 character set (BL the block): 43 rows
//        on an EGA; a terminal of fewer than 43 rows is a monitor on an adapter
//        without it, where the call changes nothing.
//   12h  with BL = 20h: select the alternate print-screen routine (nothing
//        to see).
// Only page 0 is shown and kept: writes to another page are dropped.
void bios_video_interrupt_10h(Registers& regs);

// --- Interrupt 16h: keyboard (AH selects).  Returns the zero flag. ---
//   00h  waits for a key and takes it: AH scan code, AL character (0 for a
//        key without one).
//   01h  zero flag clear when a key is waiting, which stays; AX is that key.
// Both draw the display first.  Other functions change nothing.
bool bios_keyboard_interrupt_16h(Registers& regs);

// --- The BIOS data area, segment 0040h. ---
// Kept by the video services: 49h mode, 4Ah columns (word), 4Ch display buffer
// length (word: 1000h in 25 rows, 1B80h in 43), 4Eh page start (word), 50h
// the eight pages' cursor positions (words, row in the high byte), 60h cursor
// shape (word), 62h active page, 63h the CRT controller's index port (word,
// 3D4h), 84h rows - 1, 85h character height, 87h EGA information.
std::uint8_t bios_data_byte(unsigned offset);
std::uint16_t bios_data_word(unsigned offset);
void bios_set_data_byte(unsigned offset, std::uint8_t value);

// --- I/O ports. ---
// 3D4h/3D5h the CRT controller's index and data registers (the values are
// kept, none changes the picture); 43h the timer's mode register and 42h its
// channel 2 (low then high byte of the divisor); 61h the speaker: setting
// bits 0 and 1 together while channel 2 runs a square wave sounds the
// terminal's bell once.  Reading a port nothing answers gives FFh.
void port_out(std::uint16_t port, std::uint8_t value);
std::uint8_t port_in(std::uint16_t port);

// --- The machine and its terminal (no BIOS service). ---
// What the monitor's terminal does beyond the ANSI/ECMA-48 sequences every
// drawing uses.  Without them a drawing writes every changed cell, blanks
// too, since an erase would leave the terminal's own colours; with them
// blanks at the end of a row are erased, cells that moved along a row are
// moved by inserting or deleting characters, and the rows a scroll uncovers
// (and a clear) come blank in the PC's colours.
struct MonitorAbilities {
    bool erases_in_colours = false;  // bce: erased and inserted cells take the colours set
    bool erases_characters = false;  // ech: a number of characters erased where the cursor is
    bool shifts_characters = false;  // ich and dch: characters inserted and deleted
};
// The abilities of a terminal type as its terminfo entry tells them (see
// terminfo.h); none for a type without an entry.
MonitorAbilities terminal_abilities(const char* term);

// The size of the terminal that is (or would be) the monitor, in cells; false
// when descriptor 1 is no terminal that tells.
bool bios_terminal_size(int* rows, int* columns);
// Makes the terminal (descriptor 1) the adapter's monitor, with the
// abilities of the terminal type TERM names.  Nothing is sent until the first
// drawing.
void bios_attach_terminal();
// Draws the display's changes onto the monitor now; nothing when there is
// none.
void bios_draw_display();
// Draws the display, then waits until a key can be taken or timeout_ms has
// passed (a negative timeout waits for ever); true when a key is waiting.
bool bios_wait_keystroke(std::int64_t timeout_ms);

// --- For tests. ---
// Back to the state after power-on: mode 3, 25 rows, memory blank, no keys
// decoded, no monitor, and whether the adapter is an EGA asked again.
void bios_power_on();
// The display is drawn into *sink (appended) instead of a terminal, as onto a
// monitor of rows x columns cells (0: as large as needed) with the abilities;
// the terminal's settings are never touched meanwhile.  A null sink detaches
// again.
void bios_draw_into(std::string* sink, int rows, int columns, MonitorAbilities abilities = {});
// A cell of page 0: the character in the low byte, the attribute in the high.
std::uint16_t bios_display_cell(int row, int column);
// The Unicode character a code-page-437 byte is shown as (0 as a blank).
char32_t cp437_character(unsigned char c);

}  // namespace platform
