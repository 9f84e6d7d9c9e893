// The keyboard, the BIOS's decoder of the terminal's bytes: the keys they
// become, and when a key is decided (the BIOS keyboard waits for the rest of a
// key only while the decoder takes nothing).
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

// One row of the table: the bytes go in as a single input, and the keys are what must come out, in
// order. A key word holds the scan code in its high byte and the character in its low byte, so
// 1E61h is scan code 1Eh with 'a' (61h). Keys without a character, such as cursor up (4800h), have
// a low byte of zero.
struct KeyCase {
    const char* name;
    // A std::string can carry a NUL, but building one from a plain literal stops at the first NUL.
    // That is why the Ctrl-@ row uses the count constructor.
    std::string bytes;
    // An empty list means that the bytes were consumed and gave no key.
    std::vector<std::uint16_t> keys;
};

// The end of the string counts as the end of the input, so an unfinished sequence falls apart into
// typed keys: ESC [ 1 ; gives 011Bh, 1A5Bh, 0231h and 273Bh.
TEST(PlatformKeyDecoder, TheTerminalsBytesBecomePcKeys) {
    // In the xterm forms the modifier parameter is one plus a sum of Shift 1, Alt 2 and Ctrl 4. In
    // ESC [15;7~ the 7 is 1+2+4, Alt with Ctrl, and Alt wins: 6C00h, not the 6200h of Ctrl F5. The
    // endless row has 42 bytes before the tilde, and ten of its forty digits come back as keys, so
    // 32 bytes were dropped. Where UTF-8 is malformed, each byte is taken as Latin-1 and vanishes
    // if code page 437 lacks it: E0 80 80 leaves just 0085h.
    const KeyCase cases[] = {
        {"letters with their scan codes", "aQ", {0x1E61, 0x1051}},
        {"controls", "\x01\r\t\x7f", {0x1E01, 0x1C0D, 0x0F09, 0x0E7F}},
        {"a NUL byte is Ctrl-@", std::string(1, '\0'), {0x0300}},
        {"xterm cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F",
         {0x4800, 0x5000, 0x4D00, 0x4B00, 0x4700, 0x4F00}},
        {"application cursor keys", "\x1bOA\x1bOH", {0x4800, 0x4700}},
        {"editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
         {0x5200, 0x5300, 0x4900, 0x5100, 0x4700, 0x4F00, 0x4700, 0x4F00}},
        {"F1 to F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
        {"F5 to F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
        {"vt220 F1 to F5", "\x1b[11~\x1b[15~", {0x3B00, 0x3F00}},
        {"Linux console F1 and F5", "\x1b[[A\x1b[[E", {0x3B00, 0x3F00}},
        {"Shift, Ctrl, Alt F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {0x5400, 0x5E00, 0x6800}},
        {"Shift, Ctrl, Alt F10", "\x1b[21;2~\x1b[21;5~\x1b[21;3~", {0x5D00, 0x6700, 0x7100}},
        {"Alt before Ctrl", "\x1b[15;7~", {0x6C00}},
        {"Ctrl with cursor keys", "\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[6;5~\x1b[1;5H\x1b[5;5~",
         {0x7300, 0x7400, 0x7500, 0x7600, 0x7700, 0x8400}},
        {"no PC code: the key itself", "\x1b[1;5A\x1b[1;2B\x1b[1;3C", {0x4800, 0x5000, 0x4D00}},
        {"Shift-Tab", "\x1b[Z", {0x0F00}},
        {"F11, F12 and others dropped", "\x1b[23~x\x1b[24;2~\x1b[?1;2cy\x1b[Ez\x1bOx",
         {0x2D78, 0x1579, 0x2C7A}},
        {"ESC and a letter are two keys", "\x1bx", {0x011B, 0x2D78}},
        {"ESC at the end", "a\x1b", {0x1E61, 0x011B}},
        {"an unfinished sequence is typed keys", "\x1b[1;", {0x011B, 0x1A5B, 0x0231, 0x273B}},
        {"a sequence broken by a control", "\x1b[1\r", {0x011B, 0x1A5B, 0x0231, 0x1C0D}},
        {"ESC ESC", "\x1b\x1b[A", {0x011B, 0x4800}},
        {"UTF-8 umlauts", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F",
         {0x0084, 0x0094, 0x0081, 0x008E, 0x0099, 0x009A, 0x00E1}},
        {"three-byte UTF-8", "\xE2\x96\x88\xE2\x82\xA7", {0x00DB, 0x009E}},
        {"no code-page-437 character: dropped", "\xE2\x82\xAC" "a\xF0\x9F\x98\x80", {0x1E61}},
        // Characters reported with their modifiers: Alt 1 to Alt 0, Alt Minus
        // and Alt Equals are 78h to 83h, Alt letters their scan codes.
        {"Alt digits, modifyOtherKeys form",
         "\x1b[27;3;49~\x1b[27;3;48~\x1b[27;3;45~\x1b[27;3;61~",
         {0x7800, 0x8100, 0x8200, 0x8300}},
        {"Alt digits, CSI u form", "\x1b[49;3u\x1b[57;3u\x1b[50;4u", {0x7800, 0x8000, 0x7900}},
        {"Alt letters", "\x1b[113;3u\x1b[27;3;109~\x1b[77;4u", {0x1000, 0x3200, 0x3200}},
        {"Alt with a key the PC has none for", "\x1b[59;3u\x1b[27;3;228~x", {0x2D78}},
        {"without Alt: the character, Ctrl letters their codes",
         "\x1b[49u\x1b[27;2;33~\x1b[105;5u\x1b[228u\x1b[64;5u",
         {0x0231, 0x0221, 0x1709, 0x0084, 0x0300}},
        {"reported characters code page 437 lacks", "\x1b[8364u\x1b[27;1;8364~a", {0x1E61}},
        {"control pictures are not control keys", "\xE2\x98\xBA", {}},
        {"NBSP is 255", "\xC2\xA0", {0x00FF}},
        {"Latin-1 bytes", "\xE4\xFC", {0x0084, 0x0081}},
        {"an overlong form is Latin-1 bytes", "\xC0\xA4", {}},
        {"a broken sequence keeps the next key", "\xC3" "a", {0x1E61}},
        {"a surrogate is no UTF-8: Latin-1 bytes", "\xED\xA0\x80", {0x00A1, 0x00FF}},
        {"an endless sequence is dropped up to its limit", "\x1b[" + std::string(40, '1') + "~q",
         {0x0231, 0x0231, 0x0231, 0x0231, 0x0231, 0x0231, 0x0231, 0x0231, 0x0231, 0x0231, 0x297E,
          0x1071}},
        {"space and the other control keys", " \n\x1c\x1d\x1e\x1f",
         {0x3920, 0x1C0A, 0x2B1C, 0x1B1D, 0x071E, 0x0C1F}},
        {"parameters past the fourth run into it", "\x1b[1;5;0;0;9~", {0x7700}},
        {"intermediates make no key", "\x1b[2 ~x", {0x2D78}},
        {"a Linux console sequence that is no F key", "\x1b[[Zx", {0x2D78}},
        {"UTF-8 cut short at the end is its lead byte", "\xE2\x82", {0x0083}},
        {"an overlong three-byte form is Latin-1 bytes", "\xE0\x80\x80", {0x0085}},
        {"past U+10FFFF is Latin-1 bytes", "\xF4\x90\x80\x80", {0x0093}},
    };
    // Whole vectors are compared, so a missing, extra or reordered key fails the row, and the name
    // tells which one.
    for (const KeyCase& c : cases) EXPECT_EQ(bios_decode_keys(c.bytes), c.keys) << c.name;
}

// Makes one decoder call on the start of the bytes, where the table test above decodes a whole
// string. With final false more bytes may follow, and a taken count of 0 means that the decoder
// waits for them.
DecodedKey step(const std::string& bytes, bool final) {
    return decode_key(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                      final);
}

// A row must be one key of at least two bytes whose every shorter beginning is still undecided.
// ESC followed by a letter does not qualify, because that makes two keys.
struct StepCase {
    const char* name;
    std::string bytes;  // one whole key
    // An int rather than a 16-bit word, so that the negative marker fits beside the key codes.
    int key;            // -1: silently dropped, untypable_key: dropped with a beep
};

// Every proper beginning of a key waits for the rest, unless nothing more
// comes; the whole key is decided as soon as it is there, and takes nothing
// of what follows it.
TEST(PlatformKeyDecoder, AKeyIsDecidedWhenItsLastByteComes) {
    const StepCase cases[] = {
        {"cursor key", "\x1b[A", 0x4800},
        {"SS3 function key", "\x1bOP", 0x3B00},
        {"Linux console function key", "\x1b[[A", 0x3B00},
        {"Ctrl F5", "\x1b[15;5~", 0x6200},
        {"modifyOtherKeys Alt digit", "\x1b[27;3;49~", 0x7800},
        {"CSI u Alt letter", "\x1b[113;3u", 0x1000},
        {"two-byte UTF-8", "\xC3\xA4", 0x0084},
        {"three-byte UTF-8", "\xE2\x96\x88", 0x00DB},
        // No key: F11 and a private sequence are dropped without a sound, a
        // character code page 437 lacks with the beep.
        {"F11", "\x1b[23~", -1},
        {"private parameters", "\x1b[?1;2c", -1},
        {"Alt with a key the PC has none for", "\x1b[59;3u", -1},
        {"reported character code page 437 lacks", "\x1b[8364u", untypable_key},
        {"three-byte UTF-8 code page 437 lacks", "\xE2\x82\xAC", untypable_key},
        {"four-byte UTF-8", "\xF0\x9F\x98\x80", untypable_key},
    };
    for (const StepCase& c : cases) {
        const int size = int(c.bytes.size());
        // Tries each proper beginning: for ESC [ A these are ESC alone and ESC [. A one-byte key
        // would skip this loop and check nothing here.
        for (int n = 1; n < size; ++n) {
            std::string part = c.bytes.substr(0, std::size_t(n));
            EXPECT_EQ(step(part, false).taken, 0) << c.name << ", first " << n << " bytes";
            // With nothing more to come the decoder must take something, or a caller that loops
            // until the input is used up would never finish. Which key results is left open here,
            // since a cut sequence may become several.
            EXPECT_GT(step(part, true).taken, 0)
                << c.name << ", first " << n << " bytes at the end";
        }
        // The key alone shows that no further byte is needed to decide it. A letter or an ESC
        // behind it shows that the start of the next key is left in place.
        for (const std::string& bytes : {c.bytes, c.bytes + "a", c.bytes + "\x1b"}) {
            DecodedKey d = step(bytes, false);
            // Dropped keys are taken in full as well. F11 as ESC [23~ reports 5 bytes with key -1,
            // which sets it apart from waiting, where 0 bytes are taken.
            EXPECT_EQ(d.taken, size) << c.name;
            EXPECT_EQ(d.key, c.key) << c.name;
        }
    }
}

}  // namespace
