// Questions on the message line in the running editor: command-name and
// file-name completion, the history, the abort key, set and print with their
// refusals, the buffer list and rename-buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

// Drives the running editor through its message-line questions: a test types keys into a terminal
// session, then checks the screen rows that result. A session comes from started(), which passes
// the arguments through editor() and waits for the first mode line. From there the tests alternate
// keys with waits, because the editor redraws in its own time; a row is read directly only after a
// wait has shown that the text around it is drawn.
class Prompts : public EditorTest {
protected:
    Options editor(const std::vector<std::string>& args = {}) {
        return editor_options(WENX_FW_PROGRAM, args);
    }
    // Waits for the mode line so that no key is typed before the editor has drawn its screen. The
    // check is an EXPECT because the fatal ASSERT macros work only in functions returning void;
    // after a failure the session is still returned.
    Session& started(std::vector<std::string> args = {}) {
        Session& s = start(editor(std::move(args)));
        EXPECT_TRUE(s.wait_row_contains(22, "WENX (Text)"));
        return s;
    }
};

TEST_F(Prompts, CommandNamesCompleteAndListInATypeout) {
    Session& s = started();
    s.keys("M-x desc TAB");
    ASSERT_TRUE(s.wait_row(message_row, ": describe-"));
    s.keys("?");
    // The dashes close the listing, so once they are on row 4 the four names above them can be
    // read without waiting.
    ASSERT_TRUE(s.wait_row(4, "----------"));
    EXPECT_EQ(s.row(0), "describe-bindings");
    EXPECT_EQ(s.row(1), "describe-command");
    EXPECT_EQ(s.row(2), "describe-key");
    EXPECT_EQ(s.row(3), "describe-variable");
    // A space ends the listing; the question goes on.
    s.keys("SPC");
    ASSERT_TRUE(s.wait_row(0, ""));
    EXPECT_TRUE(s.wait_row(message_row, ": describe-"));
    s.keys("C-G");
    EXPECT_TRUE(s.wait_row(message_row, "[Aborted]"));
}

TEST_F(Prompts, CtrlNAndCtrlPWalkTheFilesOfTheCommandLine) {
    dir.write_file("a.txt", "first\n");
    dir.write_file("b.txt", "second\n");
    Session& s = started({"a.txt", "b.txt"});
    s.keys("C-X C-F");
    ASSERT_TRUE(s.wait_row(message_row, ": find-file (default a.txt)"));
    s.keys("C-N");
    ASSERT_TRUE(s.wait_row(message_row, ": find-file (default a.txt) b.txt"));
    s.keys("C-P");
    ASSERT_TRUE(s.wait_row(message_row, ": find-file (default a.txt) a.txt"));
    // C-P at the first file stays there, so the C-N that follows moves one step on, to b.txt.
    s.keys("C-P");
    ASSERT_TRUE(s.wait_row(message_row, ": find-file (default a.txt) a.txt"));
    s.keys("C-N RET");
    EXPECT_TRUE(s.wait_row_contains(22, "Buffer: b.txt"));
}

TEST_F(Prompts, SetTogglesABooleanAndPrintShowsIt) {
    Session& s = started();
    s.keys("M-x set SPC visible-bell RET");
    ASSERT_TRUE(s.wait_row(message_row, ": set visible-bell"));
    // An empty answer toggles a boolean: here from off to on.
    s.keys("RET");
    ASSERT_TRUE(s.wait_row(message_row, ": set visible-bell on"));
    s.keys("M-x print SPC visible-b TAB RET");
    EXPECT_TRUE(s.wait_row(message_row, ": print visible-bell => on"));
}

// One refused answer: the variable asked for, the text typed as its value, and the complaint
// expected as the whole message line.
struct Refusal {
    const char* variable;
    const char* answer;
    const char* message;
};

TEST_F(Prompts, SetRefusesWhatIsNotAValue) {
    const Refusal cases[] = {
        {"right-margin", "12x", "That's not a number!"},
        {"file-creation-mode", "8", "You must specify in base 8."},
        {"visible-bell", "yes", "Boolean variables must be ON or OFF."},
        {"internal-tabstop", "0", "[Tab stops must be at least 1]"},
    };
    Session& s = started();
    for (const Refusal& c : cases) {
        s.keys(std::string("M-x set SPC ") + c.variable + " RET " + c.answer + " RET");
        EXPECT_TRUE(s.wait_row(message_row, c.message)) << c.variable;
        // Printing after each refusal shows that the editor takes commands again and that the
        // variable still has a value.
        s.keys(std::string("M-x print SPC ") + c.variable + " RET");
        EXPECT_TRUE(s.wait_row_contains(message_row, std::string(": print ") + c.variable + " => "));
    }
    // The row still shows the last case's print, so internal-tabstop must stay last in the table.
    // The 8 shows that the refused 0 was not stored.
    EXPECT_EQ(s.row(message_row), ": print internal-tabstop => 8");
}

TEST_F(Prompts, FileNamesCompleteAgainstTheDirectory) {
    dir.write_file("foo.c", "");
    dir.write_file("foo.h", "");
    dir.write_file("foo.obj", "");
    dir.write_file("src/main.c", "");
    Session& s = started();
    s.keys("C-X C-F fo TAB");
    ASSERT_TRUE(s.wait_row(message_row, ": find-file foo."));
    // The three foo files share no more than "foo.", so a second TAB adds nothing and reports the
    // ambiguity.
    s.keys("TAB");
    ASSERT_TRUE(s.wait_row(message_row, ": find-file foo. [Ambiguous]"));
    s.keys("c TAB");
    ASSERT_TRUE(s.wait_row(message_row, ": find-file foo.c [Unique]"));
    s.keys("?");
    ASSERT_TRUE(s.wait_row(5, "----------"));
    EXPECT_EQ(s.row(0), "(! means file will not be chosen unless typed explicitly)");
    EXPECT_EQ(s.row(2), "Possible completions (in .):");
    EXPECT_EQ(s.row(4), "foo.c");
    // SPC ends the listing, then C-A C-K empties the answer so that zz is tried alone.
    s.keys("SPC C-A C-K zz TAB");
    ASSERT_TRUE(s.wait_row(message_row, ": find-file zz [No match]"));
    s.keys("DEL DEL sr TAB");
    ASSERT_TRUE(s.wait_row(message_row, ": find-file src/"));
    // The slash completed after src lets this TAB look inside the directory. It extends the text,
    // so no notice follows, unlike the already complete foo.c above.
    s.keys("m TAB");
    ASSERT_TRUE(s.wait_row(message_row, ": find-file src/main.c"));
    s.keys("RET");
    // The buffer takes the file's name without its directory.
    EXPECT_TRUE(s.wait_row_contains(22, "Buffer: main.c"));
}

TEST_F(Prompts, TheBufferListInItsRowFormat) {
    Session& s = started();
    s.keys("C-X C-B");
    ASSERT_TRUE(s.wait_row(6, "----------"));
    EXPECT_EQ(s.row(0), "(* means buffer needs saving)");
    EXPECT_EQ(s.row(1), "(+ means file hasn't been read yet)");
    EXPECT_EQ(s.row(2), "");
    EXPECT_EQ(s.row(3), "NO Lines Type          Name         File");
    EXPECT_EQ(s.row(4), "-- ----- ----          ----         ----");
    EXPECT_EQ(s.row(5), "1  1     File          Main         [No file]");
    // The key after the listing is the next command.
    s.keys("x");
    EXPECT_TRUE(s.wait_row(0, "x"));
}

TEST_F(Prompts, ALongBufferListPagesWithMore) {
    std::vector<std::string> files;
    // Thirty files and the two other buffers make 32 entries. Five heading rows leave rows 5 to 21
    // for entries 1 to 17; the other 15 fill rows 0 to 14 of the next page, which repeats no
    // heading, and the dashes follow on row 15.
    for (int i = 1; i <= 30; ++i) {
        std::string name = "f" + std::to_string(i) + ".txt";
        dir.write_file(name, "text\n");
        files.push_back(name);
    }
    Session& s = started(files);
    s.keys("C-X C-B");
    ASSERT_TRUE(s.wait_row(message_row, "--more--"));
    // Main, *minibuf* (the command line's files are its history), then the
    // files: the first page ends with the 17th buffer.
    EXPECT_EQ(s.row(5), "1  1     File          Main         [No file]");
    EXPECT_EQ(s.row(21), "17 1     File        + f15.txt      f15.txt");
    s.keys("SPC");
    ASSERT_TRUE(s.wait_row(15, "----------"));
    EXPECT_EQ(s.row(0), "18 1     File        + f16.txt      f16.txt");
    EXPECT_EQ(s.row(14), "32 1     File        + f30.txt      f30.txt");
}

TEST_F(Prompts, RenameBufferAsksAgainForATakenName) {
    dir.write_file("notes.txt", "x\n");
    Session& s = started({"notes.txt"});
    // The buffer's own present name counts as taken too. Each refusal asks again within the same
    // command, so the next name is typed without another M-x.
    s.keys("M-x rename-buffer RET notes.txt RET");
    ASSERT_TRUE(s.wait_row(message_row, "notes.txt already exists; new name?"));
    s.keys("Main RET");
    ASSERT_TRUE(s.wait_row(message_row, "Main already exists; new name?"));
    s.keys("plans RET");
    EXPECT_TRUE(s.wait_row_contains(22, "Buffer: plans"));
}

}  // namespace
}  // namespace wenx::e2e
