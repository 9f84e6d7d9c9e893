// The screen copy a test reads: text of rows, cells with their attributes, the cursor, and the
// dump a failing wait prints.  A Screen never changes after it is made; the Session takes a new
// one whenever a test asks.
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "harness/harness.h"

namespace wenx::e2e {

std::ostream& operator<<(std::ostream& os, const Pos& p) {
    return os << "(row " << p.row << ", col " << p.col << ")";
}

std::ostream& operator<<(std::ostream& os, const Colour& c) {
    switch (c.kind) {
        case Colour::Kind::standard:
            return os << "standard";
        case Colour::Kind::indexed:
            return os << "palette " << c.index;
        case Colour::Kind::rgb:
            return os << "rgb(" << int(c.red) << "," << int(c.green) << "," << int(c.blue) << ")";
    }
    return os;
}

Screen::Screen(int rows, int cols, std::vector<Cell> cells, Pos cursor)
    : rows_(rows), cols_(cols), cells_(std::move(cells)), cursor_(cursor) {}

std::string Screen::row(int r, Trim trim) const {
    if (r < 0 || r >= rows_) throw std::out_of_range("no row " + std::to_string(r));
    std::string text;
    for (int c = 0; c < cols_; ++c) text += cells_[r * cols_ + c].text;
    if (trim == Trim::yes) text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::string> Screen::lines(Trim trim) const {
    std::vector<std::string> all;
    for (int r = 0; r < rows_; ++r) all.push_back(row(r, trim));
    return all;
}

std::string Screen::text() const {
    std::string all;
    for (int r = 0; r < rows_; ++r) {
        if (r > 0) all += '\n';
        all += row(r);
    }
    return all;
}

bool Screen::contains(std::string_view s) const {
    return find(s).has_value();
}

std::optional<Pos> Screen::find(std::string_view s) const {
    for (int r = 0; r < rows_; ++r) {
        // Cell texts differ in length (UTF-8, wide characters), so map byte offsets to columns.
        std::string text;
        std::vector<int> col_at;
        for (int c = 0; c < cols_; ++c) {
            const std::string& t = cells_[r * cols_ + c].text;
            text += t;
            col_at.insert(col_at.end(), t.size(), c);
        }
        auto at = text.find(s);
        if (at != std::string::npos) return Pos{r, at < col_at.size() ? col_at[at] : cols_};
    }
    return std::nullopt;
}

const Cell& Screen::cell(int r, int c) const {
    if (r < 0 || r >= rows_ || c < 0 || c >= cols_)
        throw std::out_of_range("no cell at row " + std::to_string(r) + " col " +
                                std::to_string(c));
    return cells_[r * cols_ + c];
}

std::string Screen::dump() const {
    std::ostringstream os;
    os << "screen " << rows_ << "x" << cols_ << ", cursor at row " << cursor_.row << " col "
       << cursor_.col << "\n";
    for (int r = 0; r < rows_; ++r) {
        os.width(4);
        os << r << "|" << row(r) << "\n";
    }
    return os.str();
}

}  // namespace wenx::e2e
