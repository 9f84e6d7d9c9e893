// What a PC keyboard makes of the bytes a terminal sends for its keys: the
// decoding behind the BIOS keyboard of bios.h, which reads the terminal and
// hands the keys out.
//
// A key is AH * 256 + AL: a character key as its character (AL, code page
// 437) with its scan code (AH); the terminal's escape sequences for the
// cursor, editing and function keys as AL = 0 with the PC scan code in AH; a
// character the terminal reports with its modifiers (CSI 27 ; m ; code ~ and
// CSI code ; m u) as the PC gives it, so Alt 1 to Alt 0, Alt Minus, Alt
// Equals and Alt with a letter are their Alt keys; UTF-8 characters (and,
// where a byte is no UTF-8, the Latin-1 character of the byte) as their
// code-page-437 character, or, when code page 437 lacks them, as no key that
// can be typed.  ESC followed by anything but the start of a sequence is the
// key ESC; a complete sequence the PC keyboard has no key for is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The key of a character code page 437 lacks: none, and the keyboard beeps.
inline constexpr int untypable_key = -2;

// One decoding step: the bytes taken and the key made of them (-1: none, the
// bytes dropped; untypable_key: dropped with a beep); taken 0 when more bytes
// are needed to decide.
struct DecodedKey {
    int taken = 0;
    int key = -1;
};

// Decodes the key that the n bytes (n at least 1) begin with.  final says
// that no more bytes come for now: the step then always decides, taking what
// is still incomplete as the keys typed.  Without final, bytes that can
// still grow into a longer key take none.
DecodedKey decode_key(const unsigned char* bytes, int n, bool final);

// The keys the keyboard makes of the bytes, taking the end of the bytes as
// the end of what the terminal sends; untypable characters give no key.
std::vector<std::uint16_t> bios_decode_keys(const std::string& bytes);

}  // namespace platform
