// A program in a pseudo-terminal: starting it, the reader thread that owns the pty master, the
// libvterm screen fed from it, and the waits tests block in.
//
// Only the reader thread reads, writes or closes the master once the child runs; the test's
// thread asks it to through the queue and flags under mu_ and wakes it through a pipe.  That way
// output is drained while the test is busy elsewhere (a program blocked on a full pty would
// otherwise stop reading keys and deadlock a test that types), replies to terminal queries go
// out as soon as libvterm makes them, and closing the master never races a poll() on it.
#include "harness/harness.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <vterm.h>

#include <sstream>
#include <stdexcept>

namespace wenx::e2e {

// The libvterm callbacks, which must reach the Session's private state.  They run inside
// vterm_input_write, so with mu_ held, and must not throw back into C.
struct VtermCallbacks {
    static void output(const char* s, std::size_t len, void* user) {
        // This only queues the reply; feed_locked() sends it once vterm_input_write has returned.
        // Replies share the queue and its counters with typed keys, so that write numbers stay in
        // step with the order of sending.
        auto* self = static_cast<Session*>(user);
        try {
            self->outgoing_.push_back({std::string(s, len), 0});
            // Counted after the push has succeeded. A write counted but not queued would keep
            // finished_writes_ behind for good, and later typing would time out.
            ++self->queued_writes_;
        } catch (...) {
            // Out of memory while answering a query: the program will see no reply.
        }
    }

    // A whole-screen erase shows as damage spanning full rows after which every cell is blank.
    // "Home, erase below" arrives as row 0 then rows 1..end, hence rows - 1 rows suffice.
    static int damage(VTermRect rect, void* user) {
        auto* self = static_cast<Session*>(user);
        int height = rect.end_row - rect.start_row;
        if (rect.start_col != 0 || rect.end_col != self->cols_) return 1;
        // With 24 rows a height of 23 is enough and 22 is not. On a one-row screen max keeps the
        // threshold at 1.
        if (height < std::max(1, self->rows_ - 1)) return 1;
        VTermScreenCell cell;
        for (int r = 0; r < self->rows_; ++r) {
            for (int c = 0; c < self->cols_; ++c) {
                vterm_screen_get_cell(self->vscreen_, VTermPos{r, c}, &cell);
                // Large damage can come from drawing as well, so the contents decide: one cell
                // that is neither empty nor a blank means that this was no clear.
                if (cell.chars[0] != 0 && cell.chars[0] != ' ') return 1;
            }
        }
        ++self->clears_;
        return 1;
    }

    // Claiming moved rectangles keeps a scroll from showing as damage of the whole screen.
    static int moverect(VTermRect, VTermRect, void*) { return 1; }
};

namespace {

// libvterm keeps the pointer to this table and does not copy it, so the table must outlive the
// sessions. Events with a null entry are passed over.
const VTermScreenCallbacks screen_callbacks = {
    .damage = VtermCallbacks::damage,
    .moverect = VtermCallbacks::moverect,
    .movecursor = nullptr,
    .settermprop = nullptr,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

// The default argument reads errno at the call. Where other calls come between the failure and the
// throw, the caller passes a saved value, as start() does after fork.
std::runtime_error system_failure(const std::string& what, int err = errno) {
    return std::runtime_error(what + ": " + strerror(err));
}

// Owns one descriptor, with -1 for none. start() can throw at many points, and what it has opened
// by then is closed on the way out unless release() has handed it on.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

// Done in the parent because execve does not search PATH. The first executable match wins, and a
// name with a slash is taken as it stands.
std::string find_program(const std::string& name, const std::string& path) {
    if (name.find('/') != std::string::npos) return name;
    std::size_t i = 0;
    // The <= lets a trailing colon count as an empty entry, which means the current directory. For
    // "/bin:" the first round takes /bin and sets i to 5, the size, so a second round runs with an
    // empty dir.
    while (i <= path.size()) {
        std::size_t end = path.find(':', i);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(i, end - i);
        std::string full = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (access(full.c_str(), X_OK) == 0) return full;
        i = end + 1;
    }
    throw std::runtime_error("program not found in PATH " + path + ": " + name);
}

// The child sees these variables and nothing else of the test's environment, so the developer's
// own settings cannot change a result.
std::vector<std::string> build_environment(const Options& o) {
    std::vector<std::pair<std::string, std::string>> vars = {
        {"HOME", o.home.string()}, {"TMP", o.tmp.string()}, {"TERM", o.term},
        {"TERMINFO", o.terminfo},  {"PATH", o.path},
    };
    // A sanitizer build's children must obey the same sanitizer options as the test.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = getenv(name)) vars.emplace_back(name, value);
    }
    // Applied last, so a test's value replaces a default of the same name and the program does not
    // find two entries for it.
    for (const auto& [name, value] : o.env) {
        bool replaced = false;
        for (auto& var : vars) {
            if (var.first == name) {
                var.second = value;
                replaced = true;
            }
        }
        if (!replaced) vars.emplace_back(name, value);
    }
    std::vector<std::string> env;
    for (const auto& [name, value] : vars) env.push_back(name + "=" + value);
    return env;
}

// The pointers lead into the caller's strings, which must stay alive and unchanged until the child
// has called execve. The null at the end is what execve stops at.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// What the child reports through the exec pipe when it cannot start the program.
struct ChildFailure {
    int step;  // index into child_steps
    int err;
};
// The order must match the numbers that exec_child passes to fail(), 0 to 3.
const char* const child_steps[] = {"make the terminal controlling", "attach the terminal",
                                   "change directory", "execute"};

// Runs in the child between fork and exec: async-signal-safe calls only, no allocation.
[[noreturn]] void exec_child(int slave, int report, const char* cwd, const char* program,
                             char* const* argv, char* const* envp) {
    auto fail = [report](int step) {
        // errno is copied first, before write can change it. The record is far smaller than
        // PIPE_BUF, so it reaches the pipe in one piece.
        ChildFailure f{step, errno};
        [[maybe_unused]] ssize_t n = write(report, &f, sizeof f);
        // _exit runs no exit handlers and flushes no stdio buffers; the child has copies of the
        // test's, and their contents would come out twice.
        _exit(127);
    };
    // TIOCSCTTY works only for a session leader without a terminal, which setsid makes of the
    // child. It also makes the child's pid its process group id, which shutdown() relies on to
    // kill the group.
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) < 0) fail(0);
    if (slave <= 2) {  // dup2 onto itself would keep close-on-exec
        // The slave can get such a low number when the test itself was started with one of 0 to 2
        // closed.
        slave = fcntl(slave, F_DUPFD_CLOEXEC, 3);
        if (slave < 0) fail(1);
    }
    for (int fd = 0; fd <= 2; ++fd)
        if (dup2(slave, fd) < 0) fail(1);
    // An empty cwd leaves the program in the test's own directory.
    if (cwd[0] && chdir(cwd) < 0) fail(2);
    // The program starts as from a shell: default dispositions, nothing blocked, and no
    // descriptor of the test's (other sessions' masters above all) left open.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    // exec resets caught signals but leaves ignored ones ignored, so each is reset here. The calls
    // for SIGKILL and SIGSTOP fail, which does not matter, as these cannot be changed.
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Marks the descriptors and does not close them yet: the report pipe must still work if execve
    // fails. If it succeeds the pipe closes, and the parent reads end of file.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execve(program, argv, envp);
    fail(3);
    _exit(127);
}

}  // namespace

// Stopped children do not turn up here, since waitpid is called without WUNTRACED. A status of
// neither kind gives the default ExitStatus.
ExitStatus ExitStatus::from_wait_status(int status) {
    if (WIFEXITED(status)) return exited(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return killed_by(WTERMSIG(status));
    return {};
}

std::string ExitStatus::describe() const {
    switch (kind) {
        case Kind::running:
            return "running";
        case Kind::exited:
            return "exited with code " + std::to_string(code);
        case Kind::signalled:
            // The name is null for numbers without one, such as real-time signals. Signal 15 reads
            // "killed by signal 15 (SIGTERM)".
            const char* name = sigabbrev_np(signal);
            return "killed by signal " + std::to_string(signal) +
                   (name ? std::string(" (SIG") + name + ")" : "");
    }
    return "?";
}

std::ostream& operator<<(std::ostream& os, const ExitStatus& s) {
    return os << s.describe();
}

Session::Session(Options options) : rows_(options.rows), cols_(options.cols) {
    // A constructor that throws gets no destructor call, so a child, descriptors or libvterm state
    // that start() had already made must be cleared away here.
    try {
        start(options);
    } catch (...) {
        shutdown();
        throw;
    }
}

// The steps build on each other: the terminal has its size and modes before the fork, the outcome
// of exec is known before the screen is made, and the reader thread comes last, when all that it
// uses is in place.
void Session::start(const Options& o) {
    if (o.argv.empty()) throw std::invalid_argument("no program to start");
    if (o.rows < 1 || o.cols < 1) throw std::invalid_argument("terminal size must be positive");
    if (o.home.empty() || o.tmp.empty())
        throw std::invalid_argument("HOME and TMP must be given: a test never uses the real ones");

    // Everything the child needs is built before fork: after it, the child may not allocate.
    std::string program = find_program(o.argv[0], o.path);
    std::vector<std::string> argv_strings = o.argv;
    std::vector<std::string> env_strings = build_environment(o);
    std::vector<char*> argv = c_strings(argv_strings);
    std::vector<char*> envp = c_strings(env_strings);
    std::string cwd = o.cwd.string();

    // O_NOCTTY keeps the pty from becoming the test's own controlling terminal, and O_CLOEXEC
    // keeps it out of the programs of other sessions.
    Fd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.get() < 0) throw system_failure("posix_openpt");
    if (grantpt(master.get()) < 0 || unlockpt(master.get()) < 0)
        throw system_failure("grantpt/unlockpt");
    char name[128];
    if (ptsname_r(master.get(), name, sizeof name) != 0) throw system_failure("ptsname_r");
    // Kept because current_termios() opens the slave again by name.
    slave_name_ = name;
    Fd slave(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (slave.get() < 0) throw system_failure("open " + slave_name_);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(o.rows);
    ws.ws_col = static_cast<unsigned short>(o.cols);
    // Set before the program exists, so that its first query already gets the size libvterm is
    // created with.
    if (ioctl(slave.get(), TIOCSWINSZ, &ws) < 0) throw system_failure("TIOCSWINSZ");
    if (o.initial_termios && tcsetattr(slave.get(), TCSANOW, &*o.initial_termios) < 0)
        throw system_failure("tcsetattr");
    // Read back in either case, so the member holds the modes in force at the start, whether they
    // were given or are the system's defaults.
    if (tcgetattr(slave.get(), &initial_termios_) < 0) throw system_failure("tcgetattr");

    int report_pipe[2];
    // Closing on exec is how success shows: the child's end vanishes and the read below returns 0.
    // A failure sends a ChildFailure instead.
    if (pipe2(report_pipe, O_CLOEXEC) < 0) throw system_failure("pipe2");
    Fd report_read(report_pipe[0]), report_write(report_pipe[1]);

    // Block signals across fork so that no handler of the test runs in the child before its
    // dispositions are reset.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    pid_t pid = fork();
    if (pid == 0)
        exec_child(slave.get(), report_write.get(), cwd.c_str(), program.c_str(), argv.data(),
                   envp.data());
    // Saved at once, since the next call may overwrite errno before the failure is reported.
    int fork_errno = errno;
    // This restores the parent's mask. The child unblocks its signals itself, after it has reset
    // their dispositions.
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (pid < 0) throw system_failure("fork", fork_errno);
    // From here on shutdown() knows the child and ends it if a later step throws.
    pid_ = pid;
    started_ = Clock::now();
    last_output_ = started_;

    // The parent must give up both copies. With report_write open the read below would never see
    // end of file, and with the slave open the master would not report the end once the program
    // has closed its own.
    slave.reset();
    report_write.reset();
    ChildFailure failure;
    ssize_t n;
    while ((n = read(report_read.get(), &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    // A full record means that the program never started and the child is about to leave through
    // _exit, so waiting for it is short.
    if (n == sizeof failure) {
        int status;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // Tells shutdown() that this child is already reaped; it would otherwise send a signal to
        // a pid that may belong to another process by then.
        wait_status_ = status;
        throw system_failure(std::string("cannot ") + child_steps[failure.step] + " for " + program,
                             failure.err);
    }

    // The child cannot be reaped before we reap it, so its pid is still the right process.
    // (By system call: the C library's declaration is not usable from C++ everywhere.)
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));  // -1 on kernels without it:
                                                                  // the reader then polls waitpid
    if (fcntl(master.get(), F_SETFL, fcntl(master.get(), F_GETFL) | O_NONBLOCK) < 0)
        throw system_failure("fcntl O_NONBLOCK");
    int wake[2];
    // Neither end may block: wake() gives up on a full pipe, and the reader empties the pipe by
    // reading until read fails.
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) < 0) throw system_failure("pipe2");
    wake_read_ = wake[0];
    wake_write_ = wake[1];

    vt_ = vterm_new(o.rows, o.cols);
    if (!vt_) throw std::runtime_error("vterm_new failed");
    vterm_set_utf8(vt_, o.utf8 ? 1 : 0);
    vterm_output_set_callback(vt_, VtermCallbacks::output, this);
    vscreen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(vscreen_, &screen_callbacks, this);
    vterm_screen_enable_altscreen(vscreen_, 1);  // as xterm has
    vterm_screen_reset(vscreen_, 1);
    clears_ = 0;  // the reset's own damage is no clear by the program

    // Up to here one thread uses these members and no lock is needed. Once the reader runs, the
    // master is its own and the shared state is reached under mu_.
    master_ = master.release();
    reader_ = std::thread([this] { reader_loop(); });
}

Session::~Session() {
    shutdown();
}

// Also runs after a start() that failed half way, so each step first tests whether its object
// exists. The reader is joined before the rest, because it uses the descriptors and vt_ that are
// released below.
void Session::shutdown() {
    if (reader_.joinable()) {
        {
            std::lock_guard lock(mu_);
            stop_ = true;
        }
        wake();
        reader_.join();
    }
    // Either flag means that the pid is no longer ours: start() sets wait_status_ when exec
    // failed, and the reader sets reaped_.
    if (pid_ > 0 && !reaped_ && !wait_status_) {
        // Not yet reaped, so neither the pid nor the process group id can have been reused.
        kill(-pid_, SIGKILL);
        // The group kill takes along children of the program that stayed in its group. This second
        // call reaches the program itself even if the first one failed.
        kill(pid_, SIGKILL);
        int status;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        wait_status_ = status;
    }
    // Setting the descriptors to -1 makes a second call of shutdown() close nothing twice.
    for (int* fd : {&master_, &pidfd_, &wake_read_, &wake_write_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    // The screen belongs to vt_ and is freed with it, so vscreen_ must not be used after this.
    if (vt_) vterm_free(vt_);
    vt_ = nullptr;
}

// Callers change the flag or the queue under mu_ first and call this afterwards. The other way
// round the reader could wake, find nothing to do and go back to sleep.
void Session::wake() const {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(wake_write_, &byte, 1);  // full pipe: already woken
}

// ---------------------------------------------------------------------------------------------
// The reader thread.

void Session::feed_locked(const char* data, std::size_t n) {
    output_.append(data, n);
    ++chunks_;
    last_output_ = Clock::now();
    // Parsing calls back into VtermCallbacks, which changes outgoing_ and clears_ without locking;
    // that works because the caller holds mu_.
    vterm_input_write(vt_, data, n);
    flush_writes_locked();  // replies libvterm made while parsing
    // wait_core() looks at its condition again only when generation_ has changed, so changes that
    // a waiter may look for must raise it. Notifying cv_ is left to the callers.
    ++generation_;
}

// Sends from the front of the queue until it is empty or the terminal takes no more. If 4 of 10
// bytes were taken, done is 4 and the next write starts there.
void Session::flush_writes_locked() {
    while (!outgoing_.empty() && master_ >= 0) {
        Outgoing& front = outgoing_.front();
        ssize_t n =
            write(master_, front.bytes.data() + front.done, front.bytes.size() - front.done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The terminal is full. The entry stays at the front, and as the queue is not empty,
            // reader_loop() asks poll for POLLOUT.
            if (errno == EAGAIN) return;
            fail_writes_locked(std::string("write to the terminal: ") + strerror(errno));
            return;
        }
        front.done += static_cast<std::size_t>(n);
        if (front.done == front.bytes.size()) {
            outgoing_.pop_front();
            // Entries finish in the order they were queued, so a count of n means that the first n
            // writes have gone out.
            ++finished_writes_;
            ++generation_;
        }
    }
}

void Session::fail_writes_locked(const std::string& why) {
    // The first error is kept, since later ones tend to follow from it.
    if (write_error_.empty()) write_error_ = why;
    outgoing_.clear();
    // Counting the dropped writes as finished releases the threads in write_and_wait(), which then
    // find write_error_ and throw.
    finished_writes_ = queued_writes_;
    ++generation_;
}

void Session::drain_after_exit() {
    // A non-blocking read of the master first flushes what the slave wrote, so this loop sees
    // every byte the child wrote before it exited.
    char buf[65536];
    for (;;) {
        ssize_t n = read(master_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // The lock is taken after the read, so tests can look at the screen in the meantime. The
        // descriptor cannot vanish during the read, as this thread is the one that closes it.
        std::lock_guard lock(mu_);
        if (n > 0) {
            feed_locked(buf, static_cast<std::size_t>(n));
            continue;
        }
        // EAGAIN means that the terminal is empty but still open, for instance in a background
        // child of the program. master_eof_ then stays false and reader_loop() goes on reading.
        if (n == 0 || errno != EAGAIN) master_eof_ = true;
        return;
    }
}

// Each pass sleeps in poll until a request, output, room for input or the child's end arrives, and
// handles them in that order. The loop ends when shutdown() sets stop_ or poll itself fails.
void Session::reader_loop() {
    char buf[65536];
    bool reaped = false;
    for (;;) {
        // poll passes over entries with descriptor -1 and reports no events for them, so slots not
        // filled in below stay quiet.
        pollfd fds[3] = {{wake_read_, POLLIN, 0}, {-1, 0, 0}, {-1, 0, 0}};
        {
            std::lock_guard lock(mu_);
            if (stop_) return;
            // After the end of output the master would report a hang-up on each poll and the loop
            // would spin, so it is left out. For the same reason POLLOUT is requested only while
            // something is queued.
            if (master_ >= 0 && !master_eof_)
                fds[1] = {master_, short(POLLIN | (outgoing_.empty() ? 0 : POLLOUT)), 0};
            // A pidfd stays readable once its process has ended, so it is dropped after the
            // reaping.
            if (!reaped && pidfd_ >= 0) fds[2] = {pidfd_, POLLIN, 0};
        }
        // Without a pidfd the child's end is noticed by polling waitpid every 20 ms.
        int timeout = (!reaped && pidfd_ < 0) ? 20 : -1;
        if (poll(fds, 3, timeout) < 0) {
            if (errno == EINTR) continue;
            std::lock_guard lock(mu_);
            // Without a working poll nothing more can be read or written. Failing the queue and
            // marking the end of output releases threads that wait for either.
            fail_writes_locked(std::string("poll: ") + strerror(errno));
            master_eof_ = true;
            cv_.notify_all();
            return;
        }

        if (fds[0].revents & POLLIN) {
            // The pipe is emptied before the flags are read. A request that comes in later leaves
            // a new byte for the next poll, so none is lost.
            while (read(wake_read_, buf, sizeof buf) > 0) {
            }
            std::lock_guard lock(mu_);
            if (stop_) return;
            if (hang_up_requested_ && !master_closed_) {
                ::close(master_);
                // With -1 here flush_writes_locked() does nothing and the next passes leave the
                // master out of poll.
                master_ = -1;
                master_closed_ = true;
                master_eof_ = true;
                // Besides releasing a pending write, this leaves an error behind that makes later
                // typing throw.
                fail_writes_locked("the terminal was hung up");
            }
            // Keys just queued by write_and_wait() go out here at once, without another round
            // through poll.
            flush_writes_locked();
            cv_.notify_all();
        }

        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            // One read per wake-up, so that chunks stay close to the program's writes.
            ssize_t n = read(fds[1].fd, buf, sizeof buf);
            std::lock_guard lock(mu_);
            if (master_ == fds[1].fd) {
                if (n > 0) {
                    feed_locked(buf, static_cast<std::size_t>(n));
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    // EIO: every slave descriptor is closed, nothing more can come.
                    master_eof_ = true;
                    ++generation_;
                }
                cv_.notify_all();
            }
        } else if (fds[1].revents & POLLOUT) {
            // Reached only when there was no input to read; after input, feed_locked() has already
            // tried to send the queue.
            std::lock_guard lock(mu_);
            flush_writes_locked();
            cv_.notify_all();
        }

        // Without a pidfd this is tried on each pass, and the timeout above sees to it that passes
        // come round.
        if (!reaped && (pidfd_ < 0 || (fds[2].revents & POLLIN))) {
            int status;
            pid_t r;
            {
                std::lock_guard lock(mu_);  // signal() must never hit a reaped pid
                r = waitpid(pid_, &status, WNOHANG);
                // With WNOHANG waitpid returns 0 while the child is still running.
                reaped = r == pid_;
                if (reaped) reaped_ = true;
            }
            if (reaped) {
                bool drain;
                {
                    std::lock_guard lock(mu_);
                    drain = master_ >= 0 && !master_eof_;
                }
                if (drain) drain_after_exit();
                std::lock_guard lock(mu_);
                // Published only after the drain, so a test that sees the program ended also finds
                // the output written before its end. Between the reaping and this line reaped_
                // alone tells signal() that the pid is gone.
                wait_status_ = status;
                ++generation_;
                cv_.notify_all();
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Typing.

void Session::write_and_wait(std::string bytes) {
    if (bytes.empty()) return;
    std::unique_lock lock(mu_);
    if (!write_error_.empty()) throw std::runtime_error("cannot type: " + write_error_);
    outgoing_.push_back({std::move(bytes), 0});
    // The number of this write in the queue, with libvterm's replies counted in. Once
    // finished_writes_ reaches it, the terminal has taken the bytes; the program need not have
    // read them yet.
    std::uint64_t mine = ++queued_writes_;
    // Unlocked before the wake-up, so that the reader does not run straight into a held lock.
    lock.unlock();
    wake();
    lock.lock();
    bool done = cv_.wait_for(lock, default_timeout, [&] { return finished_writes_ >= mine; });
    // Looked at before done, because a failed queue counts as finished too.
    if (!write_error_.empty()) throw std::runtime_error("cannot type: " + write_error_);
    if (!done)
        throw std::runtime_error("the program has not read its input for " +
                                 std::to_string(default_timeout.count()) + " ms\n" + dump_locked());
}

void Session::send(std::string_view bytes) {
    write_and_wait(std::string(bytes));
}

void Session::burst(std::string_view notation) {
    // The whole notation goes out as one queue entry, so the program can find several keys in a
    // single read.
    write_and_wait(key_bytes(notation));
}

void Session::keys(std::string_view notation) {
    // One write per key, each taken by the terminal before the next is queued: C-X C-S makes two
    // writes here and one in burst().
    for (auto& key : parse_keys(notation)) write_and_wait(std::move(key));
}

::testing::AssertionResult Session::keys_paced(std::string_view notation, milliseconds quiet,
                                               milliseconds timeout) {
    auto all = parse_keys(notation);
    for (std::size_t i = 0; i < all.size(); ++i) {
        write_and_wait(all[i]);
        // The next key is held back until the output has been still for the quiet time, so what a
        // key draws can be told from what the next one draws.
        auto r = wait_quiet(quiet, timeout);
        if (!r) return r << "\n(after key " << i + 1 << " of \"" << notation << "\")";
    }
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// Reading the screen and the output.

namespace {

// Code points of up to 7, 11, 16 and more bits take one to four bytes. U+00E9 gives C3 A9 and
// U+2500 gives E2 94 80.
void append_utf8(std::string& s, std::uint32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

Colour colour_of(const VTermColor& c) {
    // Tested first, because a default colour carries this flag beside its ordinary type and would
    // otherwise come out as a palette or rgb colour.
    if (c.type & VTERM_COLOR_DEFAULT_MASK) return Colour::standard_colour();
    if (VTERM_COLOR_IS_INDEXED(&c)) return Colour::palette(c.indexed.idx);
    return {Colour::Kind::rgb, 0, c.rgb.red, c.rgb.green, c.rgb.blue};
}

Cell read_cell(VTermScreen* screen, int r, int c) {
    Cell cell;
    VTermScreenCell vc;
    vterm_screen_get_cell(screen, VTermPos{r, c}, &vc);
    if (vc.chars[0] == 0) {
        // A cell never written to becomes a blank, so that the text after it keeps its column.
        cell.text = " ";
    } else if (vc.chars[0] != static_cast<std::uint32_t>(-1)) {  // -1: right half of a wide one
        // A cell holds a base character and its combining marks, ended by 0 unless the array is
        // full. The right half of a wide character keeps an empty text, so that the character
        // appears once in a row.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i]; ++i)
            append_utf8(cell.text, vc.chars[i]);
    }
    cell.bold = vc.attrs.bold;
    cell.italic = vc.attrs.italic;
    cell.blink = vc.attrs.blink;
    cell.reverse = vc.attrs.reverse;
    cell.strike = vc.attrs.strike;
    cell.underline = vc.attrs.underline;
    cell.fg = colour_of(vc.fg);
    cell.bg = colour_of(vc.bg);
    return cell;
}

}  // namespace

// Makes a full copy, which a test can examine at leisure while the reader goes on changing the
// terminal. The caller holds mu_.
Screen Session::screen_locked() const {
    std::vector<Cell> cells;
    cells.reserve(static_cast<std::size_t>(rows_) * cols_);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) cells.push_back(read_cell(vscreen_, r, c));
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return Screen(rows_, cols_, std::move(cells), Pos{pos.row, pos.col});
}

std::string Session::row(int r, Trim trim) const {
    if (r < 0 || r >= rows_) throw std::out_of_range("no row " + std::to_string(r));
    std::vector<Cell> cells;
    {
        std::lock_guard lock(mu_);
        for (int c = 0; c < cols_; ++c) cells.push_back(read_cell(vscreen_, r, c));
    }
    // The cells of row r are now row 0 of a Screen one row high, which does the trimming; this
    // needs no lock any more.
    return Screen(1, cols_, std::move(cells), {}).row(0, trim);
}

Cell Session::cell(int r, int c) const {
    if (r < 0 || r >= rows_ || c < 0 || c >= cols_)
        throw std::out_of_range("no cell at row " + std::to_string(r) + " col " +
                                std::to_string(c));
    std::lock_guard lock(mu_);
    return read_cell(vscreen_, r, c);
}

// For callers that hold mu_ already. The public dump() locks it, and doing so a second time in the
// same thread would hang.
std::string Session::dump_locked() const {
    std::ostringstream os;
    os << screen_locked().dump() << "program ";
    if (wait_status_)
        os << ExitStatus::from_wait_status(*wait_status_).describe();
    else
        os << "running (pid " << pid_ << ")";
    os << ", " << output_.size() << " bytes of output in " << chunks_ << " chunks";
    if (master_closed_) os << ", terminal hung up";
    os << "\n";
    return os.str();
}

Screen Session::screen() const {
    std::lock_guard lock(mu_);
    return screen_locked();
}

Pos Session::cursor() const {
    std::lock_guard lock(mu_);
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row, pos.col};
}

int Session::clears() const {
    std::lock_guard lock(mu_);
    return clears_;
}

std::string Session::dump() const {
    std::lock_guard lock(mu_);
    return dump_locked();
}

Mark Session::mark() const {
    std::lock_guard lock(mu_);
    // Taken under one lock, so the three counts belong to the same moment and the functions ending
    // in _since agree with each other.
    return {output_.size(), chunks_, clears_, Clock::now()};
}

std::size_t Session::bytes_total() const {
    std::lock_guard lock(mu_);
    return output_.size();
}

std::size_t Session::chunks_total() const {
    std::lock_guard lock(mu_);
    return chunks_;
}

std::string Session::output() const {
    std::lock_guard lock(mu_);
    return output_;
}

std::size_t Session::bytes_since(const Mark& m) const {
    std::lock_guard lock(mu_);
    // min keeps the unsigned subtraction from wrapping when a Mark is ahead of this session: with
    // 10 bytes and a mark at 25 the result is 0.
    return output_.size() - std::min(m.bytes, output_.size());
}

std::size_t Session::chunks_since(const Mark& m) const {
    std::lock_guard lock(mu_);
    return chunks_ - std::min(m.chunks, chunks_);
}

int Session::clears_since(const Mark& m) const {
    std::lock_guard lock(mu_);
    return clears_ - std::min(m.clears, clears_);
}

std::string Session::output_since(const Mark& m) const {
    std::lock_guard lock(mu_);
    // substr throws for a start beyond the end, which min rules out.
    return output_.substr(std::min(m.bytes, output_.size()));
}

Clock::time_point Session::last_output_at() const {
    std::lock_guard lock(mu_);
    return last_output_;
}

// ---------------------------------------------------------------------------------------------
// Waiting.

::testing::AssertionResult Session::wait_core(std::string_view what, milliseconds timeout,
                                              const std::function<bool()>& satisfied) {
    auto deadline = Clock::now() + timeout;
    std::unique_lock lock(mu_);
    for (;;) {
        // Noted before the condition is checked. If output arrives during the check, generation_
        // no longer equals seen, and the wait below returns at once for another look.
        std::uint64_t seen = generation_;
        // The exit alone is not enough, since a process left behind may still write to the
        // terminal; both together mean that no more output will come.
        bool final = wait_status_.has_value() && master_eof_;
        // Checked without the lock: the condition may call any public member.
        lock.unlock();
        bool ok = satisfied();
        lock.lock();
        if (ok) return ::testing::AssertionSuccess();
        // Nothing has changed since final was noted, so the condition has seen the last state and
        // waiting on would be in vain.
        if (final && generation_ == seen)
            return ::testing::AssertionFailure() << "the program ended before " << what << "\n"
                                                 << dump_locked();
        if (!cv_.wait_until(lock, deadline, [&] { return generation_ != seen; }))
            return ::testing::AssertionFailure()
                   << "timed out after " << timeout.count() << " ms waiting for " << what << "\n"
                   << dump_locked();
    }
}

namespace {
std::string in_quotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}
}  // namespace

::testing::AssertionResult Session::wait_until(std::string_view what,
                                               const std::function<bool(const Screen&)>& condition,
                                               milliseconds timeout) {
    return wait_core(what, timeout, [&] { return condition(screen()); });
}

::testing::AssertionResult Session::wait_row(int r, std::string_view text, milliseconds timeout) {
    return wait_core("row " + std::to_string(r) + " to be " + in_quotes(text), timeout,
                     [&] { return row(r) == text; });
}

::testing::AssertionResult Session::wait_row_contains(int r, std::string_view text,
                                                      milliseconds timeout) {
    return wait_core("row " + std::to_string(r) + " to contain " + in_quotes(text), timeout,
                     [&] { return row(r).find(text) != std::string::npos; });
}

::testing::AssertionResult Session::wait_text(std::string_view text, milliseconds timeout) {
    return wait_core("the screen to contain " + in_quotes(text), timeout,
                     [&] { return screen().contains(text); });
}

::testing::AssertionResult Session::wait_output(std::string_view bytes, const Mark& since,
                                                milliseconds timeout) {
    std::string shown;
    // Control and non-ASCII bytes are spelled out for the message, the bell as \x07. As a signed
    // char, a byte from 0x80 up would be negative and print with extra digits.
    for (unsigned char c : bytes) {
        if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            shown += hex;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return wait_core("the output to contain " + in_quotes(shown), timeout, [&] {
        std::lock_guard lock(mu_);
        // The search starts at the mark, so an earlier bell does not count, nor does a sequence
        // that began before the mark. Locking here is possible because wait_core() gives up mu_
        // around the condition.
        return output_.find(bytes, std::min(since.bytes, output_.size())) != std::string::npos;
    });
}

::testing::AssertionResult Session::wait_quiet(milliseconds quiet, milliseconds timeout) {
    auto called = Clock::now();
    auto deadline = called + timeout;
    std::unique_lock lock(mu_);
    for (;;) {
        // No further output can come, so there is no need to sit out the quiet time.
        if (master_eof_) return ::testing::AssertionSuccess();
        // The quiet time starts at the call or at the last output, whichever is later, so silence
        // from before the call does not count. With 50 ms of quiet and output 30 ms after the
        // call, the wait ends at 80 ms.
        auto quiet_until = std::max(called, last_output_) + quiet;
        auto now = Clock::now();
        if (now >= quiet_until) return ::testing::AssertionSuccess();
        if (now >= deadline)
            return ::testing::AssertionFailure()
                   << "timed out after " << timeout.count() << " ms waiting for " << quiet.count()
                   << " ms of quiet output\n"
                   << dump_locked();
        // Wakes for news from the reader or at the nearer of the two times. The loop works
        // everything out again, so a needless wake-up does no harm.
        cv_.wait_until(lock, std::min(quiet_until, deadline));
    }
}

::testing::AssertionResult Session::wait_exit(milliseconds timeout) {
    return wait_core("the program to end", timeout, [&] { return !exit_status().running(); });
}

// ---------------------------------------------------------------------------------------------
// The child.

ExitStatus Session::exit_status() const {
    std::lock_guard lock(mu_);
    return wait_status_ ? ExitStatus::from_wait_status(*wait_status_) : ExitStatus{};
}

bool Session::signal(int sig) {
    std::lock_guard lock(mu_);
    // The reader reaps under the same lock, so the child cannot be reaped, and its pid reused,
    // between this test and the kill.
    if (reaped_ || wait_status_) return false;
    return kill(pid_, sig) == 0;
}

// Asks the reader to close the master and waits until it has. The kernel then hangs up the
// terminal, which sends SIGHUP to the program as the leader of its session. A second call returns
// at once.
void Session::hang_up() {
    std::unique_lock lock(mu_);
    if (master_closed_) return;
    hang_up_requested_ = true;
    lock.unlock();
    wake();
    lock.lock();
    if (!cv_.wait_for(lock, default_timeout, [&] { return master_closed_; }))
        throw std::runtime_error("the reader thread did not close the terminal");
}

termios Session::current_termios() const {
    {
        std::lock_guard lock(mu_);
        // After a hang-up the system may give the same slave name to a new terminal, and its modes
        // would be returned as if they were this one's.
        if (master_closed_) throw std::runtime_error("the terminal has been hung up");
    }
    // The test keeps no slave descriptor, so one is opened for the query and closed on return;
    // left open, it would hide the end of output from the reader.
    Fd slave(open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (slave.get() < 0) throw system_failure("open " + slave_name_);
    termios t;
    if (tcgetattr(slave.get(), &t) < 0) throw system_failure("tcgetattr " + slave_name_);
    return t;
}

}  // namespace wenx::e2e
