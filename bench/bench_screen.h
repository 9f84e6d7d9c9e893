// The benchmark's input texts and the screens an editor must show for them.
//
// Invariants kept here alone:
// - The input files are a pure function of their parameters (a fixed-seed generator): every run,
//   on every machine, edits the same bytes.
// - A screen passes only when every text row from the expected top line down shows exactly the
//   expected buffer's lines (cut at the edge or wrapped, as the editor's layout says) and the
//   cursor stands on point; nothing is taken on trust from what the editor happened to draw.
#pragma once

#include <string>
#include <vector>

#include "bench_table.h"
#include "harness/harness.h"

namespace wenx::bench {

// The text file: `count` lines of 20 to 120 characters of words, without tabs or trailing
// blanks.  Line 1 has 72 characters, each line in `twenty` exactly 20, and the last line ends
// with `search_word`, which appears nowhere else.
std::vector<std::string> make_text(int count, const std::vector<int>& twenty);
// The large file: lines of 20 to 500 characters until the file holds at least `bytes`.
std::vector<std::string> make_large_text(long bytes);
inline constexpr const char* search_word = "quartzite";

std::string joined(const std::vector<std::string>& lines);  // each line ended by '\n'

// The text rows of one editor on one terminal, evaluated.
struct Rows {
    int first = 0, last = 0, cols = 0;
    bool wrap = false;
    int margin = 0, overlap = 0;  // see Layout
};

// Evaluated expectations; 0 where not given.
struct Place {
    long top = 0, bottom = 0, line = 0, col = -1;
    bool follow = false;  // see Expect
    long pages = 0;
};

// The place with what follows from `follow` and `pages` worked out over the lines and rows.
Place derived_place(const std::vector<std::string>& lines, const Rows& rows, Place place);

// Empty when the screen shows `lines` as `place` says; else what differs.
std::string check_screen(const wenx::e2e::Screen& screen, const Rows& rows,
                         const std::vector<std::string>& lines, const Place& place);

}  // namespace wenx::bench
