// Init files: lines run as commands, comments, if/else/endif on a program's
// exit status, the records of failed lines in "RC errors", files that cannot
// be opened, lines too long, nesting, and the source command.
#include "command/init_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command/command_loop.h"
#include "command/command_procs.h"
#include "command/command_table.h"
#include "command/key_reader.h"
#include "command/macros.h"
#include "command/prompt.h"
#include "command/variables.h"
#include "display/message.h"
#include "files/buffer_files.h"
#include "files/paths.h"
#include "search/regex_compile.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/stream.h"
#include "support/editor_session.h"
#include "support/probes.h"
#include "support/scripted_console.h"
#include "support/store_check.h"
#include "support/temp_dir.h"

namespace wenx {
namespace {

namespace fs = std::filesystem;

// Writes small init files into a temporary directory, has the editor read them, and judges by
// traces which lines ran. The two margins are the tracers: the value left at the end tells which
// set line came last, and the buffer "RC errors" tells which lines failed and why. int_variable
// gives a reference to the editor's own value, so tests both read and reset it; the name must
// exist, as the lookup's result is used unchecked. read_rc turns the way the reading ended into a
// code, and TearDown checks that the nesting depth, the input string and the prompt are back at
// rest even after an unwind.
int& int_variable(const char* name) {
    return *static_cast<int*>(find_variable_by_name(name)->value);
}

class InitFile : public ::testing::Test {
  protected:
    void SetUp() override {
        test::start_editor();
        saved_cwd = fs::current_path();
        // The files are named without a directory, so the process moves into the temporary one
        // first. get_cwd follows each such move, so that the editor's current_directory() agrees
        // with it.
        fs::current_path(dir.path());
        get_cwd();
        saved_right_margin = int_variable("right-margin");
        saved_left_margin = int_variable("left-margin");
        // Known starting values, saved ones aside: a test that finds 78 afterwards knows that no
        // line set the right margin.
        int_variable("right-margin") = 78;
        int_variable("left-margin") = 0;
    }
    void TearDown() override {
        // These checks come before the resets below, which would hide a leftover; the resets then
        // keep a failed test from upsetting the next one.
        EXPECT_EQ(init_file_depth, 0);
        EXPECT_EQ(input_string, nullptr);
        EXPECT_EQ(prompt_column, 0);
        int_variable("right-margin") = saved_right_margin;
        int_variable("left-margin") = saved_left_margin;
        case_ignore_search = 0;
        init_file_depth = 0;
        input_string = nullptr;
        // The process must leave the temporary directory before dir, a member, is destroyed, which
        // happens after TearDown.
        fs::current_path(saved_cwd);
        get_cwd();
        test::console().reset();
        test::reset_store();
    }

    // Writes wenx.rc and reads it: the code of the unwind that reading it
    // ended with (0 when none).
    int read_rc(const std::string& text) {
        dir.write("wenx.rc", text);
        // The return value of 1 is checked just when the reading returns normally. After an unwind
        // that check is skipped, and the code alone tells what happened.
        return test::unwind_code([] { EXPECT_EQ(read_init_file("wenx.rc"), 1); });
    }
    // The lines of "RC errors", or nothing when it does not exist.
    static std::vector<std::string> rc_errors() {
        Buffer* b = find_buffer_by_name("RC errors");
        if (!b) return {};
        return test::buffer_texts(b);
    }

    // A new fixture object is made for each test, so no file of one test is found by another.
    test::TempDir dir;
    fs::path saved_cwd;
    int saved_right_margin = 0;
    int saved_left_margin = 0;
};

TEST_F(InitFile, LinesRunAsCommands) {
    // Right-margin is set to 60 and then to 61 by the unterminated last line, so 61 proves that
    // this line ran. The indented line shows that leading blanks and a carriage return before the
    // line end do no harm, and the empty and blank lines leave no error.
    ASSERT_EQ(read_rc("# a comment\n\nset right-margin 60\n  \t set left-margin 4\r\n   \nset "
                      "right-margin 61"),
              0);
    EXPECT_EQ(int_variable("right-margin"), 61) << "a last line without a line end is run";
    EXPECT_EQ(int_variable("left-margin"), 4);
    EXPECT_TRUE(rc_errors().empty());
    EXPECT_EQ(current_buffer, find_buffer_by_name("Main"));
}

TEST_F(InitFile, AnArgumentFromTheLineBeforeGoesToTheCommandNotItsQuestions) {
    // As at the keyboard after ESC X: a numeric argument left by the line
    // before reaches the next line's command; the keys of the line's answers
    // are typed plainly, not repeated by it.
    for (const char* argument : {"digit-3", "gather-numeric-argument", "digit-4\ndigit-2"}) {
        SCOPED_TRACE(argument);
        ASSERT_EQ(read_rc(std::string(argument) + "\nset right-margin 61\n"), 0)
            << test::message_text();
        EXPECT_EQ(int_variable("right-margin"), 61);
        EXPECT_TRUE(rc_errors().empty());
    }
}

TEST_F(InitFile, IfAndElseChooseByTheExitStatus) {
    struct Case {
        const char* condition;
        int right_margin;
    };
    // Exit status 0 chooses the first branch: "test a = a" gives 11, "test a = b" gives 22. The
    // expected values alternate, so a result left over from the round before cannot pass.
    for (Case c :
         {Case{"true", 11}, Case{"false", 22}, Case{"test a = a", 11}, Case{"test a = b", 22}}) {
        SCOPED_TRACE(c.condition);
        ASSERT_EQ(
            read_rc(std::string("if ") + c.condition +
                    "\nset right-margin 11\nelse\nset right-margin 22\nendif\nset left-margin 5\n"),
            0);
        EXPECT_EQ(int_variable("right-margin"), c.right_margin);
        // Shows that lines after endif run again, whichever branch was skipped.
        EXPECT_EQ(int_variable("left-margin"), 5);
        // Without this the next round would find the 5 of this one and pass even if its last line
        // had not run.
        int_variable("left-margin") = 0;
    }
    // else and endif in any case; a tab after the keyword.
    ASSERT_EQ(read_rc("if\ttrue\nset right-margin 30\nElse\nset right-margin 31\nENDIF\n"), 0);
    EXPECT_EQ(int_variable("right-margin"), 30);
    EXPECT_TRUE(rc_errors().empty());
}

TEST_F(InitFile, FailedLinesAreRecordedAndReadingGoesOn) {
    ASSERT_EQ(read_rc("set right-margin 70\n# next\nset foo 1\n # x\nset right-margin 71\n"), 0);
    EXPECT_EQ(int_variable("right-margin"), 71);
    EXPECT_EQ(rc_errors(), (std::vector<std::string>{
                               "wenx.rc:3:set foo 1",
                               "\t[\"foo\" unknown]",
                               "wenx.rc:4: # x",
                               "\t[\"#\" unknown]",
                               "",
                           }));
    Buffer* errors = find_buffer_by_name("RC errors");
    // Writing the records leaves the buffer unmodified, so they do not count as an edit.
    EXPECT_EQ(errors->modified, 0);
    EXPECT_EQ(current_buffer, find_buffer_by_name("Main"));
    // Records accumulate for the rest of the run.
    ASSERT_EQ(read_rc("set bar 2\n"), 0);
    // Two records of two lines, one new record of two, and the empty last line make 7. The new
    // record starts at index 4, and its line number counts from 1 again.
    EXPECT_EQ(rc_errors().size(), 7u);
    EXPECT_EQ(rc_errors()[4], "wenx.rc:1:set bar 2");
}

// Making "RC errors" runs its auto-execute entries, which may kill the buffer
// the record comes back to: it comes back to the window's buffer instead.
TEST_F(InitFile, ARecordWhoseBufferIsKilledComesBackToTheWindowsBuffer) {
    test::make_buffer("doomed", {"text"});
    test::ProbeTargets targets({"doomed"});
    test::AutoExecuteFor entry(&test::kill_probe);
    ASSERT_EQ(read_rc("set foo 1\n"), 0) << test::message_text();
    EXPECT_EQ(rc_errors(),
              (std::vector<std::string>{"wenx.rc:1:set foo 1", "\t[\"foo\" unknown]", ""}));
    EXPECT_EQ(find_buffer_by_name("doomed"), nullptr);
    EXPECT_EQ(current_buffer, find_buffer_by_name("Main"));
    EXPECT_STORE_SOUND();
}

TEST_F(InitFile, ErrorsOfTheIfSyntax) {
    struct Case {
        const char* text;
        std::vector<std::string> errors;
    };
    // An if whose program cannot be started opens no block, so the endif after it fails as well
    // and two records result. The case with too many words has no endif and yet no complaint about
    // a missing one, so it opens no block either.
    const Case cases[] = {
        // An if line in a skipped branch is still an if line.
        {"if false\nif true\nendif\n", {"wenx.rc:2:if true\t[Cannot have nested if's]"}},
        {"else\n", {"wenx.rc:1:else\t[Unexpected `else']"}},
        {"endif\n", {"wenx.rc:1:endif\t[Unexpected `endif']"}},
        {"if no-such-program-of-wenx\nendif\n",
         {"wenx.rc:1:if no-such-program-of-wenx\t[Spawn failed: if]",
          "wenx.rc:2:endif\t[Unexpected `endif']"}},
        {"if\nendif\n",
         {"wenx.rc:1:if\t[Spawn failed: if]", "wenx.rc:2:endif\t[Unexpected `endif']"}},
        {"if test 1 2 3 4 5 6 7 8 9 10 11\n",
         {"wenx.rc:1:if test 1 2 3 4 5 6 7 8 9 10 11\t[Too many words in if condition]"}},
        // The pattern's "if" is lower case.
        {"IFDEF\n", {"wenx.rc:1:IFDEF\t[If syntax error]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Records pile up from one reading to the next, so each case needs a fresh editor for its
        // exact comparison.
        test::start_editor();
        // Syntax errors are recorded like failed commands and do not end the reading, hence 0.
        ASSERT_EQ(read_rc(c.text), 0);
        std::vector<std::string> expected = c.errors;
        expected.push_back("");
        EXPECT_EQ(rc_errors(), expected);
    }
    // With case-ignore-search on, IFDEF is an if with the condition DEF.
    test::start_editor();
    case_ignore_search = 1;
    ASSERT_EQ(read_rc("IFDEF\nendif\n"), 0);
    EXPECT_EQ(rc_errors(), (std::vector<std::string>{"wenx.rc:1:IFDEF\t[Spawn failed: if]",
                                                     "wenx.rc:2:endif\t[Unexpected `endif']", ""}));
}

TEST_F(InitFile, AnIfLeftOpenIsAComplaintAfterTheLastLine) {
    // The complaint comes after the last line has run, so the margin is already 12.
    EXPECT_EQ(read_rc("if true\nset right-margin 12\n"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Missing endif]");
    EXPECT_EQ(int_variable("right-margin"), 12);
    EXPECT_EQ(read_rc("if false\nset right-margin 13\nelse\n"), unwind_complaint);
    // The 12 is left from the first file: the set line of the second stood in the skipped branch,
    // and its else had nothing to run.
    EXPECT_EQ(int_variable("right-margin"), 12);
}

TEST_F(InitFile, AFileThatCannotBeOpened) {
    // Called directly, a failed open is a return value of 0 with a message; the source command
    // below turns it into a complaint that unwinds.
    EXPECT_EQ(read_init_file("no-such-file.rc"), 0);
    EXPECT_EQ(test::message_text(), "Couldn't open \"no-such-file.rc\".");
    EXPECT_EQ(init_file_depth, 0);
    // source complains with the name it was given, expanded.
    current_command = find_command_by_name("source");
    test::console().type("no-such-file.rc\r");
    EXPECT_EQ(test::unwind_code([] { cmd_source(); }), unwind_complaint);
    std::string expected =
        std::string("Couldn't read \"") + current_directory() + "/no-such-file.rc\".";
    EXPECT_EQ(test::message_text(), expected);
}

TEST_F(InitFile, SourceOffersTheDefaultName) {
    dir.write("wenx.rc", "set right-margin 40\n");
    // A value inherited from the environment would replace the default name, so it is removed
    // before the command asks.
    ASSERT_EQ(unsetenv("WENXRC"), 0);
    current_command = find_command_by_name("source");
    // A bare return accepts the default that the prompt offers.
    test::console().type("\r");
    ASSERT_EQ(test::unwind_code([] { cmd_source(); }), 0) << test::message_text();
    EXPECT_EQ(int_variable("right-margin"), 40);
    // WENXRC, when set, is the default.
    dir.write("other.rc", "set right-margin 41\n");
    ASSERT_EQ(setenv("WENXRC", dir.file("other.rc").c_str(), 1), 0);
    test::console().type("\r");
    EXPECT_EQ(test::unwind_code([] { cmd_source(); }), 0) << test::message_text();
    // Removed before the margin is checked, so that the variable does not reach later tests in
    // this process.
    unsetenv("WENXRC");
    EXPECT_EQ(int_variable("right-margin"), 41);
}

TEST_F(InitFile, ALineTooLongEndsTheReadingWithoutRunningIt) {
    std::string long_line = "set right-margin 50 " + std::string(600, 'x');
    ASSERT_EQ(read_rc("set left-margin 3\n" + long_line + "\nset right-margin 51\n"), 0);
    EXPECT_EQ(int_variable("left-margin"), 3);
    EXPECT_EQ(int_variable("right-margin"), 78) << "neither the cut line nor the next one ran";
    std::vector<std::string> errors = rc_errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("wenx.rc:2:set right-margin 50 xxx", 0), 0u);
    // The line's text is cut for the record to fit; the message is whole.
    const std::string message = "\t [Line too long]";
    ASSERT_GT(errors[0].size(), message.size());
    EXPECT_EQ(errors[0].substr(errors[0].size() - message.size()), message) << errors[0];
    EXPECT_EQ(errors[0].size() + 1, std::size_t(format_static_size - 1)) << "with its line feed";
    EXPECT_EQ(errors[1], "");
}

TEST_F(InitFile, ARecordCutsTheLineNeverTheMessage) {
    // The longest name the message line holds whole in "[\"%s\" unknown]".
    const std::string name(115, 'n');
    const std::string unknown = "\t[\"" + name + "\" unknown]";
    struct Case {
        std::string line;
        std::vector<std::string> record;
    };
    const Case cases[] = {
        // A short line is recorded whole.
        {"set foo 1", {"wenx.rc:1:set foo 1", "\t[\"foo\" unknown]"}},
        // A long line is cut to what the record has room for: 99 characters
        // less "wenx.rc:1:", the line feed, the tab, the message and the
        // final line feed leave 71 of it.
        {"set foo 1 " + std::string(200, 'z'),
         {"wenx.rc:1:set foo 1 " + std::string(61, 'z'), "\t[\"foo\" unknown]"}},
        // A message that alone fills the record leaves no room for the line.
        {"set " + name + " 1", {"wenx.rc:1:", unknown}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        test::start_editor();
        ASSERT_EQ(read_rc(c.line + "\n"), 0);
        std::vector<std::string> expected = c.record;
        expected.push_back("");
        EXPECT_EQ(rc_errors(), expected);
    }
}

TEST_F(InitFile, NestedFilesAndAFileThatReadsItself) {
    dir.write("inner.rc", "set left-margin 6\nset nothing 0\n");
    // The failure inside inner.rc is recorded under that file's name and line. It does not make
    // the source line fail, and the outer file goes on to set 52.
    ASSERT_EQ(read_rc("source inner.rc\nset right-margin 52\n"), 0);
    EXPECT_EQ(int_variable("left-margin"), 6);
    EXPECT_EQ(int_variable("right-margin"), 52);
    EXPECT_EQ(rc_errors()[0], "inner.rc:2:set nothing 0");
    // A file that reads itself stops when no stream slot is left to open it
    // with: the deepest level records that, and every level is undone.
    test::start_editor();
    // Each level's first line opens the file again until an open fails. That level records the
    // failure and still runs its second line, then the levels above it finish in turn, so the
    // margin ends at 53 and the code is 0.
    ASSERT_EQ(read_rc("source wenx.rc\nset right-margin 53\n"), 0);
    EXPECT_EQ(int_variable("right-margin"), 53);
    std::vector<std::string> errors = rc_errors();
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[0], "wenx.rc:1:source wenx.rc");
    EXPECT_EQ(errors[1], "\t[Too many open files!]");
}

TEST_F(InitFile, AFailedLineLeavesNoFileOpen) {
    auto open_streams = [] {
        int n = 0;
        // A slot with flags other than 0 counts as in use.
        for (const Stream& slot : stream_table) n += slot.flags != 0;
        return n;
    };
    // Streams may be open already, so the count is compared with this one and not with a fixed
    // number.
    int before = open_streams();
    // The write fails when the stream's buffer is full, before the file is
    // closed.
    std::string body(300, 'x');
    // Writes to /dev/full fail for lack of space. The two bodies together exceed 600 characters,
    // which makes the stream write to the device while the command is still busy.
    ASSERT_EQ(read_rc("define-macro m " + body + "\ndefine-macro n " + body +
                      "\nwrite-macros-to-file /dev/full\nset right-margin 56\n"),
              0);
    EXPECT_EQ(int_variable("right-margin"), 56);
    ASSERT_EQ(rc_errors().size(), 3u);
    EXPECT_EQ(rc_errors()[1].rfind("\t[I/O error", 0), 0u) << rc_errors()[1];
    // The failed command did not reach its own close, so the stream must have been closed while
    // the line was undone.
    EXPECT_EQ(open_streams(), before);
    while (kbd_macro.next) delete_macro_record(kbd_macro.next);
}

TEST_F(InitFile, ALevelEnteredFromALineEndsWithTheLine) {
    // No key comes while the file is read: the level ends where its line
    // does, and the reading goes on.
    for (const char* line : {"recursive-edit", "edit-word-abbrevs"}) {
        SCOPED_TRACE(line);
        ASSERT_EQ(read_rc(std::string("set right-margin 52\n") + line + "\nset right-margin 53\n"), 0);
        EXPECT_EQ(int_variable("right-margin"), 53);
        EXPECT_EQ(recursion_depth, 0);
        EXPECT_EQ(current_buffer, find_buffer_by_name("Main"));
    }
}

TEST_F(InitFile, LeavingFromAFilePassesThrough) {
    // Leaving is no failed line: it is not caught and recorded but ends the reading, so the third
    // line does not run and the margin stays 54. TearDown then checks that the nesting depth was
    // still undone.
    EXPECT_EQ(read_rc("set right-margin 54\nexit-wenx\nset right-margin 55\n"), unwind_leave);
    EXPECT_EQ(int_variable("right-margin"), 54);
}

}  // namespace
}  // namespace wenx
