// The recording terminal: libvterm behind a small interface.
#include "support/recording_terminal.h"

#include <vterm.h>

namespace wenx::test {

RecordingTerminal::RecordingTerminal(int rows, int columns)
    : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
    // With UTF-8 off, each byte fed is taken as a character of its own. The screen belongs to vt_,
    // so the destructor frees only vt_.
    vterm_set_utf8(vt_, 0);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
}

RecordingTerminal::~RecordingTerminal() {
    vterm_free(vt_);
}

void RecordingTerminal::feed(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
}

// Gives one character for each cell: a cell with nothing in it reads as a space and one outside
// ASCII as '?', so a row is always columns_ long.
char RecordingTerminal::cell(int r, int c) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
    uint32_t ch = cell.chars[0];
    if (ch == 0) return ' ';
    return ch < 0x80 ? static_cast<char>(ch) : '?';
}

bool RecordingTerminal::standout(int r, int c) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
    return cell.attrs.reverse != 0;
}

std::string RecordingTerminal::row(int r) const {
    std::string out;
    for (int c = 0; c < columns_; ++c) out.push_back(cell(r, c));
    return out;
}

std::string RecordingTerminal::row_text(int r) const {
    std::string out = row(r);
    // On a blank row the search returns npos, and adding 1 wraps it to 0, so the whole row is
    // erased and the result is empty.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

int RecordingTerminal::cursor_row() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row;
}

int RecordingTerminal::cursor_column() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col;
}

}  // namespace wenx::test
