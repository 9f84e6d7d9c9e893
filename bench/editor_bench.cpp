// The editor benchmark: wenx and other terminal editors run on the same scripted operations in
// a pseudo-terminal, their output counted and timed, their screens checked, and a Markdown report
// of the figures side by side.
//
// Invariants kept here alone:
// - Every operation starts from a fresh editor on a fresh copy of its file, in a directory of
//   its own with an empty HOME; keys reaching the stated start are not counted.
// - Counted keys are written one at a time, each after the output has been quiet for the same
//   interval, the same for every editor; a key's time is from its write to the last output it
//   caused, so the quiet interval itself is never counted.  A burst operation writes its keys at
//   once and is timed from that write.
// - No figure is kept from a run whose screen is wrong: each step waits for the editor's expected
//   screen, and a run that never shows it is reported as failed.
// - CPU time and peak memory are the editor's own, from wait4 in a small parent process (this
//   program run with --measure) that the pty session starts in the editor's place.
// - A run of an editor other than wenx during which the wall clock's minute changed is run again
//   (mode lines may show the time); wenx runs with its clock fixed at a whole minute.
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_screen.h"
#include "bench_table.h"
#include "harness/harness.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace wenx::e2e;

namespace wenx::bench {
namespace {

// ---------------------------------------------------------------------------------------------
// The measuring parent: runs argv as its child, waits for it with wait4 and writes the child's
// rusage to `file`.  A SIGTERM or SIGHUP it receives ends the child at once (SIGKILL), so that the
// driver can stop any editor the same way without teaching it each editor's way out.

pid_t measured_child = -1;

void end_child(int) {
    // The test for a positive pid matters: kill with -1 would signal every process the user may
    // signal. kill is among the functions a signal handler may call.
    if (measured_child > 0) kill(measured_child, SIGKILL);
}

// Returns the child's exit code, or 128 plus the signal that ended it, as shells do: an editor
// stopped by SIGKILL (9) gives 137. 127 stands for a failed fork, exec or wait.
int measure_main(const char* file, char** argv) {
    pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        execvp(argv[0], argv);
        // Reached only when exec failed. _exit leaves out the exit handlers and buffered output
        // copied from the parent.
        _exit(127);
    }
    // Set before the handlers are installed, so that end_child has a pid to work with from its
    // first call.
    measured_child = pid;
    // The zeroed flags leave out SA_RESTART, so a signal interrupts wait4 with EINTR; the loop
    // below then waits again and collects the killed child.
    struct sigaction sa {};
    sa.sa_handler = end_child;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // The parent shares the editor's terminal, where an interrupt key may signal both; dying from
    // it would lose the figures. This comes after the fork because ignored signals stay ignored
    // across exec, and the editor must not inherit that.
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    int status = 0;
    rusage ru{};
    while (wait4(pid, &status, 0, &ru) < 0) {
        if (errno != EINTR) return 127;
    }
    if (FILE* out = fopen(file, "w")) {
        // User and system time together, in microseconds: 0.012 s and 0.003 s give 15000. Linux
        // gives ru_maxrss in KiB. Run::measure reads the two numbers back in this order.
        long cpu_us = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000000L + ru.ru_utime.tv_usec +
                      ru.ru_stime.tv_usec;
        fprintf(out, "%ld %ld\n", cpu_us, ru.ru_maxrss);
        fclose(out);
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

// ---------------------------------------------------------------------------------------------
// Editors and operations.

struct Editor {
    std::string name;
    std::string program;  // a path, or a name looked up in PATH
    std::vector<std::string> args;
    // Decides more than the program path: the fixed clock, the "not built" message, the exemption
    // from the minute check and the ratio columns all hang on it.
    bool wenx = false;
    std::string version;
    // Not empty means skipped in every loop that measures. The editor stays in the list so that
    // the report can give the reason.
    std::string excluded;  // why it is not measured, when it is not
};

struct Operation {
    const char* name;
    const char* title;
    bool large = false;       // works on the large file
    bool from_start = false;  // counted from the program's start
    bool burst = false;       // its keys in one write
    // An expression such as "mid", evaluated for the run's size. With start_col it says where
    // point must be once the setup keys have been typed.
    const char* start_line = "1";
    int start_col = 0;
    Expect defaults;  // what every editor must show, unless its row says more
    // The buffer after the operation.
    void (*change)(std::vector<std::string>&, const Variables&) = nullptr;
};

// Fifty characters, a to y and A to Y, so typing them from column 10 ends at column 60. Without a
// 'z' they cannot form the search word.
const char* const typed_text = "abcdefghijklmnopqrstuvwxyABCDEFGHIJKLMNOPQRSTUVWXY";

// A null argument leaves that part unset, for the editor's table row to supply: after "down50",
// for example, the top line depends on how the editor scrolls.
Expect expect(const char* top, const char* line, const char* col) {
    Expect e;
    if (top) e.top = top;
    if (line) e.line = line;
    if (col) e.col = col;
    return e;
}

const std::vector<Operation>& operations() {
    // Built once and never changed, so the pointers and references that bench_main and Run take to
    // its elements stay good. "open" must stay first, because the start-up probe uses element 0.
    static const std::vector<Operation> all = {
        {"open", "open the file, first screen", false, true, false, "1", 0, expect("1", "1", "0")},
        {"right50", "50 x cursor right", false, false, false, "1", 0, expect("1", "1", "50")},
        {"down50", "50 x cursor down from the top", false, false, false, "1", 0,
         expect(nullptr, "51", "0")},
        {"type50", "type 50 characters mid-line", false, false, false, "mid", 10,
         expect("1", "mid", "60"),
         [](std::vector<std::string>& l, const Variables& v) {
             // `mid` counts from 1, the vector from 0. The line has 20 characters, so column 10 is
             // inside it, and the 70 characters after typing still fit an 80-column row without
             // wrapping.
             l[v.at("mid") - 1].insert(10, typed_text);
         }},
        {"linebreak", "line break mid-window", false, false, false, "mid", 10,
         expect("1", "mid+1", "0"),
         [](std::vector<std::string>& l, const Variables& v) {
             auto at = l.begin() + v.at("mid") - 1;
             // Copied before resize cuts it off. The 20-character line becomes two of 10, and
             // point lands at column 0 of the second. The insertion invalidates `at`, so it has to
             // be the last use.
             std::string rest = at->substr(10);
             at->resize(10);
             l.insert(at + 1, rest);
         }},
        {"page20", "20 x page down", false, false, false, "1", 0, {}},
        {"delete20", "delete 20 lines one at a time", false, false, false, "mid", 0,
         expect("1", "mid", "0"),
         [](std::vector<std::string>& l, const Variables& v) {
             auto at = l.begin() + v.at("mid") - 1;
             // Removes lines mid to mid+19. The following line moves up into their place, which is
             // why point is still expected on `mid`. The buffer needs at least that many lines.
             l.erase(at, at + 20);
         }},
        {"nochange", "a key that changes nothing", false, false, false, "1", 0,
         expect("1", "1", "0")},
        {"burst40", "burst of 40 page downs", false, false, true, "1", 0, {}},
        {"search", "search a word on the last line", false, false, false, "1", 0,
         expect(nullptr, "last", nullptr)},
        {"large", "open 1.5 MB, go to end, leave", true, true, false, "1", 0, {}},
    };
    return all;
}

// Lays an editor's own expectations over those of the operation.
Expect merged(const Expect& defaults, const Expect& own) {
    Expect e = defaults;
    // These four are alternative ways to fix the window, so they are replaced as a group. If a row
    // says only bottom=last, a default top of "1" is cleared with it and cannot contradict it;
    // line and col are replaced one by one.
    if (own.top || own.bottom || own.follow || own.pages) {
        e.top = own.top;
        e.bottom = own.bottom;
        e.follow = own.follow;
        e.pages = own.pages;
    }
    if (own.line) e.line = own.line;
    if (own.col) e.col = own.col;
    e.exit = own.exit;
    return e;
}

// ---------------------------------------------------------------------------------------------
// Configuration.

struct Size {
    int cols, rows;
    std::string label() const { return std::to_string(cols) + "\u00d7" + std::to_string(rows); }
};

struct Config {
    std::string keys_file = WENX_BENCH_KEYS;
    fs::path out = "bench-out";
    int runs = 5;
    // How long the output must be still before the next key is sent. It is the same for all
    // editors and stays out of the times.
    milliseconds quiet{100};
    // The limit of each single wait, not of a whole run.
    milliseconds timeout{20000};
    std::vector<Size> sizes = {{80, 24}, {200, 60}};
    std::vector<std::string> editors = {"wenx-fw", "wenx-dos", "wenx-pc", "vim", "nano", "mg"};
    std::vector<std::string> ops;  // empty: all
    bool quick = false;
    bool verbose = false;
    std::string self;      // this program, for --measure
    std::string terminfo;  // the system's compiled descriptions
};

std::string wenx_program(const std::string& name) {
    if (name == "wenx-fw") return WENX_FW_PROGRAM;
    if (name == "wenx-dos") return WENX_DOS_PROGRAM;
    return WENX_PC_PROGRAM;
}

// Returns the command's output without trailing newlines and blanks. A command that fails to start
// or prints nothing gives an empty string, which callers show as unknown or leave out.
std::string shell_output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

std::string shell_quoted(const std::string& s) {
    std::string q = "'";
    // Within single quotes only the quote itself is special, so it closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::optional<std::string> in_path(const std::string& name) {
    // Looks in these three directories in this order, whatever PATH holds, and takes the first
    // executable file.
    for (const char* dir : {"/usr/local/bin", "/usr/bin", "/bin"}) {
        fs::path p = fs::path(dir) / name;
        if (access(p.c_str(), X_OK) == 0) return p.string();
    }
    return std::nullopt;
}

// The Debian package that owns the program, with its version.  A merged /usr leaves dpkg
// knowing some programs by their /bin name only.
std::string package_version(const std::string& path) {
    // Follows links, since the command may be a link that the package database does not list while
    // it does list the target.
    std::string real = fs::weakly_canonical(path).string();
    // Asks for the resolved path, the given path, then the resolved one without its leading "/usr"
    // ("/usr/bin/mg" becomes "/bin/mg"). The first that a package owns is printed and ends the
    // loop; if none is owned the version is empty.
    return shell_output("for f in " + shell_quoted(real) + " " + shell_quoted(path) + " " +
                        shell_quoted(real.rfind("/usr/", 0) == 0 ? real.substr(4) : real) +
                        "; do p=$(dpkg-query -S \"$f\" 2>/dev/null | head -1 | cut -d: -f1);"
                        " [ -n \"$p\" ] && { echo \"$p $(dpkg-query -W -f='${Version}' \"$p\")\";"
                        " break; }; done");
}

// Returns every editor asked for, in the order given, including those that cannot run. Their
// `excluded` text keeps them from being measured.
std::vector<Editor> make_editors(const Config& c) {
    std::vector<Editor> list;
    std::string commit = shell_output("git -C " + shell_quoted(WENX_SOURCE_DIR) +
                                      " describe --always --dirty 2>/dev/null");
    for (const std::string& name : c.editors) {
        Editor e;
        e.name = name;
        if (name.rfind("wenx-", 0) == 0) {
            e.program = wenx_program(name);
            e.wenx = true;
            e.version = "wenx " WENX_VERSION + (commit.empty() ? "" : " (" + commit + ")");
            if (access(e.program.c_str(), X_OK) != 0) e.excluded = "not built";
        } else {
            // Starts vim with its shipped defaults in place of a user's vimrc and without a
            // viminfo file, so no personal settings or remembered positions affect the figures.
            if (name == "vim") e.args = {"-u", "DEFAULTS", "-i", "NONE"};
            if (name == "nano") e.args = {"--ignorercfiles"};
            // mg: its only start-up files are ~/.mg and ~/.mg-TERM; HOME is empty.
            auto path = in_path(name);
            if (!path) {
                e.excluded = "not installed";
            } else {
                e.program = *path;
                e.version = package_version(*path);
            }
        }
        list.push_back(e);
    }
    return list;
}

std::string system_terminfo() {
    // The directory is chosen by the one entry needed, xterm-256color, which is the TERM of every
    // run. Descriptions are filed under the first letter of their name, hence "x".
    for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
        if (fs::exists(fs::path(dir) / "x" / "xterm-256color")) return dir;
    return "/usr/share/terminfo";
}

// ---------------------------------------------------------------------------------------------
// One run.

struct Result {
    // `discarded` marks a run during which the minute changed. bench_main repeats it and turns the
    // last one into `failed`, so it never reaches the report.
    enum class Kind { ok, na, failed, discarded } kind = Kind::ok;
    std::size_t bytes = 0, chunks = 0;
    double ms = 0;
    // CPU time and memory cover the whole run, start and setup included, whereas bytes, chunks and
    // ms cover only what is counted.
    double cpu_ms = 0;
    long rss_kb = 0;
    std::string output;  // what the counted keys made the editor write
    std::string why;     // for na and failed
};

struct Inputs {
    std::vector<std::string> text, large;
    std::string text_file, large_file;
};

int middle_line(const Size& s) {
    return s.rows / 2 - 2;
}

Variables variables_for(const Size& s, const Rows& rows, const std::vector<std::string>& text) {
    // The search word ends the last line. If 60 characters and a blank come before it, wordcol is
    // 61 and wordend 70, as the word has 9 letters.
    long wordcol = static_cast<long>(text.back().rfind(search_word));
    return {{"rows", s.rows},
            {"wordcol", wordcol},
            {"wordend", wordcol + static_cast<long>(std::strlen(search_word))},
            {"cols", s.cols},
            {"mid", middle_line(s)},
            {"last", static_cast<long>(text.size())},
            {"first", rows.first},
            {"text", rows.last - rows.first + 1}};
}

// A value is an expression, or several separated by commas, each but one followed by
// "@COLSxROWS", the terminal size it holds for: what an editor shows may depend on how lines
// wrap at one width, which no expression over the variables says.
long value_of(const std::string& value, const Size& size, const Variables& v) {
    std::string here = "@" + std::to_string(size.cols) + "x" + std::to_string(size.rows);
    std::optional<std::string> general;
    std::stringstream in(value);
    // An item for this very size wins wherever it stands in the list. "51@80x24,40" gives 51 at
    // 80x24 and 40 at every other size.
    for (std::string item; std::getline(in, item, ',');) {
        std::size_t at = item.find('@');
        if (at == std::string::npos) {
            general = item;
        } else if (item.substr(at) == here) {
            return evaluate(item.substr(0, at), v);
        }
    }
    // With sizes listed but none that fits, the run fails with this message instead of being
    // checked against another size's number.
    if (!general) throw std::runtime_error("\"" + value + "\" says nothing for " + here);
    return evaluate(*general, v);
}

Place place_of(const Expect& e, const Size& size, const Variables& v) {
    // Parts not given keep Place's own defaults: 0 for the lines, and -1 for col, which
    // check_screen takes as column 0.
    Place p;
    if (e.top) p.top = value_of(*e.top, size, v);
    if (e.bottom) p.bottom = value_of(*e.bottom, size, v);
    if (e.line) p.line = value_of(*e.line, size, v);
    if (e.col) p.col = value_of(*e.col, size, v);
    p.follow = e.follow;
    if (e.pages) p.pages = value_of(*e.pages, size, v);
    return p;
}

int wall_minute() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Minutes since local midnight, 10:59 being 659. Only used to see whether two readings differ.
    return tm.tm_hour * 60 + tm.tm_min;
}

bool not_built(const Screen& screen) {
    return screen.contains("is not built yet]");
}

class Run {
  public:
    // Works out all that depends on the size before anything is started. The order counts: the
    // layout gives the text rows, these go into the variables, and the variables are needed to
    // compute the edited buffer.
    Run(const Config& c, const Editor& ed, const Operation& op, const Entry& entry,
        const Layout& layout, const Size& size, const Inputs& in)
        : c_(c), ed_(ed), op_(op), entry_(entry), in_(in) {
        // An editor with a display of its own size lays its rows out in that display, in a
        // terminal large enough to hold it.
        if (layout.display_rows) {
            // An 80x25 display asked to run at 80x24 gets an 80x25 terminal; at 200x60 it sits in
            // the corner of the full 200x60. Expectations use shown_, the pty uses terminal_.
            shown_ = {layout.display_cols, layout.display_rows};
            terminal_ = {std::max(size.cols, shown_.cols), std::max(size.rows, shown_.rows)};
        } else {
            shown_ = terminal_ = size;
        }
        rows_.cols = shown_.cols;
        rows_.wrap = layout.wrap;
        rows_.margin = layout.margin;
        rows_.overlap = layout.overlap;
        // A layout expression can name only rows and cols, because the other variables are derived
        // from its result. "rows-2" is 22 on a 24-row terminal.
        Variables base = {{"rows", shown_.rows}, {"cols", shown_.cols}};
        rows_.first = static_cast<int>(evaluate(layout.first, base));
        rows_.last = static_cast<int>(evaluate(layout.last, base));
        before_ = op.large ? in.large : in.text;
        vars_ = variables_for(shown_, rows_, in.text);
        // For the large file `last` must count that file's lines, while the variables for the
        // search word still describe the ordinary text.
        vars_["last"] = static_cast<long>(before_.size());
        after_ = before_;
        // Applies the operation to a copy, so the expected result comes from the input and not
        // from the editor. Without a change function the buffer must look the same before and
        // after.
        if (op.change) op.change(after_, vars_);
        texts_ = {{"TEXT", typed_text}, {"WORD", search_word}};
    }

    Result go() {
        Result r;
        // An exception from any stage, such as a bad expression or missing usage figures, becomes
        // a failed result, so the other editors and operations still run.
        try {
            measure(r);
        } catch (const std::exception& x) {
            r.kind = Result::Kind::failed;
            r.why = x.what();
        }
        return r;
    }

  private:
    // Waits until the screen is as expected (or the program has ended, when that is expected),
    // then until the output is quiet.
    bool settle(Session& s, const std::vector<std::string>& lines, const Expect& e, Result& r) {
        // Keeps the mismatch found at the last look at the screen. After a timeout it tells what
        // was wrong, ahead of the harness's own message.
        std::string why;
        ::testing::AssertionResult ok = ::testing::AssertionSuccess();
        if (e.exit) {
            ok = s.wait_exit(c_.timeout);
        } else {
            Place p = place_of(e, shown_, vars_);
            ok = s.wait_until(
                "the expected screen",
                [&](const Screen& screen) {
                    why = check_screen(screen, rows_, lines, p);
                    // The "not built" message also ends the wait, since the expected screen would
                    // never follow it and the run would sit out the timeout. measure() then looks
                    // for the message itself and reports n/a.
                    return why.empty() || (ed_.wenx && not_built(screen));
                },
                c_.timeout);
        }
        // The screen may already be right while output is still arriving. Going on at once would
        // leave those bytes out of the count or send the next key too early.
        if (ok) ok = s.wait_quiet(c_.quiet, c_.timeout);
        if (!ok) {
            r.kind = Result::Kind::failed;
            r.why = why + "\n" + ok.message();
        }
        return static_cast<bool>(ok);
    }

    // One complete run: start the editor under the measuring parent, wait for the first screen,
    // type the setup, send the counted keys step by step, take the figures, then stop the editor
    // and read its resource usage. Figures taken on the way count only if the run reaches the end.
    void measure(Result& r) {
        TestDir dir;
        const fs::path file = "text.txt";
        fs::copy_file(op_.large ? in_.large_file : in_.text_file, dir.path() / file);
        fs::path usage = dir.path() / "rusage";
        // This is the form main() recognises: --measure, the usage file, "--", then the editor's
        // own command line with the file to edit at its end.
        std::vector<std::string> argv = {c_.self, "--measure", usage.string(), "--", ed_.program};
        argv.insert(argv.end(), ed_.args.begin(), ed_.args.end());
        argv.push_back(file.string());
        Options o = dir.options(argv);
        o.rows = terminal_.rows;
        o.cols = terminal_.cols;
        o.term = "xterm-256color";
        o.terminfo = c_.terminfo;
        if (ed_.wenx) {
            o.env.push_back({"WENXRC", ""});
            o.env.push_back({"WENX_TEST_CLOCK", "2026-01-05 10:00:00"});
        }
        // Read before the editor starts, so a minute that changes during start-up is noticed as
        // well.
        int minute = wall_minute();

        Session s(o);
        const auto started = Clock::now();
        duration<double, std::milli> busy{0};
        // A default mark stands for the start of the output. Operations counted from the start
        // keep it; the others replace it once the setup is done.
        Mark counted;  // from the start
        if (!settle(s, before_, expect("1", "1", "0"), r)) return;
        if (op_.from_start) {
            // Ends at the last output, not at the present moment, which is already later by the
            // quiet interval.
            busy += s.last_output_at() - started;
        } else {
            if (!entry_.setup.empty()) {
                s.keys(expand_keys(entry_.setup, vars_, texts_));
                // Setup may move point but not the window: the top line must still be 1.
                Expect start = expect("1", op_.start_line, std::to_string(op_.start_col).c_str());
                if (!settle(s, before_, start, r)) {
                    r.why = "at the start: " + r.why;
                    return;
                }
            }
            // settle() has just seen the output fall quiet, so nothing the setup caused can arrive
            // after the mark and be counted.
            counted = s.mark();
        }

        for (std::size_t i = 0; i < entry_.steps.size(); ++i) {
            const Step& step = entry_.steps[i];
            // The operation's defaults describe its end, so they apply only when one step does all
            // of it. A row with several steps has to state what each one shows.
            Expect e = entry_.steps.size() == 1 ? merged(op_.defaults, step.expect) : step.expect;
            std::vector<std::string> keys = parse_keys(expand_keys(step.keys, vars_, texts_));
            if (op_.burst) {
                std::string all;
                // Joined into one string so that a single send passes all keys on, with no wait
                // for quiet between them.
                for (const std::string& k : keys) all += k;
                auto t0 = Clock::now();
                s.send(all);
                if (!settle(s, after_, e, r)) return;
                busy += s.last_output_at() - t0;
            } else {
                for (std::size_t k = 0; k < keys.size(); ++k) {
                    auto t0 = Clock::now();
                    s.send(keys[k]);
                    // Only the last key of a step has a known screen to compare with. After the
                    // keys before it the output merely has to fall quiet.
                    if (k + 1 == keys.size()) {
                        if (!settle(s, after_, e, r)) return;
                    } else if (auto q = s.wait_quiet(c_.quiet, c_.timeout); !q) {
                        r.kind = Result::Kind::failed;
                        r.why = q.message();
                        return;
                    }
                    if (ed_.wenx && not_built(s.screen())) {
                        r.kind = Result::Kind::na;
                        std::string row = s.row(shown_.rows - 1);
                        // The report quotes the editor's own message: the last row it lays out,
                        // from the opening bracket on.
                        r.why = row.substr(row.find('['));
                        return;
                    }
                    auto last = s.last_output_at();
                    // A key that causes no output leaves the last output time before t0. It adds
                    // nothing; subtracting would give a negative time.
                    if (last > t0) busy += last - t0;
                }
            }
        }
        // An operation counted from the start can do without steps, as the first screen is its
        // result. Any other would report zeros for work that was never asked for.
        if (entry_.steps.empty() && !op_.from_start)
            throw std::runtime_error("no keys for a counted operation");
        // Taken before the editor is stopped, so that whatever it writes while ending is not
        // counted.
        r.bytes = s.bytes_since(counted);
        r.chunks = s.chunks_since(counted);
        r.output = s.output_since(counted);
        r.ms = busy.count();

        // The signal goes to the measuring parent, which kills the editor and then writes the
        // usage file. Waiting for its exit ensures that the file is complete when it is read. An
        // editor that left by its own keys needs no signal.
        if (s.running()) s.signal(SIGTERM);
        if (auto q = s.wait_exit(c_.timeout); !q) throw std::runtime_error(q.message());
        std::ifstream u(usage);
        long cpu_us = 0;
        if (!(u >> cpu_us >> r.rss_kb)) throw std::runtime_error("no resource usage recorded");
        r.cpu_ms = cpu_us / 1000.0;
        // Comes last, so only a run that was otherwise good is discarded and repeated; a failed
        // run has already returned or thrown.
        if (!ed_.wenx && wall_minute() != minute) r.kind = Result::Kind::discarded;
    }

    // Held by reference, so the configuration, editor, operation, entry and inputs must outlive
    // the Run. bench_main uses each Run within a single statement. The layout is only read in the
    // constructor and not kept.
    const Config& c_;
    const Editor& ed_;
    const Operation& op_;
    const Entry& entry_;
    Size shown_;     // the size the editor lays its rows out in
    Size terminal_;  // the size of its terminal
    const Inputs& in_;
    Rows rows_;
    Variables vars_;
    std::vector<std::string> before_, after_;
    std::map<std::string, std::string> texts_;
};

// ---------------------------------------------------------------------------------------------
// Figures and the report.

// The lowest and highest figure of the runs.
struct Spread {
    double low = 0, high = 0;
};

struct Figures {
    Result::Kind kind = Result::Kind::ok;
    std::string why;
    // Doubles even for the counts, since the median of an even number of runs may fall between two
    // of them: 10 and 13 bytes give 11.5.
    double bytes = 0, chunks = 0, ms = 0, cpu_ms = 0, rss_kb = 0;
    Spread ms_spread, cpu_spread, rss_spread;
    int runs = 0;
    bool bytes_vary = false;
};

// Needs at least one value, because it dereferences what min_element returns; summarise() returns
// early when there are no results.
Spread spread_of(const std::vector<double>& v) {
    return {*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

// Takes a copy because it sorts. Five values give the third; four give the mean of the second and
// third. An empty vector is not allowed.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Figures summarise(const std::vector<Result>& results) {
    Figures f;
    std::vector<double> bytes, chunks, ms, cpu, rss;
    for (const Result& r : results) {
        // One run that is not ok decides for the whole cell: its kind and reason are reported and
        // the figures of the good runs are dropped.
        if (r.kind != Result::Kind::ok) {
            f.kind = r.kind;
            f.why = r.why;
            return f;
        }
        bytes.push_back(static_cast<double>(r.bytes));
        chunks.push_back(static_cast<double>(r.chunks));
        ms.push_back(r.ms);
        cpu.push_back(r.cpu_ms);
        rss.push_back(static_cast<double>(r.rss_kb));
    }
    if (results.empty()) {
        f.kind = Result::Kind::na;
        return f;
    }
    f.runs = static_cast<int>(results.size());
    f.bytes = median(bytes);
    f.bytes_vary = *std::min_element(bytes.begin(), bytes.end()) !=
                   *std::max_element(bytes.begin(), bytes.end());
    f.chunks = median(chunks);
    f.ms = median(ms);
    f.cpu_ms = median(cpu);
    f.rss_kb = median(rss);
    f.ms_spread = spread_of(ms);
    f.cpu_spread = spread_of(cpu);
    f.rss_spread = spread_of(rss);
    return f;
}

std::string fixed(double v, int decimals) {
    std::ostringstream os;
    os.setf(std::ios::fixed);
    os.precision(decimals);
    os << v;
    return os.str();
}

std::string escaped(const std::string& bytes) {
    std::string s;
    // Unsigned, so that bytes from 0x80 up do not compare as negative and be taken for control
    // characters. They are copied as they are, which keeps UTF-8 text readable.
    for (unsigned char c : bytes) {
        if (c == 0x1b) {
            s += "\\e";
        } else if (c == '\n') {
            // Written as a visible \n followed by a real line break, so the saved output can be
            // read and compared line by line.
            s += "\\n\n";
        } else if (c == '\r') {
            s += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            s += '^';
            // Flipping this bit gives the usual caret form: 0x07 becomes ^G and 0x7f becomes ^?.
            s += static_cast<char>(c ^ 0x40);
        } else if (c == '\\') {
            // Doubled so that a backslash the editor wrote cannot be mistaken for the start of an
            // escape made here.
            s += "\\\\";
        } else {
            s += static_cast<char>(c);
        }
    }
    return s;
}

using Table = std::map<std::string, std::map<std::string, Figures>>;  // op -> editor -> figures

class Report {
  public:
    // Keeps references only; the configuration and the editor list must live until markdown() has
    // been called.
    Report(const Config& c, const std::vector<Editor>& editors) : c_(c), editors_(editors) {}

    void add(const Size& size, const std::string& op, const std::string& editor, Figures f) {
        tables_[size.label()][op][editor] = std::move(f);
        // The map sorts its labels as text, which puts 200 columns before 80. This list keeps the
        // sizes in the order they were measured.
        if (std::find(size_order_.begin(), size_order_.end(), size.label()) == size_order_.end())
            size_order_.push_back(size.label());
    }

    std::string markdown() const {
        std::ostringstream md;
        md << "# Editor benchmark\n\n" << header() << "\n";
        for (const std::string& size : size_order_) {
            const Table& t = tables_.at(size);
            md << "## " << size << "\n\n";
            section(
                md, t, "Bytes written to the terminal", [](const Figures& f) { return f.bytes; }, 0,
                nullptr, true);
            section(
                md, t,
                "Time from the first key until the output is quiet, ms (median, lowest\u2013highest)",
                [](const Figures& f) { return f.ms; }, 1, [](const Figures& f) { return f.ms_spread; });
            section(
                md, t, "CPU time of the whole run, ms (median, lowest\u2013highest)",
                [](const Figures& f) { return f.cpu_ms; }, 1,
                [](const Figures& f) { return f.cpu_spread; });
            section(
                md, t, "Peak resident memory of the whole run, KiB (median, lowest\u2013highest)",
                [](const Figures& f) { return f.rss_kb; }, 0,
                [](const Figures& f) { return f.rss_spread; });
            section(
                md, t, "Reads of the pty that returned output (median)",
                [](const Figures& f) { return f.chunks; }, 0, nullptr);
        }
        md << notes();
        return md.str();
    }

  private:
    std::string header() const {
        std::ostringstream h;
        std::time_t now = std::time(nullptr);
        char date[64];
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M %Z", std::localtime(&now));
        utsname u{};
        uname(&u);
        std::string cpu = shell_output("grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-");
        // MemTotal is in KiB, so dividing by 1048576 gives GiB: 16384000 is 15.6 and prints as "16
        // GiB".
        std::string mem = shell_output(
            "awk '/MemTotal/ {printf \"%.0f GiB\", $2/1048576}' "
            "/proc/meminfo");
        h << "- Date: " << date << "\n";
        // Only the first processor's model line is read. The part after the colon begins with a
        // blank, which is cut off here.
        h << "- Machine: " << (cpu.empty() ? "?" : cpu.substr(cpu.find_first_not_of(' '))) << ", "
          << sysconf(_SC_NPROCESSORS_ONLN) << " processors, " << mem << ", Linux " << u.release
          << "\n";
        h << "- Editors:\n";
        for (const Editor& e : editors_) {
            h << "  - " << e.name << ": ";
            if (!e.excluded.empty())
                h << "not measured (" << e.excluded << ")";
            else
                h << e.version << ", run as `" << fs::path(e.program).filename().string();
            // Closes the code span opened above with the program's name, so it has to be skipped
            // for excluded editors, where none was opened.
            if (e.excluded.empty()) {
                for (const std::string& a : e.args) h << " " << a;
                h << " FILE`";
            }
            h << "\n";
        }
        h << "- Terminal: xterm-256color through libvterm; every editor with an empty HOME "
             "(wenx also with WENXRC empty and no wenx.rc in its directory, and its clock fixed "
             "at a whole minute).\n";
        h << "- Keys: one at a time, each after " << c_.quiet.count()
          << " ms of quiet output; medians of " << c_.runs
          << " runs, with the lowest and highest in brackets; the keys are in bench/keys.tsv.\n";
        return h.str();
    }

    // A table of one figure per editor and operation, with the ratios of the wenx programs
    // to the best other editor (of the medians).  `spread`, when given, adds the lowest and
    // highest figure of the runs to each median; `mark_vary` marks bytes that differed.
    template <typename Get>
    void section(std::ostringstream& md, const Table& t, const char* title, Get get, int decimals,
                 Spread (*spread)(const Figures&), bool mark_vary = false) const {
        md << "### " << title << "\n\n| operation |";
        // These two lists fix the columns. The heading, the alignment row and every data row go
        // through them in the same order, so a new column must be added to all three.
        std::vector<const Editor*> shown, wenxes;
        for (const Editor& e : editors_) {
            if (!e.excluded.empty()) continue;
            shown.push_back(&e);
            if (e.wenx) wenxes.push_back(&e);
            md << " " << e.name << " |";
        }
        for (const Editor* w : wenxes) md << " " << w->name << " \u00f7 best other |";
        md << "\n|---|";
        for (std::size_t i = 0; i < shown.size() + wenxes.size(); ++i) md << "---:|";
        md << "\n";
        // Follows the operation list because the table itself is a map sorted by name. Operations
        // that were not run have no row and are left out.
        for (const Operation& op : operations()) {
            auto row = t.find(op.name);
            if (row == t.end()) continue;
            md << "| " << op.title << " |";
            // The smallest figure among the other editors that have one. It is complete only after
            // the whole row, so the ratios need a second loop.
            std::optional<double> best;
            for (const Editor* e : shown) {
                auto f = row->second.find(e->name);
                if (f == row->second.end() || f->second.kind == Result::Kind::na) {
                    md << " n/a |";
                } else if (f->second.kind != Result::Kind::ok) {
                    md << " failed |";
                } else {
                    double v = get(f->second);
                    md << " " << fixed(v, decimals) << (mark_vary && f->second.bytes_vary ? "*" : "");
                    if (spread && f->second.runs > 1) {
                        Spread sp = spread(f->second);
                        md << " (" << fixed(sp.low, decimals) << "\u2013" << fixed(sp.high, decimals) << ")";
                    }
                    md << " |";
                    if (!e->wenx && (!best || v < *best)) best = v;
                }
            }
            for (const Editor* w : wenxes) {
                auto f = row->second.find(w->name);
                // No ratio can be given when the wenx program has no figure or no other editor has
                // one; a dash keeps the column filled.
                if (f == row->second.end() || f->second.kind != Result::Kind::ok || !best) {
                    md << " \u2014 |";
                    continue;
                }
                // Below 1 means the wenx program needed less: 120 against a best of 200 prints
                // 0.60. A best of 0 cannot be a divisor, so the cell then only says whether the
                // wenx figure is also 0.
                double v = get(f->second);
                if (*best == 0)
                    md << (v == 0 ? " = |" : " > 0 |");
                else
                    md << " " << fixed(v / *best, 2) << " |";
            }
            md << "\n";
        }
        md << "\n";
    }

    std::string notes() const {
        std::ostringstream n;
        n << "## Notes\n\n"
             "- n/a: the editor has no such operation in bench/keys.tsv, or (wenx) the command "
             "is not built yet.  An asterisk marks bytes that differed between runs (the median "
             "is shown).  \u00f7 best other: the wenx figure divided by the smallest of the "
             "other editors'.\n";
        for (const std::string& size : size_order_) {
            for (const auto& [op, editors] : tables_.at(size)) {
                for (const auto& [editor, f] : editors) {
                    // An operation that the table marks n/a carries no reason and gets no line
                    // here; failures and commands not built do.
                    if (f.kind == Result::Kind::ok || f.why.empty()) continue;
                    // Only the first line fits the list. The harness's message that settle()
                    // appends after a line break is left out.
                    std::string why = f.why.substr(0, f.why.find('\n'));
                    n << "- " << size << " " << op << " " << editor << ": "
                      << (f.kind == Result::Kind::na ? "n/a, " : "failed, ") << why << "\n";
                }
            }
        }
        return n.str();
    }

    const Config& c_;
    const std::vector<Editor>& editors_;
    std::map<std::string, Table> tables_;
    std::vector<std::string> size_order_;
};

// ---------------------------------------------------------------------------------------------

void usage() {
    std::cerr << "usage: editor_bench [--out DIR] [--runs N] [--quiet MS] [--sizes 80x24,...]\n"
                 "                    [--editors a,b,...] [--ops a,b,...] [--keys FILE] "
                 "[--quick] [--verbose]\n";
}

// Empty items are dropped, so "a,,b" gives a and b, and an empty string gives an empty list.
std::vector<std::string> comma_list(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

int bench_main(int argc, char** argv) {
    Config c;
    // Resolved to an absolute path, because this program is started again with --measure for each
    // run and must not depend on how it was called or from where.
    c.self = fs::canonical("/proc/self/exe").string();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances `i` past the value it returns, so an option must call it exactly once.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--out") {
            c.out = value();
        } else if (a == "--runs") {
            c.runs = std::max(1, std::stoi(value()));
        } else if (a == "--quiet") {
            c.quiet = milliseconds(std::stoi(value()));
        } else if (a == "--sizes") {
            // The sizes given replace the defaults; they are not added to them.
            c.sizes.clear();
            for (const std::string& s : comma_list(value())) {
                std::size_t x = s.find('x');
                if (x == std::string::npos) throw std::runtime_error("size " + s + ": COLSxROWS");
                c.sizes.push_back({std::stoi(s.substr(0, x)), std::stoi(s.substr(x + 1))});
            }
        } else if (a == "--editors") {
            c.editors = comma_list(value());
        } else if (a == "--ops") {
            c.ops = comma_list(value());
        } else if (a == "--timeout") {
            c.timeout = milliseconds(std::stoi(value()));
        } else if (a == "--keys") {
            c.keys_file = value();
        } else if (a == "--quick") {
            c.quick = true;
        } else if (a == "--verbose") {
            c.verbose = true;
        } else {
            usage();
            return 2;
        }
    }
    // Runs after all options are read, so it overrides --runs, --sizes, --ops, --quiet and
    // --editors wherever they stood. --out, --keys and --timeout keep their effect.
    if (c.quick) {
        // One operation, wenx-fw and the first other editor installed, one run: a check that
        // the whole chain works and the screens are right, never a measurement.
        c.runs = 1;
        c.sizes = {{80, 24}};
        c.ops = {"linebreak"};
        c.quiet = milliseconds(50);
        c.editors = {"wenx-fw"};
        for (const char* other : {"vim", "nano", "mg"}) {
            if (in_path(other)) {
                c.editors.push_back(other);
                break;
            }
        }
        if (c.editors.size() == 1) std::cout << "no other editor installed: wenx-fw alone\n";
    }
    c.terminfo = system_terminfo();
    KeyTable table = KeyTable::load(c.keys_file);
    std::vector<Editor> editors = make_editors(c);

    fs::create_directories(c.out);
    Inputs in;
    std::vector<int> twenty;
    // One text serves every size, so the middle line of each size has to have its 20 characters in
    // the same file.
    for (const Size& s : c.sizes) twenty.push_back(middle_line(s));
    in.text = make_text(5000, twenty);
    in.large = make_large_text(1500000);
    in.text_file = (c.out / "text.txt").string();
    in.large_file = (c.out / "large.txt").string();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the first run copies it.
    std::ofstream(in.text_file, std::ios::binary) << joined(in.text);
    std::ofstream(in.large_file, std::ios::binary) << joined(in.large);

    std::vector<const Operation*> ops;
    for (const Operation& op : operations())
        if (c.ops.empty() || std::find(c.ops.begin(), c.ops.end(), op.name) != c.ops.end())
            ops.push_back(&op);
    if (ops.empty()) throw std::runtime_error("no such operation");

    // An editor that ends before its first screen (a program not finished yet) is left out.
    for (Editor& e : editors) {
        if (!e.excluded.empty()) continue;
        auto layout = table.layout(e.name);
        auto entry = table.entry(e.name, "open");
        // The probe needs both: the layout to know the text rows and the "open" row to know the
        // keys.
        if (!layout || !entry) {
            e.excluded = "no rows in the key table";
            continue;
        }
        // Only an editor that ended by itself is excluded. One that fails the probe in another way
        // stays in, so that its failure appears in the report. The probe's figures are not used.
        Result probe = Run(c, e, operations()[0], *entry, *layout, c.sizes[0], in).go();
        if (probe.kind == Result::Kind::failed &&
            probe.why.find("program ended") != std::string::npos)
            e.excluded = "it ends at start-up";
    }

    Report report(c, editors);
    bool all_right = true;
    fs::create_directories(c.out / "output");
    for (const Size& size : c.sizes) {
        for (const Operation* op : ops) {
            std::map<std::string, std::vector<Result>> results;
            // The editors take turns within each round instead of finishing all their runs in a
            // row, so a slow spell of the machine is shared among them.
            for (int run = 0; run < c.runs; ++run) {
                for (const Editor& e : editors) {
                    if (!e.excluded.empty()) continue;
                    auto entry = table.entry(e.name, op->name);
                    if (!entry || !entry->available) {
                        // One n/a result is enough for the cell; adding it in the first round
                        // gives the editor a place in the table.
                        if (run == 0) {
                            Result na;
                            na.kind = Result::Kind::na;
                            results[e.name].push_back(na);
                        }
                        continue;
                    }
                    auto& list = results[e.name];
                    // After a failure or n/a the remaining runs are skipped, as summarise() would
                    // drop their figures anyway.
                    if (!list.empty() && list.back().kind != Result::Kind::ok) continue;
                    Result r;
                    // Only a change of the minute is tried again, up to three times in all. A
                    // failed run is kept as it is, so a wrong screen is never hidden by a lucky
                    // repeat.
                    for (int attempt = 0; attempt < 3; ++attempt) {
                        r = Run(c, e, *op, *entry, *table.layout(e.name), size, in).go();
                        if (r.kind != Result::Kind::discarded) break;
                    }
                    if (r.kind == Result::Kind::discarded) {
                        r.kind = Result::Kind::failed;
                        r.why = "the clock's minute changed in every attempt";
                    }
                    if (c.verbose || r.kind == Result::Kind::failed)
                        std::cerr << size.label() << " " << op->name << " " << e.name << " run "
                                  << run + 1 << ": "
                                  << (r.kind == Result::Kind::ok
                                          ? std::to_string(r.bytes) + " bytes, " + fixed(r.ms, 1) +
                                                " ms"
                                          : (c.verbose ? r.why : r.why.substr(0, r.why.find('\n'))))
                                  << "\n";
                    if (r.kind == Result::Kind::failed) all_right = false;
                    if (r.kind == Result::Kind::ok) {
                        // Every good run writes the same file name, so the output of the last good
                        // one remains.
                        std::ofstream(c.out / "output" /
                                      (std::to_string(size.cols) + "x" + std::to_string(size.rows) +
                                       "-" + op->name + "-" + e.name + ".txt"))
                            << escaped(r.output);
                    }
                    // Already saved and not needed for the summary; keeping it would hold the
                    // output of every run in memory.
                    r.output.clear();
                    list.push_back(std::move(r));
                }
            }
            for (const auto& [name, list] : results)
                report.add(size, op->name, name, summarise(list));
        }
    }
    std::string md = report.markdown();
    std::ofstream(c.out / "report.md") << md;
    std::cout << md;
    if (c.quick) {
        // The pass holds only when every editor's screens were right and the report, read back,
        // has the operation's row with a figure for each of them.
        std::ifstream back(c.out / "report.md");
        std::stringstream text;
        text << back.rdbuf();
        std::string row = std::string("| ") + ops[0]->title + " |";
        // Finds the first table that has this row, which is the one for bytes. An n/a or failed
        // cell there has the same cause in the other tables, because the kind applies to all
        // figures of an editor.
        std::size_t at = text.str().find(row);
        std::string line =
            at == std::string::npos ? "" : text.str().substr(at, text.str().find('\n', at) - at);
        for (const Editor& e : editors) {
            if (!e.excluded.empty()) {
                std::cerr << "quick pass: " << e.name << " " << e.excluded << "\n";
                // An editor missing from the quick pass makes it fail, although in a full
                // benchmark an excluded editor is only noted.
                all_right = false;
            }
        }
        if (line.empty() || line.find("n/a") != std::string::npos ||
            line.find("failed") != std::string::npos) {
            std::cerr << "quick pass: the report has no figures for " << ops[0]->title << "\n";
            all_right = false;
        }
    }
    // 1 means that the benchmark ran but some screen or run was wrong; 2 is kept for wrong usage
    // and for errors that stopped it.
    return all_right ? 0 : 1;
}

}  // namespace
}  // namespace wenx::bench

int main(int argc, char** argv) {
    // Tested before any option is read, as this is the program starting itself. Five arguments
    // guarantee that argv[4], the editor, exists. The list from there on ends with argv's own null
    // pointer, as execvp requires.
    if (argc >= 5 && std::strcmp(argv[1], "--measure") == 0 && std::strcmp(argv[3], "--") == 0)
        return wenx::bench::measure_main(argv[2], argv + 4);
    try {
        return wenx::bench::bench_main(argc, argv);
    } catch (const std::exception& x) {
        std::cerr << "editor_bench: " << x.what() << "\n";
        return 2;
    }
}
