// Files by handle: the write loop and its errors, the standard-handle table
// and what a child sees of it, close-on-exec, modes, devices, names on disk.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "support.h"

namespace {

using namespace platform;
using platform_test::exists;
using platform_test::read_file;
using platform_test::TempDir;
using platform_test::write_file;

// SIGPIPE ignored for the test, as platform_init does for the editor.
struct NoSigpipe {
    // Holds the previous action from construction to destruction, so objects of this type restore
    // correctly when nested.
    struct sigaction old {};
    // With the default action, a write to a pipe without a reader would end the test process
    // before EPIPE could be seen.
    NoSigpipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &old);
    }
    ~NoSigpipe() { sigaction(SIGPIPE, &old, nullptr); }
};

// Makes letters whose order shows misplaced data. The term i * 7 alone repeats every 26 bytes; i /
// 4096 moves the sequence on by one letter per block. Byte 0 is 'a' and byte 1 is 'h'; byte 4096
// gives (28672 + 1) % 26 = 21, a 'v', where it would be 'u' without the shift.
std::vector<char> pattern_bytes(std::size_t n) {
    std::vector<char> data(n);
    for (std::size_t i = 0; i < n; ++i) data[i] = char('a' + (i * 7 + i / 4096) % 26);
    return data;
}

TEST(PlatformWriteLoop, SurvivesSignalsAndPartialWrites) {
    // A slow reader on a pipe and a timer that interrupts the writer many
    // times over: each write either fails with EINTR or stops short.
    static std::atomic<int> alarms{0};
    struct sigaction on_alarm {
    }, old{};
    // A lambda can serve as a signal handler when it captures nothing, which is why the counter is
    // static. It is atomic because the handler runs in the middle of other code.
    on_alarm.sa_handler = [](int) { alarms++; };
    sigemptyset(&on_alarm.sa_mask);
    on_alarm.sa_flags = 0;  // no SA_RESTART: the writes really are interrupted
    sigaction(SIGALRM, &on_alarm, &old);

    int p[2];
    ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
    // Eight megabytes are far more than a pipe holds, so the writer has to wait for the reader
    // again and again, and a signal can catch it waiting.
    std::vector<char> data = pattern_bytes(8 << 20);
    std::vector<char> got;
    sigset_t alarm_only, saved_mask;
    sigemptyset(&alarm_only);
    sigaddset(&alarm_only, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm_only, &saved_mask);  // the reader never takes it
    // A new thread inherits the signal mask of its creator. The alarm therefore has to be blocked
    // before this line and released after it, which leaves the main thread, the one that writes,
    // to take the signals.
    std::thread reader([&] {
        char buf[1000];
        ssize_t n;
        while ((n = ::read(p[0], buf, sizeof buf)) > 0) got.insert(got.end(), buf, buf + n);
    });
    pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);

    // The first field is the interval and the second the first expiry, both 200 microseconds.
    itimerval every{{0, 200}, {0, 200}};
    setitimer(ITIMER_REAL, &every, nullptr);
    int written = dos_write(p[1], data.data(), data.size());
    itimerval stop{};
    // A zero value stops the timer. This must come before the old action is restored, since the
    // default action of SIGALRM ends the process.
    setitimer(ITIMER_REAL, &stop, nullptr);
    ::close(p[1]);
    // The reader's loop ends at end of file, which it sees once the write end is closed; joining
    // before that would wait forever.
    reader.join();
    ::close(p[0]);
    sigaction(SIGALRM, &old, nullptr);

    EXPECT_EQ(written, int(data.size()));
    // Guards the test itself: without a single alarm the full count would say nothing about
    // interrupted writes.
    EXPECT_GT(alarms.load(), 0);
    // Compared as a plain truth value, so that a failure prints two sizes and not megabytes of
    // letters.
    EXPECT_TRUE(got == data) << "received " << got.size() << " of " << data.size();
}

TEST(PlatformWriteLoop, NothingWrittenIsMinusOneWithTheError) {
    NoSigpipe no_sigpipe;
    // Linux's /dev/full opens like a normal device and fails every write with ENOSPC.
    int full = dos_open("/dev/full", open_write);
    ASSERT_GE(full, 0);
    set_last_error(0);
    EXPECT_EQ(dos_write(full, "abc", 3), -1);
    EXPECT_EQ(last_error(), ENOSPC);
    dos_close(full);

    int p[2];
    ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
    ::close(p[0]);
    set_last_error(0);
    // The read end is already closed, so not one byte gets through and the result is -1 rather
    // than a count.
    EXPECT_EQ(dos_write(p[1], "abc", 3), -1);
    EXPECT_EQ(last_error(), EPIPE);
    ::close(p[1]);
}

TEST(PlatformWriteLoop, StopsOnAPipeWhoseReaderLeftAndReportsTheCount) {
    NoSigpipe no_sigpipe;
    int p[2];
    ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
    // Takes at most 1000 bytes and then closes the read end, while the writer still has most of
    // its data left.
    std::thread reader([&] {
        char buf[1000];
        ssize_t n = ::read(p[0], buf, sizeof buf);
        (void)n;
        ::close(p[0]);
    });
    // Must exceed what the pipe can buffer; a smaller amount could be written completely before
    // the reader leaves.
    std::vector<char> data = pattern_bytes(4 << 20);
    set_last_error(0);
    int written = dos_write(p[1], data.data(), data.size());
    reader.join();
    ::close(p[1]);
    EXPECT_GT(written, 0);
    EXPECT_LT(written, int(data.size()));
    // The error is set although the result is a positive count, so a caller that gets a short
    // count can still ask for the reason.
    EXPECT_EQ(last_error(), EPIPE);
}

TEST(PlatformWriteLoop, StopsWithEioWhenTheTerminalHangsUp) {
    int master, slave;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // Asks for the lowest free descriptor from 10 upwards, which keeps it clear of the standard
    // handles 0 to 2.
    int handle = ::fcntl(slave, F_DUPFD_CLOEXEC, 10);
    ::close(slave);
    std::vector<char> data(4 << 20, 'x');
    int written = 0;
    int error = 0;
    std::thread writer([&] {
        written = dos_write(handle, data.data(), data.size());
        // Fetched on the writer's own thread, because errno is kept per thread and the main thread
        // would see its own value.
        error = last_error();
    });
    // Hang up once the writer has got some bytes through.
    pollfd p{master, POLLIN, 0};
    // The master becomes readable when the first bytes have come through. Nobody reads them, so
    // the terminal's buffer fills and the writer is still busy when the master is closed.
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    ::close(master);
    // Joining first makes the two results written by the thread ready to be read here.
    writer.join();
    ::close(handle);
    EXPECT_GT(written, 0);
    EXPECT_LT(written, int(data.size()));
    EXPECT_EQ(error, EIO);
}

class PlatformHandles : public ::testing::Test {
  protected:
    // The table of standard handles is shared by the whole process, so a test that stops halfway
    // must not leave its redirection to the next.
    void TearDown() override { restore_standard_handles(); }
    TempDir dir;
};

TEST_F(PlatformHandles, RedirectedHandleOneReachesTheChildButNotTheRealDescriptor) {
    // Three looks at the real descriptor 1: before the redirection, while it is in force and after
    // it is undone.
    struct stat before, during, after;
    ASSERT_EQ(::fstat(1, &before), 0);
    int file = dos_create("out.txt", 0644);
    ASSERT_GE(file, 3);
    int saved = dos_dup(1);
    ASSERT_GE(saved, 3);
    ASSERT_EQ(dos_dup2(file, 1), 1);
    ASSERT_EQ(dos_write(1, "y\n", 2), 2);  // the editor's handle 1 is the file too
    char sh[] = "sh", c[] = "-c", cmd[] = "echo x";
    char* argv[] = {sh, c, cmd, nullptr};
    EXPECT_EQ(dos_spawn_wait("/bin/sh", argv, false), 0);
    ASSERT_EQ(::fstat(1, &during), 0);
    ASSERT_EQ(dos_dup2(saved, 1), 1);
    dos_close(saved);
    dos_close(file);
    ASSERT_EQ(::fstat(1, &after), 0);

    // The child's line follows the editor's own and does not overwrite it, because both write
    // through one shared file offset.
    EXPECT_EQ(read_file("out.txt"), "y\nx\n");
    // Inode and device together identify a file, so equality means that descriptor 1 was not
    // touched.
    EXPECT_EQ(during.st_ino, before.st_ino);
    EXPECT_EQ(during.st_dev, before.st_dev);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // Handle 1 is back where the real descriptor 1 is.
    FileStatus handle_one;
    ASSERT_EQ(dos_fstat(1, &handle_one), 0);
    EXPECT_EQ(handle_one.inode, std::uint64_t(before.st_ino));
}

TEST_F(PlatformHandles, ClosedStandardHandleIsTheLowestFreeHandle) {
    // The region filter's dance: keep a copy of 0, close 0, duplicate the
    // pipe file (it becomes 0), run the child, close 0, open "con" as 0.
    platform_test::NoInput no_input;  // whatever descriptor 0 ctest gave us
    write_file(dir / "Wenx-I", "one\ntwo\n");
    int pipe_file = dos_open("wenx-i", open_read);
    ASSERT_GE(pipe_file, 3);
    // This copy keeps the original input open while handle 0 is given to the file.
    int kept = dos_dup(0);
    ASSERT_GE(kept, 3);
    ASSERT_EQ(dos_close(0), 0);
    // The lowest free number is 0 now, so a plain duplicate lands there without being told to. The
    // file's first handle can then be closed, since handle 0 keeps the file open.
    EXPECT_EQ(dos_dup(pipe_file), 0);
    dos_close(pipe_file);

    int out = dos_create("Wenx-O", 0644);
    int saved_out = dos_dup(1);
    dos_dup2(out, 1);
    char sh[] = "sh", c[] = "-c", cmd[] = "cat";
    char* argv[] = {sh, c, cmd, nullptr};
    EXPECT_EQ(dos_spawn_wait("/bin/sh", argv, false), 0);
    dos_dup2(saved_out, 1);
    dos_close(saved_out);
    dos_close(out);
    EXPECT_EQ(read_file("Wenx-O"), "one\ntwo\n");

    ASSERT_EQ(dos_close(0), 0);
    // Again relies on 0 being the lowest free handle, this time for an open instead of a
    // duplicate.
    EXPECT_EQ(dos_open("con", open_read), 0);
    no_input.type("k");
    char key = 0;
    EXPECT_EQ(dos_read(0, &key, 1), 1);  // "con" is the editor's descriptor 0
    EXPECT_EQ(key, 'k');
    dos_close(kept);
    EXPECT_FALSE(exists(dir / "con"));
}

TEST_F(PlatformHandles, EveryNewHandleIsCloseOnExecAndNotInherited) {
    write_file(dir / "f", "x");
    char name[] = "tmpXXXXXX";
    // One handle from each way of making one: open, create, create new, duplicate and temporary
    // file. The template is an array because its Xs are overwritten.
    int handles[] = {
        dos_open("f", open_read), dos_create("g", 0644), dos_create_new("h", 0644), dos_dup(1),
        dos_make_temp(name),
    };
    for (int h : handles) {
        ASSERT_GE(h, 3);
        EXPECT_TRUE(::fcntl(h, F_GETFD) & FD_CLOEXEC) << h;
    }
    // The system's plain dup2 leaves close-on-exec off on the new descriptor, so the flag needs
    // care of its own here.
    int target = dos_dup2(handles[0], 40);
    ASSERT_EQ(target, 40);
    EXPECT_TRUE(::fcntl(40, F_GETFD) & FD_CLOEXEC);

    // The child cannot read from the editor's handle.
    int devnull = dos_open("nul", open_write);
    int saved_err = dos_dup(2);
    // The shell will complain about the bad descriptor; its error output goes to "nul" to keep
    // that out of the test's output.
    dos_dup2(devnull, 2);
    // The command does nothing but redirect its input from the given number, which fails in the
    // shell if that descriptor is not open there.
    std::string cmd = ": <&" + std::to_string(handles[0]);
    char sh[] = "sh", c[] = "-c";
    char* argv[] = {sh, c, cmd.data(), nullptr};
    int status = dos_spawn_wait("/bin/sh", argv, false);
    dos_dup2(saved_err, 2);
    dos_close(saved_err);
    dos_close(devnull);
    EXPECT_NE(status, 0);
    // A result of -1 would mean that the shell was not started, which proves nothing about the
    // handle.
    EXPECT_NE(status, -1);

    for (int h : handles) dos_close(h);
    dos_close(40);
}

TEST_F(PlatformHandles, BadHandlesAreRefused) {
    char buf[4];
    for (int h : {-1, 999}) {
        set_last_error(0);
        EXPECT_EQ(dos_read(h, buf, 1), -1) << h;
        EXPECT_EQ(last_error(), EBADF) << h;
        EXPECT_EQ(dos_close(h), -1) << h;
    }
    // A descriptor that stands behind a standard handle is not a handle itself.
    int file = dos_create("r", 0644);
    int saved = dos_dup(1);
    dos_dup2(file, 1);
    FileStatus one;
    ASSERT_EQ(dos_fstat(1, &one), 0);
    int behind = -1;
    for (int fd = 3; fd < 64; ++fd) {
        struct stat st;
        // Looks for a second descriptor on the file that handle 1 now stands for. The handle made
        // by dos_create has the same inode and is left out.
        if (fd != file && ::fstat(fd, &st) == 0 && st.st_ino == one.inode) behind = fd;
    }
    ASSERT_GE(behind, 3);
    // Were this allowed, handle 1 would lose the descriptor it depends on while still being in the
    // table.
    EXPECT_EQ(dos_close(behind), -1);
    EXPECT_EQ(last_error(), EBADF);
    dos_dup2(saved, 1);
    dos_close(saved);
    dos_close(file);
}

TEST_F(PlatformHandles, ADirectoryIsNoFile) {
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
    // Reading has to be tried as well as writing: the system itself lets a directory be opened for
    // reading, so a successful system call is not enough to accept the name.
    for (int access : {open_read, open_write, open_read_write}) {
        set_last_error(0);
        EXPECT_EQ(dos_open("sub", access), -1) << access;
        EXPECT_EQ(last_error(), EISDIR) << access;
    }
    EXPECT_EQ(dos_create("sub", 0644), -1);
    EXPECT_EQ(last_error(), EISDIR);
    // No handle was left behind: the next one made is the lowest free.
    int h = dos_create("f", 0644);
    EXPECT_GE(h, 0);
    dos_close(h);
    EXPECT_EQ(dos_create("f", 0644), h);
    dos_close(h);
}

TEST_F(PlatformHandles, BinaryModeIsAFlagPerHandle) {
    int a = dos_create("a", 0644);
    int b = dos_create("b", 0644);
    EXPECT_FALSE(dos_is_binary(a));
    EXPECT_EQ(dos_set_binary(a, true), 0);
    EXPECT_TRUE(dos_is_binary(a));
    EXPECT_FALSE(dos_is_binary(b));
    // Bytes go through unchanged in either mode.
    EXPECT_EQ(dos_write(a, "x\n\x1a", 3), 3);
    // The bytes are chosen for what DOS text mode would do to them: a line feed would gain a
    // carriage return, and 1Ah marks the end of a text file.
    EXPECT_EQ(dos_write(b, "x\n\x1a", 3), 3);
    dos_close(a);
    dos_close(b);
    EXPECT_EQ(read_file(dir / "a"), std::string("x\n\x1a"));
    EXPECT_EQ(read_file(dir / "b"), std::string("x\n\x1a"));
    // A new handle with the same number starts in text mode.
    int again = dos_open("a", open_read);
    EXPECT_FALSE(dos_is_binary(again));
    dos_close(again);
    EXPECT_EQ(dos_set_binary(-1, true), -1);
}

TEST_F(PlatformHandles, NamesKeepTheirSpellingOnDisk) {
    write_file(dir / "Makefile", "old\n");
    // The name differs in case from the file on disk. The existing file must be emptied and keep
    // its spelling, not get a neighbour.
    int h = dos_create("makefile", 0644);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "new\n", 4), 4);
    dos_close(h);
    EXPECT_EQ(read_file(dir / "Makefile"), "new\n");
    EXPECT_FALSE(exists(dir / "makefile"));

    // An exclusive create in the system compares exact names and would succeed here, so the match
    // without regard to case has to be made first.
    EXPECT_EQ(dos_create_new("MAKEFILE", 0644), -1);
    EXPECT_EQ(last_error(), EEXIST);

    // The old name is found in any case, while the new one is put on disk exactly as given.
    EXPECT_EQ(dos_rename("MAKEFILE", "Makefile.bak"), 0);
    EXPECT_TRUE(exists(dir / "Makefile.bak"));
    EXPECT_EQ(dos_link("makefile.BAK", "keep"), 0);
    EXPECT_EQ(dos_remove("MAKEFILE.BAK"), 0);
    EXPECT_FALSE(exists(dir / "Makefile.bak"));
    // The second name still holds the contents after the first has been removed, as with any hard
    // link.
    EXPECT_EQ(read_file(dir / "keep"), "new\n");

    FileStatus st;
    EXPECT_EQ(dos_stat("KEEP", &st), 0);
    EXPECT_TRUE(st.is_regular);
    EXPECT_EQ(st.size, 4);
    EXPECT_EQ(dos_access("Keep", access_read), 0);
    EXPECT_EQ(dos_access("nothing", access_exists), -1);
    EXPECT_EQ(last_error(), ENOENT);
    EXPECT_EQ(dos_chmod("keep", 0600), 0);
    EXPECT_EQ(dos_stat("keep", &st), 0);
    // Just the permission bits: the file type that the system keeps in the same field is not part
    // of this mode.
    EXPECT_EQ(st.mode, 0600u);
    EXPECT_TRUE(dos_is_owner(st));

    ::symlink("keep", (dir / "Link").c_str());
    // With lstat, the last name is matched without regard to case but the link is not followed;
    // dos_stat below follows it to "keep".
    EXPECT_EQ(dos_lstat("link", &st), 0);
    EXPECT_TRUE(st.is_symlink);
    EXPECT_EQ(dos_stat("link", &st), 0);
    EXPECT_FALSE(st.is_symlink);
}

TEST_F(PlatformHandles, SeekTruncateAndCommit) {
    int h = dos_create_new("s", 0644);
    ASSERT_GE(h, 0);
    ASSERT_EQ(dos_write(h, "0123456789", 10), 10);
    EXPECT_EQ(dos_seek(h, 0, seek_end), 10);
    EXPECT_EQ(dos_seek(h, -4, seek_current), 6);
    // The offset stays at 6, now beyond the end of the five bytes left, so the test goes back to 0
    // before it reads.
    EXPECT_EQ(dos_truncate(h, 5), 0);
    EXPECT_EQ(dos_seek(h, 0, seek_set), 0);
    char buf[16] = {};
    // Asks for 16 bytes and gets 5. The buffer was zeroed, so what was read is followed by a NUL
    // and can be compared as a string.
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "01234");
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 0);
    EXPECT_EQ(dos_commit(h), 0);
    EXPECT_EQ(dos_seek(h, 0, 7), -1);
    EXPECT_EQ(last_error(), EINVAL);
    dos_close(h);
}

// Reads of a file opened for reading are served in large chunks beneath the
// handle; whatever the sizes asked and the seeks between them, a read gives
// what reading the descriptor would.
TEST_F(PlatformHandles, ReadsGiveTheFileWhateverTheSizesAndSeeks) {
    const std::vector<char> data = pattern_bytes(100000);
    write_file(dir / "big", std::string(data.begin(), data.end()));
    int h = dos_open("big", open_read);
    ASSERT_GE(h, 3);
    // One move in the file. The origin -1 can mark a read because the seek origins are not
    // negative, which the loop relies on as well.
    struct Step {
        int origin;  // -1: a read of `n`; else a seek by `n` from there
        long n;
        long expect;  // bytes read, or the new offset
    };
    // Covers reads across the end, at the end and after seeks both ways. From 70000 a read of
    // 40000 gets the 30000 left, and the next gets 0. The two bytes at 32767 lie on both sides of
    // a 32 KiB boundary. The last two reads add up to the whole file: 65536 + 34464 = 100000.
    const Step steps[] = {
        {-1, 512, 512},       {-1, 512, 512},          {-1, 1, 1},
        {seek_set, 70000, 70000}, {-1, 40000, 30000},  {-1, 512, 0},
        {seek_current, -100, 99900}, {-1, 50, 50},     {seek_end, -10, 99990},
        {-1, 512, 10},        {seek_set, 32767, 32767}, {-1, 2, 2},
        {seek_set, 0, 0},     {-1, 65536, 65536},      {-1, 40000, 34464},
    };
    // The offset at which the next read must start, kept here from the results and compared with
    // the handle's own at the end.
    long at = 0;
    std::vector<char> got(70000);
    for (const Step& step : steps) {
        if (step.origin >= 0) {
            at = dos_seek(h, step.n, step.origin);
            EXPECT_EQ(at, step.expect) << "seek " << step.n;
            continue;
        }
        int n = dos_read(h, got.data(), std::size_t(step.n));
        // Must stop the test on a mismatch, since the comparison below uses the count as a length
        // and -1 would give an invalid range.
        ASSERT_EQ(n, step.expect) << "read of " << step.n << " at " << at;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, data.begin() + at)) << "at " << at;
        at += n;
    }
    EXPECT_EQ(dos_seek(h, -1, seek_set), -1);
    EXPECT_EQ(last_error(), EINVAL);
    EXPECT_EQ(dos_seek(h, 0, seek_current), at) << "a refused seek moves nothing";
    dos_close(h);
}

// A duplicate shares its original's place in the file, as DOS's did, however
// far the original had read: so does a child that gets it as a standard handle.
TEST_F(PlatformHandles, ADuplicateStartsWhereItsOriginalStands) {
    write_file(dir / "in", "0123456789abcdefghij");
    int h = dos_open("in", open_read);
    ASSERT_GE(h, 3);
    char b[8] = {};
    // Reading ahead may have taken the descriptor to the end of this 20-byte file, although the
    // handle stands at 4. The duplicate must start at 4 all the same.
    ASSERT_EQ(dos_read(h, b, 4), 4);
    int copy = dos_dup(h);
    ASSERT_GE(copy, 3);
    ASSERT_EQ(dos_read(copy, b, 3), 3);
    EXPECT_EQ(std::string(b, 3), "456");
    // The three bytes read through the copy have moved the original too, so it goes on at "789"
    // and not at "456".
    ASSERT_EQ(dos_read(h, b, 3), 3);
    EXPECT_EQ(std::string(b, 3), "789");
    dos_close(copy);

    int out = dos_create("out", 0644);
    int saved_in = dos_dup(0), saved_out = dos_dup(1);
    // The original now stands at 10, so the child's cat must begin with the letter 'a'.
    ASSERT_EQ(dos_dup2(h, 0), 0);
    ASSERT_EQ(dos_dup2(out, 1), 1);
    char sh[] = "sh", c[] = "-c", cmd[] = "cat";
    char* argv[] = {sh, c, cmd, nullptr};
    EXPECT_EQ(dos_spawn_wait("/bin/sh", argv, false), 0);
    dos_dup2(saved_in, 0);
    dos_dup2(saved_out, 1);
    for (int handle : {saved_in, saved_out, out, h}) dos_close(handle);
    EXPECT_EQ(read_file(dir / "out"), "abcdefghij");
}

// A file read and written at places of its own, as the line store's file is;
// a new handle that gets the same number starts at the beginning of its file.
TEST_F(PlatformHandles, WritesAndReadsAtPlacesOfTheirOwn) {
    int h = dos_create_new("store", 0600);
    ASSERT_GE(h, 3);
    const std::string a(512, 'a'), b(512, 'b'), c(512, 'c');
    EXPECT_EQ(dos_write(h, a.data(), a.size()), 512);
    // Leaves a gap from 512 to 1023, which the block of 'c' fills afterwards.
    EXPECT_EQ(dos_seek(h, 1024, seek_set), 1024);
    EXPECT_EQ(dos_write(h, b.data(), b.size()), 512);
    EXPECT_EQ(dos_seek(h, 512, seek_set), 512);
    EXPECT_EQ(dos_write(h, c.data(), c.size()), 512);
    // After the third block the offset is 1024, where the 'b' block begins; the end of the file is
    // still at 1536.
    EXPECT_EQ(dos_seek(h, 0, seek_current), 1024);
    EXPECT_EQ(dos_seek(h, 0, seek_end), 1536);
    EXPECT_EQ(dos_write(h, "z", 1), 1);
    std::vector<char> back(2048);
    EXPECT_EQ(dos_seek(h, 0, seek_set), 0);
    // Asks for more than there is: three blocks of 512 and the one byte at the end make 1537.
    ASSERT_EQ(dos_read(h, back.data(), back.size()), 1537);
    EXPECT_EQ(std::string(back.data(), 1537), a + c + b + "z");
    dos_close(h);
    EXPECT_EQ(read_file(dir / "store"), a + c + b + "z");

    int again = dos_create("other", 0644);
    // The old handle stood at 1537 when it was closed. Anything remembered under its number, such
    // as an offset or bytes read ahead, must be gone, or "new" would land in the wrong place.
    EXPECT_EQ(again, h) << "the number is given out again";
    EXPECT_EQ(dos_write(again, "new", 3), 3);
    dos_close(again);
    EXPECT_EQ(read_file(dir / "other"), "new");
}

TEST_F(PlatformHandles, TemporaryFileFromATemplate) {
    ::mkdir((dir / "Tmp").c_str(), 0755);
    // Drive letter and wrong case are deliberate: the directory on disk is called "Tmp".
    std::string name = "c:" + dir.path() + "/TMP/wenxXXXXXX";
    int h = dos_make_temp(name.data());
    ASSERT_GE(h, 3);
    // The template's length and directory spelling as given; the Xs replaced.
    EXPECT_EQ(name.substr(0, name.size() - 6), "c:" + dir.path() + "/TMP/wenx");
    EXPECT_EQ(name.find("XXXXXX"), std::string::npos);
    struct stat st;
    // The last ten characters are "wenx" and the six that replaced the Xs, which is the file's
    // name in the directory as spelled on disk.
    ASSERT_EQ(::stat((dir / "Tmp/" + name.substr(name.size() - 10)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(dos_write(h, "x", 1), 1);
    dos_close(h);

    // Four Xs are too few, as the template has to end in six.
    char bad[] = "wenxXXXX";
    EXPECT_EQ(dos_make_temp(bad), -1);
    EXPECT_EQ(last_error(), EINVAL);
}

TEST_F(PlatformHandles, OnlyFilesAndCharacterDevicesOpenAndNoOpenWaits) {
    std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0700), 0);
    write_file(dir / "file", "x");
    struct Case {
        const char* name;
        int error;  // 0: opens
    };
    const Case cases[] = {
        {"fifo", EACCES}, {"link", EACCES}, {"sub", EISDIR}, {"file", 0}, {"/dev/null", 0},
    };
    for (const Case& c : cases) {
        // Without a reader or a writer at a FIFO's other end, and with both.
        for (int other_end = 0; other_end < 2; ++other_end) {
            // On Linux, opening a FIFO for both reading and writing does not wait and supplies a
            // reader and a writer at once.
            int far_end = other_end ? ::open(fifo.c_str(), O_RDWR | O_NONBLOCK) : -1;
            for (int how = 0; how < 3; ++how) {
                int h = how == 0   ? dos_open(c.name, open_read)
                        : how == 1 ? dos_open(c.name, open_write)
                                   : dos_create(c.name, 0644);
                if (c.error == 0) {
                    EXPECT_GE(h, 0) << c.name << " " << how;
                    if (h >= 0) {
                        // Blocking again once open.
                        EXPECT_EQ(::fcntl(h, F_GETFL) & O_NONBLOCK, 0) << c.name;
                        dos_close(h);
                    }
                } else {
                    EXPECT_EQ(h, -1) << c.name << " " << how;
                    // A write open without a reader fails in the system first.
                    if (how == 0 || other_end || c.error == EISDIR) {
                        EXPECT_EQ(last_error(), c.error) << c.name << " " << how;
                    }
                }
            }
            if (far_end >= 0) ::close(far_end);
        }
    }
    FileStatus status;
    ASSERT_EQ(dos_stat("/dev/null", &status), 0);
    EXPECT_TRUE(status.is_char_device);
    ASSERT_EQ(dos_stat("file", &status), 0);
    EXPECT_FALSE(status.is_char_device);
}

TEST_F(PlatformHandles, NulSwallowsWhatIsWrittenInAnyDirectory) {
    // The third name lies in a directory that does not exist, so the device must be recognised by
    // its last part before the path is looked up.
    for (const char* name : {"nul", "NUL", "c:/some/where/Nul", "nul:"}) {
        int h = dos_create(name, 0644);
        ASSERT_GE(h, 0) << name;
        // The full count is reported although nothing is kept, so a caller sees an ordinary
        // successful write.
        EXPECT_EQ(dos_write(h, "gone", 4), 4);
        dos_close(h);
    }
    EXPECT_FALSE(exists(dir / "nul"));
    EXPECT_FALSE(exists(dir / "NUL"));
}

}  // namespace
