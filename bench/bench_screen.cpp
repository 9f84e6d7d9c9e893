// Input texts from a fixed-seed generator, and the check of a screen against a buffer.
#include "bench_screen.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace wenx::bench {
namespace {

// splitmix64: small, fast and the same everywhere, unlike the standard distributions.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int between(int low, int high) {  // inclusive
        return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
    }

  private:
    std::uint64_t state_;
};

// Words of the letters a to y: 'z' is kept for the search word alone.
std::vector<std::string> vocabulary(Random& r) {
    std::vector<std::string> words;
    for (int i = 0; i < 400; ++i) {
        std::string w;
        int n = r.between(2, 9);
        for (int k = 0; k < n; ++k) w += static_cast<char>('a' + r.between(0, 24));
        words.push_back(w);
    }
    return words;
}

// A line of words of exactly `length` characters, not ending in a blank.
std::string line_of(Random& r, const std::vector<std::string>& words, int length) {
    std::string s;
    while (static_cast<int>(s.size()) < length) {
        if (!s.empty()) s += ' ';
        s += words[r.next() % words.size()];
    }
    s.resize(length);
    if (s.back() == ' ') s.back() = 'x';
    return s;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

int rows_of(const std::string& line, const Rows& rows) {
    if (!rows.wrap || line.empty()) return 1;
    return static_cast<int>((line.size() + rows.cols - 1) / rows.cols);
}

}  // namespace

std::vector<std::string> make_text(int count, const std::vector<int>& twenty) {
    Random r(20240611);
    std::vector<std::string> words = vocabulary(r);
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) {
        int length = r.between(20, 120);
        if (i == 1) length = 72;
        for (int t : twenty)
            if (i == t) length = 20;
        // The last line, with the search word after it and the cursor after
        // the word, stays well within an 80-column row, so that no editor has
        // to scroll it sideways.
        if (i == count)
            length = std::min(r.between(20, 100), 70 - 1 - static_cast<int>(std::strlen(search_word)));
        lines.push_back(line_of(r, words, length));
    }
    lines.back() += std::string(" ") + search_word;
    return lines;
}

std::vector<std::string> make_large_text(long bytes) {
    Random r(19870301);
    std::vector<std::string> words = vocabulary(r);
    std::vector<std::string> lines;
    long total = 0;
    while (total < bytes) {
        lines.push_back(line_of(r, words, r.between(20, 500)));
        total += static_cast<long>(lines.back().size()) + 1;
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

namespace {

// The rows lines from..to (1-based, both included) take.
long rows_between(const std::vector<std::string>& lines, const Rows& rows, long from, long to) {
    long n = 0;
    for (long i = from; i <= to && i <= static_cast<long>(lines.size()); ++i)
        n += rows_of(lines[i - 1], rows);
    return n;
}

// The first line below the window whose top line is `top`: the first one not shown whole.
long below_window(const std::vector<std::string>& lines, const Rows& rows, long top) {
    const long count = static_cast<long>(lines.size());
    const int text_rows = rows.last - rows.first + 1;
    long used = 0, i = top;
    while (i <= count && used + rows_of(lines[i - 1], rows) <= text_rows) used += rows_of(lines[i++ - 1], rows);
    return i;
}

}  // namespace

Place derived_place(const std::vector<std::string>& lines, const Rows& rows, Place place) {
    const long count = static_cast<long>(lines.size());
    const int text_rows = rows.last - rows.first + 1;
    if (place.follow && place.line > 0) {
        // The window ends with the first line after point that completes the margin below it.
        long bottom = place.line;
        while (bottom < count && rows_between(lines, rows, place.line + 1, bottom) < rows.margin) ++bottom;
        place.top = 0;
        place.bottom = bottom;
    }
    if (place.pages > 0) {
        // Each page starts at the line below the window, moved back over as many of the overlap's
        // lines before it as fit with it in all text rows but two; at the end it stays.
        long top = 1;
        for (long p = 0; p < place.pages; ++p) {
            long below = below_window(lines, rows, top);
            if (below > count) break;
            long next = below;
            for (int k = 1; k <= rows.overlap && below - k > top; ++k)
                if (rows_between(lines, rows, below - k, below) <= text_rows - 2) next = below - k;
            top = next;
        }
        // Point is on the first line with the margin's rows above it.
        long line = top;
        while (line < count && rows_between(lines, rows, top, line - 1) < rows.margin) ++line;
        place.top = top;
        place.bottom = 0;
        place.line = line;
    }
    return place;
}

std::string check_screen(const wenx::e2e::Screen& screen, const Rows& rows,
                         const std::vector<std::string>& lines, const Place& given) {
    const Place place = derived_place(lines, rows, given);
    const long count = static_cast<long>(lines.size());
    const int text_rows = rows.last - rows.first + 1;
    long top = place.top;
    if (place.bottom > 0) {
        // The window ends with `bottom` and holds as many whole lines above it as fit.
        top = place.bottom;
        int used = place.bottom <= count ? rows_of(lines[place.bottom - 1], rows) : 1;
        while (top > 1 && used + rows_of(lines[top - 2], rows) <= text_rows) {
            --top;
            used += rows_of(lines[top - 1], rows);
        }
    }
    if (top < 1) return "no top line stated";
    if (top > count + 1) return "top line " + std::to_string(top) + " is past the end";

    // Walk the text rows from the top: each whole line must be shown exactly.
    int row = rows.first;
    int point_row = -1;
    long i = top;
    for (; i <= count && row <= rows.last; ++i) {
        const std::string& text = lines[i - 1];
        int n = rows_of(text, rows);
        if (row + n - 1 > rows.last) break;  // a line that does not fit: the editor's own filler
        if (i == place.line) point_row = row;
        for (int k = 0; k < n; ++k, ++row) {
            std::string expected, shown = screen.row(row);
            if (rows.wrap) {
                expected = rtrim(
                    text.substr(std::min(text.size(), std::size_t(k) * rows.cols), rows.cols));
            } else if (static_cast<int>(text.size()) < rows.cols - 1) {
                expected = text;
            } else {
                // The editor's own mark of a cut line may take the last column or the one
                // before it (a terminal with automatic margins scrolls on the last cell).
                expected = text.substr(0, rows.cols - 2);
                shown = shown.substr(0, rows.cols - 2);
            }
            expected = rtrim(expected);
            if (rtrim(shown) != expected)
                return "row " + std::to_string(row) + " should show line " + std::to_string(i) +
                       ": \"" + expected + "\"";
        }
    }
    if (i == count + 1 && row <= rows.last && place.line == count + 1) {
        point_row = row;
        if (!rtrim(screen.row(row)).empty())
            return "row " + std::to_string(row) + " should be empty";
    }
    if (place.line > 0) {
        if (point_row < 0)
            return "point's line " + std::to_string(place.line) + " is not on the text rows";
        long col = place.col < 0 ? 0 : place.col;
        wenx::e2e::Pos want{point_row, static_cast<int>(col)};
        if (rows.wrap)
            want = {point_row + static_cast<int>(col / rows.cols),
                    static_cast<int>(col % rows.cols)};
        if (screen.cursor() != want)
            return "the cursor should be at row " + std::to_string(want.row) + " column " +
                   std::to_string(want.col);
    }
    return "";
}

}  // namespace wenx::bench
