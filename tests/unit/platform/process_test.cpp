// Running children: exit statuses, the command interpreter, programs that
// cannot start, and the clean signal state a child gets.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support.h"

namespace {

using namespace platform;
using platform_test::ScopedEnv;
using platform_test::TempDir;
using platform_test::write_file;

// argv for a child from a list of words.
struct Args {
    // The pointers refer to the characters inside words, so they are collected once that vector
    // has its final size. Adding a word later could move the strings and leave the pointers
    // dangling, and a copied object would still point into its source.
    explicit Args(std::vector<std::string> w) : words(std::move(w)) {
        for (std::string& s : words) pointers.push_back(s.data());
        // The exec functions find the end of the arguments by this null pointer.
        pointers.push_back(nullptr);
    }
    char* const* argv() { return pointers.data(); }
    std::vector<std::string> words;
    std::vector<char*> pointers;
};

// Gives the shell's path in full and does not search. In the scripts $$ is the process id of that
// shell, so a kill there hits the very child whose status is returned.
int run_shell(const std::string& script) {
    Args args({"sh", "-c", script});
    return dos_spawn_wait("/bin/sh", args.argv(), false);
}

// An exit code comes back unchanged, while death by signal n gives 128 + n: SIGTERM, 15, becomes
// 143 and SIGKILL, 9, becomes 137.
TEST(PlatformSpawn, ExitStatusOrSignal) {
    struct Case {
        const char* script;
        int status;
    } cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"exit 255", 255},
        {"kill -TERM $$", 128 + SIGTERM},
        {"kill -KILL $$", 128 + SIGKILL},
    };
    for (const Case& c : cases) EXPECT_EQ(run_shell(c.script), c.status) << c.script;
}

TEST(PlatformSpawn, ProgramsThatCannotStart) {
    TempDir dir;
    // The table names this file without a directory, so the EACCES row depends on the temporary
    // directory being the working directory.
    write_file(dir / "not-executable", "#!/bin/sh\nexit 0\n");
    struct Case {
        std::string path;
        bool search;
        int error;
    } cases[] = {
        {"/no/such/program", false, ENOENT},
        {"no-such-program-wenx", true, ENOENT},
        {"not-executable", false, EACCES},
        {"d:/bin/sh", false, ENOENT},
    };
    for (const Case& c : cases) {
        Args args({c.path});
        // Clears the error of the row before, so that a leftover ENOENT cannot satisfy the next
        // check.
        set_last_error(0);
        EXPECT_EQ(dos_spawn_wait(c.path.c_str(), args.argv(), c.search), -1) << c.path;
        EXPECT_EQ(last_error(), c.error) << c.path;
    }
}

TEST(PlatformSpawn, SearchAlongPathAndDosNames) {
    // Status 4 differs from both a plain success and the -1 of a failed start, so it proves that
    // the script ran.
    Args sh({"sh", "-c", "exit 4"});
    EXPECT_EQ(dos_spawn_wait("sh", sh.argv(), true), 4);
    // A DOS name with a drive and backslashes, looked up case-insensitively.
    EXPECT_EQ(dos_spawn_wait("C:\\BIN\\SH", sh.argv(), false), 4);
}

TEST(PlatformSpawn, CommandMeansTheShell) {
    TempDir dir;
    // A "shell" that says it was the one started.
    std::string fake = dir / "fake-shell";
    // Ignores its arguments and exits with 42, whereas a real shell given the arguments below
    // would exit with 7. The status thus tells which of the two was started.
    write_file(fake, "#!/bin/sh\nexit 42\n");
    ::chmod(fake.c_str(), 0755);
    Args args({"command", "-c", "exit 7"});

    {
        ScopedEnv shell("SHELL", fake.c_str());
        // The directory in the last name does not matter: the interpreter is recognised by its
        // final component, in any case, with or without the extension.
        for (const char* name : {"command", "COMMAND.COM", "Command.exe", "c:\\dos\\command.com"}) {
            EXPECT_EQ(dos_spawn_wait(name, args.argv(), true), 42) << name;
            EXPECT_EQ(dos_spawn_wait(name, args.argv(), false), 42) << name;
        }
    }
    // SHELL unset and SHELL empty must both fall back. The cast gives the two list elements one
    // common type.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        ScopedEnv shell("SHELL", value);
        EXPECT_EQ(dos_spawn_wait("command", args.argv(), true), 7);  // /bin/sh
    }
    // Only the interpreter's own name counts.
    ScopedEnv shell("SHELL", fake.c_str());
    // Begins with the interpreter's name, so a mere prefix comparison would start the fake shell
    // and return 42 instead of -1.
    Args other({"commander"});
    EXPECT_EQ(dos_spawn_wait("commander", other.argv(), true), -1);
}

TEST(PlatformSpawn, ChildGetsDefaultSignalsAndAnEmptyMask) {
    // What the editor ignores or blocks, the child must not inherit.
    struct sigaction ignore {
    }, old_int{}, old_pipe{};
    // An ignored signal stays ignored across exec, and so does a blocked mask, so the child has to
    // reset both explicitly.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGPIPE, &ignore, &old_pipe);
    sigset_t term, old_mask;
    sigemptyset(&term);
    sigaddset(&term, SIGUSR1);
    sigprocmask(SIG_BLOCK, &term, &old_mask);

    // If the signal were still ignored or blocked, the script would go on to exit 0. The expected
    // status is 128 + 2 = 130.
    EXPECT_EQ(run_shell("kill -INT $$; exit 0"), 128 + SIGINT);
    EXPECT_EQ(run_shell("kill -USR1 $$; exit 0"), 128 + SIGUSR1);
    EXPECT_EQ(run_shell("kill -PIPE $$; exit 0"), 128 + SIGPIPE);

    // Signal state belongs to the whole test process and would leak into later tests. The EXPECT
    // checks above do not leave the function on failure, so this is still reached.
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGPIPE, &old_pipe, nullptr);
}

TEST(PlatformSpawn, DosServicesOfTheProcess) {
    EXPECT_EQ(dos_switch_character(), '-');
    int before = dos_get_break_checking();
    // Sets both values, so at least one call is a real change whatever the state was before.
    dos_set_break_checking(1);
    EXPECT_EQ(dos_get_break_checking(), 1);
    dos_set_break_checking(0);
    EXPECT_EQ(dos_get_break_checking(), 0);
    dos_set_break_checking(before);

    ScopedEnv set("WENX_PLATFORM_PROBE", "value");
    EXPECT_STREQ(dos_getenv("WENX_PLATFORM_PROBE"), "value");
    // Declared after the first object for the same name, so it is destroyed first and the two
    // changes are undone in reverse order.
    ScopedEnv unset("WENX_PLATFORM_PROBE", nullptr);
    EXPECT_EQ(dos_getenv("WENX_PLATFORM_PROBE"), nullptr);
}

}  // namespace
