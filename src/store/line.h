// The line record.  A line holds no text: it holds the address of its text in
// the temporary line store.
#pragma once

#include <cstdint>

namespace wenx {

struct Line {
    Line* prev = nullptr;
    Line* next = nullptr;
    // The byte offset of the line's text in the temporary file shifted left by
    // one; bit 0 is the changed-since-redisplay flag.  0 means no text.
    std::uint32_t address = 0;
};

inline constexpr std::uint32_t line_changed_bit = 1;

}  // namespace wenx
