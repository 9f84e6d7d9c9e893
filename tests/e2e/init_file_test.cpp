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

}  // namespace
}  // namespace wenx::e2e
