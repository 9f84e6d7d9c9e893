// Directory search with masks and DOS wildcards, and the current directory.
#include "platform/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "platform/files.h"
#include "platform/paths.h"
#include "support.h"

namespace {

using namespace platform;
using platform_test::TempDir;
using platform_test::write_file;

// Tests search by relative pattern, so they count on the temporary directory being the working
// directory. The tree is built anew for each test, which lets a test add files of its own.
class PlatformFind : public ::testing::Test {
  protected:
    void SetUp() override {
        // The names differ in case and kind so that one tree serves all masks: three plain files,
        // a dot file that needs attr_hidden, a directory that needs attr_directory and a fifo that
        // needs attr_system.
        write_file(dir / "Makefile", "all:\n");
        write_file(dir / "main.c", "int main;\n");
        write_file(dir / "README", "");
        write_file(dir / ".hidden", "");
        ::mkdir((dir / "Sub").c_str(), 0755);
        write_file(dir / "Sub/inner.C", "");
        ::mkfifo((dir / "fifo").c_str(), 0644);
    }

    // Every name a search returns, or {"<error N>"} when find-first fails.
    std::set<std::string> find_all(const std::string& pattern, unsigned mask) {
        // A set drops the order in which the directory happens to list its names, so cases compare
        // by content alone.
        std::set<std::string> names;
        FindEntry entry;
        if (dos_find_first(pattern.c_str(), mask, &entry) != 0)
            return {"<error " + std::to_string(last_error()) + ">"};
        // Find-first has already filled the entry with the first match, so it is stored before
        // find-next is called.
        do names.insert(entry.name);
        while (dos_find_next(&entry) == 0);
        // Running out of matches must itself close the search, without waiting for the entry's
        // destructor.
        EXPECT_EQ(entry.state, nullptr);
        return names;
    }

    TempDir dir;
};

TEST_F(PlatformFind, PatternsAndMasks) {
    using Names = std::set<std::string>;
    // Failure is compared as a name no file in the tree has, so one table covers hits and misses
    // alike.
    std::string none = "<error " + std::to_string(ENOENT) + ">";
    struct Case {
        // A mask bit adds its kind to the plain files and does not filter them out: attr_directory
        // yields the three files plus Sub and both dot entries. As in DOS, "*.*" also matches
        // names without a dot, such as README.
        std::string pattern;
        unsigned mask;
        Names names;
    } cases[] = {
        {"*.*", 0, {"Makefile", "main.c", "README"}},
        {"*", 0, {"Makefile", "main.c", "README"}},
        {"*.*", attr_directory, {"Makefile", "main.c", "README", "Sub", ".", ".."}},
        {"*.*", attr_hidden, {"Makefile", "main.c", "README", ".hidden"}},
        {"*.*", attr_system, {"Makefile", "main.c", "README", "fifo"}},
        {"*.C", 0, {"main.c"}},
        {"MAKE?ILE", 0, {"Makefile"}},
        {"makefile.*", 0, {"Makefile"}},
        {"m*", 0, {"Makefile", "main.c"}},
        {"sub/*.*", 0, {"inner.C"}},
        {"c:" + dir.path() + "\\SUB\\*.c", 0, {"inner.C"}},
        {"sub", 0, {none}},  // a directory without its bit
        {"sub", attr_directory, {"Sub"}},
        {"nothing*", 0, {none}},
        {"missing/*.*", 0, {none}},
        {"d:*.*", 0, {none}},
    };
    for (const Case& c : cases) EXPECT_EQ(find_all(c.pattern, c.mask), c.names) << c.pattern;
}

TEST_F(PlatformFind, EntryDescribesTheFile) {
    write_file(dir / "sized", "12345");
    struct stat st;
    // The native stat supplies the modification time to compare with.
    ASSERT_EQ(::stat((dir / "sized").c_str(), &st), 0);
    FindEntry entry;
    ASSERT_EQ(dos_find_first("SIZED", 0, &entry), 0);
    // The search was for SIZED, but the entry reports the spelling on disk.
    EXPECT_EQ(entry.name, "sized");
    EXPECT_EQ(entry.size, 5);
    EXPECT_EQ(entry.mtime, st.st_mtime);
    // Only these two bits are compared, so other attributes do not matter here.
    EXPECT_EQ(entry.attributes & (attr_archive | attr_directory), unsigned(attr_archive));

    ASSERT_EQ(dos_find_first("sub", attr_directory, &entry), 0);  // reuses the entry
    EXPECT_EQ(entry.attributes & (attr_archive | attr_directory), unsigned(attr_directory));
    ASSERT_EQ(dos_find_first(".hidden", attr_hidden, &entry), 0);
    EXPECT_TRUE(entry.attributes & attr_hidden);
    ASSERT_EQ(dos_find_first("fifo", attr_system, &entry), 0);
    EXPECT_TRUE(entry.attributes & attr_system);
    // The entry's destructor ends the search still open here.
}

TEST_F(PlatformFind, ReadOnlyIsWhatTheUserMayNotWrite) {
    // Permission bits do not stop root from writing, so mode 0444 would not make the file
    // read-only for that user.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write every file";
    write_file(dir / "locked", "");
    ::chmod((dir / "locked").c_str(), 0444);
    FindEntry entry;
    ASSERT_EQ(dos_find_first("locked", 0, &entry), 0);
    EXPECT_TRUE(entry.attributes & attr_read_only);
    ASSERT_EQ(dos_find_first("main.c", 0, &entry), 0);
    EXPECT_FALSE(entry.attributes & attr_read_only);
}

TEST_F(PlatformFind, WorkingDirectoryInDosForm) {
    ::mkdir((dir / "Deep").c_str(), 0755);
    ASSERT_EQ(dos_chdir("DEEP"), 0);
    char cwd[max_path + 3];
    ASSERT_EQ(dos_getcwd(cwd, sizeof cwd), 0);
    std::string expected = "C:" + dir.path() + "/Deep";
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(std::string(cwd), expected);

    // Eight bytes cannot hold the drive and the temporary path, so the call must fail with ERANGE
    // and not cut the name.
    char small[8];
    EXPECT_EQ(dos_getcwd(small, sizeof small), -1);
    EXPECT_EQ(last_error(), ERANGE);

    ASSERT_EQ(dos_chdir("c:/"), 0);
    ASSERT_EQ(dos_getcwd(cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "C:\\");
    // A failed change returns -1, and the current drive is still reported as C.
    EXPECT_EQ(dos_chdir("c:/no/such/place"), -1);
    EXPECT_EQ(dos_current_drive(), 'C');
}

}  // namespace
