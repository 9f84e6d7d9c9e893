// Files on disk through the real programs, checked byte for byte: opening,
// saving as CR LF text with the permission bits kept, the on-disk spelling of
// a name, backups, what a failed save leaves behind (a file-size limit, a full
// device), a file not read whole, inserting a file in the middle of a line,
// and the directory stack.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

namespace fs = std::filesystem;

// Each test body runs once for each entry of termcap_programs, with GetParam() giving the program
// under test. Sessions come from start(), which keeps them in the fixture, so a test holds only a
// reference and the child is gone before its directory is removed.
class Files : public EditorTest, public ::testing::WithParamInterface<Program> {
  protected:
    // Only the width can be varied: message_row and mode_row are the last two rows of a 24-row
    // screen, so a test that needs more room for long paths asks for more columns.
    Options editor(const std::vector<std::string>& args = {}, int cols = 80) {
        Options o = editor_options(GetParam().path, args, "xterm");
        o.cols = cols;
        return o;
    }
    // The editor started through the shell with a file-size limit (blocks of
    // the shell's ulimit).
    Options limited_editor(int blocks, const std::string& file) {
        // The limit is inherited across exec, and exec puts the editor in the shell's place, so
        // the Session's child is the editor itself and running() speaks of it. The path and file
        // name reach the shell unquoted, so they must hold no blanks or shell characters.
        Options o = dir.options(
            {"/bin/sh", "-c",
             "ulimit -f " + std::to_string(blocks) + "; exec " + GetParam().path + " " + file});
        // These options come from dir.options() and not from editor_options(), so the clock has to
        // be set here.
        o.env.push_back({"WENX_TEST_CLOCK", "2026-12-27 10:00:00"});
        return o;
    }
    unsigned mode_of(const std::string& name) const {
        struct stat st {};
        // A file that cannot be examined gives 0xFFFF, which no masked mode can equal (the largest
        // is 07777), so comparing modes fails for a missing file.
        if (stat((dir.path() / name).c_str(), &st) != 0) return 0xFFFF;
        return st.st_mode & 07777;
    }
    // The names in the test directory, home and tmp left out.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            std::string n = e.path().filename().string();
            if (n != "home" && n != "tmp") names.push_back(n);
        }
        // Directory iteration has no fixed order. Expected lists must therefore be written in byte
        // order: a leading dot before letters, "Makefile" before "makefile.bak".
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_P(Files, AFileWithoutAFinalLineEndIsSavedAsCrLfText) {
    dir.write_file("a.txt", "a\nb");
    // The usual umask of 022 would give a new file 0644, so 0640 shows whether the bits were
    // carried over to the saved file.
    fs::permissions(dir.path() / "a.txt", fs::perms(0640));
    Session& s = start(editor({"a.txt"}));
    ASSERT_TRUE(s.wait_row(message_row, "\"a.txt\" [Incomplete last line] 1 lines, 3 characters."));
    EXPECT_TRUE(s.wait_row_contains(mode_row, "Buffer: a.txt  \"a.txt\" -"));
    s.keys("x");
    ASSERT_TRUE(s.wait_row(0, "xa"));
    ASSERT_TRUE(s.wait_row_contains(mode_row, "\"a.txt\" *"));
    s.keys("C-X C-S");
    // The count takes a line end as one character, though two bytes are written: x, a, end, b, end
    // make 5, while the file holds 7 bytes. The second line gained its missing end, hence 2 lines.
    ASSERT_TRUE(s.wait_row(message_row, "\"a.txt\" 2 lines, 5 characters."));
    EXPECT_TRUE(s.wait_row_contains(mode_row, "\"a.txt\" -"));
    EXPECT_EQ(dir.read_file("a.txt"), "xa\r\nb\r\n");
    EXPECT_EQ(mode_of("a.txt"), 0640u);
    EXPECT_EQ(listing(), std::vector<std::string>{"a.txt"}) << "no save file left";
    s.keys("C-X C-S");
    ASSERT_TRUE(s.wait_row(message_row, "No changes need to be written."));
    EXPECT_EQ(dir.read_file("a.txt"), "xa\r\nb\r\n");
}

TEST_P(Files, AMakefileKeepsItsSpellingOnDisk) {
    dir.write_file("Makefile", "all:\n");
    Session& s = start(editor({"Makefile"}));
    // The name is shown in lower case while the directory keeps "Makefile"; the listing below
    // would show a second file if the save created one under the displayed name.
    ASSERT_TRUE(s.wait_row(message_row, "\"makefile\" 1 lines, 5 characters."));
    EXPECT_TRUE(s.wait_row_contains(mode_row, "Buffer: makefile  \"makefile\""));
    s.keys("x C-X C-S");
    ASSERT_TRUE(s.wait_row(message_row, "\"makefile\" 1 lines, 6 characters."));
    EXPECT_EQ(listing(), std::vector<std::string>{"Makefile"});
    EXPECT_EQ(dir.read_file("Makefile"), "xall:\r\n");

    // The save above ran before backups were turned on, which is why the listing had one file. The
    // next save is the first to make a backup.
    named(s, "set");
    s.keys("make-backup-files RET on RET");
    s.keys("y C-X C-S");
    ASSERT_TRUE(s.wait_row(message_row, "\"makefile\" 1 lines, 7 characters."));
    EXPECT_EQ(listing(), (std::vector<std::string>{"Makefile", "makefile.bak"}));
    EXPECT_EQ(dir.read_file("Makefile"), "xyall:\r\n");
    // The backup holds what the previous save wrote, CR LF included, and not the "all:" the test
    // began with. Its name follows the lower-case spelling.
    EXPECT_EQ(dir.read_file("makefile.bak"), "xall:\r\n");
}

// With backups a script stays executable, and a dotfile's backup keeps its
// whole name.
TEST_P(Files, BackupsKeepThePermissionBitsAndADotfilesName) {
    // Backups are turned on by the start-up file here, so the first save already makes one.
    dir.write_file("wenx.rc", "set make-backup-files on\n");
    dir.write_file("run.sh", "echo hi\n");
    fs::permissions(dir.path() / "run.sh", fs::perms(0755));
    dir.write_file(".profile", "x=1\n");
    Session& s = start(editor({"run.sh"}));
    ASSERT_TRUE(s.wait_row(message_row, "\"run.sh\" 1 lines, 8 characters."));
    s.keys("# C-X C-S");
    ASSERT_TRUE(s.wait_row(message_row, "\"run.sh\" 1 lines, 9 characters."));
    EXPECT_EQ(dir.read_file("run.sh"), "#echo hi\r\n");
    EXPECT_EQ(mode_of("run.sh"), 0755u);
    // The backup's extension replaces ".sh", and its bytes are the old ones, with the bare LF. For
    // ".profile" below, the leading dot starts no extension, so ".bak" is added to the whole name.
    EXPECT_EQ(dir.read_file("run.bak"), "echo hi\n");
    s.keys("C-X C-F .profile RET");
    ASSERT_TRUE(s.wait_row(message_row, "\".profile\" 1 lines, 4 characters."));
    s.keys("# C-X C-S");
    ASSERT_TRUE(s.wait_row(message_row, "\".profile\" 1 lines, 5 characters."));
    EXPECT_EQ(dir.read_file(".profile.bak"), "x=1\n");
    EXPECT_EQ(listing(), (std::vector<std::string>{".profile", ".profile.bak", "run.bak", "run.sh",
                                                   "wenx.rc"}));
}

TEST_P(Files, ASaveUnderAFileSizeLimitLeavesTheOldFile) {
    std::string old;
    for (int i = 0; i < 100; ++i) old += "line " + std::to_string(i) + " of the old text\n";
    dir.write_file("a.txt", old);
    // The text is 2390 bytes (10 lines of 23 and 90 of 24), more than one block whether the shell
    // counts 512 or 1024 bytes to a block, so the save must run into the limit.
    Session& s = start(limited_editor(1, "a.txt"));
    ASSERT_TRUE(s.wait_row_contains(message_row, "\"a.txt\" 100 lines,"));
    s.keys("edit C-X C-S");
    // Error 27 is EFBIG on Linux. Passing the limit also raises SIGXFSZ, which by default ends the
    // process, so seeing this message means the editor outlived the signal. The descriptor number
    // is left out of the match because it may vary.
    ASSERT_TRUE(s.wait_row_contains(message_row, "[I/O error(27); file = a.txt, fd = "));
    EXPECT_EQ(dir.read_file("a.txt"), old);
    EXPECT_EQ(listing(), std::vector<std::string>{"a.txt"}) << "no partial file";
    EXPECT_TRUE(s.wait_row_contains(mode_row, "\"a.txt\" *")) << "still modified";
    // The point line keeps its edit through the error and the next command.
    s.keys("C-E");
    EXPECT_TRUE(s.wait_row(0, "editline 0 of the old text"));
    EXPECT_TRUE(s.running());
}

// A region written to a new file that the limit cuts short leaves no file.
TEST_P(Files, WriteRegionToANewFileUnderAFileSizeLimitLeavesNoFile) {
    std::string old;
    for (int i = 0; i < 100; ++i) old += "line " + std::to_string(i) + " of the old text\n";
    dir.write_file("a.txt", old);
    Session& s = start(limited_editor(1, "a.txt"));
    ASSERT_TRUE(s.wait_row_contains(message_row, "\"a.txt\" 100 lines,"));
    // The mark is set at the top and M-> goes to the end, so the region is the whole text and
    // exceeds the limit. The command is run by name because the firmware console cannot deliver
    // C-@.
    named(s, "set-mark");
    s.keys("M->");
    named(s, "write-region");
    s.keys("region.txt RET");
    ASSERT_TRUE(s.wait_row_contains(message_row, "[I/O error(27); file = region.txt, fd = "));
    EXPECT_EQ(listing(), std::vector<std::string>{"a.txt"}) << "no partial file";
    EXPECT_EQ(dir.read_file("a.txt"), old);
}

TEST_P(Files, WriteRegionToAFullDevice) {
    // Every write to this Linux device fails with ENOSPC, the error 28 expected below; a system
    // without it cannot run the test.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    dir.write_file("a.txt", "one\ntwo\n");
    Session& s = start(editor({"a.txt"}));
    ASSERT_TRUE(s.wait_row_contains(message_row, "\"a.txt\" 2 lines"));
    named(s, "set-mark");
    // The "!" is typed just before the write, so the failure comes while the line being edited has
    // a change that has not been saved to a.txt.
    s.keys("C-N C-E !");
    ASSERT_TRUE(s.wait_row(1, "two!"));
    named(s, "write-region");
    s.keys("/dev/full RET");
    ASSERT_TRUE(s.wait_row_contains(message_row, "[I/O error(28); file = c:/dev/full, fd = "));
    EXPECT_EQ(dir.read_file("a.txt"), "one\ntwo\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"a.txt"});
    s.keys("C-A");
    EXPECT_TRUE(s.wait_row(1, "two!")) << "the point line's edit is kept";
    EXPECT_TRUE(s.wait_row_contains(mode_row, "\"a.txt\" *"));
}

TEST_P(Files, AFileNotReadWholeAsksBeforeItIsSaved) {
    const std::string bytes = std::string(600, 'y') + "\nrest\n";
    dir.write_file("long.txt", bytes);
    Session& s = start(editor({"long.txt"}));
    // A line holds at most 511 characters, so 511 of the 600 are kept and "rest" is not read. C-D
    // leaves 510, which with the line end make the 511 characters reported by the final save.
    ASSERT_TRUE(s.wait_row_contains(message_row, "\"long.txt\" [Line too long]"));
    s.keys("C-D C-X C-S");
    ASSERT_TRUE(
        s.wait_row_contains(message_row, "\"long.txt\" was not read whole; write it anyway?"));
    s.keys("n RET");
    // Refusing prints nothing to wait for, so the cursor's return from the prompt to the text
    // shows that the answer was handled. Reading the file sooner could pass before the editor had
    // acted.
    ASSERT_TRUE(s.wait_until("the answer to be taken",
                             [](const Screen& sc) { return sc.cursor().row == 0; }));
    EXPECT_EQ(dir.read_file("long.txt"), bytes);
    EXPECT_TRUE(s.wait_row_contains(mode_row, "\"long.txt\" *"));
    // Refusing does not settle the question: the next save asks again, and only "y" lets the
    // shortened text replace the file.
    s.keys("C-X C-S");
    ASSERT_TRUE(s.wait_row(message_row, "\"long.txt\" was not read whole; write it anyway?"));
    s.keys("y RET");
    ASSERT_TRUE(s.wait_row(message_row, "\"long.txt\" 1 lines, 511 characters."));
    EXPECT_EQ(dir.read_file("long.txt"), std::string(510, 'y') + "\r\n");
}

TEST_P(Files, AFifoIsRefusedAndNothingWaitsOnIt) {
    dir.write_file("a.txt", "one\n");
    // Opening a FIFO normally blocks until the other end is opened, and nobody opens it here. An
    // editor that tried would stop answering, and the next wait would time out.
    ASSERT_EQ(mkfifo((dir.path() / "ff").c_str(), 0600), 0);
    Session& s = start(editor({"a.txt"}));
    ASSERT_TRUE(s.wait_row_contains(message_row, "\"a.txt\" 1 lines"));
    // The message names the FIFO in full, which does not fit the row.
    s.keys("C-X C-W ff RET");
    ASSERT_TRUE(s.wait_row_contains(message_row, "Couldn't create \"c:/"));
    EXPECT_TRUE(s.wait_row_contains(mode_row, "Buffer: a.txt  \"a.txt\""));
    named(s, "set-mark");
    s.keys("C-N");
    named(s, "write-region");
    // The refusal expected next reads the same as the one already on the row. Waiting for the
    // prompt in between ensures that the old message is not taken for the new one.
    ASSERT_TRUE(s.wait_row_contains(message_row, ": write-region"));
    s.keys("ff RET");
    ASSERT_TRUE(s.wait_row_contains(message_row, "Couldn't create \"c:/"));
    named(s, "insert-file");
    ASSERT_TRUE(s.wait_row_contains(message_row, ": insert-file"));
    s.keys("ff RET");
    ASSERT_TRUE(s.wait_row_contains(message_row, "Couldn't open \"c:/"));
    // Still editing.
    s.keys("x");
    EXPECT_TRUE(s.wait_row(1, "x"));
    EXPECT_TRUE(fs::is_fifo(dir.path() / "ff"));
}

TEST_P(Files, AFullStoreStillLeavesPromptsAndSavesTheWorkingLine) {
    // 2.5 MB: more than the line store holds.
    std::string text;
    // Each line is 5 digits, 494 letters and a line end, 500 bytes in all, so 5000 of them make
    // 2,500,000. The numbers make every line different.
    for (int i = 0; i < 5000; ++i) text += std::to_string(10000 + i) + std::string(494, 'y') + "\n";
    dir.write_file("big.txt", text);
    Session& s = start(editor({"big.txt"}));
    ASSERT_TRUE(s.wait_row_contains(message_row, "Tmp file too large.  Get help!"));
    s.keys("M-> X");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "\"big.txt\" *"));
    // Running a command by name needs a prompt of its own, so this shows that prompts work while
    // the store is full.
    named(s, "buffer-position");
    ASSERT_TRUE(s.wait_row_contains(message_row, "[\"big.txt\" line "));
    EXPECT_TRUE(s.wait_row_contains(mode_row, "Buffer: big.txt"));
    s.keys("C-X C-S");
    ASSERT_TRUE(s.wait_row(message_row, "\"big.txt\" was not read whole; write it anyway?"));
    s.keys("y RET");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "\"big.txt\" -"));
    const std::string saved = dir.read_file("big.txt");
    // The size is unsigned, so for a shorter file the subtraction below would wrap round and
    // substr would throw.
    ASSERT_GE(saved.size(), 5u);
    EXPECT_EQ(saved.substr(saved.size() - 5), "\r\nX\r\n");
    EXPECT_EQ(saved.substr(0, 500), std::to_string(10000) + std::string(494, 'y') + "\r");
}

// A NUL byte is dropped, on the first line as on the others, and the rest of
// its line is kept; the buffer is not the file, so a save asks first.
TEST_P(Files, NulBytesAreDroppedAndTheSaveAsks) {
    // The length is given because the constructor would otherwise stop at the first NUL. The lines
    // take 8, 5 and 5 bytes, 18 together.
    const std::string bytes("abc\0def\nxy\0z\nlast\n", 18);
    dir.write_file("nul.txt", bytes);
    Session& s = start(editor({"nul.txt"}));
    ASSERT_TRUE(s.wait_row(message_row, "\"nul.txt\" 3 lines, 18 characters. [NUL removed]"));
    EXPECT_TRUE(wait_rows(s, {"abcdef", "xyz", "last"}));
    s.keys("! C-X C-S");
    ASSERT_TRUE(s.wait_row(message_row, "\"nul.txt\" was not read whole; write it anyway?"));
    s.keys("n RET");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "\"nul.txt\" *"));
    EXPECT_EQ(dir.read_file("nul.txt"), bytes);
    s.keys("C-X C-S");
    ASSERT_TRUE(s.wait_row(message_row, "\"nul.txt\" was not read whole; write it anyway?"));
    s.keys("y RET");
    // 18 characters less the two NULs plus the "!" typed give 17. The message on reading counted
    // the NULs as well.
    ASSERT_TRUE(s.wait_row(message_row, "\"nul.txt\" 3 lines, 17 characters."));
    EXPECT_EQ(dir.read_file("nul.txt"), "!abcdef\r\nxyz\r\nlast\r\n");
}

TEST_P(Files, InsertingATwoLineFileInTheMiddleOfALine) {
    dir.write_file("ins.txt", "AB\nCD");
    dir.write_file("a.txt", "hello world\n");
    Session& s = start(editor({"a.txt"}));
    ASSERT_TRUE(s.wait_row_contains(message_row, "\"a.txt\" 1 lines"));
    s.keys("C-F C-F C-F C-F C-F C-X C-I");
    ASSERT_TRUE(s.wait_row_contains(message_row, ": insert-file (default a.txt)"));
    s.keys("ins.txt RET");
    // The inserted file has one line end and 5 characters. Having no final line end, its "CD" runs
    // straight into the " world" that was split off, which puts the mark at row 1, column 2.
    ASSERT_TRUE(s.wait_row(message_row, "[Point pushed] 1 lines, 5 characters."));
    EXPECT_TRUE(s.wait_row(0, "helloAB"));
    EXPECT_TRUE(s.wait_row(1, "CD world"));
    EXPECT_TRUE(s.wait_until("the point at the start of the text", [](const Screen& sc) {
        return sc.cursor() == Pos{0, 5};
    }));
    EXPECT_TRUE(s.wait_row_contains(mode_row, "\"a.txt\" *"));
    s.keys("C-X C-X");
    EXPECT_TRUE(s.wait_until("the mark at its end", [](const Screen& sc) {
        return sc.cursor() == Pos{1, 2};
    }));
}

// A short name: the test directory's name, with the test's in it, shows in
// the messages.
TEST_P(Files, Dirs) {
    // Made as "Sub" but typed and shown as "sub": directory names are found whatever their case
    // and displayed in lower case.
    fs::create_directories(dir.home() / "Sub");
    fs::create_directories(dir.path() / "other");
    const std::string top = dos_path(dir.path());
    Session& s = start(editor({}, 132));
    ASSERT_TRUE(s.wait_row_contains(message_row, "Wenx (4.8c)"));
    named(s, "pwd");
    ASSERT_TRUE(s.wait_row(message_row, ": pwd => \"" + top + "\""));
    named(s, "pushd");
    s.keys("home/sub RET");
    // The current directory comes first and the stack after it. The cd that follows changes only
    // the first entry, so popd still returns to the directory the editor started in.
    ASSERT_TRUE(s.wait_row(message_row, ": pushd ~/sub " + top));
    named(s, "cd");
    s.keys("../../Other RET");
    ASSERT_TRUE(s.wait_row(message_row, ": cd => \"" + top + "/other\""));
    // Each entry is followed by a blank, which the trimmed row does not show.
    named(s, "dirs");
    ASSERT_TRUE(s.wait_row(message_row, ": dirs " + top + "/other " + top));
    named(s, "popd");
    ASSERT_TRUE(s.wait_row(message_row, ": popd " + top));
    named(s, "popd");
    ASSERT_TRUE(s.wait_row(message_row, "popd: directory stack is empty."));
    named(s, "cd");
    s.keys("nowhere RET");
    ASSERT_TRUE(s.wait_row(message_row, "cd: cannot change into " + top + "/nowhere."));
}

TEST_P(Files, HomeIsShownAsATilde) {
    dir.write_file("home/notes.txt", "n\n");
    fs::create_directories(dir.path() / "work");
    Options o = editor({"../home/Notes.txt"});
    // Starting in a sibling of the home directory means the name has to climb out through "..",
    // and it must still come out as "~/notes.txt".
    o.cwd = dir.path() / "work";
    Session& s = start(o);
    ASSERT_TRUE(s.wait_row(message_row, "\"~/notes.txt\" 1 lines, 2 characters."));
    EXPECT_TRUE(s.wait_row_contains(mode_row, "Buffer: notes.txt  \"~/notes.txt\""));
}

// -d names the editor's directory without changing the system's: a file
// named below it is shown relative to it and still opened where it lies.
TEST_P(Files, TheDirectoryGivenAtStartUp) {
    dir.write_file("x.txt", "wrong\n");
    dir.write_file("sub/x.txt", "right\n");
    Session& s =
        start(editor({"-d", (dir.path() / "sub").string(), (dir.path() / "sub/x.txt").string()}));
    // Both files have 6 characters and would give this same message, so only the text on row 0
    // tells which one was opened.
    ASSERT_TRUE(s.wait_row(message_row, "\"x.txt\" 1 lines, 6 characters."));
    EXPECT_TRUE(s.wait_row(0, "right"));
    s.keys("! C-X C-S");
    ASSERT_TRUE(s.wait_row(message_row, "\"x.txt\" 1 lines, 7 characters."));
    EXPECT_EQ(dir.read_file("sub/x.txt"), "!right\r\n");
    EXPECT_EQ(dir.read_file("x.txt"), "wrong\n");
}

// A directory is no file to read: as the documentation file or as a sourced
// file it cannot be opened.  (Wide enough for the test directory's name.)
TEST_P(Files, ADirectoryIsNotOpenedAsAFile) {
    fs::create_directories(dir.path() / "doc");
    fs::create_directories(dir.path() / "sub");
    Options o = editor({}, 132);
    // A relative name, which the message repeats as given; the sourced directory below is reported
    // by its full path.
    o.env.push_back({"DESCRIBE", "doc"});
    Session& s = start(o);
    ASSERT_TRUE(s.wait_row(message_row, "Wenx (4.8c)"));
    named(s, "describe-command");
    s.keys("forward-word RET");
    ASSERT_TRUE(s.wait_row(message_row, "Couldn't open \"doc\"."));
    named(s, "source");
    s.keys("sub RET");
    ASSERT_TRUE(s.wait_row(message_row, "Couldn't read \"" + dos_path(dir.path()) + "/sub\"."));
}

// This makes the TEST_P bodies above run, once for each termcap program, with program_name
// supplying the suffix of each test's name.
INSTANTIATE_TEST_SUITE_P(Programs, Files, ::testing::ValuesIn(termcap_programs),
                         program_name);

}  // namespace
}  // namespace wenx::e2e
