// The terminal's settings on every way out, seen from outside: a child on a
// pseudo-terminal goes raw, ends in one of the ways the editor can end, and
// the parent compares the terminal's settings before and after and checks
// that the registered file is gone.
#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files.h"
#include "platform/process.h"
#include "support.h"

namespace {

using namespace platform;
using platform_test::await_order;
using platform_test::exists;
using platform_test::PtyChild;
using platform_test::report;
using platform_test::TempDir;
using platform_test::write_file;

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
           a.c_cc[VTIME] == b.c_cc[VTIME] && a.c_cc[VINTR] == b.c_cc[VINTR];
}

// What raw mode must be, flag by flag.
void expect_raw(const termios& t) {
    EXPECT_FALSE(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN));
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(t.c_cflag & PARENB);
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

enum class Ending { exit_normally, platform_exit, sigterm, sighup, end_of_input };

struct EndingCase {
    const char* name;
    Ending ending;
    bool exited;  // else killed by `code` as a signal
    int code;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalRestore : public ::testing::TestWithParam<EndingCase> {
  protected:
    TempDir dir;
};

TEST_P(TerminalRestore, SettingsComeBackAndRegisteredFilesGo) {
    const EndingCase& c = GetParam();
    std::string victim = dir / "half-written";
    write_file(victim, "x");
    PtyChild::Options options;
    options.input_from_pipe = c.ending == Ending::end_of_input;
    PtyChild child(options, [&](int up, int order) {
        platform_init();
        register_cleanup_file(victim.c_str());
        dos_set_binary(1, true);
        report(up, terminal_is_raw() ? 'R' : 'r');
        switch (c.ending) {
            case Ending::exit_normally:
                await_order(order);
                std::exit(0);
            case Ending::platform_exit:
                await_order(order);
                platform_exit(3);
            case Ending::sigterm:
            case Ending::sighup:
                for (;;) await_order(order);
            case Ending::end_of_input:
                terminal_read_byte();
                ::_exit(98);
        }
    });
    ASSERT_EQ(child.next_report(), 'R');
    expect_raw(child.settings());
    switch (c.ending) {
        case Ending::exit_normally:
        case Ending::platform_exit:
            child.give_order();
            break;
        case Ending::sigterm:
            child.signal(SIGTERM);
            break;
        case Ending::sighup:
            child.signal(SIGHUP);
            break;
        case Ending::end_of_input:
            child.close_input();
            break;
    }
    int status = child.wait();
    ASSERT_NE(status, -1);
    if (c.exited) {
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), c.code);
    } else {
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.code);
    }
    EXPECT_TRUE(same_settings(child.settings(), child.initial()));
    EXPECT_FALSE(exists(victim));
}

INSTANTIATE_TEST_SUITE_P(Platform, TerminalRestore,
                         ::testing::Values(EndingCase{"Exit", Ending::exit_normally, true, 0},
                                           EndingCase{"PlatformExit", Ending::platform_exit, true,
                                                      3},
                                           EndingCase{"Sigterm", Ending::sigterm, true, 1},
                                           EndingCase{"Sighup", Ending::sighup, true, 1},
                                           EndingCase{"EndOfInput", Ending::end_of_input, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A hang-up of the terminal itself: its settings are gone with it, but the
// editor still ends with status 1 and still removes its files, by SIGHUP where
// the terminal is its controlling terminal and by end of input where it is not.
TEST(PlatformTerminal, HangUpEndsTheProgramAndRemovesFiles) {
    for (bool controlling : {true, false}) {
        TempDir dir;
        std::string victim = dir / "temp";
        write_file(victim, "x");
        PtyChild::Options options;
        options.controlling_terminal = controlling;
        PtyChild child(options, [&](int up, int) {
            platform_init();
            register_cleanup_file(victim.c_str());
            dos_set_binary(1, true);
            report(up, 'R');
            for (;;) terminal_read_byte();
        });
        ASSERT_EQ(child.next_report(), 'R');
        child.hang_up();
        int status = child.wait();
        ASSERT_NE(status, -1);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_FALSE(exists(victim)) << controlling;
    }
}

TEST(PlatformTerminal, SettingsNeverSavedAreNeverRestored) {
    // The child never goes raw; someone else changes the terminal meanwhile.
    PtyChild child([](int up, int order) {
        platform_init();
        dos_set_binary(1, false);  // text mode before any binary: nothing to put back
        report(up, 'R');
        await_order(order);
        std::exit(0);
    });
    ASSERT_EQ(child.next_report(), 'R');
    termios changed = child.settings();
    changed.c_lflag &= ~tcflag_t(ECHO);
    changed.c_cc[VINTR] = 7;
    child.set_settings(changed);
    child.give_order();
    int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(same_settings(child.settings(), changed));
}

TEST(PlatformTerminal, TextModePutsTheFirstSavedSettingsBack) {
    PtyChild child([](int up, int order) {
        platform_init();
        dos_set_binary(1, true);
        report(up, 'R');
        await_order(order);
        dos_set_binary(1, false);
        report(up, terminal_is_raw() ? 'r' : 'T');
        await_order(order);
        // Raw again: the settings saved the first time are the ones kept,
        // whatever was done to the terminal in text mode.
        dos_set_binary(1, true);
        report(up, 'R');
        await_order(order);
        std::exit(0);
    });
    ASSERT_EQ(child.next_report(), 'R');
    child.give_order();
    ASSERT_EQ(child.next_report(), 'T');
    EXPECT_TRUE(same_settings(child.settings(), child.initial()));
    termios changed = child.settings();
    changed.c_cc[VINTR] = 7;
    child.set_settings(changed);
    child.give_order();
    ASSERT_EQ(child.next_report(), 'R');
    child.give_order();
    ASSERT_TRUE(WIFEXITED(child.wait()));
    EXPECT_TRUE(same_settings(child.settings(), child.initial()));
}

// The keyboard is standard input: it goes raw whatever standard output is,
// and comes back as it was, both when the output is redirected to a file and
// when it goes to a terminal of its own (which goes raw and back as well).
TEST(PlatformTerminal, TheKeyboardGoesRawWhateverStandardOutputIs) {
    for (bool other_terminal : {false, true}) {
        SCOPED_TRACE(other_terminal ? "output to another terminal" : "output to a file");
        TempDir dir;
        std::string out = dir / "out.bin";
        PtyChild child([&](int up, int order) {
            int screen = -1;
            if (other_terminal) {
                int master = -1;
                if (::openpty(&master, &screen, nullptr, nullptr, nullptr) != 0) std::abort();
            } else {
                screen = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            }
            termios screen_before{};
            if (other_terminal) ::tcgetattr(screen, &screen_before);
            ::dup2(screen, 1);
            platform_init();
            dos_set_binary(1, true);
            termios t{};
            bool screen_raw = !other_terminal || (::tcgetattr(1, &t) == 0 && !(t.c_oflag & OPOST) &&
                                                  !(t.c_lflag & ICANON));
            report(up, terminal_is_raw() && screen_raw ? 'R' : 'c');
            await_order(order);
            dos_set_binary(1, false);
            bool screen_back =
                !other_terminal || (::tcgetattr(1, &t) == 0 && t.c_oflag == screen_before.c_oflag &&
                                    t.c_lflag == screen_before.c_lflag);
            report(up, !terminal_is_raw() && screen_back ? 'T' : 'r');
            std::exit(0);
        });
        ASSERT_EQ(child.next_report(), 'R');
        expect_raw(child.settings());
        child.give_order();
        ASSERT_EQ(child.next_report(), 'T');
        EXPECT_TRUE(same_settings(child.settings(), child.initial()));
        ASSERT_TRUE(WIFEXITED(child.wait()));
    }
}

TEST(PlatformTerminal, ChildRunsInCookedSettingsAfterPendingOutput) {
    PtyChild child([](int up, int) {
        platform_init();
        dos_set_binary(1, true);
        Registers r;
        r.di = 0;
        r.ax = 'A';
        firmware_interrupt_18h(r);  // collected, not yet written
        char sh[] = "sh", c[] = "-c";
        char script[] = "case \"$(stty -a)\" in *-icanon*) exit 1;; esac; printf B; exit 0";
        char* argv[] = {sh, c, script, nullptr};
        int status = dos_spawn_wait("/bin/sh", argv, false);
        report(up, char('0' + status));
        termios t;
        ::tcgetattr(1, &t);
        report(up, terminal_is_raw() && !(t.c_lflag & ICANON) ? 'R' : 'c');
        std::exit(0);
    });
    EXPECT_EQ(child.next_report(), '0');  // the child saw cooked settings
    EXPECT_EQ(child.next_report(), 'R');  // and raw came back after it
    EXPECT_EQ(child.screen_output(2), "AB");
    ASSERT_TRUE(WIFEXITED(child.wait()));
}

TEST(PlatformTerminal, ForegroundIsTakenBackFromAChild) {
    if (!platform_test::exists("/usr/bin/perl")) GTEST_SKIP() << "needs perl";
    PtyChild child([](int up, int) {
        platform_init();
        dos_set_binary(1, true);
        // A child that puts itself in a group of its own and takes the
        // terminal for it, as a job-control shell does.
        char perl[] = "perl", e[] = "-MPOSIX", x[] = "-e";
        char script[] =
            "$SIG{TTOU} = 'IGNORE'; setpgid(0, 0); tcsetpgrp(0, getpgrp()) or exit 2; exit 0";
        char* argv[] = {perl, e, x, script, nullptr};
        int status = dos_spawn_wait("/usr/bin/perl", argv, false);
        report(up, char('0' + status));
        // Raw settings were put back without the editor being stopped for it.
        report(up, ::tcgetpgrp(1) == ::getpgrp() && terminal_is_raw() ? 'F' : 'b');
        std::exit(0);
    });
    EXPECT_EQ(child.next_report(), '0');
    EXPECT_EQ(child.next_report(), 'F');
    ASSERT_TRUE(WIFEXITED(child.wait()));
}

TEST(PlatformTerminal, ReadLineKeepsWhatFitsAndDropsTheRest) {
    PtyChild child([](int up, int) {
        platform_init();
        Registers r;
        r.di = 0;
        r.ax = '?';
        firmware_interrupt_18h(r);  // a prompt, flushed before the read
        char line[6];
        int n = terminal_read_line(line, sizeof line);
        report(up, char('0' + n));
        for (int i = 0; i < n; ++i) report(up, line[i]);
        n = terminal_read_line(line, sizeof line);
        report(up, char('0' + n));
        for (int i = 0; i < n; ++i) report(up, line[i]);
        std::exit(0);
    });
    EXPECT_EQ(child.screen_output(1), "?");
    child.type("hello world\nnext\n");
    std::string got;
    for (int i = 0; i < 11; ++i) got += char(child.next_report());
    EXPECT_EQ(got, "5hello4next");
    ASSERT_TRUE(WIFEXITED(child.wait()));
}

TEST(PlatformTerminal, CleanupRegistryRefusesWhatItCannotKeep) {
    EXPECT_EQ(register_cleanup_file("relative/name"), -1);
    EXPECT_EQ(last_error(), EINVAL);
    std::string long_name = "/" + std::string(5000, 'a');
    EXPECT_EQ(register_cleanup_file(long_name.c_str()), -1);
    EXPECT_EQ(last_error(), ENAMETOOLONG);
    // Slots are reused once given back; all of them can be taken.
    std::vector<int> slots;
    for (int slot; (slot = register_cleanup_file("/nonexistent/wenx-probe")) >= 0;)
        slots.push_back(slot);
    EXPECT_EQ(last_error(), EMFILE);
    EXPECT_GE(slots.size(), 16u);
    unregister_cleanup_file(slots[3]);
    EXPECT_EQ(register_cleanup_file("/nonexistent/wenx-probe"), slots[3]);
    for (int slot : slots) unregister_cleanup_file(slot);
}

}  // namespace
