// DOS names onto the Linux file system: drive forms, separators, folded
// components and the refusal of names that do not fit.
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/files.h"
#include "support.h"

namespace {

using namespace platform;
using platform_test::TempDir;
using platform_test::write_file;

TEST(PlatformFold, OneFoldForEveryCaller) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Makefile", "MAKEFILE", true},
        {"makefile", "Makefile", true},
        {"a.c", "A.C", true},
        {"abc", "abcd", false},
        {"abcd", "abc", false},
        {"", "", true},
        {"[", "{", false},        // no fold outside the letters ('[' + 32 is '{')
        {"\xe4", "\xc4", false},  // bytes above 127 are not letters here
    };
    for (const Case& c : cases) EXPECT_EQ(fold_equal(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(fold_char('z'), 'Z');
    EXPECT_EQ(fold_char('@'), '@');
}

TEST(PlatformPaths, NativeSpellingDropsTheDriveAndTurnsBackslashes) {
    struct Case {
        const char* dos;
        const char* native;  // null: refused
    } cases[] = {
        {"c:/x", "/x"},           {"C:\\a\\b", "/a/b"}, {"c:x", "x"},      {"x\\y", "x/y"},
        {"/usr/bin", "/usr/bin"}, {"c:", "."},          {"d:/x", nullptr}, {"Z:x", nullptr},
    };
    for (const Case& c : cases) {
        std::string native;
        bool ok = native_spelling(c.dos, native);
        if (c.native) {
            EXPECT_TRUE(ok) << c.dos;
            EXPECT_EQ(native, c.native) << c.dos;
        } else {
            EXPECT_FALSE(ok) << c.dos;
            EXPECT_EQ(last_error(), ENOENT) << c.dos;
        }
    }
}

// Resolution in a small tree:
//   Makefile  src/Main.c  dup/ABC  dup/abc  Docs/ (directory)
class PlatformPathResolution : public ::testing::Test {
  protected:
    void SetUp() override {
        write_file(dir / "Makefile", "all:\n");
        ::mkdir((dir / "src").c_str(), 0755);
        write_file(dir / "src/Main.c", "int main;\n");
        ::mkdir((dir / "dup").c_str(), 0755);
        write_file(dir / "dup/ABC", "upper");
        write_file(dir / "dup/abc", "lower");
        ::mkdir((dir / "Docs").c_str(), 0755);
    }
    TempDir dir;
};

TEST_F(PlatformPathResolution, TableOfNames) {
    std::string root = "c:" + dir.path();
    std::string root_backslashed = root;
    for (char& c : root_backslashed)
        if (c == '/') c = '\\';
    struct Case {
        std::string dos;
        Resolve how;
        std::string native;  // empty: refused with `error`
        int error;
    } cases[] = {
        // Drive forms and separators.
        {root + "/Makefile", Resolve::existing, dir / "Makefile", 0},
        {root_backslashed + "\\makefile", Resolve::existing, dir / "Makefile", 0},
        {"C:" + dir.path().substr(0) + "/SRC/MAIN.C", Resolve::existing, dir / "src/Main.c", 0},
        {"d:" + dir.path() + "/Makefile", Resolve::existing, "", ENOENT},
        // Relative names, with and without the drive, against the working directory.
        {"Makefile", Resolve::existing, "Makefile", 0},
        {"makefile", Resolve::existing, "Makefile", 0},
        {"c:makefile", Resolve::existing, "Makefile", 0},
        {"Src\\main.c", Resolve::existing, "src/Main.c", 0},
        {"./MAKEFILE", Resolve::existing, "./Makefile", 0},
        {"src/../makefile", Resolve::existing, "src/../Makefile", 0},
        {"docs/", Resolve::existing, "Docs/", 0},
        {"src//main.c", Resolve::existing, "src/Main.c", 0},
        // An exact spelling wins over other spellings; folded alone it is ambiguous.
        {"dup/abc", Resolve::existing, "dup/abc", 0},
        {"dup/ABC", Resolve::existing, "dup/ABC", 0},
        {"dup/Abc", Resolve::existing, "", ENOENT},
        {"dup/Abc", Resolve::for_create, "", ENOENT},
        // Missing components.
        {"missing", Resolve::existing, "", ENOENT},
        {"missing/x", Resolve::existing, "", ENOENT},
        {"missing/x", Resolve::for_create, "", ENOENT},
        {"Makefile/x", Resolve::existing, "", ENOTDIR},
        // Creation: the last component may be absent, and keeps the spelling on disk.
        {"newfile", Resolve::for_create, "newfile", 0},
        {"SRC/New.H", Resolve::for_create, "src/New.H", 0},
        {"MAKEFILE", Resolve::for_create, "Makefile", 0},
        {root + "/src/main.C", Resolve::for_create, dir / "src/Main.c", 0},
    };
    for (const Case& c : cases) {
        std::string native;
        set_last_error(0);
        bool ok = resolve_path(c.dos.c_str(), native, c.how);
        if (c.native.empty()) {
            EXPECT_FALSE(ok) << c.dos << " gave " << native;
            EXPECT_EQ(last_error(), c.error) << c.dos;
        } else {
            EXPECT_TRUE(ok) << c.dos << " error " << last_error();
            EXPECT_EQ(native, c.native) << c.dos;
        }
    }
}

TEST_F(PlatformPathResolution, NamesThatDoNotFitAreRefusedNeverCut) {
    struct Case {
        std::string dos;
        Resolve how;
    } cases[] = {
        {"c:/" + std::string(max_path, 'a'), Resolve::existing},
        {std::string(max_path, 'b'), Resolve::for_create},
        // Short components, too many of them: it must not be cut to fit either.
        {[] {
             std::string s;
             while (s.size() < max_path) s += "./";
             return s + "Makefile";
         }(),
         Resolve::existing},
        // One component longer than the file system's limit.
        {std::string(300, 'c'), Resolve::for_create},
    };
    for (const Case& c : cases) {
        std::string native = "untouched";
        EXPECT_FALSE(resolve_path(c.dos.c_str(), native, c.how)) << c.dos.size();
        EXPECT_EQ(last_error(), ENAMETOOLONG) << c.dos.size();
        EXPECT_EQ(native, "untouched");
    }
    // Just inside the limit is fine.
    std::string fits;
    while (fits.size() + 2 + 8 < max_path) fits += "./";
    std::string native;
    EXPECT_TRUE(resolve_path((fits + "makefile").c_str(), native));
}

}  // namespace
