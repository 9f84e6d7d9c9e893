// Terminal set-up of the termcap programs: the facts read from the test
// terminals' descriptions, the fix-ups, the choice of terminal type, and the
// failures, which end the process (those run the set-up alone in a
// pseudo-terminal of their own).
#include <gtest/gtest.h>

#include "store/build.h"

#if !WENX_PC

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "support/termcap_session.h"
#include "terminal/screen.h"
#include "terminal/terminal_caps.h"
#include "terminal/terminal_types.h"

namespace wenx {
namespace {

const char* type_name() {
    for (const TerminalType* t = terminal_types; t->name; ++t)
        if (t->insert_lines == insert_lines_handler && t->delete_lines == delete_lines_handler)
            return t->name;
    return insert_lines_handler || delete_lines_handler ? "?" : "none";
}

struct FactsCase {
    const char* terminal;
    int columns;
    int lines;
    int glitch;
    int can_scroll;
    const char* type;
};

void PrintTo(const FactsCase& c, std::ostream* os) {
    *os << c.terminal;
}

class TerminalFacts : public testing::TestWithParam<FactsCase> {};

TEST_P(TerminalFacts, AreReadFromTheDescription) {
    const FactsCase& c = GetParam();
    test::start_termcap_terminal(c.terminal);
    EXPECT_EQ(terminal_columns, c.columns);
    EXPECT_EQ(terminal_lines, c.lines);
    EXPECT_EQ(standout_glitch, c.glitch);
    EXPECT_EQ(can_scroll, c.can_scroll);
    EXPECT_STREQ(type_name(), c.type);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalFacts,
                         testing::Values(FactsCase{"wenx-ansi", 80, 24, 0, 1, "generic"},
                                         FactsCase{"wenx-wide", 256, 24, 0, 1, "generic"},
                                         FactsCase{"wenx-glitch", 80, 24, 1, 1, "generic"},
                                         FactsCase{"wenx-noregion", 80, 24, 0, 1, "generic"},
                                         FactsCase{"wenx-noscroll", 80, 24, 0, 0, "none"},
                                         FactsCase{"wenx-nosr", 80, 24, 0, 1, "generic"},
                                         FactsCase{"wenx-nosr-noil", 80, 24, 0, 0, "none"},
                                         FactsCase{"sunwenx", 80, 24, 0, 1, "sun"},
                                         FactsCase{"bgwenx", 80, 24, 0, 1, "bg"},
                                         FactsCase{"c1wenx", 80, 24, 0, 1, "c1"},
                                         // No column count and no window: the termcap library's
                                         // own fallback of 80 columns is what it gives.
                                         FactsCase{"wenx-nocols", 80, 24, 0, 0, "none"}),
                         [](const testing::TestParamInfo<FactsCase>& info) {
                             std::string name = info.param.terminal;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

TEST(TerminalSetup, ReadsTheCapabilityStrings) {
    test::start_termcap_terminal("wenx-ansi");
    EXPECT_STREQ(cap::cm, "\033[%i%p1%d;%p2%dH");
    EXPECT_STREQ(cap::cl, "\033[H\033[2J");
    EXPECT_STREQ(cap::ce, "\033[K");
    EXPECT_STREQ(cap::so, "\033[7m");
    EXPECT_STREQ(cap::se, "\033[27m");
    EXPECT_STREQ(cap::al, "\033[L");
    EXPECT_STREQ(cap::sr, "\033M");
    EXPECT_STREQ(cap::sf, "\n");
    EXPECT_STREQ(cap::up, "\033[A");
    EXPECT_STREQ(cap::vb, "\033[?5h\033[?5l");
    // cud1 is not the newline string: nl is absent and becomes a line feed.
    EXPECT_STREQ(cap::nl, "\n");
    EXPECT_STREQ(cap::bl, "\a");
    EXPECT_EQ(cap::bc, nullptr);
    EXPECT_EQ(cap::sp, nullptr);
    // Parameterised strings are expanded by the termcap library.
    EXPECT_STREQ(expand_count(cap::DL, 3), "\033[3M");
    EXPECT_STREQ(expand_count(cap::AL, 12), "\033[12L");
}

TEST(TerminalSetup, StringsOfAnyLengthKeepStorageOfTheirOwn) {
    test::start_termcap_terminal("wenx-long");
    std::string flash;
    for (int i = 0; i < 60; ++i) flash += "\033[?5h";
    flash += "\033[?5l";
    std::string start;
    for (int i = 0; i < 40; ++i) start += "\033[?1049h";
    EXPECT_EQ(cap::vb, flash);
    EXPECT_EQ(cap::ti, start);
    // The strings read after them are whole too.
    EXPECT_STREQ(cap::te, "\033[?1049l");
    EXPECT_STREQ(cap::DL, "\033[%p1%dM");
    EXPECT_STREQ(cap::bl, "\a");
}

TEST(TerminalSetup, TermcapOnlyStringsAreRead) {
    test::start_termcap_terminal("wenx-bc");
    EXPECT_STREQ(cap::bc, "\033[D");
    EXPECT_STREQ(cap::nl, "\033[B");
    EXPECT_EQ(can_scroll, 0);
}

TEST(TerminalSetup, FixUps) {
    // Standout that cannot be used is dropped.
    test::start_termcap_terminal("wenx-xs");
    EXPECT_EQ(cap::so, nullptr);
    EXPECT_EQ(cap::se, nullptr);

    // A region without reverse scrolling is no region; line insertion alone
    // still scrolls.
    test::start_termcap_terminal("wenx-nosr");
    EXPECT_EQ(cap::cs, nullptr);
    EXPECT_EQ(cap::sr, nullptr);
    EXPECT_EQ(cap::sf, nullptr);

    test::start_termcap_terminal("wenx-nosf");
    ASSERT_NE(cap::cs, nullptr);
    EXPECT_STREQ(cap::sf, "\n");

    // An empty insert-mode string counts as absent, and mi is then not read.
    test::start_termcap_terminal("wenx-emptyim");
    EXPECT_EQ(cap::im, nullptr);
    EXPECT_EQ(mi_flag, 0);
    test::start_termcap_terminal("wenx-mi");
    EXPECT_STREQ(cap::im, "\033[4h");
    EXPECT_EQ(mi_flag, 1);

    test::start_termcap_terminal("wenx-ul");
    EXPECT_EQ(ul_flag, 1);
    test::start_termcap_terminal("wenx-ansi");
    EXPECT_EQ(ul_flag, 0);
    EXPECT_EQ(mi_flag, 0);
}

TEST(TerminalTypeSelection, ByTheStartOfTheName) {
    struct {
        const char* name;
        const char* type;
    } cases[] = {
        {"sun", "sun"},       {"sunview", "sun"},  {"sun-cmd", "sun"}, {"c100", "c1"},
        {"c1", "c1"},         {"bgx", "bg"},       {"Sun", "generic"}, {"SUNVIEW", "generic"},
        {"vt100", "generic"}, {"xsun", "generic"}, {"su", "generic"},  {"c", "generic"},
        {"b", "generic"},     {"", "generic"},
    };
    for (const auto& c : cases) {
        select_terminal_type(c.name);
        EXPECT_STREQ(type_name(), c.type) << c.name;
    }
    clear_terminal_type();
    EXPECT_STREQ(type_name(), "none");
}

// ---------------------------------------------------------------------------
// The set-up alone, in a pseudo-terminal.

struct ProbeResult {
    int status = -1;     // exit status, or -1 when it did not exit normally
    std::string output;  // what the terminal received (echo included)
    std::string unread;  // typed input the set-up left unread
    bool settings_kept = false;
};

struct ProbeRun {
    std::vector<std::string> environment;  // besides TERMINFO
    std::string typed;                     // typed before the set-up starts
    unsigned short rows = 0;               // window size; 0 reports none
    unsigned short columns = 0;
};

ProbeRun term_is(const char* term, unsigned short rows = 0, unsigned short columns = 0) {
    ProbeRun run;
    run.environment.push_back(std::string("TERM=") + term);
    run.rows = rows;
    run.columns = columns;
    return run;
}

// TERM unset, the keys typed at the prompt.
ProbeRun typing(const char* typed) {
    ProbeRun run;
    run.typed = typed;
    return run;
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string drain(int fd) {
    std::string out;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

ProbeResult run_setup(const ProbeRun& run) {
    ProbeResult result;
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = run.rows;
    size.ws_col = run.columns;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        ADD_FAILURE() << "openpty: " << std::strerror(errno);
        return result;
    }
    termios before{};
    tcgetattr(slave, &before);
    // Without echo the output is the set-up's own.
    before.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(slave, TCSANOW, &before);
    tcgetattr(slave, &before);
    if (!run.typed.empty()) {
        ssize_t n = write(master, run.typed.data(), run.typed.size());
        EXPECT_EQ(n, static_cast<ssize_t>(run.typed.size()));
    }

    std::vector<std::string> env = run.environment;
    env.push_back(std::string("TERMINFO=") + WENX_TEST_TERMINFO);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char program[] = WENX_TERMINAL_SETUP_PROBE;
    char* argv[] = {program, nullptr};

    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        if (slave > 2) close(slave);
        close(master);
        execve(program, argv, envp.data());
        _exit(127);
    }

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int wait_status = 0;
    for (;;) {
        result.output += drain(master);
        pid_t done = waitpid(pid, &wait_status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wait_status, 0);
            ADD_FAILURE() << "the set-up did not end";
            break;
        }
        pollfd p{master, POLLIN, 0};
        poll(&p, 1, 20);
    }
    result.output += drain(master);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);

    termios after{};
    tcgetattr(slave, &after);
    result.settings_kept = same_settings(before, after);
    result.unread = drain(slave);
    close(slave);
    close(master);
    return result;
}

TEST(SetupInPseudoTerminal, UnknownTypeEndsTheRun) {
    ProbeResult r = run_setup(term_is("wenx-nosuch"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "[\"wenx-nosuch\" unknown terminal type?]");
    EXPECT_TRUE(r.settings_kept);
}

TEST(SetupInPseudoTerminal, ControlCharactersOfTheNameAreShownAsCaretLetter) {
    ProbeResult r = run_setup(term_is("x\033[2Jy\177"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "[\"x^[[2Jy^?\" unknown terminal type?]");
}

TEST(SetupInPseudoTerminal, TooFewLinesEndTheRun) {
    // Two lines in the description, no window size.
    ProbeResult r = run_setup(term_is("wenx-twolines"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "lines?");
    EXPECT_TRUE(r.settings_kept);

    // A window of two lines, whatever the description says.
    r = run_setup(term_is("wenx-ansi", 2, 80));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "lines?");
    EXPECT_TRUE(r.settings_kept);
}

TEST(SetupInPseudoTerminal, TheWindowSizeIsTheScreenSize) {
    ProbeResult r = run_setup(term_is("wenx-ansi", 30, 100));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("columns=100 lines=30"), std::string::npos) << r.output;

    // A description without a column count on a terminal that has a window.
    r = run_setup(term_is("wenx-nocols", 40, 132));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("columns=132 lines=40"), std::string::npos) << r.output;

    // Wider than the image can be.
    r = run_setup(term_is("wenx-ansi", 50, 400));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("columns=256 lines=50"), std::string::npos) << r.output;
}

TEST(SetupInPseudoTerminal, WithoutTermTheNameIsAsked) {
    // TERM unset, and TERM empty, prompt alike.
    for (const char* term : {"", "TERM="}) {
        ProbeRun run;
        if (*term) run.environment.push_back(term);
        run.typed = "sunwenx\n";
        ProbeResult r = run_setup(run);
        EXPECT_EQ(r.status, 0) << term;
        EXPECT_EQ(r.output.rfind("Enter terminal name: ", 0), 0u) << r.output;
        EXPECT_NE(r.output.find("columns=80 lines=24 glitch=0 can_scroll=1 type=sun"),
                  std::string::npos)
            << r.output;
        EXPECT_TRUE(r.settings_kept);
    }
}

TEST(SetupInPseudoTerminal, AnEmptyTypedNameEndsTheRunSilently) {
    ProbeResult r = run_setup(typing("\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "Enter terminal name: ");
    EXPECT_TRUE(r.settings_kept);

    // End of input at the prompt is an empty name too.
    r = run_setup(typing("\004"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output.rfind("Enter terminal name: ", 0), 0u) << r.output;
    EXPECT_EQ(r.output.find('['), std::string::npos) << r.output;
}

TEST(SetupInPseudoTerminal, ATypedNameKeepsElevenCharactersAndLeavesNothingOfItsLine) {
    ProbeResult r = run_setup(typing("wenx-ansi-far-too-long\nnext line\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("[\"wenx-ansi-f\" unknown terminal type?]"), std::string::npos)
        << r.output;
    // The rest of the typed line went with it; the next line is the shell's.
    EXPECT_EQ(r.unread, "next line\n");
    EXPECT_TRUE(r.settings_kept);

    // Control characters typed in the name are shown as caret and letter.
    r = run_setup(typing("ab\001c\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("[\"ab^Ac\" unknown terminal type?]"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace wenx

#else

TEST(TerminalSetup, TermcapProgramsOnly) {
    GTEST_SKIP() << "the PC program has no termcap";
}

#endif
