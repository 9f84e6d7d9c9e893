/*
 * Starts the editor on a file of the test directory under a fixed clock, waits until the screen
 * shows that file, and later saves it and returns the bytes on disk. The free functions wait for
 * rows or the cursor and run a command by its name.
 */
#include "harness/editor.h"

namespace wenx::e2e {

std::string program_name(const ::testing::TestParamInfo<Program>& info) {
    return info.param.name;
}

::testing::AssertionResult wait_rows(Session& s, const std::vector<std::string>& expected) {
    // Rows are awaited one after another, each with a timeout of its own, so they need not have
    // matched at the same instant.
    for (std::size_t r = 0; r < expected.size(); ++r) {
        ::testing::AssertionResult ok = s.wait_row(static_cast<int>(r), expected[r]);
        if (!ok) return ok;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult wait_cursor(Session& s, Pos where) {
    return s.wait_until(
        "cursor at " + std::to_string(where.row) + "," + std::to_string(where.col),
        [&](const Screen& screen) { return screen.cursor() == where; });
}

void named(Session& s, const std::string& command) { s.keys("M-x " + command + " RET"); }

Options EditorTest::editor_options(const char* program, const std::vector<std::string>& args,
                                   const char* term) const {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    Options o = dir.options(argv);
    o.term = term;
    o.env.push_back({"WENX_TEST_CLOCK", "2026-12-27 10:00:00"});
    return o;
}

Session& EditorTest::edit_text(const char* program, const std::string& text) {
    dir.write_file("a.txt", text);
    Session& s = start(editor_options(program, {"a.txt"}));
    // EXPECT records a failure without leaving the function, so the caller gets its Session either
    // way.
    EXPECT_TRUE(s.wait_row_contains(mode_row, "Buffer: a.txt"));
    EXPECT_TRUE(s.wait_row_contains(message_row, "\"a.txt\""));
    return s;
}

std::string EditorTest::save_text(Session& s) {
    s.keys("C-X C-S");
    EXPECT_TRUE(s.wait_row_contains(mode_row, "\"a.txt\" -"));
    return dir.read_file("a.txt");
}

}  // namespace wenx::e2e
