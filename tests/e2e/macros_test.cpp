// Keyboard macros in the running editors: a definition shown in the mode
// line, playback with a count, a named macro written to a macro file and read
// back at the next start through WENXRC, and the question about unsaved
// macros when leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

class Macros : public EditorTest, public ::testing::WithParamInterface<Program> {
  protected:
    // The editor with its init file WENXRC in the test directory (empty
    // unless a test writes it), so that no file of the user's is read.
    Session& started(const std::string& rc = "empty.rc") {
        if (!dir.exists(rc)) dir.write_file(rc, "");
        Options o = editor_options(GetParam().path);
        o.env.push_back({"WENXRC", rc});
        Session& s = start(o);
        EXPECT_TRUE(s.wait_row(message_row, "Wenx (4.8c)"));
        return s;
    }
};

TEST_P(Macros, RecordRunNameWriteAndReadBack) {
    Session& s = started();
    s.keys("C-X (");
    ASSERT_TRUE(s.wait_row(message_row, "Defining..."));
    ASSERT_TRUE(s.wait_row_contains(mode_row, "Def"));
    s.keys("h i C-X )");
    ASSERT_TRUE(s.wait_row(message_row, "Keyboard macro defined."));
    ASSERT_TRUE(s.wait_until("the mode line without Def", [](const Screen& screen) {
        return screen.row(mode_row).find("Def") == std::string::npos;
    }));
    s.keys("C-U C-X e");
    ASSERT_TRUE(s.wait_row(0, "hihihihihi"));

    s.keys("M-x name-kbd-macro RET greet RET M-x write-macros-to-file RET macros.wm RET");
    ASSERT_TRUE(s.wait_until("the macro file", [this](const Screen&) {
        return dir.exists("macros.wm") && dir.read_file("macros.wm") == "define-macro greet hi\n";
    }));
    // The macros are saved: only the buffer question is asked.
    s.keys("C-X C-C");
    ASSERT_TRUE(s.wait_row(message_row, "Some buffers haven't been saved; leave anyway?"));
    s.keys("y RET");
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(s.exit_status(), ExitStatus::exited(0));

    // The next start reads the macro file as its init file.
    Session& again = started("macros.wm");
    again.keys("M-x execute-macro RET gr TAB RET");
    ASSERT_TRUE(again.wait_row(0, "hi"));
    again.keys("C-X C-C");
    ASSERT_TRUE(again.wait_row(message_row, "Some buffers haven't been saved; leave anyway?"));
    again.keys("y RET");
    ASSERT_TRUE(again.wait_exit());
    EXPECT_EQ(again.exit_status(), ExitStatus::exited(0));
}

TEST_P(Macros, AMacroTooLongForAnInitFileLineIsNotWritten) {
    Session& s = started();
    std::string keys;
    for (int i = 0; i < 200; ++i) keys += " a b RET";
    s.keys("C-X (");
    ASSERT_TRUE(s.wait_row(message_row, "Defining..."));
    s.burst(keys);
    s.keys("C-X )");
    ASSERT_TRUE(s.wait_row(message_row, "Keyboard macro defined."));
    s.keys("M-x name-kbd-macro RET big RET M-x define-macro RET small SPC xyz RET");
    s.keys("M-x write-macros-to-file RET b.rc RET");
    ASSERT_TRUE(s.wait_row(message_row, "[Macro \"big\" is too long to write]"));
    EXPECT_EQ(dir.read_file("b.rc"), "define-macro small xyz\n");
    // big stays unsaved, so leaving asks.
    s.keys("C-X C-C");
    ASSERT_TRUE(s.wait_row(message_row, "Some MACROS haven't been saved; leave anyway?"));
    s.keys("y RET y RET");
    ASSERT_TRUE(s.wait_exit());

    Session& again = started("b.rc");
    again.keys("M-x execute-macro RET small RET");
    ASSERT_TRUE(again.wait_row(0, "xyz"));
}

TEST_P(Macros, LeavingAsksAboutUnsavedMacrosFirst) {
    Session& s = started();
    s.keys("M-x define-macro RET m SPC abc RET C-X C-C");
    ASSERT_TRUE(s.wait_row(message_row, "Some MACROS haven't been saved; leave anyway?"));
    // Anything but yes keeps editing.  Bound to a key, the macro runs from
    // there.
    s.keys("n RET M-x bind-macro-to-key RET m RET C-X m");
    ASSERT_TRUE(s.wait_row(message_row, ": bind-macro-to-key m C-X m"));
    s.keys("C-X m");
    ASSERT_TRUE(s.wait_row(0, "abc"));
    s.keys("C-X C-C");
    ASSERT_TRUE(s.wait_row(message_row, "Some MACROS haven't been saved; leave anyway?"));
    s.keys("y RET");
    ASSERT_TRUE(s.wait_row(message_row, "Some buffers haven't been saved; leave anyway?"));
    s.keys("y RET");
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(s.exit_status(), ExitStatus::exited(0));
}

INSTANTIATE_TEST_SUITE_P(Programs, Macros, ::testing::ValuesIn(termcap_programs),
                         program_name);

}  // namespace
}  // namespace wenx::e2e
