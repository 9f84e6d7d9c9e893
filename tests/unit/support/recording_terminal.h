// A recording terminal for unit tests: the bytes the editor sent to the
// scripted console are fed into a terminal emulator (libvterm), which then
// answers what a user would see: the text of a row, a cell's character and
// standout, the cursor.
#pragma once

#include <string>

struct VTerm;
struct VTermScreen;

namespace wenx::test {

class RecordingTerminal {
  public:
    RecordingTerminal(int rows, int columns);
    ~RecordingTerminal();
    RecordingTerminal(const RecordingTerminal&) = delete;
    RecordingTerminal& operator=(const RecordingTerminal&) = delete;

    // Feeds bytes as the terminal receives them (7-bit, no line-end
    // translation: a line feed only moves down).
    void feed(const std::string& bytes);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // The row's characters, every column, blanks included.
    std::string row(int r) const;
    // The row without its trailing blanks.
    std::string row_text(int r) const;
    char cell(int r, int c) const;
    // Shown in standout (reverse video).
    bool standout(int r, int c) const;
    int cursor_row() const;
    int cursor_column() const;

  private:
    int rows_;
    int columns_;
    VTerm* vt_;
    VTermScreen* screen_;
};

}  // namespace wenx::test
