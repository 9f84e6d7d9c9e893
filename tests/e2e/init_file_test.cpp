// Init files at start-up in the running editors: WENXRC and then wenx.rc of
// the working directory, if/else/endif on a program's exit status, failed
// lines collected in "RC errors", and an if left open, which ends the start.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <vector>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

class InitFiles : public EditorTest, public ::testing::WithParamInterface<Program> {
  protected:
    Options editor() {
        Options o = editor_options(GetParam().path);
        o.env.push_back({"WENXRC", "my.rc"});
        return o;
    }
};

TEST_P(InitFiles, BothFilesAreReadAndErrorsAreCollected) {
    dir.write_file("my.rc",
                   "# the user's settings\n"
                   "if true\n"
                   "set mode-line [%b] one\n"
                   "else\n"
                   "set mode-line [%b] two\n"
                   "endif\n"
                   "set no-such-variable 1\n"
                   "bind-to-key exit-wenx ^Xq\n");
    dir.write_file("wenx.rc",
                   "if false\n"
                   "set mode-line [%b] three\n"
                   "endif\n"
                   "else\n");
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_row(message_row, "Wenx (4.8c)"));
    ASSERT_TRUE(s.wait_row_contains(mode_row, "[Main] one"));
    s.keys("C-X b RC TAB RET");
    ASSERT_TRUE(s.wait_row(0, "my.rc:7:set no-such-variable 1"));
    EXPECT_EQ(s.row(1), "        [\"no-such-variable\" unknown]");
    EXPECT_EQ(s.row(2), "wenx.rc:4:else  [Unexpected `else']");
    EXPECT_TRUE(s.wait_row_contains(mode_row, "[RC errors] one"));
    // The binding of the init file leaves; "RC errors" is not modified.
    s.keys("C-X q");
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(s.exit_status(), ExitStatus::exited(0));
}

TEST_P(InitFiles, AnIfLeftOpenEndsTheStart) {
    dir.write_file("my.rc", "if true\nset right-margin 60\n");
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_exit());
    EXPECT_NE(s.output().find("Ack! I can't deal with error \"[Missing endif]\" now."),
              std::string::npos)
        << s.output();
    EXPECT_EQ(s.exit_status(), ExitStatus::exited(1));
}

// A listing in wenx.rc pauses at its first page for a key, which the
// keyboard, raw already, takes unechoed and without a line end.
TEST_P(InitFiles, AListingWaitsForAKeyWithTheKeyboardRaw) {
    dir.write_file("wenx.rc", "describe-bindings\nset mode-line [%b] after\n");
    Session& s = start(editor());
    ASSERT_TRUE(s.wait_text("kill-region"));
    termios now = s.current_termios();
    EXPECT_EQ(now.c_lflag & (ECHO | ICANON), 0u) << "the keyboard is raw during the init file";
    s.keys("C-G");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "[Main] after")) << "the next line ran";
    EXPECT_TRUE(s.wait_row(message_row, "Wenx (4.8c)"));
    EXPECT_TRUE(s.wait_row(0, "")) << "no key echoed into the screen";
}

INSTANTIATE_TEST_SUITE_P(Programs, InitFiles, ::testing::ValuesIn(termcap_programs),
                         program_name);

// An auto-execute entry that fails, in each of the three programs on its own
// screen: a visit still names and reads the buffer, so a save keeps the file.
struct Screened {
    Program program;
    int rows;
};
const Screened every_program[] = {
    {{"fw", WENX_FW_PROGRAM}, 24}, {{"dos", WENX_DOS_PROGRAM}, 24}, {{"pc", WENX_PC_PROGRAM}, 25}};

class FailingAutoExecute : public EditorTest, public ::testing::WithParamInterface<Screened> {
  protected:
    Session& started(const std::string& rc, const std::vector<std::string>& args) {
        dir.write_file("wenx.rc", rc);
        dir.write_file("a.txt", "hello\n");
        Options o = editor_options(GetParam().program.path, args, "xterm");
        o.rows = GetParam().rows;
        return start(o);
    }
    int message_line() const { return GetParam().rows - 1; }
};

TEST_P(FailingAutoExecute, ABadPatternIsRefusedWhenAddedAndVisitsWork) {
    for (const char* bad : {".*\\.\\(", "[a-z", "x\\{", "\\)"}) {
        Session& s = started(std::string("auto-execute-command lisp-mode ") + bad + "\n", {"a.txt"});
        ASSERT_TRUE(s.wait_row(0, "hello")) << bad;
        ASSERT_TRUE(s.wait_row_contains(message_line(), "\"a.txt\" 1 lines")) << bad;
        s.keys("C-X C-F");
        ASSERT_TRUE(s.wait_row_contains(message_line(), ": find-file")) << bad;
        s.keys("a.txt RET new C-X C-S");
        ASSERT_TRUE(s.wait_row_contains(message_line(), "\"a.txt\" 1 lines, 9 characters."))
            << bad;
        EXPECT_EQ(dir.read_file("a.txt"), "newhello\r\n") << bad;
        s.keys("C-X b RC TAB RET");
        ASSERT_TRUE(s.wait_row(0, std::string("wenx.rc:1:auto-execute-command lisp-mode ") + bad))
            << bad;
        s.keys("C-X C-C");
        ASSERT_TRUE(s.wait_exit()) << bad;
    }
}

TEST_P(FailingAutoExecute, AnEntryAbortedDuringAVisitLetsTheVisitComplete) {
    Session& s = started("auto-execute-command set\n", {});
    ASSERT_TRUE(s.wait_row(message_line(), "Wenx (4.8c)"));
    s.keys("C-X C-F a.txt RET");
    ASSERT_TRUE(s.wait_row(message_line(), ": set"));
    s.keys("C-G");
    ASSERT_TRUE(s.wait_row(message_line(), "[Aborted]"));
    ASSERT_TRUE(s.wait_row(0, "hello"));
    s.keys("new C-X C-S");
    ASSERT_TRUE(s.wait_row_contains(message_line(), "\"a.txt\" 1 lines, 9 characters."));
    EXPECT_EQ(dir.read_file("a.txt"), "newhello\r\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, FailingAutoExecute, ::testing::ValuesIn(every_program),
                         [](const ::testing::TestParamInfo<Screened>& info) {
                             return std::string(info.param.program.name);
                         });

}  // namespace
}  // namespace wenx::e2e
