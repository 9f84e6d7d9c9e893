// Start-up, the command loop's way out, keys as the consoles deliver them, and
// the terminal given back as it was found, in the real programs.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

int files_in(const std::filesystem::path& directory) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        (void)entry;
        ++n;
    }
    return n;
}

class StartUp : public EditorTest, public ::testing::WithParamInterface<Program> {
protected:
    Options editor(const std::vector<std::string>& args = {}) {
        return editor_options(GetParam().path, args);
    }

    // The files the editor left in its TMP directory.
    int files_left_in_tmp() const { return files_in(dir.tmp()); }
};

TEST_P(StartUp, ShowsTheVersionAndTheEmptyMainBuffer) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row(23, "Wenx (4.8c)"));
    ASSERT_TRUE(s.wait_row_contains(22, "WENX (Text)   Buffer: Main  \"[No file]\""));
    EXPECT_TRUE(s.wait_row_contains(22, "(10:00)"));
    EXPECT_EQ(s.cursor(), (Pos{0, 0}));
    // The first key clears the message (C-C is unbound: it rings the bell and
    // clears the message line).
    s.keys("C-C");
    EXPECT_TRUE(s.wait_row(23, ""));
}

TEST_P(StartUp, LeavingEndsWithStatusZeroAndGivesTheTerminalBack) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row(23, "Wenx (4.8c)"));
    s.keys("C-X C-C");
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(s.exit_status(), ExitStatus::exited(0));
    EXPECT_TRUE(same_termios(s.initial_termios(), s.current_termios()));
    EXPECT_EQ(files_left_in_tmp(), 0);
}

// Standard output redirected away from the terminal: the keyboard is still
// the terminal, raw (no echo, C-C a key), the screen output goes where it was
// sent, and C-X C-C leaves with status 0.  The output is passed on by tee so
// that the test can watch it.
TEST_P(StartUp, RedirectedOutputKeepsTheKeyboardRaw) {
    dir.write_file("a.txt", "text\n");
    std::string script =
        std::string("{ ") + GetParam().path + " a.txt; echo \"[exit $?]\" >&2; } | tee out.bin";
    Session& s = start(editor_options("/bin/sh", {"-c", script}));
    ASSERT_TRUE(s.wait_row_contains(mode_row, "Buffer: a.txt"));
    s.keys("X");
    ASSERT_TRUE(s.wait_row(0, "Xtext"));
    // C-C is the key 3 (unbound: the bell), not a signal to the pipeline.
    Mark before = s.mark();
    s.keys("C-C");
    ASSERT_TRUE(s.wait_output("\a", before));
    s.keys("C-X C-S");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "\"a.txt\" -"));
    s.keys("C-X C-C");
    ASSERT_TRUE(s.wait_text("[exit 0]"));
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(dir.read_file("a.txt"), "Xtext\r\n");
    EXPECT_NE(dir.read_file("out.bin").find("Buffer: a.txt"), std::string::npos);
    EXPECT_EQ(s.output().find("X\r\n"), std::string::npos) << "no key was echoed";
    EXPECT_TRUE(same_termios(s.initial_termios(), s.current_termios()));
}

TEST_P(StartUp, UnboundKeys) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row(23, "Wenx (4.8c)"));
    // After a prefix key the keys typed so far are named in the message.
    Mark before = s.mark();
    s.keys("ESC h");
    ASSERT_TRUE(s.wait_row(23, "[ESC h unbound]"));
    EXPECT_NE(s.output_since(before).find('\a'), std::string::npos) << "the bell rang";
    s.keys("C-X C-Q");
    ASSERT_TRUE(s.wait_row(23, "[C-X C-Q unbound]"));
    // In the main keymap an unbound key only rings the bell.
    before = s.mark();
    s.keys("C-C");
    ASSERT_TRUE(s.wait_row(23, ""));
    ASSERT_TRUE(s.wait_output("\a", before));
    // The abort key after a prefix.
    s.keys("ESC C-G");
    ASSERT_TRUE(s.wait_row(23, "[Aborted]"));
}

TEST_P(StartUp, SignalKeysAreKeys) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row(23, "Wenx (4.8c)"));
    // Ctrl-C, C-S, C-Q, C-Z and C-\ reach the editor as keys: nothing stops,
    // suspends or kills it.  C-\ and C-S start a search and C-Q a quoted
    // insertion, so each is followed by the abort key.
    for (const char* key : {"C-C", "C-Z", "C-\\ C-G", "C-S C-G", "C-Q C-G"}) {
        s.keys(key);
        ASSERT_TRUE(s.wait_quiet());
        EXPECT_TRUE(s.running()) << key;
    }
    // The quoted C-G went into the buffer, so leaving asks first.
    s.keys("C-X C-C");
    ASSERT_TRUE(s.wait_row(23, "Some buffers haven't been saved; leave anyway?"));
    s.keys("y RET");
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(s.exit_status(), ExitStatus::exited(0));
}

TEST_P(StartUp, LeavingWithAModifiedBufferAsksFirst) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row(23, "Wenx (4.8c)"));
    s.keys("a b c");
    ASSERT_TRUE(s.wait_row(0, "abc"));
    // Anything but Y keeps editing: an empty answer, a no, another word.
    for (const char* answer : {"RET", "n RET", "maybe RET"}) {
        s.keys("C-X C-C");
        ASSERT_TRUE(s.wait_row(23, "Some buffers haven't been saved; leave anyway?"));
        ASSERT_TRUE(s.keys_paced(answer));
        ASSERT_TRUE(s.wait_row(23, "")) << answer;
        EXPECT_TRUE(s.running()) << answer;
    }
    s.keys("d");
    ASSERT_TRUE(s.wait_row(0, "abcd")) << "still editing";
    s.keys("C-X C-C");
    ASSERT_TRUE(s.wait_row(23, "Some buffers haven't been saved; leave anyway?"));
    ASSERT_TRUE(s.keys_paced("Y RET"));
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(s.exit_status(), ExitStatus::exited(0));
    EXPECT_EQ(files_left_in_tmp(), 0);
}

TEST_P(StartUp, NumericArgumentsGiveTheirCounts) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row(23, "Wenx (4.8c)"));
    struct Case {
        const char* keys;
        std::string row;
    };
    const Case cases[] = {
        {"ESC 1 2 x", std::string(12, 'x')},
        {"C-U ESC 5 y", std::string(45, 'y')},
        {"C-U C-U C-U z", std::string(64, 'z')},
        {"ESC 5 C-G q", "q"},
    };
    for (const Case& c : cases) {
        s.keys(c.keys);
        ASSERT_TRUE(s.wait_row(0, c.row)) << c.keys;
        s.keys("C-A C-K");
        ASSERT_TRUE(s.wait_row(0, "")) << c.keys;
    }
}

TEST_P(StartUp, TwoWindowsForTwoFiles) {
    dir.write_file("a.c", "alpha\n");
    dir.write_file("b.c", "beta\n");
    Session& s = start(editor({"-w", "a.c", "b.c"}));
    ASSERT_TRUE(s.wait_text("Buffer: a.c"));
    ASSERT_TRUE(s.wait_text("Buffer: b.c"));
    Screen screen = s.screen();
    // The 23 window rows split in two: 12 rows (text rows 0-10, the mode line
    // on 11) and 11 rows (text rows 12-21, the mode line on 22); the second
    // window is current.
    EXPECT_EQ(screen.row(0), "alpha");
    EXPECT_NE(screen.row(11).find("Buffer: a.c"), std::string::npos) << screen.dump();
    EXPECT_EQ(screen.row(12), "beta");
    EXPECT_NE(screen.row(22).find("Buffer: b.c"), std::string::npos) << screen.dump();
    EXPECT_EQ(s.cursor(), (Pos{12, 0}));
}

TEST_P(StartUp, StartsAtTheLineGiven) {
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\n";
    dir.write_file("a.c", text);
    Session& s = start(editor({"+5", "a.c"}));
    ASSERT_TRUE(s.wait_text("Buffer: a.c"));
    ASSERT_TRUE(s.wait_until("the cursor on line 5", [](const Screen& sc) {
        Pos c = sc.cursor();
        return sc.row(c.row) == "line 5" && c.col == 0;
    }));
}

TEST_P(StartUp, AFileGivenALineAfterTheWindowsAreUsedUpIsShownWhereTypingGoes) {
    dir.write_file("a.c", "a1\na2\n");
    dir.write_file("b.c", "b1\nb2\n");
    dir.write_file("c.c", "c1\nc2\n");
    struct Case {
        std::vector<std::string> args;
        int c_row;  // where c.c's second line is shown
        int c_mode_row;
    };
    const Case cases[] = {
        {{"a.c", "+2", "c.c"}, 1, mode_row},
        {{"-w", "a.c", "b.c", "+2", "c.c"}, 13, mode_row},
    };
    for (const Case& c : cases) {
        Session& s = start(editor(c.args));
        ASSERT_TRUE(s.wait_row_contains(c.c_mode_row, "Buffer: c.c"));
        ASSERT_TRUE(wait_cursor(s, Pos{c.c_row, 0}));
        s.keys("Z C-X C-S");
        // The message of the write, one character more than the read's.
        ASSERT_TRUE(s.wait_row_contains(message_row, "2 lines, 7 characters."));
        EXPECT_TRUE(s.wait_row(c.c_row, "Zc2"));
        EXPECT_EQ(dir.read_file("c.c"), "c1\r\nZc2\r\n");
        EXPECT_EQ(dir.read_file("a.c"), "a1\na2\n");
        s.keys("C-X C-C");
        ASSERT_TRUE(s.wait_exit());
        dir.write_file("c.c", "c1\nc2\n");
    }
}

// Past 32,767 nothing wraps: the counts of a read and a save, +N, the answer
// to goto-line's "Line: " and a buffer number.
TEST_P(StartUp, LineNumbersAndCountsPast32767) {
    std::string text;
    for (int i = 1; i <= 40000; ++i) text += std::to_string(i) + "\n";
    dir.write_file("n.txt", text);
    Session& s = start(editor({"+39000", "n.txt"}));
    ASSERT_TRUE(s.wait_row(message_row, "\"n.txt\" 40000 lines, 228894 characters."));
    auto on_line = [&s](const std::string& line) {
        return s.wait_until("the cursor at the start of " + line, [line](const Screen& sc) {
            return sc.row(sc.cursor().row) == line && sc.cursor().col == 0;
        });
    };
    ASSERT_TRUE(on_line("39000"));
    named(s, "goto-line");
    ASSERT_TRUE(s.wait_row(message_row, "Line:"));
    s.keys("39999 RET");
    ASSERT_TRUE(on_line("39999"));
    s.keys("x C-X C-S");
    ASSERT_TRUE(s.wait_row(message_row, "\"n.txt\" 40000 lines, 228895 characters."));
    s.keys("C-X b 65537 RET");
    EXPECT_TRUE(s.wait_row_contains(mode_row, "Buffer: 65537")) << "a new buffer, not Main";
}

TEST_P(StartUp, PauseRunsTheShellAndComesBack) {
    Options o = editor();
    o.env.push_back({"COMSPEC", "/bin/sh"});
    o.env.push_back({"PS1", "child$ "});
    Session& s = start(o);
    ASSERT_TRUE(s.wait_row(23, "Wenx (4.8c)"));
    s.keys("a b c ESC x pause-wenx RET");
    ASSERT_TRUE(s.wait_text("child$"));
    // The shell has the terminal in its normal mode; Ctrl-C there reaches
    // the shell, never the editor.
    s.keys("C-C");
    ASSERT_TRUE(s.wait_until("the shell's next prompt", [](const Screen& sc) {
        for (int r = 1; r < sc.rows(); ++r)
            if (sc.row(r).rfind("child$", 0) == 0) return true;
        return false;
    }));
    s.send("echo back; exit\r");
    ASSERT_TRUE(s.wait_row(0, "abc"));
    ASSERT_TRUE(s.wait_row_contains(22, "Buffer: Main"));
    EXPECT_TRUE(s.running());
    s.keys("d");
    ASSERT_TRUE(s.wait_row(0, "abcd")) << "raw again: a key is a key";
}

TEST_P(StartUp, PauseWithAShellThatCannotStart) {
    Options o = editor();
    o.env.push_back({"COMSPEC", "/no/such/shell"});
    Session& s = start(o);
    ASSERT_TRUE(s.wait_row(23, "Wenx (4.8c)"));
    s.keys("ESC x push-shell RET");
    ASSERT_TRUE(s.wait_row(23, "[Spawn failed]"));
    ASSERT_TRUE(s.wait_row_contains(22, "Buffer: Main"));
}

TEST_P(StartUp, EndOfInputEndsTheEditorCleanly) {
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row(23, "Wenx (4.8c)"));
    s.hang_up();
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(s.exit_status(), ExitStatus::exited(1));
    EXPECT_EQ(files_left_in_tmp(), 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, StartUp, ::testing::ValuesIn(termcap_programs),
                         program_name);

// The signals that end the editor, in all three programs: each gives the
// terminal back as it was found, removes the temporary line store and ends
// with status 1, as a fatal end.
class EndingSignals : public EditorTest, public ::testing::WithParamInterface<Program> {
protected:
    int files_left_in_tmp() const { return files_in(dir.tmp()); }
};

const Program all_programs[] = {
    {"fw", WENX_FW_PROGRAM}, {"dos", WENX_DOS_PROGRAM}, {"pc", WENX_PC_PROGRAM}};

TEST_P(EndingSignals, GiveTheTerminalBackAndRemoveTheTemporaryFile) {
    // Larger than the block cache, so that the line store is on disk.
    std::string text;
    for (int i = 1; i <= 3000; ++i) text += "line " + std::to_string(i) + " of the big file\n";
    dir.write_file("big.txt", text);
    const struct {
        int number;
        const char* name;
    } signals[] = {
        {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"},     {SIGUSR1, "SIGUSR1"},
        {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},
        {SIGXCPU, "SIGXCPU"}, {SIGPOLL, "SIGPOLL"}, {SIGPWR, "SIGPWR"},
    };
    for (const auto& sig : signals) {
        Options o = editor_options(GetParam().path, {"big.txt"});
        o.rows = 25;
        Session& s = start(o);
        ASSERT_TRUE(s.wait_row(0, "line 1 of the big file")) << sig.name;
        ASSERT_TRUE(s.wait_text("big.txt")) << sig.name;
        ASSERT_GE(files_left_in_tmp(), 1) << sig.name << ": the line store is on disk";
        termios before = s.initial_termios();
        EXPECT_TRUE(s.signal(sig.number));
        ASSERT_TRUE(s.wait_exit()) << sig.name;
        EXPECT_EQ(s.exit_status(), ExitStatus::exited(1)) << sig.name << ": a fatal end";
        EXPECT_TRUE(same_termios(before, s.current_termios())) << sig.name;
        EXPECT_EQ(files_left_in_tmp(), 0) << sig.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, EndingSignals, ::testing::ValuesIn(all_programs), program_name);

class Consoles : public EditorTest {
protected:
    Options editor(const char* program) { return editor_options(program); }
};

TEST_F(Consoles, DosDeliversTheNulKeyAndFirmwareNever) {
    Session& dos = start(editor(WENX_DOS_PROGRAM));
    ASSERT_TRUE(dos.wait_row(23, "Wenx (4.8c)"));
    dos.send(std::string(1, '\0'));
    EXPECT_TRUE(dos.wait_row(23, "[Point pushed]"));

    Session& fw = start(editor(WENX_FW_PROGRAM));
    ASSERT_TRUE(fw.wait_row(23, "Wenx (4.8c)"));
    // The NUL is swallowed by the firmware; the next key is the one read.
    fw.send(std::string(1, '\0'));
    fw.keys("ESC h");
    ASSERT_TRUE(fw.wait_row(23, "[ESC h unbound]"));
}

TEST_F(Consoles, CursorKeysArriveAsTheBytesTheTerminalSends) {
    // Both consoles hand on the terminal's bytes unchanged: the up-arrow's
    // ESC [ A is ESC [ (backward-paragraph, which finds nothing before the
    // start of an empty buffer and leaves the point there) and then the
    // letter A.
    for (const char* program : {WENX_FW_PROGRAM, WENX_DOS_PROGRAM}) {
        Session& s = start(editor(program));
        ASSERT_TRUE(s.wait_row(23, "Wenx (4.8c)"));
        s.send("\x1b[A");
        ASSERT_TRUE(s.wait_row(0, "A")) << program;
        EXPECT_TRUE(s.wait_until("the cursor after the A", [](const Screen& screen) {
            return screen.cursor() == Pos{0, 1};
        })) << program;
        EXPECT_TRUE(s.wait_row(23, "")) << program;
    }
}

}  // namespace
}  // namespace wenx::e2e
