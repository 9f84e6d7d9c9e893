// e2e_probe: the harness's own full-screen program, whose every byte of output is known, so the
// harness can be proved before any editor draws.
//
// Screen (rows and columns from 0):
//   row 0   "probe RxC", the size the terminal reports
//   row 2   "plain" at 0, "reverse" at 8 (SGR 7), "red" at 18 (SGR 31), "bold" at 24 (SGR 1),
//           "under" at 31 (SGR 4), "on-blue" at 39 (SGR 44)
//   row 4   "key XX": the last key read, in hex; the cursor rests after it (at col 0 before)
//   row 5   "keys XX XX ...": the last 16 bytes read, including those not echoed
//   row 6   "read N": bytes returned by the last read
//   row 7   "tick N" while ticking
//   row 8   "reply ...": the reply to the last query, control characters as ^X
//   row 10- one line per --env NAME ("NAME=value" or "NAME unset"), then "cwd=..." if asked
// Keys: q quits with --exit's status; N writes nothing at all; L clears the screen; P asks for
// the cursor position (after moving to row 8 col 4); D asks for the primary device attributes;
// T starts or stops ticking every 10 ms.  End of input (a hang-up) exits 0.
// The terminal is put in raw mode and given back on q, end of input, SIGTERM and SIGHUP (the
// signals then kill the probe as they would have), unless --no-restore.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

termios saved;
bool have_saved = false;
bool restore = true;

void give_back_terminal() {
    if (have_saved && restore) tcsetattr(0, TCSADRAIN, &saved);
}

extern "C" void on_deadly_signal(int sig) {
    give_back_terminal();
    signal(sig, SIG_DFL);
    raise(sig);  // delivered with the default action once this handler returns
}

void put(std::string_view s) {
    while (!s.empty()) {
        ssize_t n = write(1, s.data(), s.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string at(int row, int col) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

std::string hex(unsigned char c) {
    char buf[4];
    snprintf(buf, sizeof buf, "%02x", c);
    return buf;
}

std::string caret(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F) {
            out += '^';
            out += static_cast<char>(c ^ 0x40);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Reads a query's reply up to its final byte; gives up after 5 s so a silent terminal cannot
// hang the probe.
std::string read_reply(char final) {
    std::string reply;
    while (reply.size() < 64) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) return reply + "(timeout)";
        char c;
        if (read(0, &c, 1) != 1) return reply + "(end)";
        reply += c;
        if (c == final) break;
    }
    return reply;
}

void query(std::string_view request, char final) {
    put(at(8, 4));
    put(request);
    std::string reply = read_reply(final);
    put(at(8, 0) + "reply " + caret(reply) + "\x1b[K");
}

}  // namespace

int main(int argc, char** argv) {
    int exit_status = 0;
    bool ignore_hup = false, show_cwd = false;
    std::vector<std::string> env_names;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--exit" && i + 1 < argc)
            exit_status = atoi(argv[++i]);
        else if (a == "--env" && i + 1 < argc)
            env_names.push_back(argv[++i]);
        else if (a == "--ignore-hup")
            ignore_hup = true;
        else if (a == "--no-restore")
            restore = false;
        else if (a == "--show-cwd")
            show_cwd = true;
        else {
            fprintf(stderr, "e2e_probe: unknown argument %s\n", argv[i]);
            return 2;
        }
    }

    if (tcgetattr(0, &saved) == 0) have_saved = true;
    struct sigaction sa {};
    sa.sa_handler = on_deadly_signal;
    sigaction(SIGTERM, &sa, nullptr);
    if (ignore_hup)
        signal(SIGHUP, SIG_IGN);
    else
        sigaction(SIGHUP, &sa, nullptr);

    termios raw = saved;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~OPOST;
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (have_saved) tcsetattr(0, TCSADRAIN, &raw);

    winsize ws{};
    ioctl(0, TIOCGWINSZ, &ws);
    std::string screen = "\x1b[H\x1b[2J";
    screen += at(0, 0) + "probe " + std::to_string(ws.ws_row) + "x" + std::to_string(ws.ws_col);
    screen += at(2, 0) + "plain";
    screen += at(2, 8) + "\x1b[7mreverse\x1b[m";
    screen += at(2, 18) + "\x1b[31mred\x1b[m";
    screen += at(2, 24) + "\x1b[1mbold\x1b[m";
    screen += at(2, 31) + "\x1b[4munder\x1b[m";
    screen += at(2, 39) + "\x1b[44mon-blue\x1b[m";
    int row = 10;
    for (const auto& name : env_names) {
        const char* value = getenv(name.c_str());
        screen += at(row++, 0) + name + (value ? "=" + std::string(value) : " unset");
    }
    if (show_cwd) {
        char cwd[4096];
        screen += at(row++, 0) + "cwd=" + (getcwd(cwd, sizeof cwd) ? cwd : "?");
    }
    screen += at(4, 0);
    put(screen);

    std::string history;
    bool ticking = false;
    int ticks = 0;
    for (;;) {
        pollfd p{0, POLLIN, 0};
        int ready = poll(&p, 1, ticking ? 10 : -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            put(at(7, 0) + "tick " + std::to_string(++ticks) + "\x1b[K" + at(4, 0));
            continue;
        }
        unsigned char buf[256];
        ssize_t n = read(0, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;  // end of input, or EIO once hung up

        std::string out;
        for (ssize_t i = 0; i < n; ++i) {
            unsigned char c = buf[i];
            history += hex(c) + " ";
            if (history.size() > 16 * 3) history.erase(0, history.size() - 16 * 3);
            if (c == 'q') {
                put(out);
                give_back_terminal();
                return exit_status;
            }
            if (c == 'N') continue;
            if (c == 'L') out += "\x1b[H\x1b[2J";
            if (c == 'T') ticking = !ticking;
            if (c == 'P' || c == 'D') {
                put(out);
                out.clear();
                if (c == 'P')
                    query("\x1b[6n", 'R');
                else
                    query("\x1b[c", 'c');
            }
            out += at(4, 0) + "key " + hex(c) + "\x1b[K";
            out += at(5, 0) + "keys " + history.substr(0, history.size() - 1) + "\x1b[K";
            out += at(6, 0) + "read " + std::to_string(n) + "\x1b[K";
            out += at(4, 6);
        }
        put(out);
    }
    give_back_terminal();
    return 0;
}
