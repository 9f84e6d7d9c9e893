// The text store's invariants, checked from outside after each step of a
// test: the links of every buffer's lines both ways and of the kill ring's
// lists, the line pool's counts and free list, every point and mark on a line
// of its buffer, the cache's lists and chains, every window on lines of a
// buffer of the list, and every other holder of a line (the error list, the
// prompt history, held positions, the paragraph and search state, the screen
// rows) on a line that exists.  Also a fresh store for each test and a small
// window ring to show buffers in.
#pragma once

#include <string>
#include <vector>

namespace wenx {
struct Buffer;
struct Line;
struct Window;
}  // namespace wenx

namespace wenx::test {

// Frees every window, buffer, mark, error entry and kill-ring slot (and
// forgets the prompts' buffer and history line with them), gives the wholly
// free line chunks back,
// sets the block cache up afresh (no file) and clears the working line.
// Records held elsewhere (detached lists of other modules) are counted then
// and expected to stay held.
void reset_store();

struct StoreCheck {
    // Detached line lists the test holds (each given by its first line); the
    // kill ring's are always checked.
    std::vector<const Line*> detached;
    // Also check the windows' buffers and lines.
    bool windows = true;
};

// Every broken invariant, one per line; empty when the store is sound.
std::string check_store(const StoreCheck& options = {});

// A buffer made current, named, with the given lines stored.
Buffer* make_buffer(const char* name, const std::vector<std::string>& lines);
// The texts of a buffer's lines (the working line for the point line).
std::vector<std::string> buffer_texts(const Buffer* buffer);
// The n-th line of a buffer, from 0.
Line* nth_line(const Buffer* buffer, int n);
// The number of a line in a buffer, from 0; -1 when it is not one of its lines.
int line_index(const Buffer* buffer, const Line* line);
// The texts prefix + "0" .. prefix + "n-1".
std::vector<std::string> numbered(int n, const std::string& prefix = "line ");
// The stored text at an address, read through the cache.
std::string stored_text(unsigned address);

// A ring of windows of window_rows = 24, the first showing the buffer; more
// windows are split off the last one, each showing the given buffer.
Window* make_windows(const std::vector<Buffer*>& shown);
int window_count();
std::vector<Buffer*> window_buffers();
// The windows' heights, from the first window round the ring.
std::vector<int> window_heights();

// The message line's text, and the code of an unwind the call raises (0 when
// it returns).
std::string message_text();
template <class F>
int unwind_code(F&& f);

}  // namespace wenx::test

#include "store/errors.h"

template <class F>
int wenx::test::unwind_code(F&& f) {
    try {
        f();
    } catch (const wenx::Unwind& u) {
        return u.code;
    }
    return 0;
}

#define EXPECT_STORE_SOUND(...) EXPECT_EQ(::wenx::test::check_store(__VA_ARGS__), "")
