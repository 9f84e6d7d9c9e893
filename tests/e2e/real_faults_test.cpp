// The real programs against real failures of the system: a file with a
// second link saved under a file-size limit, a directory removed with its
// file while the buffer is open, a new file in a directory the user may not
// write, and the line store's file cut short from outside.  Each time the
// editor says what failed, the files on disk stay as they were, and the
// editing goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/editor.h"

namespace wenx::e2e {
namespace {

namespace fs = std::filesystem;

class RealFaults : public EditorTest, public ::testing::WithParamInterface<Program> {
  protected:
    Options editor(const std::vector<std::string>& args = {}) {
        Options o = editor_options(GetParam().path, args, "xterm");
        o.cols = 132;  // room for the long names in the messages
        return o;
    }
    // The editor started through the shell: `prefix` runs first (a limit),
    // `runner` goes before the program (another user).
    Options shell_editor(const std::string& prefix, const std::string& runner,
                         const std::string& args) {
        Options o = dir.options(
            {"/bin/sh", "-c", prefix + "exec " + runner + GetParam().path + " " + args});
        o.env.push_back({"WENX_TEST_CLOCK", "2026-12-27 10:00:00"});
        o.cols = 132;
        return o;
    }
    // The names in the test directory (home and tmp left out), recursively.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
            std::string n = fs::relative(e.path(), dir.path()).string();
            if (n.rfind("home", 0) != 0 && n.rfind("tmp", 0) != 0) names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A file with a second link is written in place; the limit stops the write
// and the old bytes are put back, under both names.
TEST_P(RealFaults, AFileWithTwoLinksSavedUnderAFileSizeLimitKeepsItsBytes) {
    const std::string old = "one\ntwo\nthree\n";
    dir.write_file("a.txt", old);
    fs::create_hard_link(dir.path() / "a.txt", dir.path() / "same.txt");
    Session& s = start(shell_editor("ulimit -f 1; ", "", "a.txt"));
    ASSERT_TRUE(s.wait_row(message_row, "\"a.txt\" 3 lines, 14 characters."));
    // Two lines of 400 characters: more than the limit's 512 bytes.
    s.keys("C-U 400 x RET C-U 400 y RET");
    ASSERT_TRUE(s.wait_row_contains(mode_row, "\"a.txt\" *"));
    s.keys("C-X C-S");
    ASSERT_TRUE(s.wait_row_contains(message_row, "[I/O error(27); file = a.txt, fd = "));
    EXPECT_EQ(dir.read_file("a.txt"), old);
    EXPECT_EQ(dir.read_file("same.txt"), old);
    EXPECT_EQ(fs::hard_link_count(dir.path() / "a.txt"), 2u) << "the same file still";
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.txt", "same.txt"})) << "no copy left";
    EXPECT_TRUE(s.wait_row_contains(mode_row, "\"a.txt\" *")) << "still modified";
    s.keys("C-X C-C");
    ASSERT_TRUE(s.wait_row(message_row, "Some buffers haven't been saved; leave anyway?"));
    s.keys("y RET");
    EXPECT_TRUE(s.wait_exit());
}

// The directory goes, with the file, while the buffer holds it: the save
// says it cannot create the file, makes nothing, and the text can still be
// written elsewhere.
TEST_P(RealFaults, ADirectoryRemovedWithItsFileWhileTheBufferIsOpen) {
    dir.write_file("sub/a.txt", "one\ntwo\n");
    Session& s = start(editor({"sub/a.txt"}));
    ASSERT_TRUE(s.wait_row(message_row, "\"sub/a.txt\" 2 lines, 8 characters."));
    s.keys("x");
    ASSERT_TRUE(s.wait_row(0, "xone"));
    fs::remove_all(dir.path() / "sub");
    s.keys("C-X C-S");
    ASSERT_TRUE(s.wait_row(message_row,
                           "Couldn't create \"" + dos_path(dir.path() / "sub/a.txt") + "\"."));
    EXPECT_FALSE(fs::exists(dir.path() / "sub")) << "nothing made in its place";
    EXPECT_TRUE(s.wait_row_contains(mode_row, "\"sub/a.txt\" *")) << "still modified";
    // Visiting it again would lose nothing either: the buffer is kept.
    s.keys("C-X C-W kept.txt RET");
    ASSERT_TRUE(s.wait_row(message_row, "\"kept.txt\" 2 lines, 9 characters."));
    EXPECT_EQ(dir.read_file("kept.txt"), "xone\r\ntwo\r\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"kept.txt"});
}

// A directory the user may not write: the new file is "(new file)", and its
// save is refused before anything is made.  Root may write anywhere, so as
// root the editor runs as an unprivileged user.
TEST_P(RealFaults, ANewFileInADirectoryTheUserCannotWrite) {
    fs::create_directories(dir.path() / "ro");
    std::string runner;
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root, and no setpriv";
        runner = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";
        // The unprivileged user must reach the test directory and use its own
        // home and tmp; the directory it may not write stays its owner's.
        for (fs::path p = dir.path(); p != p.root_path(); p = p.parent_path())
            fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
        fs::permissions(dir.path(), fs::perms(0755));
        fs::permissions(dir.home(), fs::perms(0777));
        fs::permissions(dir.tmp(), fs::perms(0777));
    }
    fs::permissions(dir.path() / "ro", fs::perms(0555));
    Session& s = start(shell_editor("", runner, "ro/new.txt"));
    ASSERT_TRUE(s.wait_row(message_row, "(new file)"));
    s.keys("text");
    ASSERT_TRUE(s.wait_row(0, "text"));
    s.keys("C-X C-S");
    ASSERT_TRUE(s.wait_row(message_row,
                           "Couldn't create \"" + dos_path(dir.path() / "ro/new.txt") + "\"."));
    EXPECT_TRUE(fs::is_empty(dir.path() / "ro")) << "no file, no save file";
    EXPECT_TRUE(s.wait_row_contains(mode_row, "\"ro/new.txt\" *")) << "still modified";
    s.keys("C-A x");
    EXPECT_TRUE(s.wait_row(0, "xtext")) << "editing goes on";
    fs::permissions(dir.path() / "ro", fs::perms(0755));
}

// The line store's file is cut to nothing from outside while the editor
// holds most of a long file's text in it: the store says so in its own
// words, and no save writes what it lost into the file.
TEST_P(RealFaults, TheTemporaryFileCutShortFromOutside) {
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "line " + std::to_string(1000 + i) + " " + std::string(200, 'a' + i % 26) + "\n";
    dir.write_file("big.txt", text);
    Session& s = start(editor({"big.txt"}));
    ASSERT_TRUE(s.wait_row_contains(message_row, "\"big.txt\" 500 lines,"));
    fs::path store;
    for (const auto& e : fs::directory_iterator(dir.tmp()))
        if (e.path().filename().string().rfind("wenx", 0) == 0) store = e.path();
    ASSERT_FALSE(store.empty()) << "the store has its file";
    fs::resize_file(store, 0);
    // The middle of the file has not been read back since the file was read:
    // its blocks are in the store's file alone, which no longer has them.
    named(s, "goto-line");
    s.keys("250 RET");
    ASSERT_TRUE(s.wait_row_contains(
        message_row, "[Tmp file READ error; to continue editing would be dangerous]"));
    s.keys("x C-X C-S");
    EXPECT_TRUE(s.wait_until("the save to fail with the store's error", [](const Screen& sc) {
        const std::string m = sc.row(message_row);
        return m == "[Tmp file READ error; to continue editing would be dangerous]" ||
               m == "[Tmp file WRITE error; to continue editing would be dangerous]";
    }));
    EXPECT_EQ(dir.read_file("big.txt"), text);
    EXPECT_EQ(listing(), std::vector<std::string>{"big.txt"}) << "no save file left";
    EXPECT_TRUE(s.running());
}

INSTANTIATE_TEST_SUITE_P(Programs, RealFaults, ::testing::ValuesIn(termcap_programs), program_name);

}  // namespace
}  // namespace wenx::e2e
