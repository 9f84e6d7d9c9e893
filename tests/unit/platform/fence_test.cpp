// The test fence: where names land inside it, ".." and symbolic links that
// would lead out, every call that takes a name, and the programs that may be
// started.
#include "platform/fence.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support.h"

namespace {

using namespace platform;
using platform_test::exists;
using platform_test::read_file;
using platform_test::ScopedEnv;
using platform_test::TempDir;
using platform_test::write_file;

// argv of one word.
struct OneWord {
    // Keeps its own copy of the word, because argv takes pointers to writable characters and a
    // string literal must not be handed over as such.
    explicit OneWord(const char* w) : word(w) {}
    // Sets the first pointer on each call and leaves the second null as the end mark of the list.
    // The result points into this object, so it must outlive the call that uses the list.
    char* const* argv() {
        pointers[0] = word.data();
        return pointers;
    }
    std::string word;
    char* pointers[2] = {nullptr, nullptr};
};

// The fence's root and, beside it, a directory outside the fence:
//   root/work/F.txt  root/work/Sub/  root/work/in-link -> root/work/Sub
//   root/bin/ok.sh (listed, exits 3)  root/bin/other.sh (not listed)
//   root/out-link -> outside/  root/dangling -> outside/none
//   outside/secret
// The test stands in root/work.
class PlatformFence : public ::testing::Test {
  protected:
    void SetUp() override {
        // Parents stand before their children in this list, since mkdir makes one level at a time.
        for (const char* d : {"root", "root/work", "root/work/Sub", "root/bin", "outside"})
            ::mkdir((dir / d).c_str(), 0755);
        write_file(dir / "root/work/F.txt", "inside\n");
        write_file(dir / "outside/secret", "outside\n");
        write_file(dir / "root/bin/ok.sh", "#!/bin/sh\nexit 3\n");
        write_file(dir / "root/bin/other.sh", "#!/bin/sh\nexit 0\n");
        ::chmod((dir / "root/bin/ok.sh").c_str(), 0755);
        ::chmod((dir / "root/bin/other.sh").c_str(), 0755);
        // The link targets are full system paths, not names as seen from inside the fence.
        // Following one therefore means comparing where it ends with the root's real path.
        ASSERT_EQ(::symlink((dir / "root/work/Sub").c_str(), (dir / "root/work/in-link").c_str()),
                  0);
        ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "root/out-link").c_str()), 0);
        ASSERT_EQ(::symlink((dir / "outside/none").c_str(), (dir / "root/dangling").c_str()), 0);
        // Entered last, when the tree is complete: the root and the listed program must exist by
        // now, or entering fails and the test body is not run.
        ASSERT_TRUE(fence_enter(dir / "root", {dir / "root/bin/ok.sh"}));
        ASSERT_EQ(dos_chdir("/work"), 0);
    }
    // The fence belongs to the whole process, so it has to come down before the next test.
    // TearDown runs before the members are destroyed, so the directory still exists at this point.
    void TearDown() override { fence_leave(); }

    // Gives the system's path for a name inside the fence: root("/made.txt") is the temporary
    // directory's "root/made.txt", and root() is the root itself. A non-empty argument must begin
    // with a slash, or it would name a sibling of the root.
    std::string root(const std::string& below = "") const { return dir / ("root" + below); }

    TempDir dir;
};

TEST_F(PlatformFence, TableOfNamesAndWhereTheyLand) {
    struct Case {
        std::string dos;
        Resolve how;
        // With an error of 0 an empty string means the root itself, as in the row for "c:/". The
        // error decides whether a refusal is expected.
        std::string lands;  // below the root; empty: refused with `error`
        int error;
    } cases[] = {
        // Absolute names start at the fence's root, relative ones at the
        // working directory; drive, separators and case as without the fence.
        {"c:/work/F.txt", Resolve::existing, "/work/F.txt", 0},
        {"/WORK/F.TXT", Resolve::existing, "/work/F.txt", 0},
        {"C:\\work\\sub\\", Resolve::existing, "/work/Sub/", 0},
        {"f.txt", Resolve::existing, "/work/F.txt", 0},
        {"c:f.txt", Resolve::existing, "/work/F.txt", 0},
        {"c:/", Resolve::existing, "", 0},
        {"d:/work/F.txt", Resolve::existing, "", ENOENT},
        // ".." climbs no higher than the root.
        {"..", Resolve::existing, "", 0},
        {"../work/./f.txt", Resolve::existing, "/work/F.txt", 0},
        {"../../../../work/f.txt", Resolve::existing, "/work/F.txt", 0},
        {"c:/../../" + dir.path() + "/outside/secret", Resolve::existing, "", ENOENT},
        {"/etc/passwd", Resolve::existing, "", ENOENT},
        {dir / "outside/secret", Resolve::existing, "", ENOENT},
        // New names.
        {"new.txt", Resolve::for_create, "/work/new.txt", 0},
        {"/New.txt", Resolve::for_create, "/New.txt", 0},
        {"/../new.txt", Resolve::for_create, "/new.txt", 0},
        {"/nodir/new.txt", Resolve::for_create, "", ENOENT},
        // Symbolic links: inside is fine, out is refused, however reached.
        {"in-link/", Resolve::existing, "/work/in-link/", 0},
        {"/out-link", Resolve::existing, "", EACCES},
        {"/OUT-LINK/secret", Resolve::existing, "", EACCES},
        {"/out-link/new", Resolve::for_create, "", EACCES},
        {"/dangling", Resolve::for_create, "", EACCES},
    };
    for (const Case& c : cases) {
        std::string native;
        // Cleared for each row, so that an error left by the row before cannot pass for this
        // one's.
        set_last_error(0);
        bool ok = resolve_path(c.dos.c_str(), native, c.how);
        if (c.error) {
            EXPECT_FALSE(ok) << c.dos << " landed at " << native;
            EXPECT_EQ(last_error(), c.error) << c.dos;
        } else {
            EXPECT_TRUE(ok) << c.dos << " error " << last_error();
            // The whole path is compared, so the spelling on disk counts: "/WORK/F.TXT" has to
            // come back as "/work/F.txt" below the root.
            EXPECT_EQ(native, root(c.lands)) << c.dos;
        }
    }
}

TEST_F(PlatformFence, EveryCallThatTakesANameStaysInside) {
    // Made, written, looked at, renamed, linked and removed: all inside.
    int h = dos_create("/made.txt", 0644);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "x", 1), 1);
    dos_close(h);
    EXPECT_EQ(read_file(root("/made.txt")), "x");
    FileStatus st;
    // The test stands in /work, so ".." leads to the fence's root, where the file was made in
    // lower case.
    EXPECT_EQ(dos_stat("../MADE.TXT", &st), 0);
    EXPECT_EQ(dos_lstat("/made.txt", &st), 0);
    EXPECT_EQ(dos_access("/made.txt", access_write), 0);
    EXPECT_EQ(dos_chmod("/made.txt", 0600), 0);
    EXPECT_EQ(dos_rename("/made.txt", "/moved.txt"), 0);
    // The second name is relative and so lands in /work, while the first starts at the root.
    EXPECT_EQ(dos_link("/moved.txt", "linked.txt"), 0);
    EXPECT_TRUE(exists(root("/work/linked.txt")));
    EXPECT_EQ(dos_remove("c:/moved.txt"), 0);
    EXPECT_FALSE(exists(root("/moved.txt")));
    h = dos_create_new("/work/fresh", 0644);
    EXPECT_GE(h, 0);
    dos_close(h);
    h = dos_open("c:\\work\\fresh", open_read);
    EXPECT_GE(h, 0);
    dos_close(h);

    // What lies outside cannot be reached by any of them.
    struct Refusal {
        const char* what;
        // The calls run while the array is being filled, in the order written. The checks further
        // down on the files outside therefore see the effects of all of them.
        int result;
    } refusals[] = {
        {"open", dos_open((dir / "outside/secret").c_str(), open_read)},
        {"open through a link", dos_open("/out-link/secret", open_read)},
        {"create through a link", dos_create("/out-link/made", 0644)},
        {"create new through a dangling link", dos_create_new("/dangling", 0644)},
        {"stat", dos_stat("/out-link/secret", &st)},
        {"lstat", dos_lstat((dir / "outside/secret").c_str(), &st)},
        {"access", dos_access("/out-link/secret", access_exists)},
        {"chmod", dos_chmod("/out-link/secret", 0600)},
        {"remove", dos_remove("/out-link/secret")},
        {"rename from", dos_rename("/out-link/secret", "/stolen")},
        {"rename onto", dos_rename("/work/F.txt", "/out-link/planted")},
        {"link", dos_link("/work/F.txt", "/out-link/planted")},
    };
    // The error is not compared here, because it depends on the way taken: the table of names
    // expects ENOENT for a plain outside path and EACCES for one through a link.
    for (const Refusal& r : refusals) EXPECT_EQ(r.result, -1) << r.what;
    // A result of -1 alone would not show that nothing happened, so the outside directory is
    // looked at directly, past the fence.
    EXPECT_EQ(read_file(dir / "outside/secret"), "outside\n");
    EXPECT_FALSE(exists(dir / "outside/made"));
    EXPECT_FALSE(exists(dir / "outside/none"));
    EXPECT_FALSE(exists(dir / "outside/planted"));

    // Temporary files: in the named directory, or the working one.
    for (const std::string& where : {std::string("/"), std::string("")}) {
        std::string name = where + "wenxXXXXXX";
        // The Xs are replaced in place, so afterwards the string is the name of the file that was
        // made.
        h = dos_make_temp(name.data());
        ASSERT_GE(h, 0) << where;
        dos_close(h);
        // With "/" the name already starts at the root; with an empty directory it is a bare file
        // name, to be found below /work.
        EXPECT_TRUE(exists(root(where.empty() ? "/work/" + name : name))) << name;
    }
    char outside_temp[] = "/out-link/wenxXXXXXX";
    EXPECT_EQ(dos_make_temp(outside_temp), -1);
}

TEST_F(PlatformFence, WorkingDirectoryAndSearchesSeeOnlyTheFence) {
    char cwd[max_path + 3];
    ASSERT_EQ(dos_getcwd(cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "C:\\work");
    ASSERT_EQ(dos_chdir("sub"), 0);
    ASSERT_EQ(dos_getcwd(cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "C:\\work\\Sub");
    // Two steps up from /work/Sub reach the root. The other two must succeed as well and stay
    // there.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(dos_chdir(".."), 0);
    ASSERT_EQ(dos_getcwd(cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "C:\\");
    EXPECT_EQ(dos_chdir("/out-link"), -1);
    EXPECT_EQ(dos_chdir((dir / "outside").c_str()), -1);
    // A refused change must leave the working directory where it was.
    ASSERT_EQ(dos_getcwd(cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "C:\\");

    // Collects the names of a whole search. A search that is refused and one that finds nothing
    // both give an empty set.
    auto found = [](const char* pattern, unsigned mask) {
        std::set<std::string> names;
        FindEntry entry;
        for (int r = dos_find_first(pattern, mask, &entry); r == 0; r = dos_find_next(&entry))
            names.insert(entry.name);
        return names;
    };
    // Without the directory attribute neither Sub nor in-link, a link to a directory, may appear.
    EXPECT_EQ(found("/work/*.*", 0), (std::set<std::string>{"F.txt"}));
    EXPECT_EQ(found("/work/*.*", attr_directory).count("Sub"), 1u);
    // Relative to the root, where the climbing above has left the test.
    EXPECT_EQ(found("WORK\\*.TXT", 0), (std::set<std::string>{"F.txt"}));
    EXPECT_EQ(found("*.*", attr_directory).count("work"), 1u);
    EXPECT_TRUE(found("/out-link/*.*", 0).empty());
    EXPECT_TRUE(found((dir / "outside/*.*").c_str(), 0).empty());
}

TEST_F(PlatformFence, OnlyListedProgramsStart) {
    // Inside the fence "/bin" means root/bin, so "ok.sh" is found there, while "sh" finds nothing.
    ScopedEnv path("PATH", "/bin:/usr/bin");
    ScopedEnv shell("SHELL", "/bin/sh");
    struct Case {
        const char* program;
        bool search;
        // The script that may start exits with 3, which cannot be mistaken for the 0 of other.sh.
        int status;  // -1: refused
    } cases[] = {
        {"c:/bin/ok.sh", false, 3},
        {"\\BIN\\OK.SH", false, 3},
        {"../bin/ok.sh", false, 3},
        {"ok.sh", true, 3},  // along PATH, inside the fence
        {"/bin/other.sh", false, -1},
        {"other.sh", true, -1},
        {"sh", true, -1},  // no root/bin/sh; the system's is not reached
        {"/bin/sh", false, -1},
        {"command", false, -1},  // the interpreter, $SHELL, is not listed
        {"command", true, -1},
    };
    for (const Case& c : cases) {
        OneWord args(c.program);
        set_last_error(0);
        EXPECT_EQ(dos_spawn_wait(c.program, args.argv(), c.search), c.status) << c.program;
        if (c.status < 0) {
            EXPECT_EQ(last_error(), ENOENT) << c.program;
        }
    }
}

TEST_F(PlatformFence, DownAgainNamesAreTheSystemsOwn) {
    // TearDown leaves the fence a second time after this test, so leaving must do no harm when it
    // is already down.
    fence_leave();
    EXPECT_FALSE(fence_active());
    std::string native;
    ASSERT_TRUE(resolve_path((dir / "outside/secret").c_str(), native));
    EXPECT_EQ(native, dir / "outside/secret");
}

TEST(PlatformFenceSetUp, EnteringTakesRealPathsAndRefusesWhatIsMissing) {
    TempDir dir;
    ::mkdir((dir / "root").c_str(), 0755);
    ::mkdir((dir / "elsewhere").c_str(), 0755);
    ::symlink((dir / "root").c_str(), (dir / "root-link").c_str());
    // Starts outside the future root, so that the check of the working directory at the end shows
    // a real move.
    ASSERT_EQ(::chdir((dir / "elsewhere").c_str()), 0);

    EXPECT_FALSE(fence_enter(dir / "no-such-root", {}));
    EXPECT_FALSE(fence_active());
    // The root is good here and the program is missing: one bad entry in the list must keep the
    // whole fence down.
    EXPECT_FALSE(fence_enter(dir / "root", {dir / "no-such-program"}));
    EXPECT_FALSE(fence_active());

    // Entered through a link, from outside: the root is its real path and the
    // working directory moves into it.
    ASSERT_TRUE(fence_enter(dir / "root-link", {}));
    // The comparison holds as long as the temporary directory's own path contains no symbolic
    // link.
    EXPECT_EQ(fence_root(), dir / "root");
    char cwd[max_path + 3];
    ASSERT_EQ(dos_getcwd(cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "C:\\");
    fence_leave();
    EXPECT_EQ(fence_root(), "");
}

}  // namespace
