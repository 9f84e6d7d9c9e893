// Processes run through real shells: the output buffer and its question, the
// status message, output without a final line end or with a line too long,
// typeout, the failures (no pipe, no shell) and what they put back, the pipe
// files' safety against names that exist already, filter-region, and
// compile-it with its saves, its pre-typed prompt and its error list.
#include "files/buffer_files.h"
#include "files/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command/command_procs.h"
#include "command/command_table.h"
#include "command/key_reader.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "command/record.h"
#include "command/startup.h"
#include "display/message.h"
#include "display/typeout.h"
#include "display/window.h"
#include "edit/kill_ring.h"
#include "files/compile_errors.h"
#include "platform/files.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/marks.h"
#include "store/point.h"
#include "support/edit_fixture.h"
#include "support/probes.h"
#include "support/temp_dir.h"

namespace wenx {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The device and inode behind a handle of the platform, or behind one of the
// process's own descriptors.
std::pair<unsigned long, unsigned long> handle_identity(int handle) {
    platform::FileStatus s;
    // A failed status gives {0, 0}. Two closed descriptors therefore compare equal, and a standard
    // descriptor that was closed before a test must still be closed after it.
    if (platform::dos_fstat(handle, &s) != 0) return {0, 0};
    return {static_cast<unsigned long>(s.device), static_cast<unsigned long>(s.inode)};
}
std::pair<unsigned long, unsigned long> descriptor_identity(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return {0, 0};
    return {static_cast<unsigned long>(st.st_dev), static_cast<unsigned long>(st.st_ino)};
}

// Fixture for commands that run a real /bin/sh. SetUp gives the globals known values and notes
// what descriptors 0 to 2 refer to. TearDown compares them again, so each test here, the failing
// commands included, also checks that redirection was undone.
class Process : public test::EditTest {
  protected:
    void SetUp() override {
        test::EditTest::SetUp();
        // Copied, because the next line overwrites the global in place.
        saved_shell = shell;
        std::strcpy(shell, "/bin/sh");
        std::strcpy(shell_flags, "-c");
        std::strcpy(tmp_file_pathname, tmp.path().c_str());
        // An empty string means there is no default command, which the "[No default]" test depends
        // on.
        last_shell_command[0] = '\0';
        std::strcpy(compile_command, "make");
        write_files_on_make = 1;
        // Typeout goes into a buffer, where ShellCommandWithTypeout can read it back line by line.
        send_typeout_to_buffer = 1;
        // The device and inode are kept because a number proves little: descriptor 1 can be open
        // again and yet refer to a pipe file instead of the original output.
        for (int h = 0; h < 3; ++h) standard[h] = descriptor_identity(h);
    }
    void TearDown() override {
        for (int h = 0; h < 3; ++h)
            EXPECT_EQ(handle_identity(h), standard[h]) << "standard handle " << h << " put back";
        // -1 means that no pipe is open. A command that unwinds must leave this value behind as
        // well.
        EXPECT_EQ(pipe_handle, -1);
        std::strcpy(shell, saved_shell.c_str());
        send_typeout_to_buffer = 0;
        in_typeout = 0;
        input_string = nullptr;
        // Keys pushed back but not read would otherwise be taken as input by the next test.
        while (pop_back_key() >= 0) {
        }
        test::EditTest::TearDown();
    }

    // Runs a command by name, as its key would: the prompts show its name.
    static int command(const char* name, std::optional<int> arg = std::nullopt) {
        const CommandEntry* entry = find_command_by_name(name);
        EXPECT_NE(entry, nullptr) << name;
        current_command = entry;
        // The result is the unwind code: 0 when the command returns normally, unwind_complaint
        // when it gives up with a message.
        return run(entry->procedure, arg);
    }
    static int shell_command(const std::string& text, std::optional<int> arg = std::nullopt) {
        // The keys must be queued before the command runs, since its prompt reads them from the
        // scripted console. With an empty text this is a bare return, which asks for the default.
        test::console().type(text + "\r");
        return command("shell-command", arg);
    }
    // What is left in the pipe directory.
    std::vector<std::string> tmp_listing() const {
        // The order of a directory iterator is not specified, so the tests compare this list with
        // an empty one or with a single name.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp.path()))
            names.push_back(e.path().filename().string());
        return names;
    }
    static Buffer* buffer(const char* name) { return find_buffer_by_name(name); }

    // Holds the pipe files. The user's files go into the other directory, so that a listing of
    // this one shows what a command left behind.
    test::TempDir tmp;
    test::TempDir work;
    std::string saved_shell;
    std::pair<unsigned long, unsigned long> standard[3];
};

TEST_F(Process, CommandBufferNameIsTheFirstWordWithoutItsDirectory) {
    struct Case {
        const char* command;
        const char* name;
    };
    const std::string long_word(60, 'w');
    // The word ends at the first blank, then everything up to its last '/', '\' or ':' is dropped.
    // "c:/bin/grep foo *.c" gives "c:/bin/grep" and then "grep". In "dir /w" the slash comes after
    // the word and does not count, and "/usr/bin/" leaves nothing at all.
    const Case cases[] = {
        {"dir /w", "dir"},
        {"c:/bin/grep foo *.c", "grep"},
        {" \t ls -l", "ls"},
        {"tools\\bin\\cmd x", "cmd"},
        {"c:cmd", "cmd"},
        {"/usr/bin/", ""},
        {"", ""},
        {"make", "make"},
    };
    for (const Case& c : cases) EXPECT_STREQ(command_buffer_name(c.command), c.name) << c.command;
    // Sixty letters go in and 49 come out: a long word is cut, not refused.
    EXPECT_EQ(std::string(command_buffer_name(long_word.c_str())), std::string(49, 'w'));
}

TEST_F(Process, ReportStatus) {
    report_status(0, "dir /w");
    EXPECT_EQ(test::message_text(), "[dir /w: completed successfully]");
    report_status(1, "dir /w");
    EXPECT_EQ(test::message_text(), "[dir /w: exited (1)]");
}

TEST_F(Process, ShellCommandPutsTheOutputInABufferNamedAfterIt) {
    Window* before = current_window;
    // The C++ string holds a backslash and an n, so it is the shell's printf that makes the line
    // ends. Error output goes into the same buffer, after the two lines already written, and the
    // last expected line is the empty one behind the final line end.
    ASSERT_EQ(shell_command("printf 'one\\ntwo\\n'; echo err >&2"), 0);
    Buffer* out = buffer("printf");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(test::buffer_texts(out), (Lines{"one", "two", "err", ""}));
    // This type lets a later command with the same first word empty the buffer without asking.
    EXPECT_EQ(out->type, buffer_process);
    EXPECT_EQ(test::message_text(), "[printf 'one\\ntwo\\n'; echo err >&2: completed successfully]");
    // The output is shown in another window, but the user stays in the window and buffer the
    // command was given in.
    EXPECT_EQ(current_window, before);
    EXPECT_EQ(current_buffer->name, std::string("Main"));
    ASSERT_NE(window_of_buffer(out), nullptr) << "shown in another window";
    EXPECT_STREQ(last_shell_command, "printf 'one\\ntwo\\n'; echo err >&2");
    EXPECT_EQ(tmp_listing(), std::vector<std::string>{}) << "no pipe file left";
}

TEST_F(Process, StatusesAndOutputEnds) {
    struct Case {
        const char* command;
        const char* buffer;
        Lines lines;
        const char* message;
    };
    // No output leaves one empty line, and output without a final line end gets no empty line
    // after it. A carriage return is dropped before a line feed but kept in the middle of a line.
    // A shell killed by signal 9 reports 128 + 9 = 137.
    const Case cases[] = {
        {"exit 3", "exit", {""}, "[exit 3: exited (3)]"},
        {"printf abc", "printf", {"abc"}, "[printf abc: completed successfully]"},
        {"printf 'a\\r\\nb\\rc\\n'", "printf", {"a", "b\rc", ""},
         "[printf 'a\\r\\nb\\rc\\n': completed successfully]"},
        {"kill -9 $$", "kill", {""}, "[kill -9 $$: exited (137)]"},
    };
    for (const Case& c : cases) {
        // Two of the cases start with printf and so share a buffer: the second finds the first
        // one's "abc" there and must replace it. For a name not used yet there is no buffer.
        Buffer* old = buffer(c.buffer);
        if (old) old->type = buffer_process;  // emptied without a question
        ASSERT_EQ(shell_command(c.command), 0) << c.command << ": " << test::message_text();
        EXPECT_EQ(test::buffer_texts(buffer(c.buffer)), c.lines) << c.command;
        EXPECT_EQ(test::message_text(), c.message);
    }
}

TEST_F(Process, ALineTooLongEndsTheOutputAndTheStatusSaysSo) {
    // The format pads a zero to 600 digits. Of these 511 are read, and they appear as 510 on one
    // line and 1 on the next. The other 89 digits and the output of the last echo are dropped.
    ASSERT_EQ(shell_command("printf 'first\\n'; printf '%0600d\\n' 0; echo after"), 0);
    Lines lines = test::buffer_texts(buffer("printf"));
    // The 511 characters read go in wrapped at 510, as every insertion does.
    EXPECT_EQ(lines, (Lines{"first", std::string(510, '0'), "0"}));
    // The shell's own status is still reported as success, and the note about the long line is
    // added behind it.
    EXPECT_NE(test::message_text().find(": completed successfully] [Line too long]"),
              std::string::npos)
        << test::message_text();
    EXPECT_EQ(tmp_listing(), std::vector<std::string>{});
}

TEST_F(Process, ExistingBuffers) {
    // A buffer with the user's text is asked about; No leaves it alone.
    Buffer* mine = test::make_buffer("echo", {"keep me"});
    // As a file buffer it counts as the user's text, which is what brings up the question.
    mine->type = buffer_file;
    set_previous_buffer(mine);
    switch_to_buffer(find_buffer_by_name("Main"));
    // Two answers are queued: the command, then n for the question about the buffer.
    test::console().type("echo hi\rn\r");
    current_command = find_command_by_name("shell-command");
    // Declining ends the command with a complaint, before any text is touched.
    EXPECT_EQ(run(cmd_shell_command), unwind_complaint);
    EXPECT_EQ(test::buffer_texts(mine), Lines{"keep me"});
    EXPECT_EQ(tmp_listing(), std::vector<std::string>{});

    // Yes empties it; the buffer keeps its type.
    test::console().type("\ry\r");
    // The bare return picks up "echo hi" as the default, so the command was stored even though its
    // first run was declined at the question.
    EXPECT_EQ(command("shell-command"), 0) << test::message_text();
    EXPECT_EQ(test::buffer_texts(mine), (Lines{"hi", ""}));
    EXPECT_EQ(mine->type, buffer_file);

    // With a numeric argument the output goes in at its point, no question.
    mine->modified = 1;
    // The run before has put the buffer into a window. That window's point decides where the
    // output goes, since the buffer is not the current one.
    Window* shown = window_of_buffer(mine);
    ASSERT_NE(shown, nullptr);
    shown->point_line = mine->first_line;
    // Point stands between the h and the i of "hi". Inserting "more" and its line end there gives
    // "hmore" and leaves "i" on a line of its own.
    shown->point_char = 1;
    EXPECT_EQ(shell_command("echo more", 4), 0) << test::message_text();
    EXPECT_EQ(test::buffer_texts(mine), (Lines{"hmore", "i", ""}));
    EXPECT_EQ(test::console().pending(), 0u);
}

TEST_F(Process, TheDefaultCommandAndLongAnswers) {
    // SetUp emptied the stored command, so a bare return has nothing to fall back on.
    EXPECT_EQ(shell_command(""), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[No default]");

    ASSERT_EQ(shell_command("echo x"), 0);
    ASSERT_EQ(shell_command(""), 0);
    EXPECT_EQ(test::message_text(), "[echo x: completed successfully]");

    // 135 characters in all, more than a command may have.
    std::string long_command = "echo " + std::string(130, 'y');
    EXPECT_EQ(shell_command(long_command), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Command too long]");
    EXPECT_STREQ(last_shell_command, "echo x") << "neither cut nor stored";
}

TEST_F(Process, AnAnswerOfBlanksIsAnEmptyAnswer) {
    current_buffer->type = buffer_file;
    set_text("keep|");
    push_mark(line(0), 0);
    struct Case {
        const char* command;
        const char* keys;
        const char* message;
    };
    const Case cases[] = {
        {"shell-command", "   \r", "[No default]"},
        {"shell-command-no-buffer", " \t \r", "[No default]"},
        {"shell-command-with-typeout", "  \r", "[No default]"},
        {"shell-command-to-buffer", "   \r", "[No default]"},
        {"shell-command-to-buffer", "out\r  \r", "[No default]"},
        {"filter-region", "   \r", "[No default]"},
        // With a default, the default runs.
        {"compile-it", "   \r", "[echo made # make: completed successfully]"},
    };
    std::strcpy(compile_command, "echo made # make");
    for (const Case& c : cases) {
        test::console().type(c.keys);
        command(c.command, std::string(c.command) == "compile-it" ? std::optional<int>(4)
                                                                  : std::nullopt);
        EXPECT_EQ(test::message_text(), c.message) << c.command;
        EXPECT_EQ(test::buffer_texts(buffer("Main")), Lines{"keep"}) << c.command;
        EXPECT_EQ(test::console().pending(), 0u) << c.command;
    }
    EXPECT_EQ(test::buffer_texts(buffer("echo")), (Lines{"made", ""}));

    ASSERT_EQ(shell_command("echo x"), 0);
    ASSERT_EQ(shell_command("  "), 0);
    EXPECT_EQ(test::message_text(), "[echo x: completed successfully]");
    EXPECT_STREQ(last_shell_command, "echo x");
}

TEST_F(Process, AnOutputBufferNamedByACommandIsFoundByItsExactName) {
    // Buffer 1 is Main; the command "1" names a buffer "1" of its own.
    switch_to_buffer(buffer("Main"));
    set_text("keep|");
    Buffer* main = current_buffer;
    main->type = buffer_file;
    ASSERT_EQ(shell_command("1 2>/dev/null; echo ran"), 0) << test::message_text();
    EXPECT_EQ(test::buffer_texts(main), Lines{"keep"});
    Buffer* out = find_buffer_by_exact_name("1");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(test::buffer_texts(out), (Lines{"ran", ""}));
    EXPECT_EQ(test::console().pending(), 0u) << "nothing was asked";
    // A second run finds that buffer again, by its name.
    ASSERT_EQ(shell_command("1 2>/dev/null; echo again"), 0);
    EXPECT_EQ(test::buffer_texts(out), (Lines{"again", ""}));
    EXPECT_EQ(test::buffer_texts(main), Lines{"keep"});

    // compile-it's buffer too.
    std::strcpy(compile_command, "2 2>/dev/null; echo compiled # make");
    ASSERT_EQ(command("compile-it"), 0) << test::message_text();
    Buffer* compiled = find_buffer_by_exact_name("2");
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(test::buffer_texts(compiled), (Lines{"compiled", ""}));
    EXPECT_EQ(test::buffer_texts(main), Lines{"keep"});

    // An answer that is a buffer name may still be a number: 0 is the
    // first buffer.
    switch_to_buffer(main);
    test::console().type("0\recho into main\rn\r");
    EXPECT_EQ(command("shell-command-to-buffer"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Over-write buffer 0?n");
    EXPECT_EQ(test::buffer_texts(main), Lines{"keep"});
    EXPECT_EQ(test::console().pending(), 0u);
}

TEST_F(Process, ShellCommandToBuffer) {
    // The first prompt asks for the buffer's name and has no default, so the command ends before
    // it asks what to run.
    test::console().type("\r");
    EXPECT_EQ(command("shell-command-to-buffer"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[No default]");

    // The first answer is the buffer's name, the second the command.
    test::console().type("results\recho hi\r");
    ASSERT_EQ(command("shell-command-to-buffer"), 0) << test::message_text();
    EXPECT_EQ(test::buffer_texts(buffer("results")), (Lines{"hi", ""}));
    EXPECT_EQ(test::message_text(), "[echo hi: completed successfully]");
    // Still empty from SetUp: a command given here does not become the default of shell-command.
    EXPECT_STREQ(last_shell_command, "") << "not stored";
}

TEST_F(Process, ShellCommandNoBufferShowsOnlyTheStatus) {
    // The prompt needs its own buffer. Making it before the count keeps it from looking like a
    // buffer made for the output.
    get_minibuf_buffer();
    int buffers = 0;
    for (Buffer* b = buffer_list; b; b = b->next) ++buffers;
    std::string target = work.file("out.txt");
    // The file proves that the command ran, while the echoed word must turn up nowhere.
    test::console().type("printf made > " + target + "; echo dropped\r");
    ASSERT_EQ(command("shell-command-no-buffer"), 0);
    EXPECT_EQ(work.read("out.txt"), "made");
    int after = 0;
    for (Buffer* b = buffer_list; b; b = b->next) ++after;
    EXPECT_EQ(after, buffers);
    EXPECT_EQ(test::message_text(), "[printf made > " + target + "; echo dropped: completed successfully]");
}

TEST_F(Process, ShellCommandWithTypeout) {
    test::console().type("printf 'l1\\nl2\\n'; exit 2\r");
    ASSERT_EQ(command("shell-command-with-typeout"), 0);
    // The name is the whole path in the shell variable, not its last part as with the buffers
    // named after a command.
    Buffer* listing = buffer(shell);
    ASSERT_NE(listing, nullptr) << "typeout into the buffer named after the shell";
    // Here the status is part of the listing, set off by an empty line, after the opening line and
    // the command's output.
    EXPECT_EQ(test::buffer_texts(listing),
              (Lines{"Starting up...", "l1", "l2", "", "[printf 'l1\\nl2\\n'; exit 2: exited (2)]", ""}));
}

TEST_F(Process, FailuresPutEverythingBack) {
    // A path inside the empty pipe directory cannot exist. The pipe file is made before the shell
    // is started, so this failure has to remove it again.
    std::strcpy(shell, (tmp.path() + "/no-such-shell").c_str());
    EXPECT_EQ(shell_command("echo x"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Spawn failed]");
    EXPECT_EQ(tmp_listing(), std::vector<std::string>{});

    std::strcpy(shell, "/bin/sh");
    // Without the directory the pipe file cannot be made, and the command fails before it tries to
    // start a shell.
    std::strcpy(tmp_file_pathname, (tmp.path() + "/missing-directory").c_str());
    EXPECT_EQ(shell_command("echo x"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "cannot make pipe for filter");
}

TEST_F(Process, APipeNameThatExistsIsNeverFollowed) {
    // A link named like the pipe file, pointing at a file of the user's, is
    // removed as a stale name, never written through.
    std::string victim = work.write("victim", "precious");
    // Links stand under both names the pipe files use. Opening either one for writing without
    // removing it first would overwrite the file it points to.
    fs::create_symlink(victim, tmp.file("Wenx-O"));
    fs::create_symlink(victim, tmp.file("Wenx-I"));
    ASSERT_EQ(shell_command("echo through"), 0) << test::message_text();
    EXPECT_EQ(work.read("victim"), "precious");
    EXPECT_EQ(test::buffer_texts(buffer("echo")), (Lines{"through", ""}));
    EXPECT_EQ(tmp_listing(), std::vector<std::string>{});

    // Another user's names are left alone: "Wenx-O" refuses the command,
    // "Wenx-I" only keeps the output from taking its name.
    if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
    for (const char* name : {"Wenx-O", "Wenx-I"}) {
        std::string foreign = tmp.write(name, "theirs");
        // The file now belongs to another user. Giving a file away needs root, hence the skip
        // above.
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        // Keeps the buffer free of the question, for which no answer is queued.
        buffer("echo")->type = buffer_process;
        int code = shell_command("echo again");
        if (std::string(name) == "Wenx-O") {
            EXPECT_EQ(code, unwind_complaint);
            EXPECT_EQ(test::message_text(), "cannot make pipe for filter");
        } else {
            EXPECT_EQ(code, 0) << test::message_text();
            EXPECT_EQ(test::buffer_texts(buffer("echo")), (Lines{"again", ""}));
        }
        EXPECT_EQ(tmp.read(name), "theirs");
        // Nothing but the foreign file remains, so the command has removed what it made itself, in
        // the refused case and in the other.
        EXPECT_EQ(tmp_listing(), std::vector<std::string>{name});
        // Removed so that the second name is tested without the first one in the way.
        fs::remove(foreign);
    }
}

// The region is the whole buffer but its empty last line.
TEST_F(Process, FilterRegionThroughSort) {
    // A file buffer is filtered without a question; in a Scratch buffer the command would ask
    // first.
    current_buffer->type = buffer_file;
    set_text("c\nb\na\n|");
    push_mark(line(0), 0);
    test::console().type("sort\r");
    ASSERT_EQ(command("filter-region"), 0) << test::message_text();
    // Sort reads the region as its input, its output takes the region's place, and point ends up
    // behind it.
    EXPECT_EQ(text(), "a\nb\nc\n|");
    EXPECT_EQ(test::message_text(), "[sort: completed successfully]");
    EXPECT_EQ(tmp_listing(), std::vector<std::string>{});
    // The old text is in the kill ring.
    ASSERT_EQ(run(cmd_yank), 0);
    // The yank inserts the killed original at point, right after the sorted lines.
    EXPECT_EQ(text(), "a\nb\nc\nc\nb\na\n|");
}

TEST_F(Process, FilterRegionCases) {
    struct Case {
        const char* text;  // the mark at the start, the point at '|'
        const char* command;
        const char* result;
        const char* message;
    };
    // A region without a final line end gets none, and text after point is not touched. A failing
    // status such as 4 does not bring the old text back: the output still replaces it. A command
    // that prints nothing simply removes the region.
    const Case cases[] = {
        {"abc|", "tr a-z A-Z", "ABC|", "[tr a-z A-Z: completed successfully]"},
        {"one\ntwo|\nrest", "tr a-z A-Z; exit 4", "ONE\nTWO|\nrest", "[tr a-z A-Z; exit 4: exited (4)]"},
        {"x|", "cat >/dev/null", "|", "[cat >/dev/null: completed successfully]"},
    };
    current_buffer->type = buffer_file;
    for (const Case& c : cases) {
        set_text(c.text);
        // Pushed after the text is set, as the mark needs a line of the new text.
        push_mark(line(0), 0);
        Window* before = current_window;
        test::console().type(std::string(c.command) + "\r");
        ASSERT_EQ(command("filter-region"), 0) << c.command << ": " << test::message_text();
        EXPECT_EQ(text(), c.result) << c.command;
        EXPECT_EQ(test::message_text(), c.message);
        EXPECT_EQ(current_window, before);
        EXPECT_EQ(tmp_listing(), std::vector<std::string>{});
    }
}

TEST_F(Process, FilterRegionFailures) {
    // No mark: nothing is made.
    current_buffer->type = buffer_file;
    set_text("abc|");
    test::console().type("sort\r");
    EXPECT_EQ(command("filter-region"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "No mark.");

    // A failure inside is caught: the message stays, standard input and the
    // window are put back.  A command that could not run puts the region
    // back where it was, between the mark and the point, even after a kill
    // (which it is not appended to).
    set_text("one\ntwo\n|three");
    ASSERT_EQ(run(cmd_kill_to_end_of_line), 0);
    push_mark(line(0), 0);
    set_point(line(1), 3);
    std::strcpy(shell, (tmp.path() + "/no-such-shell").c_str());
    test::console().type("sort\r");
    EXPECT_EQ(command("filter-region"), 0);
    EXPECT_EQ(test::message_text(), "[Spawn failed]");
    EXPECT_EQ(text(), "one\ntwo|\n");
    EXPECT_EQ(current_mark()->line, line(0));
    EXPECT_EQ(current_mark()->char_index, 0);
    EXPECT_EQ(tmp_listing(), std::vector<std::string>{});
    std::strcpy(shell, "/bin/sh");
    set_text("abc|");
    push_mark(line(0), 0);

    // In a Scratch buffer the filter asks first; No leaves the region killed.
    current_buffer->type = buffer_scratch;
    push_mark(line(0), 0);
    test::console().type("sort\rn\r");
    EXPECT_EQ(command("filter-region"), 0);
    EXPECT_EQ(text(), "|");
    EXPECT_EQ(tmp_listing(), std::vector<std::string>{});
    EXPECT_EQ(test::console().pending(), 0u);

    // No pipe: nothing changes.
    set_text("abc|");
    push_mark(line(0), 0);
    std::strcpy(tmp_file_pathname, (tmp.path() + "/missing-directory").c_str());
    test::console().type("sort\r");
    EXPECT_EQ(command("filter-region"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "cannot make pipe for filter");
    EXPECT_EQ(text(), "abc|");
}

// The questions of a process command run commands, which may delete the
// window the command started in: it is not selected again.
TEST_F(Process, AWindowDeletedWhileAQuestionIsAnsweredIsNotSelectedAgain) {
    struct Case {
        const char* command;
        std::string keys;  // the probe key deletes the current window
        int arg;
    };
    const std::string del = test::probe_key_text;
    const Case cases[] = {
        {"filter-region", "sort\r" + del + "y\r", 1},  // over-write it?
        {"shell-command-to-buffer", "out\recho hi\r" + del + "y\r", 1},
        {"compile-it", del + "\r", 4},  // the command
    };
    test::BoundKey probe(test::probe_key, test::command_named("delete-current-window"));
    std::strcpy(compile_command, "echo make");
    for (const Case& c : cases) {
        Buffer* out = test::make_buffer("out", {"old"});
        out->type = buffer_file;
        switch_to_buffer(find_buffer_by_name("Main"));
        current_buffer->type = buffer_scratch;
        set_text("b\na|");
        push_mark(line(0), 0);
        split_window(current_window, 1);
        test::console().type(c.keys);
        EXPECT_EQ(c.arg == 4 ? command(c.command, 4) : command(c.command), 0)
            << c.command << ": " << test::message_text();
        EXPECT_EQ(test::console().pending(), 0u) << c.command;
        EXPECT_TRUE(window_in_ring(current_window)) << c.command;
        EXPECT_EQ(current_window->buffer, current_buffer) << c.command;
        EXPECT_STORE_SOUND() << c.command;
        kill_buffer(out);
        while (!only_one_window()) delete_window(first_window->next);
    }
}

// A buffer killed while its filter asks about it keeps its region in the kill
// ring: nothing is filtered, and nothing goes into the buffer shown instead.
TEST_F(Process, AFilteredBufferKilledInItsQuestionKeepsItsRegionInTheKillRing) {
    Buffer* main = current_buffer;
    Buffer* text = test::make_buffer("text", {"b", "a"});
    text->type = buffer_scratch;
    set_window_buffer(current_window, text);
    previous_buffer = main;
    push_mark(line(0), 0);
    set_point(line(1), 1);
    test::BoundKey probe(test::probe_key, &test::kill_probe);
    test::ProbeTargets targets({"text"});
    test::console().type("sort\r" + test::probe_key_text + "y\r");
    EXPECT_EQ(command("filter-region"), 0);
    EXPECT_EQ(test::message_text(), "[No such buffer]");
    EXPECT_EQ(find_buffer_by_name("text"), nullptr);
    EXPECT_EQ(current_buffer, main);
    EXPECT_EQ(test::buffer_texts(main), Lines{""});
    ASSERT_NE(kill_ring[kill_ring_index], nullptr);
    EXPECT_EQ(test::stored_text(kill_ring[kill_ring_index]->address), "b");
    EXPECT_EQ(tmp_listing(), std::vector<std::string>{});
}

TEST_F(Process, OutputCutByALineTooLongMakesASaveAskFirst) {
    const std::string cut = "printf 'a\\n%0600d\\n' 0";
    // Into the region of a file buffer.
    std::string file = work.write("f.txt", "x\ny\n");
    char name[4096];
    std::strcpy(name, file.c_str());
    set_buffer_file_name(current_buffer, name);
    current_buffer->type = buffer_file;
    set_text("x\ny|");
    push_mark(line(0), 0);
    test::console().type(cut + "\r");
    ASSERT_EQ(command("filter-region"), 0) << test::message_text();
    EXPECT_NE(test::message_text().find("[Line too long]"), std::string::npos);
    EXPECT_EQ(current_buffer->not_read_whole, 1);
    test::console().type("n\r");
    EXPECT_EQ(run(cmd_save_file), unwind_complaint);
    EXPECT_NE(test::message_text().find("\" was not read whole; write it anyway? n"),
              std::string::npos)
        << test::message_text();
    EXPECT_EQ(work.read("f.txt"), "x\ny\n");
    // Output that is read whole leaves the flag as it was.
    current_buffer->not_read_whole = 0;
    push_mark(line(0), 0);
    test::console().type("echo whole\r");
    ASSERT_EQ(command("filter-region"), 0) << test::message_text();
    EXPECT_EQ(current_buffer->not_read_whole, 0);

    // Into a shell command's buffer.
    ASSERT_EQ(shell_command(cut), 0);
    EXPECT_EQ(buffer("printf")->not_read_whole, 1);
}

TEST_F(Process, CompileItRunsAMakeCommandAtOnceAndParsesItsErrors) {
    // The file must exist, since the command opens it at the line the error names.
    std::string source = work.write("x.c", "one\ntwo\nthree\n");
    // A modified file buffer is written first.
    std::string saved = work.file("saved.txt");
    Buffer* edited = test::make_buffer("saved.txt", {"edited"});
    char name[4096];
    std::strcpy(name, saved.c_str());
    set_buffer_file_name(edited, name);
    edited->type = buffer_file;
    edited->modified = 1;
    // The edited buffer is no longer the current one, so this also shows that saving reaches the
    // other buffers.
    switch_to_buffer(find_buffer_by_name("Main"));

    std::string command_text = "printf '" + source + ":2: bad\\n' # make";
    std::strcpy(compile_command, command_text.c_str());
    ASSERT_EQ(command("compile-it"), 0) << test::message_text();
    EXPECT_EQ(test::console().pending(), 0u);
    // The buffer holds one line without an end, and the file gets a carriage return and line feed
    // after it.
    EXPECT_EQ(work.read("saved.txt"), "edited\r\n");
    Buffer* out = buffer("printf");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->type, buffer_process);
    EXPECT_EQ(error_buffer, out);
    ASSERT_NE(error_list_head, nullptr);
    // With a single message in the output, the first error is both the current one and the last of
    // the list.
    EXPECT_EQ(current_error, error_list_head);
    EXPECT_EQ(error_list_head->next, nullptr);
    // The file shown at the line in the current window.
    EXPECT_EQ(current_buffer, error_list_head->file_buffer);
    EXPECT_EQ(test::buffer_texts(current_buffer)[0], "one");
    EXPECT_EQ(current_buffer->line, test::nth_line(current_buffer, 1));
}

TEST_F(Process, CompileItAsksForACommandThatIsNoMakeCommand) {
    Window* before = current_window;
    // Without the word make in it, the command is offered for editing instead of being run at
    // once.
    std::strcpy(compile_command, "echo tc x.c");
    // The old command is typed into the prompt; the user adds to it.
    test::console().type(" y.c\r");
    ASSERT_EQ(command("compile-it"), 0) << test::message_text();
    EXPECT_STREQ(compile_command, "echo tc x.c y.c");
    EXPECT_EQ(test::buffer_texts(buffer("echo")), (Lines{"tc x.c y.c", ""}));
    // The pre-typed text is fed through this pointer. Left set, it would type itself into the next
    // prompt.
    EXPECT_EQ(input_string, nullptr);
    EXPECT_EQ(current_window, before) << "no error: back to the window it started in";
    EXPECT_EQ(error_list_head, nullptr);

    // With a numeric argument a make command is asked for too, not pre-typed.
    std::strcpy(compile_command, "echo make");
    test::console().type("\r");
    // The prompt starts out empty, yet a bare return still runs the old command, because it is the
    // default.
    ASSERT_EQ(command("compile-it", 4), 0);
    EXPECT_EQ(test::buffer_texts(buffer("echo")), (Lines{"make", ""}));
}

TEST(BuildArgv, PathThenBaseNameThenItems) {
    const char* list[] = {"c:/bin/make.exe", "-k", nullptr};
    const char* out[5];
    build_argv(out, list);
    EXPECT_STREQ(out[0], "c:/bin/make.exe");
    EXPECT_STREQ(out[1], "make.exe");
    EXPECT_STREQ(out[2], "-k");
    EXPECT_EQ(out[3], nullptr);
}

}  // namespace
}  // namespace wenx
