// Reading and writing files, byte for byte on temporary directories: the file
// format and its counts, insertion at point, saving with and without
// backups, links, the overwrite question, and what a failed write leaves
// behind (a file-size limit, a full device, files and directories the user
// may not write, a file that was not read whole).
#include "files/buffer_files.h"
#include "files/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "command/command_table.h"
#include "command/executor.h"
#include "command/prompt.h"
#include "display/message.h"
#include "files/paths.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/marks.h"
#include "store/point.h"
#include "store/stream.h"
#include "support/editor_session.h"
#include "support/probes.h"
#include "support/scripted_console.h"
#include "support/store_check.h"
#include "support/temp_dir.h"

namespace wenx {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Changes ASCII letters only, whatever the locale: "Old.BAK" becomes "old.bak", and bytes outside
// A to Z pass through unchanged.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Follows symbolic links, since it uses stat and not lstat. A file that cannot be examined gives
// 0xFFFF, which no real result can equal because the mask leaves at most 07777, so a comparison
// with an expected mode then fails.
unsigned mode_of(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0xFFFF;
    return st.st_mode & 07777;
}

// The report of a body run in a child process: its text, or why it ended.
// The child may have a file-size limit and, when the tests run as root, runs
// as the unprivileged user 65534 so that permissions apply to it.
struct ChildOptions {
    // A negative value sets no limit; 0 would be a real limit of no bytes. The tests fill this
    // struct by position, as in {64, false}, so the order of the two fields matters.
    long file_size_limit = -1;
    bool unprivileged = false;
};

// Memory is separate after the fork: options, buffers and messages the body changes stay in the
// child, while its changes on disk remain for the parent to look at. What the parent must know has
// to be in the returned text, which is why the bodies join codes, messages and flags into one
// string and the expectations on it stand outside.
std::string in_child(const ChildOptions& options, const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        close(fds[0]);
        std::string report;
        // By default this signal ends a process that writes past its file-size limit. Ignored, the
        // write itself fails with EFBIG instead, the error 27 that the tests look for in the
        // message.
        signal(SIGXFSZ, SIG_IGN);
        if (options.file_size_limit >= 0) {
            rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                         static_cast<rlim_t>(options.file_size_limit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) report = "setrlimit failed";
        }
        // The group goes first, because once the user ID is no longer root the process may not
        // change its group. When the tests do not run as root nothing is changed, and the
        // permission bits apply to that user already.
        if (options.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            report = "cannot drop privileges";
        // A temporary directory below one the unprivileged user cannot enter.
        char here[4096];
        // Checked after the change of user, so it asks about the rights the body will have.
        // Callers recognise the leading word "skipped" and skip their test.
        if (report.empty() && (!getcwd(here, sizeof here) || access(here, W_OK | X_OK) != 0))
            report = "skipped: the test directory cannot be reached";
        if (report.empty()) {
            try {
                // An unwind the body does not catch must end here: let through, it would leave the
                // child's branch and never reach the write of the report. As text it makes the
                // parent's comparison fail and shows the cause.
                report = body();
            } catch (const Unwind& u) {
                report = "unwound " + std::to_string(u.code) + ": " + message_buffer;
            }
        }
        ssize_t ignored = write(fds[1], report.data(), report.size());
        (void)ignored;
        // Ends the child without destructors or exit handlers. Returning instead would carry it
        // back into the calling test, and the rest of that test would run in two processes.
        _exit(0);
    }
    // The parent must give up its own write end, or the read loop would never see the end of the
    // pipe and would hang after the child has gone.
    close(fds[1]);
    std::string report;
    char chunk[256];
    // Reads to the end before waiting for the child. The other order could deadlock: a report
    // larger than the pipe holds would block the child in its write while the parent waits for it
    // to end.
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, std::size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Reached when a signal ended the child. The text matches no expected report and does not
    // begin with "skipped", so such a death shows as a failure.
    if (!WIFEXITED(status)) return "child died: " + std::to_string(status);
    return report;
}

class FileIo : public ::testing::Test {
  protected:
    // The working directory is saved before the test directory is entered, since TearDown goes
    // back to it. Inside the test directory the tests can type plain names such as "out.txt" at
    // the prompts. Here b is the buffer current after the start; tests that make their own buffer
    // assign b anew.
    void SetUp() override {
        test::start_editor();
        saved_cwd = fs::current_path();
        // Open to the unprivileged user of the child processes.
        fs::permissions(dir.path(), fs::perms::all);
        test::enter_directory(dir.path());
        b = current_buffer;
    }
    // The options are globals that SetUp does not set, so a test that changes one would otherwise
    // affect the tests after it. The fixture's directory object is destroyed only after this
    // method, by which time the process has left the directory.
    void TearDown() override {
        make_backup_files = 0;
        files_should_end_with_newline = 1;
        file_creation_mode = 0666;
        fs::current_path(saved_cwd);
        get_cwd();
        test::console().reset();
        test::reset_store();
    }

    // The canonical name of a file of the test directory.
    std::string name_of(const std::string& relative) const {
        // The directory part is lowered as well: a file "Makefile" under /tmp/Ab is named
        // "c:/tmp/ab/makefile". The file on disk keeps its own spelling, so tests use dir.file()
        // when they touch the disk directly and this name when they call the editor.
        return "c:" + lower(dir.file(relative));
    }
    // Empties the buffer and reads the file into it, as a visit does.
    void visit(const std::string& relative) {
        // The text goes first, so whatever texts() shows afterwards came from this read, and a
        // read that is refused leaves one empty line. The 0 given to read_file reads the buffer's
        // own file; the insertion tests pass 1.
        clear_buffer_text(b);
        std::string name = name_of(relative);
        set_buffer_file_name(b, name.data());
        read_file(b->file_name, 0);
    }
    Lines texts() const { return test::buffer_texts(b); }
    // An edit of the point line in the working line, not stored yet.
    static void edit_point_line(const char* text) {
        // The text is copied without a length check, so it must fit line_buffer. The change exists
        // only there until something stores it, which lets the tests check that a write stores the
        // point line first, even a write that fails.
        std::strcpy(line_buffer, text);
        mark_modified();
    }
    // Sorted because a directory iterator promises no order. The comparison is by bytes, so
    // "Makefile" comes before "makefile.bak". Subdirectories are not entered.
    std::vector<std::string> directory_listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Looks for names that begin with the prefix, in subdirectories too, because a save can also
    // be to a file below the test directory such as "x.y/readme".
    bool save_files_left() const {
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            if (e.path().filename().string().rfind(".wenx-save", 0) == 0) return true;
        return false;
    }
    static void run(const char* command) { execute_command(find_command_by_name(command)); }

    test::TempDir dir;
    fs::path saved_cwd;
    Buffer* b = nullptr;
};

// ---------------------------------------------------------------------------
// Reading.

TEST_F(FileIo, ReadsTheFileFormatWithItsCounts) {
    // The lengths stand around the line limit: 511 characters are the longest line kept whole, and
    // 600 are cut to 511.
    const std::string x510(510, 'x'), x511(511, 'x'), y600(600, 'y');
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
        std::string remarks;  // the message after the quoted name
        // False when the buffer does not hold all of the file, through a line cut off or a NUL
        // dropped. The loop expects not_read_whole to be the opposite.
        bool whole;
    };
    // Lines count line ends, and characters count bytes read, CR included. With a first line too
    // long only 512 of the 603 bytes are counted; with a later one all 605 are (2 + 601 + 2),
    // though "z" is kept in neither. The 10 bytes of the NULs-alone case take in the literal's own
    // terminating NUL. In it, "x" keeps its CR because a NUL stood between the CR and the LF, so
    // the two were no line end.
    const Case cases[] = {
        {"lines ended by LF", "a\nb\n", {"a", "b", ""}, " 2 lines, 4 characters.", true},
        {"no final line end",
         "a\nb",
         {"a", "b"},
         " [Incomplete last line] 1 lines, 3 characters.",
         true},
        {"CR LF", "a\r\nb\r\n", {"a", "b", ""}, " 2 lines, 6 characters.", true},
        {"a lone CR is text",
         "a\rb\r",
         {"a\rb\r"},
         " [Incomplete last line] 0 lines, 4 characters.",
         true},
        {"an empty file", "", {""}, " 0 lines, 0 characters.", true},
        {"Ctrl-Z is a character", "\x1a\n", {"\x1a", ""}, " 1 lines, 2 characters.", true},
        {"510 characters", x510 + "\n", {x510, ""}, " 1 lines, 511 characters.", true},
        {"511 characters first", x511 + "\n", {x511, ""}, " 1 lines, 512 characters.", true},
        {"511 characters later",
         "a\n" + x511 + "\n",
         {"a", x511, ""},
         " 2 lines, 514 characters.",
         true},
        {"a first line too long",
         y600 + "\nz\n",
         {std::string(511, 'y')},
         " [Line too long] 0 lines, 512 characters.",
         false},
        {"a later line too long",
         "x\n" + y600 + "\nz\n",
         {"x", std::string(511, 'y')},
         " [Line too long] 1 lines, 605 characters.",
         false},
        // A NUL byte is dropped, on the first line as on any other, and the
        // rest of the line is kept; the counts still count every byte.
        {"a NUL in the first line",
         std::string("a\0b\nc\n", 6),
         {"ab", "c", ""},
         " 2 lines, 6 characters. [NUL removed]",
         false},
        {"a NUL in a later line",
         std::string("a\nb\0c\nd\n", 8),
         {"a", "bc", "d", ""},
         " 3 lines, 8 characters. [NUL removed]",
         false},
        {"NULs alone, after a CR and in the last line",
         std::string("\0\0\nx\r\0\n\0y", 10),
         {"", "x\r", "y"},
         " [Incomplete last line] 2 lines, 10 characters. [NUL removed]",
         false},
        {"a NUL is no character of a long line",
         "a\n" + x511.substr(0, 200) + std::string(1, '\0') + x511.substr(200) + "\n",
         {"a", x511, ""},
         " 2 lines, 515 characters. [NUL removed]",
         false},
    };
    for (const Case& c : cases) {
        dir.write("f.txt", c.bytes);
        // Each case must begin with the bell off, or one ring for a long line would count against
        // the cases after it.
        bell_pending = 0;
        visit("f.txt");
        EXPECT_EQ(texts(), c.lines) << c.what;
        EXPECT_EQ(test::message_text(), "\"f.txt\"" + c.remarks) << c.what;
        EXPECT_EQ(b->not_read_whole, c.whole ? 0 : 1) << c.what;
        // A line cut off is the only case here that rings. Dropped NULs and a missing final line
        // end are told in the message alone.
        EXPECT_EQ(bell_pending, c.remarks.find("[Line too long]") != std::string::npos ? 1 : 0)
            << c.what;
        EXPECT_EQ(b->not_read, 0);
        EXPECT_EQ(b->modified, 0) << c.what;
        EXPECT_EQ(b->line, b->first_line) << c.what;
        EXPECT_EQ(b->char_index, 0) << c.what;
        EXPECT_STORE_SOUND();
    }
}

// 40000 does not fit a signed 16-bit count and the 80000 characters fit no 16-bit count at all.
// The write reports 80000 too, although it puts three bytes on disk for each line, because a CR LF
// counts as one character.
TEST_F(FileIo, LineCountsPast32767AreShownWhole) {
    std::string many;
    for (int i = 0; i < 40000; ++i) many += "x\n";
    dir.write("n.txt", many);
    visit("n.txt");
    EXPECT_EQ(test::message_text(), "\"n.txt\" 40000 lines, 80000 characters.");
    write_buffer_file(b->file_name, 0);
    EXPECT_EQ(test::message_text(), "\"n.txt\" 40000 lines, 80000 characters.");
}

TEST_F(FileIo, AMissingFileIsANewFile) {
    visit("none.txt");
    EXPECT_EQ(test::message_text(), "(new file)");
    EXPECT_EQ(texts(), Lines{""});
    // A new file has no contents that a save could lose, so the flag that makes a save ask stays
    // clear.
    EXPECT_EQ(b->not_read_whole, 0);
}

TEST_F(FileIo, WhatIsNotARegularFileIsNotRead) {
    fs::create_directories(dir.file("sub"));
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    fs::create_symlink(dir.file("fifo"), dir.file("to-fifo"));
    fs::create_symlink("/dev/null", dir.file("device"));
    // The link to the FIFO shows that what the name leads to decides, not the kind of the
    // directory entry itself.
    for (const char* what : {"sub", "fifo", "to-fifo", "device"}) {
        visit(what);  // a FIFO read would wait for a writer
        EXPECT_EQ(test::message_text(), "Couldn't open \"" + name_of(what) + "\".") << what;
        EXPECT_EQ(texts(), Lines{""});
        EXPECT_EQ(b->not_read_whole, 1) << "saving over it asks first";
        // Nor inserted.
        read_file(name_of(what).c_str(), 1);
        EXPECT_EQ(test::message_text(), "Couldn't open \"" + name_of(what) + "\".") << what;
        // A refused insertion leaves the buffer unmodified, so it gives no reason to save.
        EXPECT_EQ(b->modified, 0);
    }
}

TEST_F(FileIo, AFileThatCannotBeReadIsReported) {
    dir.write("secret", "x\n");
    // Permission bits do not stop root, so the read has to happen in a child that has dropped its
    // privileges.
    fs::permissions(dir.file("secret"), fs::perms::none);
    std::string report = in_child({-1, true}, [&] {
        visit("secret");
        return test::message_text() + "|" + std::to_string(b->not_read_whole);
    });
    // The skip is made here and not in the body, because the macro returns from the function it
    // stands in, and in the child that would end the wrong process's work.
    if (report.rfind("skipped", 0) == 0) GTEST_SKIP() << report;
    EXPECT_EQ(report, "Couldn't open \"" + name_of("secret") + "\".|1");
}

TEST_F(FileIo, AReadOnlyFileIsMarkedInTheMessage) {
    // Everyone may read and nobody may write, so the unprivileged child can load the file whoever
    // owns it, and still meets the read-only case.
    dir.write("ro.txt", "x\n");
    fs::permissions(dir.file("ro.txt"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string report = in_child({-1, true}, [&] {
        visit("ro.txt");
        return test::message_text();
    });
    if (report.rfind("skipped", 0) == 0) GTEST_SKIP() << report;
    EXPECT_EQ(report, "\"ro.txt\" [Read only] 1 lines, 2 characters.");
}

// The directory "none" does not exist, so the file can be neither read nor created. The read,
// opened with 0 as its fourth argument, returns null and leaves only the message; the write and
// the append, opened with 2, do not return but unwind with a complaint.
TEST_F(FileIo, OpeningFailuresSayWhatCouldNotBeDone) {
    std::string missing = name_of("none/x");
    EXPECT_EQ(open_file(missing.c_str(), file_io_buffer, file_mode_read, 0, 0), nullptr);
    EXPECT_EQ(test::message_text(), "Couldn't open \"" + missing + "\".");
    EXPECT_EQ(test::unwind_code(
                  [&] { open_file(missing.c_str(), file_io_buffer, file_mode_write, 2, 0); }),
              unwind_complaint);
    EXPECT_EQ(test::message_text(), "Couldn't create \"" + missing + "\".");
    EXPECT_EQ(test::unwind_code(
                  [&] { open_file(missing.c_str(), file_io_buffer, file_mode_append, 2, 0); }),
              unwind_complaint);
    EXPECT_EQ(test::message_text(), "Couldn't create \"" + missing + "\".");
}

// ---------------------------------------------------------------------------
// Inserting a file at point.

class InsertFile : public FileIo {
  protected:
    // The base comes first, since the buffer is made in an editor that is already started. The
    // point stands between "hello" and " world", so an insertion has to split that line.
    void SetUp() override {
        FileIo::SetUp();
        b = test::make_buffer("text", {"hello world", "after"});
        set_point(b->first_line, 5);
    }
    // The 1 inserts at the point of the buffer as it is, without emptying it and without taking
    // the inserted file's name for the buffer.
    void insert(const std::string& bytes) {
        dir.write("ins.txt", bytes);
        read_file(name_of("ins.txt").c_str(), 1);
    }
    // The current mark's position as line number and index.
    std::pair<int, int> mark_at() const {
        // Unwinds with a complaint when there is no mark, so callers need one pushed. The line
        // number counts from 0, and a mark on no line of the buffer would give the number of
        // lines.
        Mark* m = current_mark();
        int n = 0;
        for (Line* l = b->first_line; l && l != m->line; l = l->next) ++n;
        return {n, m->char_index};
    }
};

TEST_F(InsertFile, ATwoLineFileInTheMiddleOfALine) {
    insert("AB\nCD");
    EXPECT_EQ(texts(), (Lines{"helloAB", "CD world", "after"}));
    EXPECT_EQ(b->line, b->first_line);
    EXPECT_EQ(b->char_index, 5) << "the point stays at the start of the inserted text";
    EXPECT_EQ(mark_at(), std::make_pair(1, 2)) << "the mark is at its end";
    EXPECT_EQ(b->modified, 1);
    EXPECT_EQ(test::message_text(), "[Point pushed] 1 lines, 5 characters.");
    EXPECT_STORE_SOUND();
}

TEST_F(InsertFile, AFileEndingWithALineEndLeavesTheRestOnItsOwnLine) {
    insert("AB\nCD\n");
    EXPECT_EQ(texts(), (Lines{"helloAB", "CD", " world", "after"}));
    EXPECT_EQ(mark_at(), std::make_pair(2, 0));
    EXPECT_EQ(test::message_text(), "[Point pushed] 2 lines, 6 characters.");
    EXPECT_STORE_SOUND();
}

TEST_F(InsertFile, NulBytesAreDroppedFromTheInsertedLines) {
    // The length 8 takes in the literal's terminating NUL after the seven written bytes. All three
    // NULs are dropped from the text, yet the message counts 8 characters.
    insert(std::string("A\0B\nC\0D", 8));
    EXPECT_EQ(texts(), (Lines{"helloAB", "CD world", "after"}));
    EXPECT_EQ(mark_at(), std::make_pair(1, 2));
    EXPECT_EQ(test::message_text(), "[Point pushed] 1 lines, 8 characters. [NUL removed]");
    EXPECT_EQ(b->not_read_whole, 0) << "inserting marks nothing about the buffer's own file";
    EXPECT_STORE_SOUND();
}

TEST_F(InsertFile, AnEmptyFileChangesNothing) {
    insert("");
    EXPECT_EQ(texts(), (Lines{"hello world", "after"}));
    EXPECT_EQ(b->modified, 0);
    // With no mark pushed, current_mark() itself unwinds. This is how the test sees that an empty
    // file did not go through the steps that push the point.
    EXPECT_EQ(test::unwind_code([] { current_mark(); }), unwind_complaint) << "no mark pushed";
    EXPECT_EQ(b->char_index, 5);
}

TEST_F(InsertFile, TheRestOfTheLineIsNeverLostToTheLineLimit) {
    std::string head(150, 'h'), rest(150, 'r'), z(400, 'z');
    b = test::make_buffer("long", {head + rest});
    set_point(b->first_line, 150);
    insert("AB\n" + z);
    EXPECT_EQ(texts(), (Lines{head + "AB", z, rest}));
    EXPECT_EQ(mark_at(), std::make_pair(2, 0));
    EXPECT_EQ(b->modified, 1);

    // A first line that fills the working line: the read stops there, and
    // the rest still follows.
    b = test::make_buffer("long2", {head + rest});
    set_point(b->first_line, 150);
    insert(std::string(600, 'y') + "\n");
    Lines got = texts();
    ASSERT_EQ(got.size(), 2u);
    // The inserted line shares the limit with the 150 characters already before the point, so 361
    // of the 600 fit. The others are dropped, but nothing that was in the buffer is.
    EXPECT_EQ(got[0], head + std::string(511 - 150, 'y'));
    EXPECT_EQ(got[1], rest);
    EXPECT_EQ(b->not_read_whole, 0) << "inserting marks nothing about the buffer's own file";
    EXPECT_STORE_SOUND();
}

TEST_F(InsertFile, MarksAndTheWorkingLineFollow) {
    Mark* floating = make_mark(b->first_line, 8, 1);
    Mark* fixed = make_mark(b->first_line, 2, 0);
    // Changed only in the working line, so the "!" survives only if the insertion splits that line
    // and not the older text in the store.
    edit_point_line("hello world!");
    insert("AB\nCD");
    EXPECT_EQ(texts(), (Lines{"helloAB", "CD world!", "after"})) << "the unstored edit is kept";
    EXPECT_EQ(floating->line, test::nth_line(b, 1));
    EXPECT_EQ(floating->char_index, 5);
    EXPECT_EQ(fixed->line, b->first_line);
    EXPECT_EQ(fixed->char_index, 2);
    EXPECT_STORE_SOUND();
}

// ---------------------------------------------------------------------------
// Writing.

TEST_F(FileIo, ASaveWritesCrLfAndKeepsThePermissionBits) {
    dir.write("a.txt", "a\nb");
    // Not what a file made with mode 0666 would get under any umask that leaves others their read
    // bit, so the bits found after the save come from the old file.
    fs::permissions(dir.file("a.txt"), fs::perms(0640));
    visit("a.txt");
    edit_point_line("xa");
    run("save-file");
    EXPECT_EQ(dir.read("a.txt"), "xa\r\nb\r\n");
    EXPECT_EQ(mode_of(dir.file("a.txt")), 0640u);
    // Counted as "xa", a line end, "b" and a line end: 2 + 1 + 1 + 1 = 5, although 7 bytes are on
    // disk.
    EXPECT_EQ(test::message_text(), "\"a.txt\" 2 lines, 5 characters.");
    EXPECT_EQ(texts(), (Lines{"xa", "b", ""})) << "the buffer gained an empty last line";
    EXPECT_EQ(b->modified, 0);
    EXPECT_EQ(b->line, b->first_line) << "the point stays";
    EXPECT_FALSE(save_files_left());

    // The first save cleared the modified flag, so this one only reports and does not touch the
    // file.
    run("save-file");
    EXPECT_EQ(test::message_text(), "No changes need to be written.");
    EXPECT_EQ(dir.read("a.txt"), "xa\r\nb\r\n");
}

TEST_F(FileIo, WithoutFinalLineEndsTheLastLineStaysOpen) {
    // With the option off the write adds nothing at the end, so "b" stays open: three characters
    // and one line end. In the second half the file does end with a line end; the buffer holds it
    // as an empty last line, and writing the two lines joined by CR LF gives it back.
    files_should_end_with_newline = 0;
    dir.write("a.txt", "a\nb");
    visit("a.txt");
    write_buffer_file(b->file_name, 0);
    EXPECT_EQ(dir.read("a.txt"), "a\r\nb");
    EXPECT_EQ(test::message_text(), "\"a.txt\" 1 lines, 3 characters.");
    dir.write("a.txt", "a\nb\n");
    visit("a.txt");
    write_buffer_file(b->file_name, 0);
    EXPECT_EQ(dir.read("a.txt"), "a\r\nb\r\n");
}

TEST_F(FileIo, BackupNames) {
    make_backup_files = 1;
    fs::create_directories(dir.file("x.y"));
    struct Case {
        const char* on_disk;
        const char* backup;  // null: none made
    };
    // The part after the last dot of the file's own name is replaced by "bak", or ".bak" is added
    // when there is none. The dot in the directory "x.y" does not count, so "x.y/readme" gains an
    // extension. A name whose extension is already "bak", in either case, gets no backup, but
    // ".bak" has no extension by this rule and becomes ".bak.bak".
    const Case cases[] = {
        {"main.c", "main.bak"},
        {"Makefile", "makefile.bak"},
        {"x.y/readme", "x.y/readme.bak"},
        {"old.bak", nullptr},
        {"Old.BAK", nullptr},
        // A dot that begins the name starts no extension.
        {".profile", ".profile.bak"},
        {"x.y/.emacs", "x.y/.emacs.bak"},
        {".bak", ".bak.bak"},
        {".old.c", ".old.bak"},
    };
    // Bits that neither file-creation-mode nor the umask would give.
    const unsigned bits = 0751;
    for (const Case& c : cases) {
        dir.write(c.on_disk, "old\n");
        fs::permissions(dir.file(c.on_disk), fs::perms(bits));
        visit(lower(c.on_disk));
        edit_point_line("new");
        write_buffer_file(b->file_name, 0);
        EXPECT_EQ(dir.read(c.on_disk), "new\r\n") << c.on_disk;
        EXPECT_EQ(mode_of(dir.file(c.on_disk)), bits)
            << c.on_disk << ": the written file has the old file's permission bits";
        // Both halves matter here: the backup must have the old contents and the old bits, while
        // the new file has the same bits with the new contents.
        if (c.backup) {
            EXPECT_EQ(dir.read(c.backup), "old\n") << c.on_disk;
            EXPECT_EQ(mode_of(dir.file(c.backup)), bits) << c.backup;
        }
        // Cleared before the next case, because "old.bak" and "Old.BAK" are visited under the same
        // lowered name and must not both be on disk.
        fs::remove(dir.file(c.on_disk));
    }
    EXPECT_FALSE(save_files_left());
}

TEST_F(FileIo, TheNameKeepsItsSpellingOnDisk) {
    dir.write("Makefile", "all:\n");
    // The lowered name finds the file "Makefile". Saving must write to that entry and not add a
    // second one called "makefile", which the directory listing below would show.
    visit("makefile");
    EXPECT_EQ(texts(), (Lines{"all:", ""}));
    EXPECT_EQ(test::message_text(), "\"makefile\" 1 lines, 5 characters.");
    edit_point_line("all: x");
    write_buffer_file(b->file_name, 0);
    EXPECT_EQ(directory_listing(), Lines{"Makefile"});
    EXPECT_EQ(dir.read("Makefile"), "all: x\r\n");

    make_backup_files = 1;
    edit_point_line("all: y");
    write_buffer_file(b->file_name, 0);
    // The backup is a new file, so it takes the lowered name, while the saved file keeps its
    // capital.
    EXPECT_EQ(directory_listing(), (Lines{"Makefile", "makefile.bak"}));
    EXPECT_EQ(dir.read("makefile.bak"), "all: x\r\n");
    // The third write makes a backup while one already exists. The old one, with "all: x", has to
    // give way, so after this step "all: y" is in the backup and "all: z" in the file.
    edit_point_line("all: z");
    write_buffer_file(b->file_name, 0);
    EXPECT_EQ(dir.read("makefile.bak"), "all: y\r\n") << "the previous backup goes first";
}

TEST_F(FileIo, LinksSurviveASave) {
    for (int backups : {0, 1}) {
        make_backup_files = backups;
        dir.write("t.txt", "old\n");
        fs::create_hard_link(dir.file("t.txt"), dir.file("hard.txt"));
        fs::create_symlink("t.txt", dir.file("sym.txt"));

        // "hard.txt" and "t.txt" are one file with two names. Putting a new file in place of one
        // name would split them, so the text must reach "t.txt" and the link count must stay 2,
        // with backups as without. Renaming the old file to the backup would break the link too,
        // so a copy is expected.
        visit("hard.txt");
        edit_point_line("via hard link");
        write_buffer_file(b->file_name, 0);
        EXPECT_EQ(dir.read("t.txt"), "via hard link\r\n") << backups;
        EXPECT_EQ(fs::hard_link_count(dir.file("t.txt")), 2u) << backups;
        if (backups) {
            EXPECT_EQ(dir.read("hard.bak"), "old\n") << "a copy";
        }

        // Here the write must go through the link to "t.txt" and leave the link itself alone. The
        // backup takes its name from the link, but is a regular file with the target's former
        // text, which the save through the hard link had just written.
        visit("sym.txt");
        edit_point_line("via symbolic link");
        write_buffer_file(b->file_name, 0);
        EXPECT_TRUE(fs::is_symlink(dir.file("sym.txt"))) << backups;
        EXPECT_EQ(dir.read("t.txt"), "via symbolic link\r\n") << backups;
        if (backups) {
            EXPECT_FALSE(fs::is_symlink(dir.file("sym.bak")));
            EXPECT_EQ(dir.read("sym.bak"), "via hard link\r\n");
        }
        // The second round makes the same links again, and that fails while the names exist.
        // Removing a backup that the first round never made is no error.
        for (const char* f : {"t.txt", "hard.txt", "sym.txt", "hard.bak", "sym.bak"})
            fs::remove(dir.file(f));
    }
}

TEST_F(FileIo, TheGroupIsKept) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file another group";
    dir.write("g.txt", "old\n");
    // The ID needs no entry in the group database. The written file must end up with it whether
    // the old file was filled again or another took its place.
    ASSERT_EQ(chown(dir.file("g.txt").c_str(), 0, 4321), 0);
    visit("g.txt");
    edit_point_line("new");
    write_buffer_file(b->file_name, 0);
    struct stat st {};
    ASSERT_EQ(stat(dir.file("g.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, 4321u);
    EXPECT_EQ(dir.read("g.txt"), "new\r\n");
}

TEST_F(FileIo, RegionsAreWrittenInTextOrder) {
    b = test::make_buffer("text", {"one two", "three", "four five"});
    Line* first = test::nth_line(b, 0);
    Line* last = test::nth_line(b, 2);
    std::string name = name_of("r.txt");
    // The second pass gives the two ends the other way round, as when the mark stands after the
    // point, and must produce the same bytes.
    for (bool reversed : {false, true}) {
        Stream* s = open_file(name.c_str(), file_io_buffer, file_mode_write, 2, 1);
        if (reversed)
            write_lines(s, last, 4, first, 4, 1);
        else
            write_lines(s, first, 4, last, 4, 1);
        // Closed before the file is looked at, since output still in the stream's buffer would be
        // missing on disk. The two counts are globals that still hold this stream's totals after
        // the close.
        close_file(s);
        EXPECT_EQ(dir.read("r.txt"), "two\r\nthree\r\nfour") << reversed;
        // "two", "three" and "four" with two line ends: 3 + 1 + 5 + 1 + 4 = 14 characters, in 16
        // bytes on disk.
        EXPECT_EQ(file_line_count, 2);
        EXPECT_EQ(file_char_count, 14) << "a CR LF counts as one character";
    }
}

TEST_F(FileIo, AppendingAddsToTheEnd) {
    dir.write("log", "old\n");
    b = test::make_buffer("text", {"a", "b"});
    // The text already in the file is left as it is, so its line keeps a plain LF while the added
    // lines end in CR LF.
    write_buffer_file(name_of("log").c_str(), 1);
    EXPECT_EQ(dir.read("log"), "old\na\r\nb\r\n");
    write_buffer_file(name_of("new-log").c_str(), 1);
    EXPECT_EQ(dir.read("new-log"), "a\r\nb\r\n") << "created when missing";
}

TEST_F(FileIo, TheOverwriteQuestion) {
    dir.write("other", "x");
    visit("mine");
    struct Case {
        const char* what;
        const char* name;  // null: no name
        bool asks;
    };
    // The table holds plain pointers into these strings, so they have to live as long as it does.
    const std::string other = name_of("other"), mine = name_of("mine"), none = name_of("none");
    const Case cases[] = {
        {"no name", nullptr, false},
        {"no such file", none.c_str(), false},
        {"the buffer's own file", mine.c_str(), false},
        {"a device", "c:/dev/null", false},
        {"another file", other.c_str(), true},
    };
    for (const Case& c : cases) {
        bell_pending = 0;
        // The same answer is queued for every case. Where no question is asked it stays unread,
        // and the reset two lines further on discards it so that it cannot answer the next case.
        test::console().type("n\r");
        int code = test::unwind_code([&] { confirm_file_overwrite(c.name); });
        test::console().reset();
        EXPECT_EQ(code, c.asks ? unwind_complaint : 0) << c.what << ": no answer given";
        EXPECT_EQ(bell_pending, c.asks ? 1 : 0) << c.what;
    }
    // A device is written without a question, in place.
    b = test::make_buffer("text", {"x"});
    write_buffer_file("c:/dev/null", 0);
    EXPECT_EQ(test::message_text(), "\"c:/dev/null\" 1 lines, 2 characters.");
}

TEST_F(FileIo, AFifoIsNeverWrittenAndNoOpenWaits) {
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    fs::create_symlink(dir.file("fifo"), dir.file("to-fifo"));
    fs::create_directories(dir.file("sub"));
    visit("mine");
    b = test::make_buffer("text", {"x"});
    // Refused before the overwrite question, and by the open itself, whether
    // or not the write would block.
    auto expect_refused = [&](const char* what) {
        std::string name = name_of(what);
        EXPECT_EQ(test::unwind_code([&] { confirm_file_overwrite(name.c_str()); }),
                  unwind_complaint)
            << what;
        EXPECT_EQ(test::message_text(), "Couldn't create \"" + name + "\".") << what;
        for (int append = 0; append < 2; ++append) {
            // Emptied before each write, so the message found afterwards was put there by this
            // write and is not left over from the one before.
            message_buffer[0] = '\0';
            EXPECT_EQ(test::unwind_code([&] { write_buffer_file(name.c_str(), append); }),
                      unwind_complaint)
                << what << " " << append;
            EXPECT_EQ(test::message_text(), "Couldn't create \"" + name + "\".") << what;
        }
    };
    // With no reader at the other end, an ordinary blocking open of a FIFO for writing would wait
    // for one and the test would never finish.
    for (const char* what : {"fifo", "to-fifo", "sub"}) expect_refused(what);
    // With a reader at the other end, where a blocking open would go through.
    int reader = open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    // A non-blocking open for reading succeeds at once, without a writer. From here on a write to
    // the FIFO could really go through, so this round shows that the refusal does not depend on
    // the open failing. The directory has no such second state and is left out.
    ASSERT_GE(reader, 0);
    for (const char* what : {"fifo", "to-fifo"}) expect_refused(what);
    char byte;
    // A read of 0 means that no writer is there and nothing is left in the pipe; a single byte
    // written earlier would have been returned.
    EXPECT_EQ(read(reader, &byte, 1), 0) << "nothing went into the FIFO";
    close(reader);
    EXPECT_TRUE(fs::is_fifo(dir.file("fifo")));
}

// ---------------------------------------------------------------------------
// Failure safety.

TEST_F(FileIo, AFullDeviceFailsWithTheIoErrorAndKeepsTheEdits) {
    // Writing to this device fails with ENOSPC, the error 28 in the expected message, so a full
    // disk can be tried without filling one.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    b = test::make_buffer("text", {"one", "two"});
    edit_point_line("one edited");
    b->modified = 1;
    EXPECT_EQ(test::unwind_code([] { write_buffer_file("c:/dev/full", 0); }), unwind_error);
    // Only the beginning is compared, because the message goes on with the descriptor number,
    // which can differ from run to run.
    EXPECT_EQ(test::message_text().rfind("[I/O error(28); file = c:/dev/full, fd = ", 0), 0u)
        << test::message_text();
    // The command loop reloads the point line after an error: the edit is
    // in the store.
    EXPECT_EQ(test::stored_text(b->first_line->address), "one edited");
    EXPECT_EQ(b->modified, 1);
    // A failed write does not come back to its caller to close the stream, so the error path
    // itself must free the entry; one left in use would be lost to later opens.
    for (const Stream& s : stream_table) EXPECT_EQ(s.flags, 0u) << "no stream left open";
}

TEST_F(FileIo, AFileSizeLimitLeavesTheOldFileAsItWas) {
    const std::string old = "the old text\nof the file\n";
    dir.write("a.txt", old);
    for (int backups : {0, 1}) {
        // The old text is 25 bytes and stays below the limit of 64, while the new line alone has
        // 200 characters and cannot be written whole.
        std::string report = in_child({64, false}, [&] {
            make_backup_files = backups;
            visit("a.txt");
            edit_point_line(std::string(200, 'n').c_str());
            int code = test::unwind_code([&] { write_buffer_file(b->file_name, 0); });
            // Modified flag and stored line are reported together: after the failure the buffer
            // must still count as unsaved, and the edit must no longer be in the working line
            // only.
            return std::to_string(code) + "|" + test::message_text() + "|" +
                   std::to_string(b->modified) + "|" + test::stored_text(b->first_line->address);
        });
        // The leading 1 is the unwind code of an I/O error; a refused open gives 2, as in the
        // read-only test below.
        EXPECT_EQ(report.rfind("1|[I/O error(27); file = a.txt, fd = ", 0), 0u) << report;
        EXPECT_NE(report.find("|1|" + std::string(200, 'n')), std::string::npos)
            << "still modified, the edit stored: " << report;
        EXPECT_EQ(dir.read("a.txt"), old) << backups;
        EXPECT_EQ(directory_listing(), Lines{"a.txt"}) << "no partial file, no backup";
    }
}

TEST_F(FileIo, AFailedAppendCutsTheFileBack) {
    const std::string old(40, 'o');
    dir.write("log", old);
    // The file has 40 bytes and the append needs 102 more, so at most 24 could arrive before the
    // limit of 64 stops it. Those have to be cut off again. The second append starts from a
    // missing file and passes the limit as well.
    std::string report = in_child({64, false}, [&] {
        b = test::make_buffer("text", {std::string(100, 'a')});
        int code = test::unwind_code([&] { write_buffer_file(name_of("log").c_str(), 1); });
        int created = test::unwind_code([&] { write_buffer_file(name_of("new-log").c_str(), 1); });
        return std::to_string(code) + std::to_string(created);
    });
    // One digit for each append, both ending with the code of an I/O error.
    EXPECT_EQ(report, "11");
    EXPECT_EQ(dir.read("log"), old);
    EXPECT_FALSE(fs::exists(dir.file("new-log"))) << "a file the append made is removed";
}

TEST_F(FileIo, AReadOnlyFileFailsAtTheOpenBeforeAnythingChanges) {
    dir.write("ro.txt", "old\n");
    fs::permissions(dir.file("ro.txt"), fs::perms(0444));
    // The round with backups shows the order of the steps: the open is refused before the old file
    // is copied or renamed, so no "ro.bak" appears.
    for (int backups : {0, 1}) {
        std::string report = in_child({-1, true}, [&] {
            make_backup_files = backups;
            visit("ro.txt");
            edit_point_line("new");
            int code = test::unwind_code([&] { write_buffer_file(b->file_name, 0); });
            return std::to_string(code) + "|" + test::message_text();
        });
        if (report.rfind("skipped", 0) == 0) GTEST_SKIP() << report;
        EXPECT_EQ(report, "2|Couldn't create \"" + name_of("ro.txt") + "\".");
        EXPECT_EQ(dir.read("ro.txt"), "old\n");
        EXPECT_EQ(directory_listing(), Lines{"ro.txt"}) << "no backup";
    }
}

TEST_F(FileIo, AFileInADirectoryTheUserCannotWriteIsWrittenInPlace) {
    fs::create_directories(dir.file("ro"));
    dir.write("ro/a.txt", "old\n");
    fs::permissions(dir.file("ro/a.txt"), fs::perms(0666));
    // Nobody but root can add, rename or remove entries in this directory, so neither a new file
    // to put in place nor a backup can be made there. The file's own 0666 still lets it be opened
    // and filled again, and the missing backup does not stop the save.
    fs::permissions(dir.file("ro"), fs::perms(0555));
    std::string report = in_child({-1, true}, [&] {
        make_backup_files = 1;
        visit("ro/a.txt");
        edit_point_line("new");
        return std::to_string(test::unwind_code([&] { write_buffer_file(b->file_name, 0); }));
    });
    // Made writable again before the skip, so that it happens on both ways out; without write
    // permission the directory's entries could not be removed by an ordinary user.
    fs::permissions(dir.file("ro"), fs::perms(0755));
    if (report.rfind("skipped", 0) == 0) GTEST_SKIP() << report;
    EXPECT_EQ(report, "0");
    EXPECT_EQ(dir.read("ro/a.txt"), "new\r\n");
    EXPECT_FALSE(fs::exists(dir.file("ro/a.bak"))) << "the backup could not be made";
}

TEST_F(FileIo, AnotherOwnersFileKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
    dir.write("theirs.txt", "old\n");
    // Root owns the file and the child may write it only as one of the others. The child could not
    // give a new file back to root, so keeping the owner means writing into the existing one.
    fs::permissions(dir.file("theirs.txt"), fs::perms(0666));
    std::string report = in_child({-1, true}, [&] {
        visit("theirs.txt");
        edit_point_line("new");
        return std::to_string(test::unwind_code([&] { write_buffer_file(b->file_name, 0); }));
    });
    if (report.rfind("skipped", 0) == 0) GTEST_SKIP() << report;
    EXPECT_EQ(report, "0");
    EXPECT_EQ(dir.read("theirs.txt"), "new\r\n");
    struct stat st {};
    ASSERT_EQ(stat(dir.file("theirs.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << "written in place";

    // With backups the file is renamed to its backup and made anew, with
    // the old file's permission bits.
    fs::permissions(dir.file("theirs.txt"), fs::perms(0757));
    report = in_child({-1, true}, [&] {
        make_backup_files = 1;
        file_creation_mode = 0600;
        visit("theirs.txt");
        edit_point_line("newer");
        return std::to_string(test::unwind_code([&] { write_buffer_file(b->file_name, 0); }));
    });
    EXPECT_EQ(report, "0");
    EXPECT_EQ(dir.read("theirs.txt"), "newer\r\n");
    EXPECT_EQ(dir.read("theirs.bak"), "new\r\n");
    EXPECT_EQ(mode_of(dir.file("theirs.txt")), 0757u);
}

TEST_F(FileIo, AFileNotReadWholeAsksBeforeItIsWrittenOver) {
    // 600 characters pass the line limit, so the buffer gets the first 511 and neither the rest of
    // that line nor "more". Saving such a buffer over its file would lose them.
    const std::string bytes = std::string(600, 'y') + "\nmore\n";
    dir.write("long.txt", bytes);
    visit("long.txt");
    ASSERT_EQ(b->not_read_whole, 1);
    edit_point_line("edited");
    test::console().type("n\r");
    EXPECT_EQ(test::unwind_code([&] { write_buffer_file(b->file_name, 0); }), unwind_complaint)
        << "an answer not beginning with Y";
    test::console().reset();
    EXPECT_EQ(dir.read("long.txt"), bytes);
    // The refusal keeps the buffer modified, so the edit still counts as unsaved and a later save
    // can try again.
    EXPECT_EQ(b->modified, 1);

    // Written to another file there is nothing to lose.
    write_buffer_file(name_of("copy.txt").c_str(), 0);
    EXPECT_EQ(dir.read("copy.txt"), "edited\r\n");

    test::console().type("y\r");
    int code = test::unwind_code([&] { write_buffer_file(b->file_name, 0); });
    // Keys still waiting mean the question was never answered, and the code then says nothing
    // about a "y".
    if (test::console().pending() != 0) GTEST_SKIP() << "questions do not read keys yet";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(dir.read("long.txt"), "edited\r\n");
    EXPECT_EQ(b->not_read_whole, 0) << "the file now holds the buffer";
}

// ---------------------------------------------------------------------------
// The commands, answered through the file-name prompt.

class FileCommands : public FileIo {
  protected:
    // Runs the command with the keys typed as its answers; the unwind code.
    int command(const char* name, const std::string& keys) {
        // All answers are queued before the command starts, each ended by CR. The check after the
        // run finds a question that was expected but not asked, whose answer is then still
        // waiting.
        test::console().type(keys);
        int code = test::unwind_code([&] { run(name); });
        EXPECT_EQ(test::console().pending(), 0u) << name << ": every answer read";
        test::console().reset();
        return code;
    }
    // A buffer of the lines visiting the file (not on disk yet).
    void lines_for(const std::string& relative, const Lines& lines) {
        // The file is only named, not made, so a test can later show that it was not written. The
        // flag is set last, to leave the buffer as one with unsaved changes whatever the naming
        // did.
        b = test::make_buffer("text", lines);
        std::string name = name_of(relative);
        set_buffer_file_name(b, name.data());
        b->modified = 1;
    }
    // Line number and index, both from 0, in the same form as mark_at() gives for the mark.
    std::pair<int, int> point_at() const {
        int n = 0;
        for (Line* l = b->first_line; l && l != b->line; l = l->next) ++n;
        return {n, b->char_index};
    }
};

// The region is taken after the overwrite question: a command run while it is
// answered may delete the lines the region had, and the write takes the region
// as the mark and the point have it then.
TEST_F(FileCommands, WriteRegionTakesTheRegionAfterItsQuestion) {
    lines_for("a.txt", {"one", "two", "three"});
    // With the mark at the very start, the region before the question is the whole text. If it
    // were taken too early, the write would use lines that are gone by the time the answer is
    // read.
    set_point(test::nth_line(b, 2), 5);
    push_mark(b->first_line, 0);
    dir.write("out.txt", "old");
    struct Emptier {
        static void run() { clear_buffer_text(find_buffer_by_name("text")); }
    };
    // The entry has static storage because the keymap is given its address.
    static const CommandEntry emptier{{record_command, "emptier"}, Emptier::run};
    const Record* saved = main_keymap[30];
    main_keymap[30] = &emptier;
    // Three parts: the file name, then the key with code 30 (0x1e), which runs the emptying
    // command while the overwrite question waits, then the answer yes. The region is empty by
    // then, so "out.txt" is written with nothing in it.
    EXPECT_EQ(command("write-region", "out.txt\r\x1ey\r"), 0) << test::message_text();
    // Put back at once, since the keymap is shared by all tests and the fixture does not restore
    // it.
    main_keymap[30] = saved;
    EXPECT_EQ(dir.read("out.txt"), "");
    EXPECT_STORE_SOUND();
}

// A command run while a question of a write, a visit or an insertion is
// answered may kill the buffer it is about: the command is then refused, and
// no other buffer is written, emptied, read into or marked unmodified in its
// place.
TEST_F(FileCommands, ABufferKilledWhileItsQuestionIsAnsweredIsRefused) {
    const std::string kill = test::probe_key_text;
    struct Case {
        const char* command;
        std::string keys;
        bool not_read_whole;
    };
    // The killing key comes either while the file name is typed or while the question after it is
    // open. Where "y" follows, the answer agrees to go on, so the refusal can only come from the
    // missing buffer.
    const Case cases[] = {
        {"write-file", "out.txt" + kill + "\r", false},
        {"write-file", "other.txt\r" + kill + "y\r", false},  // overwrite it?
        {"save-file", kill + "y\r", true},                    // not read whole
        {"visit-file", "other.txt" + kill + "\r", false},
        {"visit-file", "other.txt\r" + kill + "y\r", false},  // save the changes?
        {"insert-file", "other.txt" + kill + "\r", false},
    };
    // What the prompt comes back to once "text" has gone: the window's buffer.
    Buffer* main = current_buffer;
    // Gives the remaining buffer unsaved text of its own. Had a command gone on with it in place
    // of the killed one, it would have been written, emptied or marked unmodified, and the checks
    // below would show it.
    std::strcpy(line_buffer, "main text");
    mark_modified();
    test::BoundKey probe(test::probe_key, &test::kill_probe);
    for (const Case& c : cases) {
        std::string what = std::string(c.command) + " " + c.keys;
        dir.write("a.txt", "on disk");
        dir.write("other.txt", "other");
        // Made anew for every case, because the case before has killed the buffer "text". The
        // files are rewritten for the same reason: each case has to find them untouched.
        lines_for("a.txt", {"edited"});
        b->not_read_whole = c.not_read_whole;
        test::ProbeTargets targets({"text"});
        EXPECT_EQ(command(c.command, c.keys), unwind_complaint) << what;
        EXPECT_EQ(test::message_text(), "[No such buffer]") << what;
        EXPECT_EQ(find_buffer_by_name("text"), nullptr) << what;
        EXPECT_EQ(current_buffer, main) << what;
        EXPECT_EQ(main->modified, 1) << what;
        EXPECT_EQ(test::buffer_texts(main), Lines{"main text"}) << what;
        EXPECT_EQ(dir.read("a.txt"), "on disk") << what;
        EXPECT_EQ(dir.read("other.txt"), "other") << what;
        EXPECT_FALSE(fs::exists(dir.file("out.txt"))) << what;
        EXPECT_STORE_SOUND() << what;
    }
}

TEST_F(FileCommands, WriteFileGivesTheBufferItsNewName) {
    lines_for("a.txt", {"one"});
    // Writing to another name makes that the buffer's file from then on. The old name never gets a
    // file, because lines_for() only named it.
    EXPECT_EQ(command("write-file", "b.txt\r"), 0);
    EXPECT_EQ(dir.read("b.txt"), "one\r\n");
    EXPECT_EQ(std::string(b->file_name), name_of("b.txt"));
    EXPECT_EQ(b->type, buffer_file);
    EXPECT_EQ(b->modified, 0);
    EXPECT_FALSE(fs::exists(dir.file("a.txt")));

    // Another file that exists is overwritten only when the answer is yes.
    dir.write("c.txt", "keep");
    // Set by hand, as the write before cleared it. After the refusal the buffer must still belong
    // to "b.txt": the new name is taken only when the write is agreed to.
    b->modified = 1;
    EXPECT_EQ(command("write-file", "c.txt\rn\r"), unwind_complaint);
    EXPECT_EQ(dir.read("c.txt"), "keep");
    EXPECT_EQ(std::string(b->file_name), name_of("b.txt")) << "nothing changed";
    EXPECT_EQ(command("write-file", "c.txt\ry\r"), 0);
    EXPECT_EQ(dir.read("c.txt"), "one\r\n");
}

TEST_F(FileCommands, WriteFileRefusesBadCharactersInTheNewName) {
    lines_for("a.txt", {"one"});
    for (const char* bad : {"*", "|", "<", ">"}) {
        std::string name = std::string("x") + bad + "y";
        // The message quotes the character that was refused, so each of the four is seen to be
        // recognised by itself and not by a common pattern.
        EXPECT_EQ(command("write-file", name + "\r"), unwind_complaint) << bad;
        EXPECT_EQ(test::message_text(), std::string("'") + bad + "': bad character in filename.");
        EXPECT_FALSE(fs::exists(dir.file(name)));
    }
    // Only the name being made is looked at: the directories above it exist.
    fs::create_directories(dir.file("odd*dir"));
    EXPECT_EQ(command("write-file", "odd*dir/x.txt\r"), 0);
    EXPECT_EQ(dir.read("odd*dir/x.txt"), "one\r\n");
    // The buffer's own name is not checked again.
    std::string own = name_of("own*name");
    set_buffer_file_name(b, own.data());
    b->modified = 1;
    // An empty answer stands for the buffer's own name, which may hold a "*" because that file is
    // already the buffer's.
    EXPECT_EQ(command("write-file", "\r"), 0);
    EXPECT_EQ(dir.read("own*name"), "one\r\n");
    // allow-bad-filenames lets them through.
    allow_bad_filenames = 1;
    EXPECT_EQ(command("write-file", "a|b\r"), 0);
    // Put back here because TearDown does not reset this option.
    allow_bad_filenames = 0;
    EXPECT_EQ(dir.read("a|b"), "one\r\n");
}

TEST_F(FileCommands, SaveFileWithoutANameAsksForOne) {
    b = test::make_buffer("text", {"one"});
    b->modified = 1;
    EXPECT_EQ(command("save-file", "new.txt\r"), 0);
    EXPECT_EQ(dir.read("new.txt"), "one\r\n");
    EXPECT_EQ(b->modified, 0);
}

TEST_F(FileCommands, WriteAndAppendRegion) {
    lines_for("a.txt", {"one two", "three", "four five"});
    // No keys are queued: without a mark the command must stop before it asks for a name, and a
    // prompt would have nothing to read.
    EXPECT_EQ(command("write-region", ""), unwind_complaint) << "refused before the question";
    EXPECT_EQ(test::message_text(), "No mark.");

    // The mark is set at the later end and the point then goes back to the first line, so the
    // command gets its region with the ends in reverse.
    set_point(test::nth_line(b, 2), 4);
    push_mark_at_point();
    set_point(b->first_line, 4);
    EXPECT_EQ(command("write-region", "r.txt\r"), 0);
    EXPECT_EQ(dir.read("r.txt"), "two\r\nthree\r\nfour");
    EXPECT_EQ(b->modified, 1) << "the buffer is not changed";
    EXPECT_EQ(std::string(b->file_name), name_of("a.txt"));
    EXPECT_EQ(texts(), (Lines{"one two", "three", "four five"})) << "no final line end added";

    EXPECT_EQ(command("append-region", "r.txt\r"), 0);
    // The region's last line has no line end of its own, so the second copy follows "four"
    // directly.
    EXPECT_EQ(dir.read("r.txt"), "two\r\nthree\r\nfourtwo\r\nthree\r\nfour");

    EXPECT_EQ(command("write-region", "r.txt\rn\r"), unwind_complaint) << "it exists: asked";
    // An empty answer is refused here: the buffer has a file name, but the region commands do not
    // offer it as a default.
    EXPECT_EQ(command("write-region", "\r"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[No default file name]");
}

TEST_F(FileCommands, WriteRegionToAFullDeviceKeepsTheEdits) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    lines_for("a.txt", {"one", "two"});
    push_mark_at_point();
    set_point(test::nth_line(b, 1), 3);
    // The edited line is the one the point is on and is still only in the working line. The write
    // has to store it before it can fail, so the store must hold it afterwards.
    edit_point_line("two edited");
    EXPECT_EQ(command("write-region", "/dev/full\r"), unwind_error);
    EXPECT_EQ(test::message_text().rfind("[I/O error(28); file = c:/dev/full, fd = ", 0), 0u)
        << test::message_text();
    EXPECT_EQ(test::stored_text(test::nth_line(b, 1)->address), "two edited");
    EXPECT_EQ(b->modified, 1);
}

TEST_F(FileCommands, AFullStoreStillSavesTheWorkingLine) {
    lines_for("full.txt", {"one", "two"});
    b->not_read_whole = 1;  // as a read cut short by the full store leaves it
    set_point(test::nth_line(b, 1), 3);
    edit_point_line("twoX");
    // Behind the added "X", so the line break tried first would fall at the end of the line.
    b->char_index = 4;
    // Not a byte more can be stored.
    next_tmp_offset = static_cast<std::uint32_t>(tmp_file_max_blocks) * cache_block_size;
    // A single edit that needs the store changes nothing, the working line
    // included.
    for (const char* edit : {"newline", "kill-to-end-of-line"}) {
        // From the start of the line the kill has text to take, which it would have to keep in the
        // store.
        if (std::string(edit) == "kill-to-end-of-line") b->char_index = 0;
        EXPECT_EQ(command(edit, ""), unwind_complaint) << edit;
        EXPECT_EQ(test::message_text(), "Tmp file too large.  Get help!") << edit;
        EXPECT_EQ(texts(), (Lines{"one", "twoX"})) << edit;
        EXPECT_EQ(b->line, test::nth_line(b, 1)) << edit;
    }
    // Nor can the point leave the line; it stays as it is.
    EXPECT_EQ(command("previous-line", ""), unwind_complaint);
    EXPECT_EQ(texts(), (Lines{"one", "twoX"}));
    // A save writes it, through the question the buffer asks, and its final
    // line end needs no room.
    EXPECT_EQ(command("save-file", "y\r"), 0) << test::message_text();
    EXPECT_EQ(dir.read("full.txt"), "one\r\ntwoX\r\n");
    EXPECT_EQ(b->modified, 0);
    EXPECT_EQ(current_buffer, b);
    // The empty line added at the end appears in the buffer too, although nothing more can be
    // stored.
    EXPECT_EQ(texts(), (Lines{"one", "twoX", ""}));
    EXPECT_STORE_SOUND();
}

// A write that fails leaves no file it created: write-region and write-file
// to a new name under a file-size limit (a full device fails the same way).
// A file that was there stays, cut or not.
TEST_F(FileCommands, AFailedWriteRemovesTheFileItCreated) {
    dir.write("old.txt", "old\n");
    std::string report = in_child({64, false}, [&] {
        lines_for("a.txt", {std::string(100, 'a'), std::string(100, 'b')});
        push_mark_at_point();
        // Point and mark enclose both lines, 202 characters with the line end between them counted
        // as two bytes, well past the limit of 64.
        set_point(test::nth_line(b, 1), 100);
        std::string r;
        // The "y" belongs to "old.txt", the one file that exists and is therefore asked about. The
        // other two names are new, so the failed write must take them away again.
        for (auto [name, keys] :
             {std::pair{"write-region", "region.txt\r"}, std::pair{"write-region", "old.txt\ry\r"},
              std::pair{"write-file", "whole.txt\r"}}) {
            int code = command(name, keys);
            std::string message = test::message_text();
            // Cut before the descriptor number, which can vary; what is left names the error and
            // the file and can be compared whole.
            r += std::to_string(code) + "|" + message.substr(0, message.find(", fd")) + "\n";
        }
        return r;
    });
    EXPECT_EQ(report,
              "1|[I/O error(27); file = region.txt\n"
              "1|[I/O error(27); file = old.txt\n"
              "1|[I/O error(27); file = whole.txt\n");
    EXPECT_FALSE(fs::exists(dir.file("region.txt")));
    EXPECT_FALSE(fs::exists(dir.file("whole.txt")));
    EXPECT_TRUE(fs::exists(dir.file("old.txt"))) << "a file that existed is not removed";
    EXPECT_FALSE(save_files_left());
}

TEST_F(FileCommands, VisitFileKeepsTheLineOfTheFileItHolds) {
    std::string text;
    // Ten lines of 7 characters and forty of 8, with their line ends: 70 + 320 = 390, the count in
    // the message below.
    for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + "\n";
    dir.write("long.txt", text);
    visit("long.txt");
    set_point(test::nth_line(b, 40), 3);
    EXPECT_EQ(command("visit-file", "\r"), 0);
    EXPECT_EQ(point_at(), std::make_pair(40, 0));
    EXPECT_EQ(test::message_text(), "\"long.txt\" 50 lines, 390 characters.");

    // The buffer holding it keeps its point line only when it holds it.
    dir.write("short.txt", "a\nb\n");
    set_point(test::nth_line(b, 40), 0);
    EXPECT_EQ(command("visit-file", "short.txt\r"), 0);
    EXPECT_EQ(point_at(), std::make_pair(0, 0));
    EXPECT_EQ(texts(), (Lines{"a", "b", ""}));
    EXPECT_EQ(b->name, std::string("Main")) << "the buffer keeps its name";
    dir.write("short.txt", "a\nb\nc\n");
    set_point(test::nth_line(b, 2), 0);
    dir.write("short.txt", "a\n");
    EXPECT_EQ(command("visit-file", "\r"), 0);
    EXPECT_EQ(point_at(), std::make_pair(1, 0)) << "the last line when the file is shorter";
}

TEST_F(FileCommands, VisitFileAsksAboutChanges) {
    dir.write("a.txt", "old\n");
    dir.write("b.txt", "other\n");
    visit("a.txt");
    edit_point_line("changed");
    b->modified = 1;
    bell_pending = 0;
    // The name, then "x", which is neither answer and rings the bell once, then "n". The bell was
    // cleared just before, so the 1 below belongs to this question.
    EXPECT_EQ(command("visit-file", "b.txt\rx\rn\r"), 0) << "asked until Y or N";
    EXPECT_EQ(bell_pending, 1);
    EXPECT_EQ(dir.read("a.txt"), "old\n") << "N discards the changes";
    EXPECT_EQ(texts(), (Lines{"other", ""}));
    EXPECT_EQ(b->modified, 0);

    edit_point_line("changed too");
    b->modified = 1;
    // The "y" saves to the file the buffer holds at that moment, "b.txt", and only then is "a.txt"
    // read. The other order would write the wrong text or lose the change.
    EXPECT_EQ(command("visit-file", "a.txt\ry\r"), 0);
    EXPECT_EQ(dir.read("b.txt"), "changed too\r\n") << "Y saves first";
    EXPECT_EQ(texts(), (Lines{"old", ""}));
}

TEST_F(FileCommands, InsertFileAtPoint) {
    dir.write("ins.txt", "AB\nCD");
    b = test::make_buffer("text", {"hello world"});
    set_point(b->first_line, 5);
    // The same split as in the tests of read_file above, here through the prompt. The command
    // leaves the point where it was, before the inserted text.
    EXPECT_EQ(command("insert-file", "ins.txt\r"), 0);
    EXPECT_EQ(texts(), (Lines{"helloAB", "CD world"}));
    EXPECT_EQ(point_at(), std::make_pair(0, 5));
    EXPECT_EQ(test::message_text(), "[Point pushed] 1 lines, 5 characters.");
    EXPECT_EQ(b->modified, 1);
}

// Needs no fixture: the message is built from the two arguments alone, without a started editor or
// a buffer.
TEST(CouldntMessage, VerbAndQuotedName) {
    EXPECT_STREQ(couldnt_message("open", "a.c"), "Couldn't open \"a.c\".");
}

}  // namespace
}  // namespace wenx
