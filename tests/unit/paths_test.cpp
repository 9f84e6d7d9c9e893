// Path names: typed names through the canonical form, canonical names through
// the display form, the change of directory and the directory stack with its
// commands.
#include "files/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "command/command_table.h"
#include "command/executor.h"
#include "command/file_prompt.h"
#include "command/prompt.h"
#include "command/startup.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "files/dir_scan.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/text.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/store_check.h"
#include "support/temp_dir.h"

namespace wenx {
namespace {

namespace fs = std::filesystem;

// Folds the ASCII letters A to Z only and leaves other bytes as they are; the argument is a copy,
// so the caller's string is unchanged.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The canonical name of a Linux path.
std::string canonical_of(const std::string& native) {
    // "/tmp/Ab" becomes "c:/tmp/ab": a Linux path is treated as lying on drive c, in small
    // letters.
    return "c:" + lower(native);
}

// Each test runs in its own directory tree, with the directory stack, the
// home directory and the system's directory put back afterwards.
class Paths : public ::testing::Test {
  protected:
    void SetUp() override {
        test::start_editor();
        // Taken before enter_directory moves the process, as TearDown has to return to it.
        saved_cwd = fs::current_path();
        saved_home = home_directory;
        saved_home_length = home_directory_length;
        fs::create_directories(dir.file("work/doc"));
        fs::create_directories(dir.file("work/src"));
        root = canonical_of(dir.path());
        // The directories must exist by now. Relative names in the tests start from work/doc, so
        // ".." is work and "../src" its neighbour.
        test::enter_directory(dir.file("work/doc"));
    }
    void TearDown() override {
        // The member dir is destroyed only after TearDown, so the process has left the temporary
        // tree by then.
        test::enter_directory(saved_cwd.string());
        home_directory = saved_home;
        home_directory_length = saved_home_length;
        scan_attributes = scan_normal_attributes;
        test::console().reset();
        test::reset_store();
    }

    // Stores the pointer and not a copy, so the string must outlive its use; the tests pass
    // literals. The length is a separate global and has to change together with the pointer.
    void set_home(const char* home) {
        home_directory = home;
        home_directory_length = static_cast<int>(std::strlen(home));
    }
    static std::string expanded(const std::string& typed) {
        char out[path_storage_size];
        expand_file_name(typed.c_str(), out);
        return out;
    }
    // Runs a command by its name, as the executor would. The assertion leaves only this helper,
    // not the calling test, and needs a function returning void.
    static void run(const char* command) {
        const CommandEntry* entry = find_command_by_name(command);
        ASSERT_NE(entry, nullptr) << command;
        execute_command(entry);
    }

    test::TempDir dir;
    std::string root;  // the canonical name of dir
    fs::path saved_cwd;
    const char* saved_home = nullptr;
    int saved_home_length = 0;
};

TEST_F(Paths, TypedNamesBecomeCanonical) {
    set_home("c:/usr");
    struct Case {
        const char* typed;
        std::string expected;
    };
    const std::string doc = root + "/work/doc";
    // From work/doc, "../SRC/./Main.C" drops "doc" for "..", skips ".", and is folded to
    // work/src/main.c. Doubled and trailing slashes go, and ".." at the root stays at the root.
    // "c:main.c" has a drive but no slash, so it is relative. "~" means the home directory only
    // alone or before a slash: "~x" is an ordinary name.
    const Case cases[] = {
        {"../SRC/./Main.C", root + "/work/src/main.c"},
        {"..\\SRC\\.\\Main.C", root + "/work/src/main.c"},
        {"main.c", doc + "/main.c"},
        {"src//x.c", doc + "/src/x.c"},
        {"a//", doc + "/a"},
        {"./a/b/..", doc + "/a"},
        {".", doc},
        {"..", root + "/work"},
        {"c:main.c", doc + "/main.c"},
        {"C:\\Tmp\\X", "c:/tmp/x"},
        {"/", "c:/"},
        {"c:/../..", "c:/"},
        {"/a/b/../../..", "c:/"},
        {"//a///b", "c:/a/b"},
        {"~", "c:/usr"},
        {"~/notes", "c:/usr/notes"},
        {"~/../x", "c:/x"},
        {"~x", doc + "/~x"},
        {"a~", doc + "/a~"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(expanded(c.typed), c.expected) << c.typed;
}

TEST_F(Paths, CanonicalNamesStayAsTheyAre) {
    // A canonical name must pass through both functions unchanged, since names already stored in
    // that form may be expanded again.
    for (const std::string& name : {std::string("c:/"), root + "/work/doc/main.c", root}) {
        char out[path_storage_size];
        canonical_path(name.c_str(), out);
        EXPECT_EQ(out, name);
        EXPECT_EQ(expanded(name), name);
    }
}

TEST_F(Paths, FoldingAndSearching) {
    char text[] = "C:\\Work\\SRC/Main.C";
    EXPECT_STREQ(fold_path(text), "c:/work/src/main.c");
    const char* s = "c:/a/b";
    // The end is excluded: the slashes are at 2 and 4, so a search before s + 6 finds 4, but one
    // before s + 4 finds 2.
    EXPECT_EQ(last_char_before(s, s + 6, '/'), s + 4);
    EXPECT_EQ(last_char_before(s, s + 4, '/'), s + 2);
    EXPECT_EQ(last_char_before(s + 3, s + 4, '/'), s + 3) << "none: the start";
}

TEST_F(Paths, HomeAndEmptyHome) {
    set_home("");
    EXPECT_EQ(expanded("~/x"), "c:/x");
    // A home given without a drive is made canonical too, so "/" comes out as "c:/".
    set_home("/");
    EXPECT_EQ(expanded("~"), "c:/");
}

TEST_F(Paths, NamesTooLongAreRefusedNotCut) {
    std::string typed(path_storage_size + 10, 'a');
    char out[path_storage_size];
    std::strcpy(out, "untouched");
    EXPECT_EQ(test::unwind_code([&] { expand_file_name(typed.c_str(), out); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Path name too long]");
    // Short enough by itself, too long once the directory is put before it.
    std::string relative(path_storage_size - 5, 'b');
    EXPECT_EQ(test::unwind_code([&] { expand_file_name(relative.c_str(), out); }),
              unwind_complaint);
    // The longest name that fits: a slash and path_storage_size - 4 letters, plus the two
    // characters "c:", make path_storage_size - 1, which leaves one byte for the NUL.
    std::string fits = "/" + std::string(path_storage_size - 4, 'c');
    EXPECT_EQ(test::unwind_code([&] { expand_file_name(fits.c_str(), out); }), 0);
    EXPECT_EQ(std::string(out), "c:" + fits);
}

TEST_F(Paths, DisplayForms) {
    test::clear_directory_stack();
    set_cwd("c:/src");
    set_home("c:/usr");
    struct Case {
        const char* name;
        int use_home;
        const char* shown;
    };
    // A directory counts as a prefix only up to a slash, so "c:/srcx/a.c" is not shown relative to
    // "c:/src". The current directory itself is shown in full, whereas the home directory itself
    // becomes "~". The home form appears only when use_home is set.
    const Case cases[] = {
        {"c:/src/main.c", 0, "main.c"},
        {"c:/src/main.c", 1, "main.c"},
        {"c:/src/lib/x.c", 1, "lib/x.c"},
        {"c:/srcx/a.c", 1, "c:/srcx/a.c"},
        {"c:/src", 1, "c:/src"},
        {"c:/usr/notes", 1, "~/notes"},
        {"c:/usr/notes", 0, "c:/usr/notes"},
        {"c:/usr", 1, "~"},
        {"c:/usrx/a", 1, "c:/usrx/a"},
        {"c:/", 1, "c:/"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(display_file_name(c.name, c.use_home), c.shown) << c.name << " " << c.use_home;
    EXPECT_EQ(display_file_name(nullptr, 1), nullptr);

    // At a drive's root nothing is shown relative.
    set_cwd("c:/");
    EXPECT_STREQ(display_file_name("c:/x", 0), "c:/x");
    // No home directory is shown as "~" when it is not one.
    for (const char* home : {"/", "c:/", ""}) {
        set_home(home);
        EXPECT_STREQ(display_file_name("c:/x", 1), "c:/x") << home;
    }
}

TEST_F(Paths, TheSystemsDirectoryIsReadInCanonicalForm) {
    fs::create_directories(dir.file("Mixed/Case"));
    fs::current_path(dir.file("Mixed/Case"));
    get_cwd();
    EXPECT_EQ(std::string(current_directory()), root + "/mixed/case");
    // The root keeps its slash, though other directories are kept without one at the end.
    fs::current_path("/");
    get_cwd();
    EXPECT_STREQ(current_directory(), "c:/");
}

TEST_F(Paths, CanonicalCopiesOfStartUpDirectories) {
    struct Case {
        std::string given;
        std::string kept;
    };
    const Case cases[] = {
        {"/Home/Ann/", "c:/home/ann"},
        {"\\usr\\.\\x", "c:/usr/x"},
        {"", ""},
        {"/", "c:/"},
    };
    for (const Case& c : cases) {
        // The copy belongs to the caller, who gives it back with checked_free.
        char* copy = canonical_copy(c.given.c_str());
        EXPECT_EQ(std::string(copy), c.kept) << c.given;
        checked_free(copy);
    }
}

TEST_F(Paths, ChangingDirectory) {
    EXPECT_EQ(change_directory((root + "/work/src").c_str()), 0);
    EXPECT_EQ(fs::current_path(), fs::path(dir.file("work/src")));
    // A failed change returns -1 and leaves the process where it was, which the next line checks.
    EXPECT_EQ(change_directory((root + "/work/none").c_str()), -1);
    EXPECT_EQ(fs::current_path(), fs::path(dir.file("work/src"))) << "a refusal changes nothing";
    EXPECT_EQ(change_directory("c:"), 0);
    EXPECT_EQ(change_directory("d:"), 0) << "a bare drive changes nothing";
    EXPECT_EQ(change_directory("d:/"), -1) << "another drive names nothing";
    // A capital drive letter and a backslash are accepted here as well, and the drive's root is
    // the system's "/".
    EXPECT_EQ(change_directory("C:\\"), 0);
    EXPECT_EQ(fs::current_path(), fs::path("/"));
}

TEST_F(Paths, PwdAndDirsShowTheStack) {
    set_home("c:/usr");
    test::clear_directory_stack();
    set_cwd("c:/w");
    // directory_depth is the index of the top entry and set_cwd writes the entry at that index, so
    // the depth is raised first. The stack ends up as c:/w, c:/usr/a, c:/b from the bottom.
    directory_depth = 1;
    set_cwd("c:/usr/a");
    directory_depth = 2;
    set_cwd("c:/b");
    run("pwd");
    EXPECT_EQ(test::message_text(), ": pwd => \"c:/b\"");
    run("dirs");
    // The top comes first, the home directory is shortened to "~", and a blank follows each entry,
    // the last one included.
    EXPECT_EQ(test::message_text(), ": dirs c:/b ~/a c:/w ");
}

TEST_F(Paths, PopdReturnsToTheDirectoryBelow) {
    test::clear_directory_stack();
    get_cwd();  // work/doc
    // Builds two entries from real directories: entry 0 is work/doc and entry 1 is work/src, read
    // from the system after the process has moved there.
    fs::current_path(dir.file("work/src"));
    directory_depth = 1;
    get_cwd();
    // Cleared so that the check below sees popd itself ask for a new mode line; the template can
    // show the directory.
    mode_line_dirty = 0;
    run("popd");
    EXPECT_EQ(directory_depth, 0);
    // The entry given up is set to null, not just left above the new depth.
    EXPECT_EQ(directory_stack[1], nullptr);
    EXPECT_EQ(std::string(current_directory()), root + "/work/doc");
    EXPECT_EQ(fs::current_path(), fs::path(dir.file("work/doc")));
    EXPECT_EQ(test::message_text(), ": popd " + root + "/work/doc ");
    EXPECT_EQ(mode_line_dirty, 1);

    bell_pending = 0;
    // With depth 0 there is nothing below to return to, so the command unwinds with a complaint
    // and the directory stays.
    EXPECT_EQ(test::unwind_code([] { run("popd"); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "popd: directory stack is empty.");
    EXPECT_EQ(bell_pending, 1);
    EXPECT_EQ(std::string(current_directory()), root + "/work/doc");
}

TEST_F(Paths, PopdToARemovedDirectoryKeepsTheTopTheSystemsDirectory) {
    fs::create_directories(dir.file("gone"));
    test::clear_directory_stack();
    set_cwd((root + "/gone").c_str());
    directory_depth = 1;
    get_cwd();  // work/doc
    // Entry 0 now names a directory that no longer exists, below work/doc on the top.
    fs::remove(dir.file("gone"));
    run("popd");
    EXPECT_EQ(directory_depth, 0);
    // The entry is popped all the same, but the remaining one takes the directory the process is
    // really in, not the name that could not be entered.
    EXPECT_EQ(std::string(current_directory()), root + "/work/doc");
    EXPECT_EQ(fs::current_path(), fs::path(dir.file("work/doc")));
    EXPECT_EQ(test::message_text(), "popd: cannot change into " + root + "/gone.");
}

// cd and pushd ask through the file-name prompt.
class DirectoryPrompts : public Paths {
  protected:
    void TearDown() override {
        test::console().reset();
        Paths::TearDown();
    }
    // Queues the keys of an answer and the return that ends it. It has to come before the command
    // runs, because the prompt reads the queued keys; an empty answer is the return alone.
    static void answer(const std::string& keys) { test::console().type(keys + "\r"); }
};

TEST_F(DirectoryPrompts, CdChangesTheTopEntry) {
    answer("../Src");
    mode_line_dirty = 0;
    run("cd");
    EXPECT_EQ(std::string(current_directory()), root + "/work/src");
    EXPECT_EQ(fs::current_path(), fs::path(dir.file("work/src")));
    EXPECT_EQ(test::message_text(), ": cd => \"" + root + "/work/src\"");
    EXPECT_EQ(mode_line_dirty, 1);
    // The prompt for a directory changes what completion scans for; the usual setting must be back
    // afterwards, or later file prompts would complete wrongly.
    EXPECT_EQ(scan_attributes, scan_normal_attributes);

    answer("none");
    run("cd");
    // "none" is taken relative to work/src, which the first cd made current, and the message shows
    // the full name.
    EXPECT_EQ(test::message_text(), "cd: cannot change into " + root + "/work/src/none.");
    EXPECT_EQ(std::string(current_directory()), root + "/work/src");
}

TEST_F(DirectoryPrompts, AnAbortedPromptGivesCompletionItsFilesBack) {
    // Control-G aborts the prompt, so cd is left by unwinding; the scan setting has to be restored
    // on that way out too.
    test::console().type("\x07");
    EXPECT_NE(test::unwind_code([] { run("cd"); }), 0);
    EXPECT_EQ(scan_attributes, scan_normal_attributes);
}

TEST_F(DirectoryPrompts, PushdStacksSwapsAndFills) {
    fs::create_directories(dir.file("a"));
    fs::create_directories(dir.file("b"));
    const std::string w = root + "/work/doc";
    answer(root + "/a");
    run("pushd");
    answer(root + "/b");
    run("pushd");
    // The newest directory comes first, then "a", then the starting directory at the bottom.
    EXPECT_EQ(test::message_text(), ": pushd " + root + "/b " + root + "/a " + w + " ");
    EXPECT_EQ(fs::current_path(), fs::path(dir.file("b")));

    // An empty answer swaps the two top entries and moves into the new top. The third entry, w,
    // keeps its place and the depth does not change.
    answer("");
    run("pushd");
    EXPECT_EQ(test::message_text(), ": pushd " + root + "/a " + root + "/b " + w + " ");
    EXPECT_EQ(fs::current_path(), fs::path(dir.file("a")));

    answer("none");
    run("pushd");
    EXPECT_EQ(test::message_text(), "pushd: cannot change into " + root + "/a/none.");
    // The failed push adds no entry: the depth is still 2, which means three entries.
    EXPECT_EQ(directory_depth, 2);

    answer(root + "/b");
    run("pushd");
    answer(root + "/a");
    run("pushd");
    // Entries 0 to 4 are in use, five in all, so the next push is refused before the directory
    // changes.
    EXPECT_EQ(directory_depth, 4);
    answer(root + "/b");
    EXPECT_EQ(test::unwind_code([] { run("pushd"); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "pushd: full stack; max of 5 pushes.");
    EXPECT_EQ(fs::current_path(), fs::path(dir.file("a"))) << "the directory stays";
}

// The swap of an empty answer into a directory removed meanwhile: the top
// entry is read back from the system, which stayed where it was, and the
// command says so.
TEST_F(DirectoryPrompts, PushdSwapToARemovedDirectorySaysSo) {
    fs::create_directories(dir.file("gone"));
    const std::string w = root + "/work/doc";
    answer(root + "/gone");
    run("pushd");
    answer("");
    // The swap puts work/doc on top with "gone" below it, so the next swap has to enter "gone",
    // which is removed in between.
    run("pushd");  // back to work/doc, gone below it
    fs::remove(dir.file("gone"));
    answer("");
    run("pushd");
    EXPECT_EQ(test::message_text(), "pushd: cannot change into " + root + "/gone.");
    EXPECT_EQ(directory_depth, 1);
    EXPECT_EQ(std::string(current_directory()), w) << "the top is the system's directory";
    // The swap has already moved w down when entering "gone" fails, and the top is then read back
    // from the system, so both entries hold w.
    EXPECT_EQ(std::string(directory_stack[0]), w);
}

TEST_F(DirectoryPrompts, PushdWithoutAnotherDirectoryComplains) {
    // A fresh session has one entry, so an empty answer finds no second one to swap with.
    answer("");
    EXPECT_EQ(test::unwind_code([] { run("pushd"); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "pushd: no other directory.");
}

}  // namespace
}  // namespace wenx
