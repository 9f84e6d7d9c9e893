// What the README tells a new user of the termcap programs, in the running
// programs: its wenx.rc lines, run as the README shows them (the cursor keys
// move the point in both forms a terminal sends them in, and set-mark's key
// sets the mark that C-X C-X goes back to), and the things it warns of: the
// prompts' history holds only the command line's files, and a key typed at
// "--more--" runs as a command.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

// Every line of the README's indented blocks that binds a key, as the
// init-file lines they are.
std::string readme_wenx_rc() {
    std::ifstream in(std::string(WENX_SOURCE_DIR) + "/README.md");
    std::string line, rc;
    while (std::getline(in, line))
        if (line.rfind("    bind-to-key ", 0) == 0) rc += line.substr(4) + "\n";
    return rc;
}

class ReadmeKeys : public EditorTest, public ::testing::WithParamInterface<Program> {};

TEST_P(ReadmeKeys, WithoutTheLinesUpIsAnUnboundEscapeAndALetter) {
    Session& s = edit_text(GetParam().path, "one\n");
    s.send("\x1bOA");
    ASSERT_TRUE(s.wait_row(message_row, "[ESC O unbound]"));
    EXPECT_TRUE(s.wait_row(0, "Aone"));
}

TEST_P(ReadmeKeys, TheLinesMoveThePointAndSetTheMark) {
    std::string rc = readme_wenx_rc();
    ASSERT_NE(rc.find("bind-to-key ansi-codes ^[O\n"), std::string::npos) << rc;
    ASSERT_NE(rc.find("bind-to-key ansi-codes ^[[\n"), std::string::npos) << rc;
    ASSERT_NE(rc.find("bind-to-key set-mark ^C\n"), std::string::npos) << rc;
    dir.write_file("wenx.rc", rc);
    Session& s = edit_text(GetParam().path, "one\ntwo\nthree\n");
    // Down, Down, Right, Right as a terminal sends them after ks.
    s.send("\x1bOB");
    ASSERT_TRUE(wait_cursor(s, {1, 0}));
    s.send("\x1bOB\x1bOC\x1bOC");
    ASSERT_TRUE(wait_cursor(s, {2, 2}));
    s.keys("C-C");
    ASSERT_TRUE(s.wait_row(message_row, "[Point pushed]"));
    // Up and Left, then as a terminal that ignores ks sends them.
    s.send("\x1bOA\x1bOD");
    ASSERT_TRUE(wait_cursor(s, {1, 1}));
    s.send("\x1b[A");
    ASSERT_TRUE(wait_cursor(s, {0, 1}));
    s.send("\x1b[B\x1b[C\x1b[D\x1b[D");
    ASSERT_TRUE(wait_cursor(s, {1, 0}));
    // The mark stayed where C-C set it.
    s.keys("C-X C-X");
    ASSERT_TRUE(wait_cursor(s, {2, 2}));
    s.keys("C-X C-X");
    ASSERT_TRUE(wait_cursor(s, {1, 0}));
    EXPECT_TRUE(wait_rows(s, {"one", "two", "three"})) << "no key inserted a letter";
    EXPECT_TRUE(s.wait_row_contains(mode_row, "\"a.txt\" -")) << "nor changed the buffer";
}

TEST_P(ReadmeKeys, TheHistoryHoldsOnlyTheCommandLinesFiles) {
    Session& s = edit_text(GetParam().path, "one\n");
    s.keys("C-X C-F typed.txt RET");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "Buffer: typed.txt"));
    s.keys("C-X C-F");
    ASSERT_TRUE(s.wait_row(message_row, ": find-file (default typed.txt)"));
    s.keys("C-P");
    ASSERT_TRUE(s.wait_row(message_row, ": find-file (default typed.txt) a.txt"));
    s.keys("C-P");
    EXPECT_TRUE(s.wait_row(message_row, ": find-file (default typed.txt) a.txt"));
    s.keys("C-N");
    EXPECT_TRUE(s.wait_row(message_row, ": find-file (default typed.txt) a.txt"))
        << "the answer typed before is not in the history";
}

TEST_P(ReadmeKeys, AKeyTypedAtMoreRunsAsACommand) {
    std::vector<std::string> args;
    for (int i = 1; i <= 24; ++i) {
        args.push_back("f" + std::to_string(i) + ".txt");
        dir.write_file(args.back(), "text\n");
    }
    Session& s = start(editor_options(GetParam().path, args));
    ASSERT_TRUE(s.wait_row_contains(mode_row, "Buffer: f1.txt"));
    s.keys("C-X C-B");
    ASSERT_TRUE(s.wait_row(message_row, "--more--"));
    s.keys("x");
    ASSERT_TRUE(s.wait_row(0, "xtext")) << "the listing ended and x was typed";
    s.keys("C-X C-B");
    ASSERT_TRUE(s.wait_row(message_row, "--more--"));
    // DEL ends the listing and is dropped: it deletes nothing.
    s.keys("DEL");
    ASSERT_TRUE(s.wait_row(0, "xtext"));
    s.keys("y");
    EXPECT_TRUE(s.wait_row(0, "xytext"));
}

INSTANTIATE_TEST_SUITE_P(Programs, ReadmeKeys, ::testing::ValuesIn(termcap_programs),
                         program_name);

}  // namespace
}  // namespace wenx::e2e
