// The harness proved on its own probe program: what the probe draws, the keys it reads, the
// bytes it writes and the way it ends are all known, so every reading of the harness can be
// checked exactly.
#include "harness/harness.h"

#include <gmock/gmock.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <functional>

namespace wenx::e2e {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// Rows of the probe's screen, counted from 0 as Screen does. Escape sequences count from 1, so
// key_row 4 appears as row 5 in "\x1b[5;1H".
constexpr int key_row = 4, history_row = 5, read_row = 6, tick_row = 7, reply_row = 8,
              info_row = 10;

// Starts the probe in the test's own directory. The sessions belong to E2eTest, which holds each
// through a unique_ptr, so a reference returned by probe() stays good when a test starts further
// probes.
class ProbeTest : public E2eTest {
  protected:
    Options probe_options(std::vector<std::string> args = {}) {
        // dir.options fills in the working directory, HOME and TMP; the probe's arguments go after
        // the program name.
        Options o = dir.options({E2E_PROBE_PROGRAM});
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        return o;
    }
    // Starts the probe and waits until it has drawn its screen.
    Session& probe(Options o) {
        // start gets a copy, because o.rows and o.cols are still needed for the title.
        Session& s = start(o);
        // The probe draws its size in the title, so this wait also proves that it saw the size
        // asked for: 24 by 80 gives "probe 24x80".
        std::string title = "probe " + std::to_string(o.rows) + "x" + std::to_string(o.cols);
        EXPECT_TRUE(s.wait_row(0, title));
        // The title alone may be seen while the rest is still being drawn. With the cursor at
        // rest, a test can take a mark or a screen at once. These are EXPECTs because ASSERT
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(s.wait_until("the cursor to rest on the key row", [](const Screen& sc) {
            return sc.cursor() == Pos{key_row, 0};
        }));
        return s;
    }
    Session& probe(std::vector<std::string> args = {}) { return probe(probe_options(args)); }
};

// ---------------------------------------------------------------------------------------------
// Key notation, without a terminal.

TEST(KeyNotation, TokensGiveTheirBytes) {
    // The bytes are a std::string, not a literal pointer, because a key may be NUL, and a C string
    // would end there.
    struct Case {
        const char* notation;
        std::string bytes;
    };
    // C-X is 0x58 - 0x40 = 0x18. Where a letter that is also a hex digit follows the byte, the
    // escape is octal: "\x18c" would be read as one longer hex number, while "\030c" is two
    // characters.
    const Case cases[] = {
        {"C-X C-S", "\x18\x13"},
        {"C-x c-s", "\030c-s"},  // lower-case c- is text
        {"ESC x desc TAB", "\033xdesc\t"},
        {"C-@", std::string(1, '\0')},
        {"C-SPC", std::string(1, '\0')},
        {"C-[ C-\\ C-] C-^ C-_ C-?", "\x1b\x1c\x1d\x1e\x1f\x7f"},
        {"DEL RET TAB SPC ESC", "\x7f\r\t \x1b"},
        {"M-x", "\x1bx"},
        {"M-C-X M-DEL", "\x1b\x18\x1b\x7f"},
        {"  a   b\tc ", "abc"},
        {"C- M-", "C-M-"},  // prefixes alone are text
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(key_bytes(c.notation), c.bytes) << c.notation;
}

TEST(KeyNotation, SplitsIntoKeyPresses) {
    // M- puts ESC before x only, so y is a key of its own. The lead byte 0xc3 takes its
    // continuation byte 0xa9 along, which keeps é a single key.
    EXPECT_EQ(parse_keys("M-xy C-A é"),
              (std::vector<std::string>{"\x1bx", "y", "\x01", "\xc3\xa9"}));
}

TEST(KeyNotation, MalformedControlKeysAreRefused) {
    // '1' has no control key, "ab" is two characters and é is two bytes, so each ends as -1 in
    // parse_token. In "M-C-1" the throw comes from the nested call for what follows M-.
    for (const char* bad : {"C-1", "C-ab", "C-é", "M-C-1"})
        EXPECT_THROW(key_bytes(bad), std::invalid_argument) << bad;
}

// ---------------------------------------------------------------------------------------------
// The screen.

TEST_F(ProbeTest, ShowsTextAtItsPositions) {
    Session& s = probe();
    // One copy for the checks below, so that they all speak of the same moment.
    Screen sc = s.screen();
    EXPECT_EQ(sc.rows(), 24);
    EXPECT_EQ(sc.cols(), 80);
    EXPECT_EQ(sc.row(2), "plain   reverse   red   bold   under   on-blue");
    // size() counts bytes; it equals the 80 columns because each cell of this row holds one byte,
    // the blanks included.
    EXPECT_EQ(sc.row(2, Trim::no).size(), 80u);
    EXPECT_EQ(sc.row(1), "");
    // "plain" takes columns 0 to 4 and three blanks follow, so "reverse" starts at 8. Counting on
    // in the same way puts "on-blue" at 39.
    EXPECT_EQ(sc.find("reverse"), (Pos{2, 8}));
    EXPECT_EQ(sc.find("on-blue"), (Pos{2, 39}));
    EXPECT_EQ(sc.find("absent"), std::nullopt);
    EXPECT_TRUE(sc.contains("probe 24x80"));
    EXPECT_EQ(sc.lines()[2], sc.row(2));
    // Row 1 is empty after trimming, which leaves two line breaks in succession.
    EXPECT_THAT(sc.text(), HasSubstr("probe 24x80\n\nplain"));
    EXPECT_EQ(s.cursor(), (Pos{key_row, 0}));
}

TEST_F(ProbeTest, TerminalSizeIsTheOneAskedFor) {
    Options o = probe_options();
    o.rows = 30;
    o.cols = 100;
    Session& s = probe(o);
    EXPECT_EQ(s.screen().rows(), 30);
    EXPECT_EQ(s.screen().cols(), 100);
    // Rows run from 0 to 29, so 30 is the first that does not exist.
    EXPECT_THROW(s.screen().cell(30, 0), std::out_of_range);
}

TEST_F(ProbeTest, CellsCarryTheirAttributes) {
    Session& s = probe();
    // A predicate instead of a whole expected Cell: each case names just the attributes that
    // matter to it, and the message below prints the rest.
    struct Case {
        const char* what;
        int col;
        std::function<bool(const Cell&)> holds;
    };
    auto plain = [](const Cell& c) {
        return !c.bold && !c.reverse && c.underline == 0 && c.fg == Colour::standard_colour() &&
               c.bg == Colour::standard_colour();
    };
    // The columns are where the words of row 2 start. Column 15 is the exception: "reverse" covers
    // 8 to 14, so the blank after it shows that the attribute was switched off again.
    const Case cases[] = {
        {"plain", 0, plain},
        {"reverse", 8, [](const Cell& c) { return c.reverse && !c.bold; }},
        {"blank after reverse", 15, plain},
        {"red", 18, [](const Cell& c) { return c.fg == Colour::palette(1) && !c.reverse; }},
        {"bold", 24, [](const Cell& c) { return c.bold && c.fg == Colour::standard_colour(); }},
        {"under", 31, [](const Cell& c) { return c.underline == 1 && !c.bold; }},
        {"on-blue", 39,
         [](const Cell& c) {
             return c.bg == Colour::palette(4) && c.fg == Colour::standard_colour();
         }},
    };
    for (const auto& c : cases) {
        Cell cell = s.cell(2, c.col);
        EXPECT_TRUE(c.holds(cell)) << c.what << ": text \"" << cell.text << "\" fg " << cell.fg
                                   << " bg " << cell.bg << " reverse " << cell.reverse << " bold "
                                   << cell.bold << " underline " << cell.underline;
    }
    EXPECT_EQ(s.cell(2, 8).text, "r");
    EXPECT_EQ(s.cell(2, 7).text, " ");
}

TEST_F(ProbeTest, ClearingTheScreenIsCounted) {
    Session& s = probe();
    EXPECT_EQ(s.clears(), 1);  // the probe's own start
    // A mark remembers how far the output had come, so the clear made at the start does not count
    // in clears_since.
    Mark before = s.mark();
    s.keys("a");
    ASSERT_TRUE(s.wait_row(key_row, "key 61"));
    EXPECT_EQ(s.clears_since(before), 0);  // overwriting rows is no clear

    // A fresh mark just before L (0x4c), so that exactly this key's clear is counted.
    Mark clear = s.mark();
    s.keys("L");
    ASSERT_TRUE(s.wait_row(key_row, "key 4c"));
    EXPECT_EQ(s.clears_since(clear), 1);
    // The title is gone and was not redrawn, so the clear took effect on the screen as well as in
    // the count.
    EXPECT_EQ(s.row(0), "");
}

// ---------------------------------------------------------------------------------------------
// Typing.

TEST_F(ProbeTest, KeysInNotationArriveAsTheirBytes) {
    Session& s = probe();
    // M-x is one key press but two bytes, 1b 78, and the history lists bytes. C-@ checks that a
    // NUL gets through.
    s.keys("ESC x desc TAB C-@ C-X DEL RET SPC M-x");
    ASSERT_TRUE(s.wait_row(history_row, "keys 1b 78 64 65 73 63 09 00 18 7f 0d 20 1b 78"));
    EXPECT_EQ(s.row(key_row), "key 78");
    // The cursor rests just behind "key 78", which is six characters long.
    EXPECT_EQ(s.cursor(), (Pos{key_row, 6}));
}

TEST_F(ProbeTest, BurstArrivesInOneWrite) {
    Session& s = probe();
    // The history row grows over both writes, while the read row shows the size of the latest
    // read: 3 for "abc", then 2 for the burst. Keys sent one by one could arrive in several reads.
    s.send("abc");
    ASSERT_TRUE(s.wait_row(history_row, "keys 61 62 63"));
    EXPECT_EQ(s.row(read_row), "read 3");
    s.burst("C-X C-S");
    ASSERT_TRUE(s.wait_row(history_row, "keys 61 62 63 18 13"));
    EXPECT_EQ(s.row(read_row), "read 2");
}

TEST_F(ProbeTest, PacedKeysWaitForQuietBetweenKeys) {
    Session& s = probe();
    auto started = Clock::now();
    ASSERT_TRUE(s.keys_paced("a C-A b", 100ms));
    // Three keys with 100 ms of quiet each make 300 ms the least possible time.
    EXPECT_GE(Clock::now() - started, 3 * 100ms);  // at least one quiet spell per key
    EXPECT_TRUE(s.wait_row(history_row, "keys 61 01 62"));

    // A program that never falls quiet fails the first key, saying so.
    s.keys("T");
    // The ticks must have begun before the paced keys, or the first key could still find its quiet
    // spell.
    ASSERT_TRUE(s.wait_row_contains(tick_row, "tick"));
    auto r = s.keys_paced("x y", 500ms, 1500ms);
    EXPECT_FALSE(r);
    EXPECT_THAT(r.message(), HasSubstr("(after key 1 of \"x y\")"));
}

// ---------------------------------------------------------------------------------------------
// The output.

TEST_F(ProbeTest, CountsOnlyWhatTheProgramWrote) {
    Session& s = probe();
    // The total and the stored output must agree to the byte, because marks are used as offsets
    // into that output.
    EXPECT_EQ(s.bytes_total(), s.output().size());
    EXPECT_GE(s.chunks_total(), 1u);
    // A chunk holds at least one byte, so there can never be more chunks than bytes.
    EXPECT_LE(s.chunks_total(), s.bytes_total());

    Mark m = s.mark();
    s.keys("N");  // read, written nowhere
    // N changes nothing on the screen, so there is no row to wait for; quiet is the only thing
    // left to wait on.
    ASSERT_TRUE(s.wait_quiet());
    EXPECT_EQ(s.bytes_since(m), 0u);
    EXPECT_EQ(s.chunks_since(m), 0u);
    EXPECT_EQ(s.output_since(m), "");

    s.keys("a");
    // The history proves N was read before a; the output holds the echo of a alone.
    ASSERT_TRUE(s.wait_row(history_row, "keys 4e 61"));
    // The history row can be right before the last bytes of the echo are in; without this wait,
    // the two readings below could differ.
    ASSERT_TRUE(s.wait_quiet());
    std::string echo = s.output_since(m);
    EXPECT_EQ(s.bytes_since(m), echo.size());
    EXPECT_GE(s.chunks_since(m), 1u);
    EXPECT_EQ(echo.find("key 4e"), std::string::npos);
    // rfind with position 0 can match only at the start, so this means "begins with". Row 5,
    // column 1 is key_row, column 0.
    EXPECT_EQ(echo.rfind("\x1b[5;1Hkey 61\x1b[K", 0), 0u) << echo;
    // m.bytes is the length of the output when the mark was taken, and so the offset where the new
    // part begins.
    EXPECT_EQ(s.output().substr(m.bytes), echo);
}

TEST_F(ProbeTest, QueriesAreAnsweredAsXtermAndTheRepliesNotCounted) {
    // The query is what the probe writes, the reply what the terminal sends back, and shown is the
    // probe's printable form of that reply, with ESC as ^[.
    struct Case {
        const char* key;
        std::string query, reply, shown;
    };
    const Case cases[] = {
        {"P", "\x1b[6n", "\x1b[9;5R", "reply ^[[9;5R"},  // cursor at row 8 col 4, 1-based
        {"D", "\x1b[c", "\x1b[?1;2c", "reply ^[[?1;2c"},
    };
    Session& s = probe();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Taken before the key is sent, so that the query itself falls into the part examined.
        Mark m = s.mark();
        s.keys(c.key);
        ASSERT_TRUE(s.wait_row(reply_row, c.shown));
        // Starting at m matters: the second case would otherwise be satisfied by the same cursor
        // move left over from the first. Column 7 is the place behind "key 50" or "key 44".
        ASSERT_TRUE(s.wait_output("\x1b[5;7H", m));  // the probe's last write for the key
        std::string out = s.output_since(m);
        EXPECT_THAT(out, HasSubstr(c.query));
        // The screen row holds the reply with ^[ in place of ESC, so the raw bytes could be found
        // here only if the reply itself were counted as output.
        EXPECT_THAT(out, Not(HasSubstr(c.reply)));
        EXPECT_EQ(s.bytes_since(m), out.size());
    }
}

TEST_F(ProbeTest, WaitsForQuietOutput) {
    Session& s = probe();
    s.keys("T");
    // Quiet must be asked for only once the ticking is under way; otherwise the wait could succeed
    // before the first tick.
    ASSERT_TRUE(s.wait_row_contains(tick_row, "tick"));
    // Ticks come every 10 ms: only a stall of half a second could pass for quiet.
    auto chatty = s.wait_quiet(500ms, 1500ms);
    EXPECT_FALSE(chatty);
    EXPECT_THAT(chatty.message(), HasSubstr("waiting for 500 ms of quiet output"));
    // The bar is the one dump() puts between the row number and its text, so this shows that the
    // message carries the screen.
    EXPECT_THAT(chatty.message(), HasSubstr("|tick "));

    s.keys("T");
    // The echo of the second T ends with the cursor parked; after it the probe is silent.
    ASSERT_TRUE(s.wait_row(history_row, "keys 54 54"));
    // The history row may be complete before the final cursor move arrives, and that move would
    // then count as output after the mark.
    ASSERT_TRUE(s.wait_until("the cursor parked after the echo", [](const Screen& sc) {
        return sc.cursor() == Pos{key_row, 6};
    }));
    Mark after = s.mark();
    auto started = Clock::now();
    EXPECT_TRUE(s.wait_quiet(100ms));
    EXPECT_GE(Clock::now() - started, 100ms);  // quiet is counted from the call, not before it
    EXPECT_EQ(s.bytes_since(after), 0u);
}

// ---------------------------------------------------------------------------------------------
// Failing waits: each gives up, says what it waited for, and dumps the screen.

TEST_F(ProbeTest, WaitsTimeOutWithAScreenDump) {
    Session& s = probe();
    // Each case has to sit out its whole timeout, so a short one keeps the test quick.
    const auto t = 200ms;
    // `what` is both the label of the case and the text its message must contain after "waiting
    // for".
    struct Case {
        const char* what;
        std::function<::testing::AssertionResult()> wait;
    };
    const Case cases[] = {
        {"row 4 to be \"never\"", [&] { return s.wait_row(4, "never", t); }},
        {"row 2 to contain \"never\"", [&] { return s.wait_row_contains(2, "never", t); }},
        {"the screen to contain \"never\"", [&] { return s.wait_text("never", t); }},
        {"a dog on the screen",
         [&] {
             // The predicate is never true, so the description given by the caller is all the
             // message can go by.
             return s.wait_until(
                 "a dog on the screen", [](const Screen&) { return false; }, t);
         }},
        {"the output to contain \"\\x1b[never\"",
         [&] { return s.wait_output("\x1b[never", {}, t); }},
        {"the program to end", [&] { return s.wait_exit(t); }},
    };
    for (const auto& c : cases) {
        auto started = Clock::now();
        auto r = c.wait();
        // Giving up early would be an error too: the program still runs and could yet produce what
        // is awaited.
        EXPECT_GE(Clock::now() - started, t) << c.what;
        EXPECT_FALSE(r) << c.what;
        EXPECT_THAT(r.message(),
                    HasSubstr(std::string("timed out after 200 ms waiting for ") + c.what));
        EXPECT_THAT(r.message(), HasSubstr("screen 24x80, cursor at row 4 col 0\n"));
        // dump() sets row numbers four wide and trims the rows, hence "   0|" and nothing behind "
        // 1|".
        EXPECT_THAT(r.message(), HasSubstr("\n   0|probe 24x80\n   1|\n   2|plain   reverse"));
        // Row 23 is the last of 24; the state of the program follows straight after the dump.
        EXPECT_THAT(r.message(), HasSubstr("  23|\nprogram running (pid "));
    }
}

TEST_F(ProbeTest, WaitGivesUpOnceTheProgramHasEnded) {
    Session& s = probe({"--exit", "4"});
    s.keys("q");
    // The end must have been noticed first, so that the next wait starts with a program that is
    // already gone.
    ASSERT_TRUE(s.wait_exit());
    auto started = Clock::now();
    auto r = s.wait_text("never");  // the default timeout, not to be waited out
    EXPECT_FALSE(r);
    // Half the default timeout leaves room for a slow machine, yet still tells giving up at once
    // from waiting it out.
    EXPECT_LT(Clock::now() - started, default_timeout / 2);
    EXPECT_THAT(r.message(), HasSubstr("the program ended before the screen to contain"));
    EXPECT_THAT(r.message(), HasSubstr("program exited with code 4"));
    EXPECT_TRUE(s.wait_quiet());  // nothing more can come
}

// ---------------------------------------------------------------------------------------------
// The child: how it ends, and the terminal it leaves.

TEST_F(ProbeTest, EachWayOutGivesItsStatusAndTheTerminalBack) {
    // hung_up tells whether the terminal itself is gone afterwards, which decides what can still
    // be asked of the session.
    struct Case {
        const char* how;
        std::vector<std::string> args;
        std::function<void(Session&)> end;
        ExitStatus expected;
        bool hung_up;
    };
    // SIGHUP and hang-up end with the same status but differ in what remains: after a plain signal
    // the settings can still be read and compared, after a hang-up they cannot.
    const Case cases[] = {
        {"q", {"--exit", "3"}, [](Session& s) { s.keys("q"); }, ExitStatus::exited(3), false},
        {"SIGTERM",
         {},
         [](Session& s) { EXPECT_TRUE(s.signal(SIGTERM)); },
         ExitStatus::killed_by(SIGTERM),
         false},
        {"SIGHUP",
         {},
         [](Session& s) { EXPECT_TRUE(s.signal(SIGHUP)); },
         ExitStatus::killed_by(SIGHUP),
         false},
        {"hang-up", {}, [](Session& s) { s.hang_up(); }, ExitStatus::killed_by(SIGHUP), true},
        {"hang-up with SIGHUP ignored: end of input",
         {"--ignore-hup"},
         [](Session& s) { s.hang_up(); },
         ExitStatus::exited(0),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Session& s = probe(c.args);
        // The initial settings are those from before the probe changed anything: line editing is
        // still on in them.
        EXPECT_TRUE(s.initial_termios().c_lflag & ICANON);
        termios during = s.current_termios();  // as the probe has set it, not as it started
        EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));
        // Shows that the probe really changed something; without it, the comparison after the exit
        // would prove nothing about restoring.
        EXPECT_FALSE(same_termios(s.initial_termios(), during));
        EXPECT_TRUE(s.running());

        c.end(s);
        ASSERT_TRUE(s.wait_exit());
        EXPECT_EQ(s.exit_status(), c.expected);
        EXPECT_FALSE(s.running());
        // The child has been waited for, so there is nothing left to signal, and signal reports
        // that by returning false.
        EXPECT_FALSE(s.signal(SIGTERM));
        if (c.hung_up) {
            EXPECT_THROW(s.current_termios(), std::runtime_error);
            EXPECT_THROW(s.keys("a"), std::runtime_error);
        } else {
            // Reading the settings after the child's end works because the session still holds the
            // terminal open.
            EXPECT_TRUE(same_termios(s.initial_termios(), s.current_termios()));
        }
    }
}

TEST_F(ProbeTest, ATerminalLeftRawIsCaught) {
    Session& s = probe({"--no-restore"});
    s.keys("q");
    ASSERT_TRUE(s.wait_exit());
    auto r = same_termios(s.initial_termios(), s.current_termios());
    EXPECT_FALSE(r);
    // The label and the names are checked apart, because ISIG stands before ICANON in the table
    // and may come between them.
    EXPECT_THAT(r.message(), HasSubstr("c_lflag cleared:"));
    EXPECT_THAT(r.message(), HasSubstr(" ICANON"));
    EXPECT_THAT(r.message(), HasSubstr(" ECHO"));
    EXPECT_THAT(r.message(), HasSubstr("c_iflag cleared: ICRNL IXON"));
    EXPECT_THAT(r.message(), HasSubstr("c_oflag cleared: OPOST"));
}

TEST_F(ProbeTest, StartsWithTheSettingsAskedFor) {
    // The kernel's defaults for a new pty, less echo of control characters.
    termios t = probe().initial_termios();
    // If ECHOCTL were already off, clearing it would change nothing and the test would pass even
    // with the request ignored.
    ASSERT_TRUE(t.c_lflag & ECHOCTL);
    t.c_lflag &= ~ECHOCTL;
    Options o = probe_options();
    o.initial_termios = t;
    Session& s = probe(o);
    EXPECT_TRUE(same_termios(t, s.initial_termios()));
    s.keys("q");
    ASSERT_TRUE(s.wait_exit());
    // The probe must give back the settings it was started with, not the usual defaults.
    EXPECT_TRUE(same_termios(t, s.current_termios()));
}

TEST_F(ProbeTest, DestroyingASessionKillsAndReapsItsChild) {
    // Declared outside the block because it is needed after the session has been destroyed.
    pid_t pid;
    {
        // Built directly instead of through probe(): a session kept by the fixture would live on
        // past the block.
        Session s(probe_options());
        ASSERT_TRUE(s.wait_row(0, "probe 24x80"));
        s.keys("T");  // busy writing when the session goes
        ASSERT_TRUE(s.wait_row_contains(tick_row, "tick"));
        pid = s.pid();
    }
    // Cleared first, so that ECHILD below can only come from this waitpid.
    errno = 0;
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);  // reaped: neither running nor a zombie
}

TEST_F(ProbeTest, EnvironmentIsCleanAndDirectoryPrivate) {
    // Set in the test's own process before the start, so that a child which simply inherited the
    // environment would show it.
    setenv("WENX_E2E_OUTSIDE", "leaked", 1);
    // The probe prints one row for each argument in the order given, so this list and `expected`
    // must be kept in step.
    Options o = probe_options({"--env", "HOME", "--env", "TMP", "--env", "TERM", "--env",
                               "TERMINFO", "--env", "PATH", "--env", "WENX_E2E_OUTSIDE", "--env",
                               "EXTRA", "--env", "ASAN_OPTIONS", "--show-cwd"});
    // Wide enough for the directory paths, which have to fit on one row to be compared as a whole.
    o.cols = 200;
    o.term = "vt100";
    // PATH is given here as well as EXTRA, to show that o.env can set a variable the program needs
    // as well as add a new one.
    o.env = {{"EXTRA", "yes"}, {"PATH", "/bin"}};
    Session& s = probe(o);
    // The probe has already started, so taking the variable away again does not affect what it
    // shows, and later tests do not see it.
    unsetenv("WENX_E2E_OUTSIDE");
    const char* asan = getenv("ASAN_OPTIONS");
    const std::string expected[] = {
        "HOME=" + dir.home().string(),
        "TMP=" + dir.tmp().string(),
        "TERM=vt100",
        "TERMINFO=" WENX_TEST_TERMINFO,
        "PATH=/bin",
        "WENX_E2E_OUTSIDE unset",
        "EXTRA=yes",
        asan ? "ASAN_OPTIONS=" + std::string(asan) : "ASAN_OPTIONS unset",
        "cwd=" + dir.path().string(),
    };
    // Nine entries from info_row 10 on fill rows 10 to 18, within the 24 rows of the screen.
    for (int i = 0; i < int(std::size(expected)); ++i) EXPECT_EQ(s.row(info_row + i), expected[i]);
    EXPECT_TRUE(std::filesystem::is_directory(dir.home()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.tmp()));
}

TEST_F(ProbeTest, SessionsDoNotShareTheirTerminals) {
    Session& a = probe();
    Session& b = probe();
    // Both keys are sent before either answer is awaited, so a mix-up of the two terminals would
    // show in the rows below.
    a.keys("a");
    b.keys("b");
    ASSERT_TRUE(a.wait_row(key_row, "key 61"));
    ASSERT_TRUE(b.wait_row(key_row, "key 62"));
    // Had a's master leaked into b, closing it would not hang a up.
    a.hang_up();
    ASSERT_TRUE(a.wait_exit());
    EXPECT_EQ(a.exit_status(), ExitStatus::killed_by(SIGHUP));
    EXPECT_TRUE(b.running());
    // Running is not enough: b must also still read keys and draw after a's terminal has gone.
    b.keys("c");
    EXPECT_TRUE(b.wait_row(key_row, "key 63"));
}

TEST_F(ProbeTest, BadStartsAreRefused) {
    // spoil breaks one thing in options that are otherwise good, so the exception can be put down
    // to that one change.
    struct Case {
        const char* what;
        std::function<void(Options&)> spoil;
        bool invalid;  // std::invalid_argument, else std::runtime_error
    };
    // Options that make no sense in themselves give invalid_argument; those that fail when the
    // program is to be started give runtime_error. A directory stands in for a file that exists
    // but cannot be run.
    const Case cases[] = {
        {"no program", [](Options& o) { o.argv.clear(); }, true},
        {"no rows", [](Options& o) { o.rows = 0; }, true},
        {"no HOME", [](Options& o) { o.home.clear(); }, true},
        {"not in PATH", [](Options& o) { o.argv = {"wenx-e2e-no-such-program"}; }, false},
        {"not executable", [this](Options& o) { o.argv = {dir.home().string()}; }, false},
        {"no such directory", [](Options& o) { o.cwd = "/nonexistent/wenx-e2e"; }, false},
    };
    for (const auto& c : cases) {
        // Fresh options for each case, so that the damage done by one does not carry over to the
        // next.
        Options o = probe_options();
        c.spoil(o);
        if (c.invalid)
            EXPECT_THROW(Session{o}, std::invalid_argument) << c.what;
        else
            EXPECT_THROW(Session{o}, std::runtime_error) << c.what;
    }
}

}  // namespace
}  // namespace wenx::e2e
