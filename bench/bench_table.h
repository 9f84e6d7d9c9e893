// The fairness table of the editor benchmark: which keys each editor is given for each
// operation and what its screen must show afterwards, read from bench/keys.tsv.
//
// Invariants kept here alone:
// - Every figure the benchmark reports comes from keys written in keys.tsv; nothing in the
//   driver substitutes other keys for an editor.  An operation the table marks "n/a" (or leaves
//   out) for an editor is reported "n/a", never approximated.
// - Counts and positions in the table are integer expressions over the run's variables (rows,
//   cols, mid, last, ...), evaluated only here; an unknown name or a malformed expression is an
//   error naming the table line, never a silent zero.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wenx::bench {

// The values a table expression may name.
using Variables = std::map<std::string, long>;

// Evaluates + - * / and parentheses over integers and variables.  Throws std::runtime_error.
long evaluate(const std::string& expression, const Variables& vars);

// What the screen must show after a step.  Positions are 1-based buffer lines and 0-based
// columns; a line one past the buffer's last is the empty line some editors show after a final
// newline.
struct Expect {
    std::optional<std::string> top;     // line shown on the first text row
    std::optional<std::string> bottom;  // line ending on the last text row (top derived)
    std::optional<std::string> line;    // point's line
    std::optional<std::string> col;     // point's column
    // The window followed point down line by line, keeping the layout's
    // margin of rows below it (top derived).
    bool follow = false;
    // The window went this many pages forward from the first line, each
    // keeping the layout's overlap, and point stands the margin's rows below
    // the top (top and line derived).
    std::optional<std::string> pages;
    bool exit = false;  // the program has ended
};

// One step of an operation: its keys in the harness's notation (repetitions and $names
// expanded when the run's variables are known) and what the screen shows after them.
struct Step {
    std::string keys;
    Expect expect;
};

// An editor's row for one operation.
struct Entry {
    bool available = false;  // false: "n/a" in the table
    std::string setup;       // keys that reach the stated start, not counted
    std::vector<Step> steps;
};

// How an editor lays its text rows out.
struct Layout {
    std::string first = "0";  // first text row, an expression
    std::string last;         // last text row, an expression
    bool wrap = false;        // long lines continue on the next rows; else cut at the edge
    // A display of its own size (the PC's 80x25), shown in the top left corner of a terminal
    // at least that large; 0 when the editor takes the terminal's size.
    int display_cols = 0, display_rows = 0;
    // The rows the editor keeps between point and the window's edges when it scrolls, and the
    // lines a page forward keeps of the page before.
    int margin = 0, overlap = 0;
};

class KeyTable {
  public:
    // Reads the table; throws std::runtime_error naming the file and line of a fault.
    static KeyTable load(const std::string& path);

    // The editor's row, looked up by its own name, then by its family (the part before '-':
    // "wenx" for wenx-fw); nullopt when neither has one.
    std::optional<Entry> entry(const std::string& editor, const std::string& operation) const;
    std::optional<Layout> layout(const std::string& editor) const;

  private:
    std::map<std::pair<std::string, std::string>, Entry> entries_;
    std::map<std::string, Layout> layouts_;
};

// Expands a key notation of the table into the harness's: "KEY*EXPR" is KEY repeated, and the
// tokens $name are replaced by `texts` (each character of the text one key; a blank is SPC).
std::string expand_keys(const std::string& keys, const Variables& vars,
                        const std::map<std::string, std::string>& texts);

}  // namespace wenx::bench
