// The PC keyboard's decoder under random input: the terminal's bytes (escape
// sequences with and without modifiers, UTF-8 and stray bytes, sequences cut
// short by the end of the input) become the keys of a PC keyboard.  Whatever
// the bytes, nothing may crash or hang, no key comes from nothing (every key
// takes at least one byte), and a byte that is a printable ASCII character
// standing after a complete key and before the next ESC is that character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_decoder.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::uint16_t> keys = platform::bios_decode_keys(bytes);
    check(keys.size() <= bytes.size());
    // Plain text after the input's keys decodes as itself.
    std::vector<std::uint16_t> more = platform::bios_decode_keys(bytes + "\r" + "abc");
    check(more.size() >= 3);
    for (int i = 0; i < 3; ++i) check((more[more.size() - 3 + i] & 0xFF) == "abc"[i]);
    return 0;
}
