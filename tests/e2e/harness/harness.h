// The end-to-end harness: a real program in a pseudo-terminal, its screen seen through libvterm.
//
// A Session owns one child process, the master side of its pty and a reader thread. The reader
// thread is the only code that touches the pty master after start-up: it drains the program's
// output continuously into libvterm, counts it, keeps the raw bytes, writes the keys the test
// queues and the replies libvterm makes to terminal queries, and reaps the child. Everything a
// test reads (screen, counters, exit status) is a consistent copy taken under one lock, so tests
// never see a half-fed chunk.
//
// Invariants kept here alone:
// - output() holds exactly the bytes read from the master, in order; replies to queries and keys
//   never enter it, so byte counts are the program's own output (echo by the line discipline, when
//   the program left echo on, is output, as on a real terminal).
// - The child is reaped exactly once, by the reader thread, or by the destructor after it has
//   killed a child still running; no Session leaves a zombie or a live child behind.
// - Waits never sleep blindly: they block on a condition variable signalled on every change and
//   give up at a deadline, failing with a dump of the screen.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace wenx::e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Generous on purpose: a sanitizer build under ctest -j is slow, and a wait that succeeds
// returns as soon as its condition holds, so only a failing test pays the whole timeout.
inline constexpr milliseconds default_timeout{10000};
// How long the output must stay silent for the program to count as done responding.
inline constexpr milliseconds default_quiet{100};

// ---------------------------------------------------------------------------------------------
// Key notation.  Tokens separated by blanks: "C-X" (control; letters either case, @ [ \ ] ^ _ ?),
// "M-x" (ESC then the key x, which may itself be a token such as "C-X" or "DEL"), "ESC", "RET"
// (CR), "TAB", "SPC", "DEL" (0x7F); any other token is its own text, one key per character
// (UTF-8 sequences kept whole).  A malformed control token throws std::invalid_argument rather
// than typing something the test did not mean.

// The keys of a notation, each as the bytes one key press sends.
std::vector<std::string> parse_keys(std::string_view notation);
// All the bytes of a notation, concatenated.
std::string key_bytes(std::string_view notation);

// ---------------------------------------------------------------------------------------------
// The screen.

struct Pos {
    int row = 0;
    int col = 0;
    friend bool operator==(const Pos&, const Pos&) = default;
};
std::ostream& operator<<(std::ostream& os, const Pos& p);

struct Colour {
    enum class Kind { standard, indexed, rgb };  // standard: the terminal's default colour
    Kind kind = Kind::standard;
    int index = 0;  // palette entry when indexed (SGR 30-37 give 0-7, 90-97 give 8-15)
    std::uint8_t red = 0, green = 0, blue = 0;  // when rgb

    static Colour standard_colour() { return {}; }
    static Colour palette(int i) { return {Kind::indexed, i, 0, 0, 0}; }
    friend bool operator==(const Colour&, const Colour&) = default;
};
std::ostream& operator<<(std::ostream& os, const Colour& c);

struct Cell {
    std::string text;  // UTF-8; " " for a blank; "" for the right half of a wide character
    bool bold = false;
    bool italic = false;
    bool blink = false;
    bool reverse = false;  // standout as drawn with SGR 7; fg and bg stay as set, unswapped
    bool strike = false;
    int underline = 0;  // 0 none, 1 single, 2 double, 3 curly
    Colour fg, bg;
};

enum class Trim { yes, no };  // trailing blanks of a row

// A copy of the whole screen at one moment.
class Screen {
  public:
    Screen(int rows, int cols, std::vector<Cell> cells, Pos cursor);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    std::string row(int r, Trim trim = Trim::yes) const;
    std::vector<std::string> lines(Trim trim = Trim::yes) const;
    // Every row, trailing blanks trimmed, joined by '\n'.
    std::string text() const;
    bool contains(std::string_view s) const;
    // The first place s appears within one row, as a cell position.
    std::optional<Pos> find(std::string_view s) const;
    Pos cursor() const { return cursor_; }
    // Throws std::out_of_range outside the screen.
    const Cell& cell(int r, int c) const;
    // Every row with its number, and the cursor: what a failing test prints.
    std::string dump() const;

  private:
    int rows_, cols_;
    std::vector<Cell> cells_;
    Pos cursor_;
};

// ---------------------------------------------------------------------------------------------
// Exit status of the child.

struct ExitStatus {
    enum class Kind { running, exited, signalled };
    Kind kind = Kind::running;
    int code = 0;    // when exited
    int signal = 0;  // when signalled

    static ExitStatus exited(int c) { return {Kind::exited, c, 0}; }
    static ExitStatus killed_by(int s) { return {Kind::signalled, 0, s}; }
    static ExitStatus from_wait_status(int status);
    bool running() const { return kind == Kind::running; }
    std::string describe() const;
    friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};
std::ostream& operator<<(std::ostream& os, const ExitStatus& s);

// ---------------------------------------------------------------------------------------------
// Terminal settings.

// Success when the settings a program could change (flags, control characters, speeds) are the
// same; otherwise a failure naming each field that differs and the flags in it.
::testing::AssertionResult same_termios(const termios& expected, const termios& actual);

// ---------------------------------------------------------------------------------------------
// A private directory per test: the working directory, with HOME and TMP inside it.  Removed with
// everything in it on destruction; a Session using it must be destroyed first (E2eTest orders
// that for you).

struct Options;

class TestDir {
  public:
    TestDir();
    ~TestDir();
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path home() const { return path_ / "home"; }
    std::filesystem::path tmp() const { return path_ / "tmp"; }
    // Relative names are relative to path(); parent directories are made as needed.
    void write_file(const std::filesystem::path& name, std::string_view contents) const;
    std::string read_file(const std::filesystem::path& name) const;  // throws when unreadable
    bool exists(const std::filesystem::path& name) const;

    // Options running argv here: cwd, HOME and TMP point into this directory.
    Options options(std::vector<std::string> argv) const;

  private:
    std::filesystem::path path_;
};

// How the editor names an absolute path of this machine: on its one drive, "c:", and in lower
// case, as it shows the names of files it visits.
std::string dos_path(const std::filesystem::path& p);

// ---------------------------------------------------------------------------------------------
// How to start a program.

struct Options {
    // argv[0] is the program: a name without '/' is looked up in `path` below.
    std::vector<std::string> argv;
    int rows = 24;
    int cols = 80;
    std::filesystem::path cwd;   // empty: the test's own working directory
    std::filesystem::path home;  // HOME; required
    std::filesystem::path tmp;   // TMP; required
    std::string term = "xterm";
    std::string terminfo = WENX_TEST_TERMINFO;
    std::string path = "/usr/local/bin:/usr/bin:/bin";
    // Added to, or replacing, the variables above.  Nothing else of the test's environment is
    // passed on except ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS.
    std::vector<std::pair<std::string, std::string>> env;
    // Settings the pty starts with; by default the kernel's (cooked, echo, signals).
    std::optional<termios> initial_termios;
    // libvterm decodes the output as UTF-8 (true) or as 8-bit characters.
    bool utf8 = true;
};

// ---------------------------------------------------------------------------------------------
// One program in one pty.

// A point in a Session's output, to count what came after it.  A default Mark is the start.
struct Mark {
    std::size_t bytes = 0;
    std::size_t chunks = 0;
    int clears = 0;
    Clock::time_point time;
};

class Session {
  public:
    // Starts the program.  Throws std::invalid_argument for bad options and std::runtime_error
    // when the pty cannot be made or the program cannot be executed.
    explicit Session(Options options);
    // Kills the child (and its process group) if it is still running, and reaps it.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    pid_t pid() const { return pid_; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // --- Typing.  Each call returns once its bytes are written to the pty, not once the program
    // has read them.  Throws std::runtime_error when they cannot be written within the default
    // timeout, or after hang_up().
    void send(std::string_view bytes);      // raw bytes, in one write
    void burst(std::string_view notation);  // every key of the notation in one write
    void keys(std::string_view notation);   // one write per key, no waiting between
    // One key at a time, waiting after each for the output to be quiet.  Quiet is not proof the
    // program has finished: prefer a screen condition when one exists.
    ::testing::AssertionResult keys_paced(std::string_view notation,
                                          milliseconds quiet = default_quiet,
                                          milliseconds timeout = default_timeout);

    // --- The screen, as it is now.
    Screen screen() const;
    // row() and cell() read only what they are asked for: cheaper than screen() in a wait.
    std::string row(int r, Trim trim = Trim::yes) const;
    Pos cursor() const;
    Cell cell(int r, int c) const;
    // How many times the screen has been wiped blank at once: clear screen, erase below from
    // the top, deleting every line, switching to the (blank) alternate screen.  Erasing single
    // lines or writing blanks until it is empty is not counted.
    int clears() const;
    std::string dump() const;  // screen dump plus the child's state

    // --- The program's output.
    Mark mark() const;
    std::size_t bytes_total() const;
    std::size_t chunks_total() const;  // read() calls that returned data
    std::string output() const;
    std::size_t bytes_since(const Mark& m) const;
    std::size_t chunks_since(const Mark& m) const;
    int clears_since(const Mark& m) const;
    std::string output_since(const Mark& m) const;
    Clock::time_point last_output_at() const;  // start-up time until the first output

    // --- Waiting.  Each returns success as soon as its condition holds, or a failure carrying
    // the screen dump after `timeout`, or earlier once the program has exited and its output is
    // drained so that the condition can no longer come true.
    ::testing::AssertionResult wait_until(std::string_view what,
                                          const std::function<bool(const Screen&)>& condition,
                                          milliseconds timeout = default_timeout);
    ::testing::AssertionResult wait_row(int r, std::string_view text,
                                        milliseconds timeout = default_timeout);  // equals, trimmed
    ::testing::AssertionResult wait_row_contains(int r, std::string_view text,
                                                 milliseconds timeout = default_timeout);
    ::testing::AssertionResult wait_text(std::string_view text,
                                         milliseconds timeout = default_timeout);  // anywhere
    // Raw output after `since` contains `bytes`.
    ::testing::AssertionResult wait_output(std::string_view bytes, const Mark& since = {},
                                           milliseconds timeout = default_timeout);
    // No output for `quiet`, counted from the later of this call and the last output; at once
    // when no more output can come.
    ::testing::AssertionResult wait_quiet(milliseconds quiet = default_quiet,
                                          milliseconds timeout = default_timeout);
    // The child has ended and been reaped; its output up to then has been read.
    ::testing::AssertionResult wait_exit(milliseconds timeout = default_timeout);

    // --- The child.
    ExitStatus exit_status() const;
    bool running() const { return exit_status().running(); }
    // Sends sig to the child; false when it has already ended.
    bool signal(int sig);
    // Closes the master: the terminal hangs up under the program (SIGHUP, then end of input).
    // Output not yet read is lost, as on a real hang-up.
    void hang_up();

    // --- Terminal settings, read from the slave side.
    const termios& initial_termios() const { return initial_termios_; }
    // As they are now; throws std::runtime_error after hang_up().
    termios current_termios() const;

  private:
    struct Outgoing {
        std::string bytes;
        std::size_t done = 0;
    };

    void start(const Options& options);
    void shutdown();  // what the destructor does; safe on a half-started Session
    void reader_loop();
    void wake() const;
    void feed_locked(const char* data, std::size_t n);
    void flush_writes_locked();
    void fail_writes_locked(const std::string& why);
    void drain_after_exit();
    void write_and_wait(std::string bytes);
    Screen screen_locked() const;
    std::string dump_locked() const;
    ::testing::AssertionResult wait_core(std::string_view what, milliseconds timeout,
                                         const std::function<bool()>& satisfied);

    friend struct VtermCallbacks;

    int rows_, cols_;
    pid_t pid_ = -1;
    int master_ = -1;
    int pidfd_ = -1;
    int wake_read_ = -1, wake_write_ = -1;
    std::string slave_name_;
    termios initial_termios_{};
    Clock::time_point started_;

    mutable std::mutex mu_;
    std::condition_variable cv_;
    // Everything below is guarded by mu_.
    VTerm* vt_ = nullptr;
    VTermScreen* vscreen_ = nullptr;
    std::uint64_t generation_ = 0;  // bumped on every change a waiter may care about
    std::string output_;
    std::size_t chunks_ = 0;
    int clears_ = 0;
    Clock::time_point last_output_;
    std::deque<Outgoing> outgoing_;
    std::uint64_t queued_writes_ = 0, finished_writes_ = 0;
    std::string write_error_;
    bool master_eof_ = false;  // no more output can come
    bool hang_up_requested_ = false;
    bool master_closed_ = false;
    bool stop_ = false;
    bool reaped_ = false;             // waitpid has returned the child: its pid is gone
    std::optional<int> wait_status_;  // set once reaped and its output drained
    std::thread reader_;
};

// ---------------------------------------------------------------------------------------------
// A fixture: a TestDir per test, and sessions started in it that are destroyed before it.

class E2eTest : public ::testing::Test {
  protected:
    TestDir dir;

    Session& start(std::vector<std::string> argv, int rows = 24, int cols = 80);
    Session& start(Options options);

  private:
    std::vector<std::unique_ptr<Session>> sessions_;
};

}  // namespace wenx::e2e
