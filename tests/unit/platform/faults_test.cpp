// Injected faults of the file services: each kind of call fails at its n-th
// time with the error given and does nothing, once or from then on, on any
// file or only below a directory, and a fault that only counts changes nothing.
#include "platform/faults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/files.h"
#include "support.h"

namespace {

using namespace platform;
using platform_test::exists;
using platform_test::read_file;
using platform_test::TempDir;
using platform_test::write_file;

struct PlatformFaults : ::testing::Test {
    void TearDown() override { clear_file_faults(); }
    TempDir dir;
};

// A call of each kind on the file "f" (which holds "old"), and what must be
// true afterwards when it failed: nothing done.
struct CallCase {
    FileCall call;
    const char* what;
    std::function<int()> make;  // the call; its result
    std::function<bool()> nothing_done;
};

TEST_F(PlatformFaults, EachKindFailsWithTheErrorGivenAndDoesNothing) {
    int handle = -1;
    char byte = 0;
    const CallCase cases[] = {
        {FileCall::open, "open", [] { return dos_open("f", open_read); }, [] { return true; }},
        {FileCall::open, "create", [] { return dos_create("new", 0644); },
         [] { return !exists("new"); }},
        {FileCall::open, "create new", [] { return dos_create_new("new", 0644); },
         [] { return !exists("new"); }},
        {FileCall::open, "temporary",
         [] {
             char name[] = "wenxXXXXXX";
             return dos_make_temp(name);
         },
         [] { return true; }},
        {FileCall::read, "read", [&] { return dos_read(handle, &byte, 1); },
         [&] { return dos_seek(handle, 0, seek_current) == 0; }},
        {FileCall::write, "write", [&] { return dos_write(handle, "new", 3); },
         [] { return read_file("f") == "old"; }},
        {FileCall::rename, "rename", [] { return dos_rename("f", "g"); },
         [] { return exists("f") && !exists("g"); }},
        {FileCall::link, "link", [] { return dos_link("f", "g"); }, [] { return !exists("g"); }},
        {FileCall::fsync, "fsync", [&] { return dos_commit(handle); }, [] { return true; }},
        {FileCall::close, "close", [&] { return dos_close(handle); },
         [&] { return dos_seek(handle, 0, seek_current) == -1 && last_error() == EBADF; }},
    };
    for (const CallCase& c : cases) {
        for (int error : {ENOSPC, EIO, EFBIG}) {
            write_file(dir / "f", "old");
            ::unlink((dir / "g").c_str());
            handle = dos_open("f", open_read_write);
            ASSERT_GE(handle, 0);
            int fault = inject_file_fault({c.call, 1, error, false, ""});
            set_last_error(0);
            EXPECT_EQ(c.make(), -1) << c.what;
            EXPECT_EQ(last_error(), error) << c.what;
            EXPECT_EQ(errno, error) << c.what;
            EXPECT_TRUE(c.nothing_done()) << c.what << " " << error;
            EXPECT_EQ(file_fault_seen(fault), 1) << c.what;
            EXPECT_EQ(file_fault_failed(fault), 1) << c.what;
            // Once: the next call goes through.
            if (c.call != FileCall::close) {
                int r = c.make();
                EXPECT_GE(r, 0) << c.what << ": only the first call fails";
                if (c.call == FileCall::open) dos_close(r);
                dos_close(handle);
            }
            EXPECT_EQ(file_fault_seen(fault), c.call == FileCall::close ? 1 : 2) << c.what;
            clear_file_faults();
            ::unlink((dir / "new").c_str());
        }
    }
}

TEST_F(PlatformFaults, APersistentFaultFailsEveryCallFromTheNth) {
    int h = dos_create("f", 0644);
    ASSERT_GE(h, 0);
    int fault = inject_file_fault({FileCall::write, 3, ENOSPC, true, ""});
    EXPECT_EQ(dos_write(h, "a", 1), 1);
    EXPECT_EQ(dos_write(h, "b", 1), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dos_write(h, "c", 1), -1);
        EXPECT_EQ(last_error(), ENOSPC);
    }
    EXPECT_EQ(file_fault_seen(fault), 6);
    EXPECT_EQ(file_fault_failed(fault), 4);
    clear_file_faults();
    EXPECT_EQ(dos_write(h, "d", 1), 1);
    dos_close(h);
    EXPECT_EQ(read_file(dir / "f"), "abd");
}

// Limited to a directory, a fault sees only the calls on files below it: by
// the name an open or rename reaches, and by the file a handle has open, also
// when the name given was relative or went through a symbolic link.
TEST_F(PlatformFaults, ADirectoryLimitsWhatAFaultSees) {
    ::mkdir((dir / "full").c_str(), 0755);
    ::mkdir((dir / "fuller").c_str(), 0755);
    ::symlink("full", (dir / "via").c_str());
    int fault = inject_file_fault({FileCall::open, 1, ENOSPC, true, dir / "full"});
    int other = dos_create("fuller/x", 0644);
    ASSERT_GE(other, 0) << "a directory whose name only begins like it";
    EXPECT_EQ(dos_write(other, "x", 1), 1);
    EXPECT_EQ(dos_create("full/x", 0644), -1);
    EXPECT_EQ(last_error(), ENOSPC);
    EXPECT_EQ(dos_create(("c:" + (dir / "via/x")).c_str(), 0644), -1);
    EXPECT_EQ(file_fault_seen(fault), 2);
    EXPECT_FALSE(exists(dir / "full/x"));

    // A file opened before the fault was armed is seen by its handle.
    clear_file_faults();
    int inside = dos_create("full/y", 0644);
    ASSERT_GE(inside, 0);
    int writes = inject_file_fault({FileCall::write, 1, EIO, true, dir / "full/"});
    EXPECT_EQ(dos_write(inside, "y", 1), -1);
    EXPECT_EQ(last_error(), EIO);
    EXPECT_EQ(dos_write(other, "x", 1), 1);
    EXPECT_EQ(file_fault_seen(writes), 1);
    dos_close(inside);
    dos_close(other);
}

TEST_F(PlatformFaults, AFaultThatOnlyCountsChangesNothing) {
    int reads = inject_file_fault({FileCall::read, 0, EIO, false, ""});
    int opens = inject_file_fault({FileCall::open, 0, EIO, false, ""});
    write_file(dir / "f", "abc");
    int h = dos_open("f", open_read);
    ASSERT_GE(h, 0);
    char buf[2];
    EXPECT_EQ(dos_read(h, buf, 2), 2);
    EXPECT_EQ(dos_read(h, buf, 2), 1);
    EXPECT_EQ(dos_read(h, buf, 2), 0);
    dos_close(h);
    EXPECT_EQ(file_fault_seen(reads), 3);
    EXPECT_EQ(file_fault_seen(opens), 1);
    EXPECT_EQ(file_fault_failed(reads), 0);
    // The device names are no files.
    int con = dos_open("nul", open_write);
    EXPECT_GE(con, 0);
    dos_close(con);
    EXPECT_EQ(file_fault_seen(opens), 1);
}

}  // namespace
