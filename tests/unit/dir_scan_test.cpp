// The directory scan: what a directory lists under each attribute mask, the
// patterns made from the directory's name, filtering, sorting, the size of
// the list and memory refused half way.
#include "files/dir_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "store/errors.h"
#include "support/store_check.h"
#include "support/temp_dir.h"

namespace wenx {
namespace {

namespace fs = std::filesystem;

// Fixture around one small directory. scan() runs scan_directory and checks the rules of its list
// in passing; set_of() drops the order for scans that are not sorted; keep_prefixed() is the
// filter, steered through filter_prefix.
class DirScan : public ::testing::Test {
  protected:
    // The names mix upper case, a leading dot, directories and a FIFO, so that one scan shows the
    // folding to lower case, the hidden entries and the kind of entry that is left out.
    void SetUp() override {
        dir.write("Makefile", "");
        dir.write("foo.c", "");
        dir.write("FOO.H", "");
        dir.write(".hidden", "");
        fs::create_directories(dir.file("Src"));
        fs::create_directories(dir.file(".git"));
        mkfifo(dir.file("pipe").c_str(), 0600);
    }
    // These three outlive a test: the mask and the refusal count are global and the prefix is
    // static. A refusal left armed would fail an allocation in some unrelated test.
    void TearDown() override {
        scan_attributes = scan_normal_attributes;
        platform::refuse_allocations(0);
        filter_prefix.clear();
    }

    // The names of a scan, with the list checked to end in a null.
    static std::vector<std::string> scan(const std::string& directory, ScanFilter filter = nullptr,
                                         ScanCompare compare = nullptr) {
        char** list = nullptr;
        int n = scan_directory(directory.c_str(), &list, filter, compare);
        std::vector<std::string> names;
        // A negative count means the directory could not be searched, and then the list must stay
        // null because the caller gets nothing to free. The made-up name keeps this apart from an
        // empty list.
        if (n < 0) {
            EXPECT_EQ(list, nullptr);
            return {"(cannot search)"};
        }
        // The names are copied out before free_name_list, which releases the list and sets the
        // caller's pointer to null.
        for (int i = 0; i < n; ++i) names.emplace_back(list[i]);
        EXPECT_EQ(list[n], nullptr) << "the list ends in a null";
        free_name_list(&list, n);
        EXPECT_EQ(list, nullptr);
        return names;
    }
    // Without a compare function the order is whatever the directory gives, so such scans are
    // compared as sets.
    static std::set<std::string> set_of(const std::vector<std::string>& v) {
        return std::set<std::string>(v.begin(), v.end());
    }

    // The filter is a plain function that receives nothing but the name, so the prefix has to
    // reach it through static storage.
    static std::string filter_prefix;
    static int keep_prefixed(const char* name) {
        // rfind with position 0 can match at the start alone, which makes this a prefix test. An
        // empty prefix keeps every name.
        return std::string(name).rfind(filter_prefix, 0) == 0 ? 1 : 0;
    }

    test::TempDir dir;
    // PatternsFromTheDirectorysName changes the working directory and does not change it back
    // itself. Declared after dir, this member is destroyed before it.
    test::KeepWorkingDirectory cwd;
};

std::string DirScan::filter_prefix;

TEST_F(DirScan, NamesUnderEachAttributeMask) {
    EXPECT_EQ(
        set_of(scan(dir.path())),
        (std::set<std::string>{".", "..", ".git", ".hidden", "foo.c", "foo.h", "makefile", "src"}))
        << "lower case; hidden entries come; a FIFO does not";
    // .git is a directory too, but a hidden one, and this mask leaves it out while "." and ".."
    // still come.
    scan_attributes = scan_directories_only;
    EXPECT_EQ(set_of(scan(dir.path())), (std::set<std::string>{".", "..", "src"}))
        << "directories alone";
}

// The listing by full path is the reference for the other spellings: a dot, a bare drive, a
// trailing slash, and a drive with a trailing backslash. A missing directory and a plain file must
// both report failure rather than an empty list.
TEST_F(DirScan, PatternsFromTheDirectorysName) {
    const std::set<std::string> here = set_of(scan(dir.path()));
    fs::current_path(dir.path());
    EXPECT_EQ(set_of(scan(".")), here);
    EXPECT_EQ(set_of(scan("c:")), here) << "a bare drive searches its current directory";
    EXPECT_EQ(set_of(scan(dir.path() + "/")), here);
    EXPECT_EQ(set_of(scan("c:" + dir.path() + "\\")), here);
    EXPECT_EQ(set_of(scan("c:/")), set_of(scan("/"))) << "the root";
    EXPECT_TRUE(set_of(scan("c:/")).count("tmp"));
    EXPECT_EQ(scan(dir.path() + "/none"), (std::vector<std::string>{"(cannot search)"}));
    EXPECT_EQ(scan(dir.file("foo.c")), (std::vector<std::string>{"(cannot search)"}));
}

// The sort is by character code, so the names beginning with a dot come before the letters.
TEST_F(DirScan, FilterAndSort) {
    filter_prefix = "f";
    EXPECT_EQ(scan(dir.path(), keep_prefixed, compare_names),
              (std::vector<std::string>{"foo.c", "foo.h"}));
    filter_prefix = "zz";
    EXPECT_EQ(scan(dir.path(), keep_prefixed, compare_names), std::vector<std::string>{})
        << "everything filtered: an empty list, not a failure";
    EXPECT_EQ(scan(dir.path(), nullptr, compare_names),
              (std::vector<std::string>{".", "..", ".git", ".hidden", "foo.c", "foo.h", "makefile",
                                        "src"}));
}

// compare_names gets pointers to the list elements, as a qsort comparison does, hence &c.a.
// "a\xe9" follows "az" because 0xe9 must count as 233, above 'z' at 122; as a signed char it would
// be negative and sort first.
TEST_F(DirScan, CompareNamesByCharacterCode) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"a", "b", -1},  {"b", "a", 1},  {"a", "a", 0},
        {"a", "ab", -1}, {"Z", "a", -1}, {"a\xe9", "az", 1},  // bytes above 127 sort after ASCII
    };
    for (const Case& c : cases) {
        int r = compare_names(&c.a, &c.b);
        // Reduces the result to -1, 0 or 1, since the sign is all that a comparison promises.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    }
}

// Ten names fit the array as first made; 25 make it grow at the eleventh and again at the
// twenty-first. The filter drops "." and "..", so the sizes are exact.
TEST_F(DirScan, ListsOfTenAndTwentyFive) {
    for (int count : {10, 25}) {
        test::TempDir many;
        // Starting at 100 gives all names three digits, so the order by character code is also the
        // order by number: f100 to f124 for 25 files.
        for (int i = 0; i < count; ++i) many.write("f" + std::to_string(100 + i), "");
        filter_prefix = "f";
        std::vector<std::string> names = scan(many.path(), keep_prefixed, compare_names);
        ASSERT_EQ(names.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(names.front(), "f100");
        EXPECT_EQ(names.back(), "f" + std::to_string(100 + count - 1));
    }
}

// Refuses the next allocation once the filter has seen `refuse_after` names:
// the copy of the next name, or the array's growth at the eleventh.
int names_seen = 0;
// Zero and negative values never match, because names_seen is at least 1 when it is compared.
int refuse_after = 0;
// Returns 1 for every name, so each call is followed by a copy of that name. With refuse_after at
// 7 the seventh call arms the refusal and the copy of the seventh name fails.
int refuse_later(const char*) {
    if (++names_seen == refuse_after) platform::refuse_allocations(1);
    return 1;
}

TEST_F(DirScan, MemoryRefusedComplainsAndHandsNothingOver) {
    test::TempDir many;
    for (int i = 0; i < 25; ++i) many.write("f" + std::to_string(100 + i), "");
    struct Case {
        const char* what;
        int after;  // names seen before the refusal; 0 refuses the array itself
    };
    const Case cases[] = {{"the array", 0},
                          {"the first name", 1},
                          {"a later name", 7},
                          {"the growth at eleven", 11},
                          {"the second growth", 21}};
    for (const Case& c : cases) {
        names_seen = 0;
        refuse_after = c.after;
        // The array is allocated before the filter sees a name, so this refusal has to be armed
        // before the scan starts.
        if (c.after == 0) platform::refuse_allocations(1);
        char** list = nullptr;
        int code = test::unwind_code(
            [&] { scan_directory(many.path().c_str(), &list, refuse_later, compare_names); });
        // Disarmed before the checks, in case a row ended without using up its refusal.
        platform::refuse_allocations(0);
        EXPECT_EQ(code, unwind_complaint) << c.what;
        EXPECT_EQ(test::message_text(), "[Malloc failed: cannot scandir]") << c.what;
        // On failure the names gathered so far must not reach the caller, who could not know how
        // many there are to free.
        EXPECT_EQ(list, nullptr) << c.what;
    }
    // The same scan with nothing refused lists every name.
    names_seen = 0;
    // -1 keeps refuse_later from arming anything, so it is merely a filter that keeps all names:
    // 25 files and the two dot entries.
    refuse_after = -1;
    char** list = nullptr;
    int n = scan_directory(many.path().c_str(), &list, refuse_later, compare_names);
    EXPECT_EQ(n, 27);  // "." and ".." too
    free_name_list(&list, n);
}

}  // namespace
}  // namespace wenx
