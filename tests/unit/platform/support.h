// Fixtures shared by the platform tests: a temporary directory, file helpers,
// and a child process run on a fresh pseudo-terminal with two pipes to talk
// to it (the child's side never uses gtest; it reports bytes).
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace platform_test {

inline void write_file(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    if (::write(fd, text.data(), text.size()) != ssize_t(text.size())) std::abort();
    ::close(fd);
}

inline std::string read_file(const std::string& path) {
    std::string text;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "<missing>";
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, std::size_t(n));
    ::close(fd);
    return text;
}

inline bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// An environment variable set for one test and put back after it.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_.c_str(), old_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

  private:
    std::string name_, old_;
    bool had_ = false;
};

// A directory of its own under TMPDIR, removed with its contents; the working
// directory is moved into it and back.
class TempDir {
  public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/wenx-platform-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        // The real path, so that names compare equal to what getcwd says.
        char* real = ::realpath(pattern.c_str(), nullptr);
        path_ = real;
        std::free(real);
        char* here = ::getcwd(nullptr, 0);
        saved_cwd_ = here;
        std::free(here);
        if (::chdir(path_.c_str()) != 0) std::abort();
    }
    ~TempDir() {
        if (::chdir(saved_cwd_.c_str()) != 0) std::abort();
        ::nftw(path_.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    static int remove_one(const char* p, const struct stat*, int, FTW*) {
        ::chmod(p, 0700);
        ::remove(p);
        return 0;
    }
    std::string path_;
    std::string saved_cwd_;
};

// Descriptor 0 replaced, for the life of the object, by a pipe nobody writes
// to: the test process then has no input at all, whatever ctest gave it.
class NoInput {
  public:
    NoInput() {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) std::abort();
        saved_ = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
        ::dup2(p[0], 0);
        ::close(p[0]);
        writer_ = p[1];
    }
    ~NoInput() {
        if (saved_ >= 0) {
            ::dup2(saved_, 0);
            ::close(saved_);
        } else {
            ::close(0);
        }
        ::close(writer_);
    }
    NoInput(const NoInput&) = delete;
    NoInput& operator=(const NoInput&) = delete;
    // Makes input ready after all.
    void type(const char* bytes) {
        if (::write(writer_, bytes, std::strlen(bytes)) < 0) std::abort();
    }

  private:
    int saved_ = -1;
    int writer_ = -1;
};

// A child process whose descriptors 0 and 1 are the slave side of a new
// pseudo-terminal (descriptor 2 stays the test's, for diagnostics).  The
// child reports to the parent through `report` and takes orders through
// `order`; both pipes are close-on-exec, so the child's own children do not
// keep them open and the end of the child is seen as the end of `report`.
class PtyChild {
  public:
    struct Options {
        bool controlling_terminal = true;  // the pty is the child's controlling terminal
        bool input_from_pipe = false;      // descriptor 0 is a pipe from the parent instead
    };

    using Body = std::function<void(int report, int order)>;

    explicit PtyChild(const Body& body) : PtyChild(Options{}, body) {}
    PtyChild(Options options, const Body& body) {
        winsize ws{24, 80, 0, 0};
        if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) std::abort();
        ::fcntl(master_, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
        int up[2], down[2], in[2];
        if (::pipe2(up, O_CLOEXEC) != 0 || ::pipe2(down, O_CLOEXEC) != 0 ||
            ::pipe2(in, O_CLOEXEC) != 0)
            std::abort();
        ::tcgetattr(slave_, &initial_);
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ < 0) std::abort();
        if (pid_ == 0) {
            ::setsid();
            if (options.controlling_terminal) ::ioctl(slave_, TIOCSCTTY, 0);
            ::dup2(options.input_from_pipe ? in[0] : slave_, 0);
            ::dup2(slave_, 1);
            // Only the parent may hold these, or hanging up and closing the
            // input would not be seen.
            for (int fd : {master_, slave_, up[0], down[1], in[0], in[1]}) ::close(fd);
            body(up[1], down[0]);
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        ::close(in[0]);
        report_ = up[0];
        order_ = down[1];
        input_ = in[1];
    }
    ~PtyChild() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {master_, slave_, report_, order_, input_})
            if (fd >= 0) ::close(fd);
    }
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    // The slave's settings as they were before the child started.
    const termios& initial() const { return initial_; }
    termios settings() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }
    void set_settings(const termios& t) { ::tcsetattr(slave_, TCSANOW, &t); }

    // The next reported byte; -1 when the child ended or 10 s passed.
    int next_report(int timeout_ms = 10000) {
        pollfd p{report_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return -1;
        unsigned char c;
        return ::read(report_, &c, 1) == 1 ? c : -1;
    }
    void give_order(char c = 'g') {
        if (::write(order_, &c, 1) != 1) std::abort();
    }
    // Types at the terminal.
    void type(const std::string& bytes) {
        if (::write(master_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
    }
    // What the child has written to the terminal within timeout_ms, read
    // until `expect` bytes have come (or the time is up).
    std::string screen_output(std::size_t expect, int timeout_ms = 10000) {
        std::string out;
        while (out.size() < expect) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, timeout_ms) <= 0) break;
            char buf[256];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, std::size_t(n));
        }
        return out;
    }
    bool output_pending() {
        pollfd p{master_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
    void hang_up() {
        ::close(master_);
        master_ = -1;
    }
    void close_input() {
        ::close(input_);
        input_ = -1;
    }
    void signal(int sig) { ::kill(pid_, sig); }

    // Waits (at most 10 s) for the child to end; its raw wait status, or -1.
    int wait() {
        pollfd p{report_, POLLIN, 0};
        for (;;) {
            if (::poll(&p, 1, 10000) <= 0) return -1;
            char c;
            if (::read(report_, &c, 1) <= 0) break;  // stray reports are dropped
        }
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return -1;
        reaped_ = true;
        return status;
    }

  private:
    int master_ = -1, slave_ = -1;
    int report_ = -1, order_ = -1, input_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    termios initial_{};
};

// Child side helpers.
inline void report(int fd, char c) {
    if (::write(fd, &c, 1) != 1) ::_exit(99);
}
inline char await_order(int fd) {
    char c = 0;
    while (::read(fd, &c, 1) < 0 && errno == EINTR) {
    }
    return c;
}

}  // namespace platform_test
