// The line record.  A line holds no text: it holds the address of its text in
// the temporary line store.  Records come from the line pool and go back to
// it; nothing else allocates or releases them.
#pragma once

#include <cstdint>

namespace wenx {

struct Line {
    // The previous and next line of its list; null at the ends.  On the free
    // list: the previous and next free record.
    Line* prev = nullptr;
    Line* next = nullptr;
    // The byte offset of the line's text in the temporary file shifted left by
    // one; bit 0 is the changed-since-redisplay flag.  0 means no text (it
    // reads as the empty text).
    std::uint32_t address = 0;
    // Set while the record is on the pool's free list.  Only the pool writes
    // it; whether a record is free is never judged from its address, which is
    // 0 for a record in use until its text is stored.
    bool on_free_list = false;
    // Set only while the holders of lines are told that this line leaves its
    // buffer (line_list.h); clear at every other time.
    bool leaving = false;
};

inline constexpr std::uint32_t line_changed_bit = 1;

// Marks a line's text as changed, for redisplay to draw it again.
inline void mark_line_changed(Line* line) { line->address |= line_changed_bit; }

}  // namespace wenx
