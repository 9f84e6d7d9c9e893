// Child processes through the real programs: a shell command's output in a
// window of its own (the child on the terminal's cooked settings, the editor
// raw again afterwards), typeout, a region filtered through sort and yanked
// back, compile-it's error window and stepping, the "-p" start-up option,
// and the pipe files removed when the editor is ended while a child runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

namespace fs = std::filesystem;

// Runs each program of termcap_programs in a terminal, types commands at it and checks three
// things: the screen, the files in the test directory and what is left in its temporary directory.
// A test starts a session with the options from editor(), waits for the start-up or file message,
// and only then sends keys; answer() replies to the prompts. Single rows and whole screens are
// read at once, without waiting, so these reads follow a wait for text that shows the step is
// done. An empty tmp_listing() at the end means that no pipe file was left behind.
class Processes : public EditorTest, public ::testing::WithParamInterface<Program> {
  protected:
    Options editor(const std::vector<std::string>& args = {}) {
        return editor_options(GetParam().path, args, "xterm");
    }
    std::vector<std::string> tmp_listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.tmp()))
            names.push_back(e.path().filename().string());
        // Directory iteration has no specified order; sorting lets the result be compared with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Answers a prompt with text typed as it stands, then Return.
    static void answer(Session& s, const std::string& text) {
        // keys() reads its string as key names parted by blanks, so a command holding blanks and
        // quotes has to go through send().
        s.send(text);
        s.keys("RET");
    }
};

TEST_P(Processes, ShellCommandShowsItsOutputInAnotherWindow) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row_contains(message_row, "Wenx (4.8c)"));
    s.keys("C-X !");
    ASSERT_TRUE(s.wait_row_contains(message_row, ": shell-command"));
    answer(s, "printf 'one\\ntwo\\n'; echo oops >&2; exit 1");
    ASSERT_TRUE(s.wait_row(message_row, "[printf 'one\\ntwo\\n'; echo oops >&2; exit 1: exited (1)]"));
    // The message line is drawn before the windows' rows.
    ASSERT_TRUE(s.wait_until("the output's window", [](const Screen& screen) {
        return screen.contains("Buffer: printf") && screen.contains("oops");
    }));
    Screen sc = s.screen();
    auto one = sc.find("one");
    ASSERT_TRUE(one) << sc.dump();
    EXPECT_EQ(sc.row(one->row + 1), "two");
    EXPECT_EQ(sc.row(one->row + 2), "oops");
    EXPECT_TRUE(sc.contains("Buffer: printf")) << sc.dump();
    EXPECT_TRUE(sc.contains("Buffer: Main")) << "the window it started in stays";
    EXPECT_LT(sc.cursor().row, one->row) << "and is current";
    EXPECT_EQ(tmp_listing(), std::vector<std::string>{}) << "no pipe file left";
}

TEST_P(Processes, TheChildHasTheCookedTerminalAndTheEditorIsRawAgain) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row_contains(message_row, "Wenx (4.8c)"));
    s.keys("C-X !");
    answer(s, "stty -a");
    ASSERT_TRUE(s.wait_row(message_row, "[stty -a: completed successfully]"));
    // stty prints "icanon" when the mode is on and "-icanon" when it is off; the leading blank in
    // the pattern keeps the second form from matching.
    EXPECT_TRUE(s.wait_text(" icanon ")) << "the child saw the cooked settings";
    EXPECT_FALSE(s.screen().contains("-icanon"));
    termios now = s.current_termios();
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), 0u) << "the editor is raw again";
    s.keys("C-X C-C");
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(s.exit_status(), ExitStatus::exited(0));
    EXPECT_TRUE(same_termios(s.initial_termios(), s.current_termios()));
}

TEST_P(Processes, ShellCommandWithTypeout) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row_contains(message_row, "Wenx (4.8c)"));
    named(s, "shell-command-with-typeout");
    answer(s, "printf 'l1\\nl2\\n'");
    // The dashes are the lowest row of the typeout, so waiting for them allows rows 0 to 4 to be
    // read directly: the start-up line, two lines of output, a blank and the status.
    ASSERT_TRUE(s.wait_row(5, "----------"));
    EXPECT_EQ(s.row(0), "Starting up...");
    EXPECT_EQ(s.row(1), "l1");
    EXPECT_EQ(s.row(2), "l2");
    EXPECT_EQ(s.row(3), "");
    EXPECT_EQ(s.row(4), "[printf 'l1\\nl2\\n': completed successfully]");
    s.keys("SPC");
    ASSERT_TRUE(s.wait_row(0, ""));
    EXPECT_TRUE(s.wait_row_contains(22, "Buffer: Main"));
}

TEST_P(Processes, FilterRegionThroughSort) {
    dir.write_file("list.txt", "pear\napple\nfig\n");
    Session& s = start(editor({"list.txt"}));
    ASSERT_TRUE(s.wait_row_contains(message_row, "\"list.txt\" 3 lines"));
    // The mark is set where the cursor stands after loading, at the start of the text, so going to
    // the end makes all three lines the region.
    named(s, "set-mark");
    s.keys("M->");
    named(s, "filter-region");
    ASSERT_TRUE(s.wait_row_contains(message_row, ": filter-region (through command)"));
    answer(s, "sort");
    ASSERT_TRUE(s.wait_row(message_row, "[sort: completed successfully]"));
    // The rows may come after the message when keys are pending meanwhile.
    EXPECT_TRUE(s.wait_row(0, "apple"));
    EXPECT_TRUE(s.wait_row(1, "fig"));
    EXPECT_TRUE(s.wait_row(2, "pear"));
    s.keys("C-X C-S");
    ASSERT_TRUE(s.wait_row_contains(message_row, "\"list.txt\" "));
    EXPECT_EQ(dir.read_file("list.txt"), "apple\r\nfig\r\npear\r\n");
    // The old text is in the kill ring.
    s.keys("C-Y");
    // The yank goes in after the sorted lines on rows 0 to 2, so the old order pear, apple, fig
    // fills rows 3 to 5; its last row is awaited first.
    ASSERT_TRUE(s.wait_row(5, "fig"));
    EXPECT_EQ(s.row(3), "pear");
    EXPECT_EQ(s.row(4), "apple");
    EXPECT_EQ(tmp_listing(), std::vector<std::string>{});
}

// A Scratch buffer is asked about before the output goes in; the question
// is shown, and No leaves the region killed and nothing inserted.
TEST_P(Processes, FilterRegionInAScratchBufferAsksFirst) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row_contains(message_row, "Wenx (4.8c)"));
    // With this variable on, the buffer list goes into a buffer with a window of its own, which
    // gives the test a Scratch buffer to filter.
    named(s, "set");
    s.keys("send-typeout-to-buffer RET on RET");
    s.keys("C-X C-B");
    ASSERT_TRUE(s.wait_text("Buffer: Buffer list"));
    s.keys("C-X N");
    named(s, "set-mark");
    s.keys("M->");
    named(s, "filter-region");
    answer(s, "sort");
    ASSERT_TRUE(s.wait_row_contains(message_row, "Over-write buffer Buffer list?"));
    s.keys("n RET");
    // No message follows the refusal, so the cursor leaving the message row is the sign that the
    // question is over.
    ASSERT_TRUE(s.wait_until("the question to end", [](const Screen& sc) {
        return sc.cursor().row != message_row;
    }));
    EXPECT_FALSE(s.screen().contains("NO Lines Type")) << "the region was killed";
    EXPECT_EQ(tmp_listing(), std::vector<std::string>{});
    s.keys("C-Y");
    EXPECT_TRUE(s.wait_text("NO Lines Type"));
}

// 24 screen lines and error-window-size 20: the error window has 4 text rows.
TEST_P(Processes, CompileItShowsTheFirstErrorAndSteps) {
    std::string source;
    for (int i = 1; i <= 30; ++i) source += "line " + std::to_string(i) + "\n";
    dir.write_file("a.c", source);
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row_contains(message_row, "Wenx (4.8c)"));
    s.keys("C-U C-X C-E");
    ASSERT_TRUE(s.wait_row_contains(message_row, "Compilation command:"));
    // The command prints the error lines itself, so no compiler is needed. "Compiling" names no
    // file and line, and the first error, not that line, must head the error window on row 18.
    answer(s, "printf 'Compiling\\na.c:3: oops\\na.c:25: worse\\n'; exit 2");
    ASSERT_TRUE(s.wait_until("the first error", [](const Screen& sc) {
        return sc.row(18) == "a.c:3: oops" && sc.row(2) == "line 3";
    }));
    Screen sc = s.screen();
    EXPECT_EQ(sc.row(19), "a.c:25: worse");
    EXPECT_TRUE(sc.row(22).find("Buffer: printf") != std::string::npos) << sc.dump();
    EXPECT_TRUE(sc.row(17).find("Buffer: a.c") != std::string::npos) << sc.dump();
    EXPECT_EQ(sc.cursor(), (Pos{2, 0}));

    s.keys("C-X C-N");
    ASSERT_TRUE(s.wait_row(18, "a.c:25: worse"));
    ASSERT_TRUE(s.wait_until("line 25 under the cursor", [](const Screen& sc) {
        return sc.row(sc.cursor().row) == "line 25" && sc.cursor().col == 0;
    }));
    s.keys("C-X C-N");
    ASSERT_TRUE(s.wait_row(message_row, "You're at the last error."));
    // The failed step left the last error current, so a single step back reaches the first one.
    s.keys("C-X C-P");
    ASSERT_TRUE(s.wait_row(18, "a.c:3: oops"));
    EXPECT_EQ(tmp_listing(), std::vector<std::string>{});
}

TEST_P(Processes, TheParseOptionShowsTheFirstError) {
    dir.write_file("a.c", "int a;\nint b\nint c;\n");
    dir.write_file("errs.txt", "a.c:2: missing ';'\n");
    Session& s = start(editor({"-p", "errs.txt"}));
    ASSERT_TRUE(s.wait_until("the error and its line", [](const Screen& sc) {
        return sc.row(0) == "a.c:2: missing ';'" && sc.row(6) == "int b";
    }));
    Screen sc = s.screen();
    EXPECT_TRUE(sc.row(4).find("Buffer: errs.txt") != std::string::npos) << sc.dump();
    EXPECT_EQ(sc.cursor(), (Pos{6, 0}));
}

TEST_P(Processes, EndingTheEditorWhileAChildRunsRemovesThePipeFile) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row_contains(message_row, "Wenx (4.8c)"));
    s.keys("C-X !");
    // The child shows on the terminal that it runs: the pipe file exists.
    // Its word is spelled apart in the command, which the prompt shows too.
    answer(s, "printf sta''rted >/dev/tty; sleep 2");
    ASSERT_TRUE(s.wait_text("started"));
    ASSERT_EQ(tmp_listing(), std::vector<std::string>{"Wenx-O"});
    ASSERT_TRUE(s.signal(SIGTERM));
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(tmp_listing(), std::vector<std::string>{});
    EXPECT_TRUE(same_termios(s.initial_termios(), s.current_termios()));
}

INSTANTIATE_TEST_SUITE_P(Programs, Processes, ::testing::ValuesIn(termcap_programs),
                         program_name);

}  // namespace
}  // namespace wenx::e2e
