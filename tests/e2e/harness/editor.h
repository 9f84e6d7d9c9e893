// What the end-to-end tests of the editor share: the programs they run, the rows of an 80x24
// screen, and a fixture that starts the editor on a file of the test directory and saves it.
#pragma once

#include <string>
#include <vector>

#include "harness/harness.h"

namespace wenx::e2e {

// A program under test, named for the test's parameter.
struct Program {
    const char* name;
    const char* path;
};
// The two termcap programs, which most tests run alike.
inline const Program termcap_programs[] = {{"fw", WENX_FW_PROGRAM}, {"dos", WENX_DOS_PROGRAM}};
std::string program_name(const ::testing::TestParamInfo<Program>& info);

// The last two rows of an 80x24 screen.
inline constexpr int mode_row = 22;
inline constexpr int message_row = 23;

// Rows 0, 1, ... show `expected`, trimmed.
::testing::AssertionResult wait_rows(Session& s, const std::vector<std::string>& expected);
::testing::AssertionResult wait_cursor(Session& s, Pos where);
// Runs a command by name through ESC X.
void named(Session& s, const std::string& command);

class EditorTest : public E2eTest {
  protected:
    // The program run in the test directory with `args`, on the fixed test clock.
    Options editor_options(const char* program, const std::vector<std::string>& args = {},
                           const char* term = "xterm-256color") const;
    // The program on "a.txt" holding `text`, once it has read it.
    Session& edit_text(const char* program, const std::string& text);
    // Saves "a.txt" with C-X C-S and returns the bytes on disk.
    std::string save_text(Session& s);
};

}  // namespace wenx::e2e
