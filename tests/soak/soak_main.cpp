// The random-key soak of one program flavour: runs sessions of seeded random
// keys (each in a process of its own, so that every session starts from the
// program's own start-up state and a failing one replays alone), replays a
// session's key log, shortens a failing log, or shows one.
//
//   soak_fw [--keys N] [--session-keys M] [--seed S] [--jobs J] [--log-dir D]
//           [--keep-logs] [--keep-going] [--watchdog SECONDS] [--tolerate TEXT]...
//           [--verbose]
//   soak_fw --replay LOG      run a logged session again, in this process
//   soak_fw --shrink LOG [--out LOG2]   the shortest log found that fails alike
//   soak_fw --show LOG        the log's keys in the editor's key notation
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "display/format.h"
#include "soak_log.h"
#include "soak_session.h"

namespace wenx::soak {
namespace {

namespace fs = std::filesystem;

#if WENX_SOAK_FLAVOUR == 0
// Drives run_session in three ways: run_sessions forks a child per session and collects exit
// statuses and key counts, try_log forks a child to replay a candidate log, and main replays a log
// without forking. A child's fate reaches the parent as its wait status, with a pipe for what the
// status cannot say. Shrinking works on a flat list of keys tagged with their batches, rebuilds a
// log from each candidate and keeps it only if the trial fails with the same kind. The flavour is
// fixed when the program is built, and logs of another flavour are refused.
constexpr Flavour this_flavour = Flavour::fw;
#elif WENX_SOAK_FLAVOUR == 1
constexpr Flavour this_flavour = Flavour::dos;
#else
constexpr Flavour this_flavour = Flavour::pc;
#endif

struct Arguments {
    std::size_t keys = 20000;
    std::size_t session_keys = 20000;
    std::uint64_t seed = 1;
    int jobs = 1;
    std::string log_dir = ".";
    bool keep_logs = false;
    bool keep_going = false;
    int watchdog = 10;
    bool verbose = false;
    // An empty string here means that the option was not given; main and shrink choose what to do
    // by that.
    std::string replay, shrink, show, out;
    std::vector<std::string> tolerated;
};

[[noreturn]] void usage(const char* program) {
    std::fprintf(
        stderr,
        "usage: %s [--keys N] [--session-keys M] [--seed S] [--jobs J] [--log-dir D]\n"
        "          [--keep-logs] [--keep-going] [--watchdog SECONDS] [--tolerate TEXT]...\n"
        "          [--verbose]\n"
        "       %s --replay LOG | --shrink LOG [--out LOG2] | --show LOG\n",
        program, program);
    std::exit(2);
}

// Options are read from left to right, so a repeated one takes its last value, except --tolerate,
// which collects them all.
Arguments parse(int argc, char** argv) {
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the word after the option and moves the loop's own index past it, so that the
        // value is not read as an option next. An option at the end of the line goes to usage,
        // which does not return.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(argv[0]);
            return argv[++i];
        };
        try {
            if (arg == "--keys")
                a.keys = std::stoull(value());
            else if (arg == "--session-keys")
                a.session_keys = std::stoull(value());
            else if (arg == "--seed")
                a.seed = std::stoull(value());
            else if (arg == "--jobs")
                a.jobs = std::max(1, std::stoi(value()));
            else if (arg == "--log-dir")
                a.log_dir = value();
            else if (arg == "--keep-logs")
                a.keep_logs = true;
            else if (arg == "--keep-going")
                a.keep_going = true;
            else if (arg == "--watchdog")
                a.watchdog = std::max(1, std::stoi(value()));
            else if (arg == "--verbose")
                a.verbose = true;
            else if (arg == "--replay")
                a.replay = value();
            else if (arg == "--shrink")
                a.shrink = value();
            else if (arg == "--show")
                a.show = value();
            else if (arg == "--out")
                a.out = value();
            else if (arg == "--tolerate")
                a.tolerated.push_back(value());
            else
                usage(argv[0]);
        } catch (const std::logic_error&) {
            usage(argv[0]);
        }
    }
    // run_sessions divides by this.
    if (a.session_keys == 0) a.session_keys = 1;
    // A session works inside its fence, in a directory of its own.
    a.log_dir = fs::absolute(a.log_dir).string();
    return a;
}

std::string make_scratch_dir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/wenx-soak-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so afterwards pattern is the path of
    // the new directory. The caller has to remove it.
    if (!::mkdtemp(pattern.data())) {
        std::perror("soak: mkdtemp");
        std::exit(1);
    }
    return pattern;
}

// The text is more than a message: run_sessions counts failures by it, and try_log uses it as the
// kind that shrinking compares. Changing the wording is harmless only as long as different ends
// keep different texts.
std::string describe_status(int status) {
    if (WIFSIGNALED(status)) return std::string("crash: ") + strsignal(WTERMSIG(status));
    if (!WIFEXITED(status)) return "ended oddly";
    switch (WEXITSTATUS(status)) {
        case outcome_clean:
            return "clean";
        case outcome_invariant:
            return "broken store invariant";
        case outcome_hang:
            return "hang";
        case outcome_ended:
            return "the editor ended the process";
        case outcome_setup:
            return "set-up failed";
        default:
            return "exit status " + std::to_string(WEXITSTATUS(status)) + " (a sanitizer report?)";
    }
}

// Only a normal exit with outcome_clean passes; a signal or any other exit code is a failure,
// set-up trouble included.
bool failed(int status) {
    return !(WIFEXITED(status) && WEXITSTATUS(status) == outcome_clean);
}

// --- Running sessions. ---

struct Running {
    pid_t pid = 0;
    int session = 0;
    std::string scratch, log;
    int result = -1;  // the read end of the pipe the session tells its end through
};

// What a session that ended cleanly tells: the keys it typed and whether it
// ended early on the store's size.
struct Result {
    long keys = 0;
    bool early = false;
};

Result read_result(int fd) {
    Result r;
    char text[64] = {};
    int early = 0;
    // One byte is left unread so that the zeroed buffer stays terminated for sscanf. "19873 1"
    // gives 19873 keys and an early end; a session that wrote nothing leaves 0 and false.
    if (::read(fd, text, sizeof text - 1) > 0 && std::sscanf(text, "%ld %d", &r.keys, &early) == 2)
        r.early = early != 0;
    return r;
}

int run_sessions(const Arguments& a, const char* program) {
    // Rounds up, so the last session takes the remainder: 50000 keys at 20000 a session make 3
    // sessions of 20000, 20000 and 10000. Zero keys make no session at all.
    int sessions = int((a.keys + a.session_keys - 1) / a.session_keys);
    auto started = std::chrono::steady_clock::now();
    std::vector<Running> running;
    int next = 0, done = 0, failures = 0, ended_early = 0;
    long keys_typed = 0;
    std::map<std::string, int> failure_kinds;
    std::size_t keys_left = a.keys;
    while (done < sessions) {
        // Fills the free job slots. After a first failure without --keep-going nothing new is
        // started, but sessions already running are still waited for and reported.
        while (next < sessions && int(running.size()) < a.jobs && (failures == 0 || a.keep_going)) {
            std::size_t keys = std::min(keys_left, a.session_keys);
            keys_left -= keys;
            Running r;
            r.session = next;
            r.scratch = make_scratch_dir();
            // Flavour, seed and session number make the name, so parallel sessions write to
            // different logs, while running the same seed again in the same directory reuses the
            // names.
            r.log = a.log_dir + "/soak-" + flavour_name(this_flavour) + "-" +
                    std::to_string(a.seed) + "-" + std::to_string(next) + ".log";
            int result_pipe[2];
            if (::pipe2(result_pipe, O_CLOEXEC) != 0) {
                std::perror("soak: pipe");
                std::exit(1);
            }
            // Text still buffered at the fork would be in both processes and could be printed
            // twice.
            std::fflush(nullptr);
            r.pid = ::fork();
            if (r.pid == 0) {
                ::close(result_pipe[0]);
                SessionOptions o;
                o.flavour = this_flavour;
                o.seed = a.seed;
                o.session = r.session;
                o.keys = keys;
                o.scratch = r.scratch;
                o.log_path = r.log;
                o.watchdog_seconds = a.watchdog;
                o.verbose = a.verbose;
                o.tolerated = a.tolerated;
                o.result_fd = result_pipe[1];
                // The child must end inside this call: if it came back, the child would go on with
                // the parent's loop and start sessions itself.
                run_session(o);
            }
            ::close(result_pipe[1]);
            // The parent has given up its write end by now, before any later fork can copy it. So
            // once the session is gone, reading from an empty pipe reports the end instead of
            // waiting.
            r.result = result_pipe[0];
            running.push_back(r);
            ++next;
        }
        // Nothing is running and nothing more may start: this is how the loop ends after a
        // failure, with done still below sessions.
        if (running.empty()) break;
        int status = 0;
        // Takes whichever child ends first, so sessions may be reported out of order; the pid
        // leads back to the record.
        pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) break;
        for (std::size_t i = 0; i < running.size(); ++i) {
            if (running[i].pid != pid) continue;
            // Copied before the erase, which would destroy the element that the rest of the block
            // needs.
            Running r = running[i];
            running.erase(running.begin() + long(i));
            std::error_code ec;
            // The error_code form reports trouble there instead of throwing, so a directory that
            // cannot be removed does not stop the run.
            fs::remove_all(r.scratch, ec);
            ++done;
            Result result = read_result(r.result);
            ::close(r.result);
            keys_typed += result.keys;
            ended_early += result.early ? 1 : 0;
            if (failed(status)) {
                ++failures;
                ++failure_kinds[describe_status(status)];
                std::fprintf(stderr,
                             "soak: %s session %d of seed %llu FAILED (%s)\n"
                             "soak: its keys are in %s\n"
                             "soak: replay with: %s --replay %s\n"
                             "soak: shorten with: %s --shrink %s\n",
                             flavour_name(this_flavour), r.session,
                             static_cast<unsigned long long>(a.seed),
                             describe_status(status).c_str(), r.log.c_str(), program, r.log.c_str(),
                             program, r.log.c_str());
            } else if (!a.keep_logs) {
                fs::remove(r.log, ec);
            }
        }
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr,
                 "soak: %s seed %llu: %ld keys typed in %d sessions (%d ended early on the "
                 "store's size), %d failed, %.1f s\n",
                 flavour_name(this_flavour), static_cast<unsigned long long>(a.seed), keys_typed,
                 done, ended_early, failures, seconds);
    // Grouped by describe_status, so that with --keep-going many failures of one sort make a
    // single line.
    for (const auto& [kind, count] : failure_kinds)
        std::fprintf(stderr, "soak: %d failed: %s\n", count, kind.c_str());
    return failures == 0 ? 0 : 1;
}

// --- Replaying and shortening. ---

bool load(const std::string& path, KeyLog& log) {
    std::string error;
    if (!read_log(path, log, error)) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        return false;
    }
    if (log.flavour != flavour_name(this_flavour)) {
        std::fprintf(stderr, "soak: %s is a log of the %s flavour, not %s\n", path.c_str(),
                     log.flavour.c_str(), flavour_name(this_flavour));
        return false;
    }
    return true;
}

// How a trial ended: its status, and the key after which it failed (from
// the session's FAIL line), or -1 when it did not say.
struct Trial {
    int status = 0;
    long failed_after = -1;
    std::string kind;
};

// Replays a log in a child and finds out how it ended. The child's stderr goes into the pipe, both
// to keep hundreds of trials quiet and to let the parent pick out the FAIL line.
Trial try_log(const KeyLog& log, const Arguments& a) {
    std::string scratch = make_scratch_dir();
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) std::exit(1);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_fds[1], 2);
        SessionOptions o;
        o.flavour = this_flavour;
        o.seed = log.seed;
        o.session = log.session;
        o.replay = &log;
        o.scratch = scratch;
        o.watchdog_seconds = a.watchdog;
        o.tolerated = a.tolerated;
        run_session(o);
    }
    ::close(pipe_fds[1]);
    std::string said;
    char buf[4096];
    // Reads to the end of the pipe before waiting for the child. The other order could hang: a
    // child with much to say would block on a full pipe while the parent waited for it to exit.
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Beyond about 1 MiB the text is thrown away but still read, so that the child can go on
        // writing.
        if (said.size() < (1u << 20)) said.append(buf, std::size_t(n));
    }
    ::close(pipe_fds[0]);
    Trial t;
    ::waitpid(pid, &t.status, 0);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    std::smatch m;
    static const std::regex fail_line("soak: FAIL (\\w+) after key (\\d+)");
    // "soak: FAIL hang after key 412" gives the kind "hang" and failed_after 412. Without such a
    // line, failed_after stays -1 and the kind comes from the exit status below.
    if (std::regex_search(said, m, fail_line)) {
        t.kind = m[1];
        t.failed_after = std::stol(m[2]);
    }
    // A sanitizer's word alone says little, so the status text stands in for it, as it does when
    // the child died without a FAIL line.
    if (t.kind.empty() || t.kind == "sanitizer") t.kind = describe_status(t.status);
    return t;
}

// The log's keys as a flat list, each with the batch it came from.
struct Key {
    int key;
    std::size_t batch;
};
std::vector<Key> flatten(const KeyLog& log) {
    std::vector<Key> keys;
    for (std::size_t b = 0; b < log.batches.size(); ++b)
        for (int k : log.batches[b].keys) keys.push_back({k, b});
    return keys;
}
// Groups the surviving keys into batches again, with the held polls and delay of the batch each
// came from. With batches "a b", "c" and "d", the keys a and d give two batches, "a" and "d". A
// batch with no keys left disappears, its delay with it. Keys must still be in their original
// order, since a new batch starts wherever the index changes.
KeyLog rebuild(const KeyLog& like, const std::vector<Key>& keys) {
    KeyLog log = like;
    log.batches.clear();
    // No batch has this index, so the first key always opens a batch.
    std::size_t current = std::size_t(-1);
    for (const Key& k : keys) {
        if (k.batch != current) {
            Batch b = like.batches[k.batch];
            b.keys.clear();
            log.batches.push_back(b);
            current = k.batch;
        }
        log.batches.back().keys.push_back(k.key);
    }
    return log;
}

int shrink(const Arguments& a) {
    KeyLog log;
    if (!load(a.shrink, log)) return 2;
    Trial first = try_log(log, a);
    if (!failed(first.status)) {
        std::fprintf(stderr, "soak: %s does not fail when replayed\n", a.shrink.c_str());
        return 1;
    }
    std::string kind = first.kind;
    std::fprintf(stderr, "soak: %s fails (%s) after key %ld of %zu\n", a.shrink.c_str(),
                 kind.c_str(), first.failed_after, log.key_count());
    // A candidate counts only if it fails with the kind of the first replay. Otherwise shrinking
    // could wander off to a different failure that happens to need fewer keys.
    auto fails_alike = [&](const KeyLog& candidate, long* after) {
        Trial t = try_log(candidate, a);
        if (!failed(t.status) || t.kind != kind) return false;
        if (after) *after = t.failed_after;
        return true;
    };
    std::vector<Key> keys = flatten(log);
    // The keys after the failing one play no part.
    if (first.failed_after > 0 && std::size_t(first.failed_after) < keys.size()) {
        // failed_after counts keys from 1, so a failure after key 412 keeps the first 412. The cut
        // is tried before it is believed, and the full list stays if it behaves differently.
        std::vector<Key> cut(keys.begin(), keys.begin() + first.failed_after);
        if (fails_alike(rebuild(log, cut), nullptr)) keys = cut;
    }
    // Runs of items are taken out, halving the run until single items, as
    // long as what is left fails alike: whole batches first (which keeps the
    // grouping that raced redisplay), then single keys.
    int trials = 0;
    constexpr int most_trials = 20000;
    // Works on the shared keys in units that the two callbacks define: units_of counts them, and
    // without returns a copy lacking chunk units from position at. A chunk size is used again as
    // long as a pass removes something, and halved when it does not: 10 units that all matter are
    // tried in runs of 5, 2 and 1.
    auto reduce = [&](auto units_of, auto without) {
        for (std::size_t chunk = std::max<std::size_t>(1, units_of(keys) / 2);;) {
            bool removed = false;
            for (std::size_t at = 0; at < units_of(keys) && trials < most_trials;) {
                std::vector<Key> candidate = without(keys, at, chunk);
                ++trials;
                long after = -1;
                // An empty candidate is not tried, so at least one key remains.
                if (!candidate.empty() && fails_alike(rebuild(log, candidate), &after)) {
                    // With keys gone the failure may come sooner, which allows the tail to be cut
                    // at once instead of run by run.
                    if (after > 0 && std::size_t(after) < candidate.size()) {
                        std::vector<Key> cut(candidate.begin(), candidate.begin() + after);
                        ++trials;
                        if (fails_alike(rebuild(log, cut), nullptr)) candidate = cut;
                    }
                    // The position stays put after a removal, because the units that followed have
                    // moved down to it; only a failed attempt steps forward.
                    keys = candidate;
                    removed = true;
                } else {
                    at += chunk;
                }
            }
            if (!removed) {
                if (chunk == 1) break;
                chunk = std::max<std::size_t>(1, chunk / 2);
            }
            if (trials >= most_trials) break;
        }
    };
    // Positions of the first key of each batch still present. It is computed afresh from each
    // list, since every removal shifts them.
    auto batch_starts = [](const std::vector<Key>& ks) {
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < ks.size(); ++i)
            if (i == 0 || ks[i].batch != ks[i - 1].batch) starts.push_back(i);
        return starts;
    };
    // Dropping single keys can make a whole batch needless and the other way round, so both passes
    // repeat until a round shortens nothing. The starting value, one above the size, lets the
    // first round in.
    for (std::size_t before = keys.size() + 1; keys.size() < before && trials < most_trials;) {
        before = keys.size();
        reduce([&](const std::vector<Key>& ks) { return batch_starts(ks).size(); },
               [&](const std::vector<Key>& ks, std::size_t at, std::size_t chunk) {
                   std::vector<std::size_t> starts = batch_starts(ks);
                   std::size_t from = starts[at];
                   // The last run may be short and then reaches to the end. With starts 0, 3 and
                   // 5, taking 1 batch at 1 erases keys 3 and 4, while taking 2 erases everything
                   // from 3 on.
                   std::size_t to = at + chunk < starts.size() ? starts[at + chunk] : ks.size();
                   std::vector<Key> left = ks;
                   left.erase(left.begin() + long(from), left.begin() + long(to));
                   return left;
               });
        reduce([](const std::vector<Key>& ks) { return ks.size(); },
               [](const std::vector<Key>& ks, std::size_t at, std::size_t chunk) {
                   std::vector<Key> left = ks;
                   left.erase(left.begin() + long(at),
                              left.begin() + long(std::min(ks.size(), at + chunk)));
                   return left;
               });
    }
    KeyLog shortest = rebuild(log, keys);
    // Plainer batches where they fail alike: no held polls, no delay.
    for (Batch& b : shortest.batches) {
        // Each value is tried at zero on its own and put back if the failure changes, so what
        // remains in the result matters to it. These trials are not counted against most_trials.
        if (b.held_polls != 0) {
            int saved = b.held_polls;
            b.held_polls = 0;
            if (!fails_alike(shortest, nullptr)) b.held_polls = saved;
        }
        if (b.delay_ms != 0) {
            std::int64_t saved = b.delay_ms;
            b.delay_ms = 0;
            if (!fails_alike(shortest, nullptr)) b.delay_ms = saved;
        }
    }
    std::string out = a.out.empty() ? a.shrink + ".short" : a.out;
    write_log(out, shortest);
    std::fprintf(stderr, "soak: %zu keys in %zu batches fail alike (%s), after %d trials: %s\n",
                 shortest.key_count(), shortest.batches.size(), kind.c_str(), trials, out.c_str());
    return 0;
}

int show(const Arguments& a) {
    KeyLog log;
    if (!load(a.show, log)) return 2;
    std::printf("%s", log_header(log).c_str());
    // Declared outside the loop over batches, because a prefix and its scan code may lie in
    // different batches.
    bool after_prefix = false;
    for (const Batch& b : log.batches) {
        std::printf("[%d %lld]", b.held_polls, static_cast<long long>(b.delay_ms));
        for (int k : b.keys) {
            char name[key_name_size];
            // Comes before the other cases, since the byte after a prefix is a scan code whatever
            // its value: 255 72 shows as "<prefix> <scan 72>".
            if (this_flavour == Flavour::pc && after_prefix) {
                std::snprintf(name, sizeof name, "<scan %d>", k);
            } else if (this_flavour == Flavour::pc && k == 255) {
                std::snprintf(name, sizeof name, "<prefix>");
            } else if (k == ' ') {
                std::snprintf(name, sizeof name, "SPC");
            } else if (k >= 128) {
                std::snprintf(name, sizeof name, "\\x%02x", k);
            } else {
                key_name(k, name);
            }
            // A 255 that was itself a scan code opens no new pair, so 255 255 65 ends with an
            // ordinary key.
            after_prefix = this_flavour == Flavour::pc && !after_prefix && k == 255;
            std::printf(" %s", name);
        }
        std::printf("\n");
    }
    return 0;
}

}  // namespace
}  // namespace wenx::soak

// Of several modes given together, show wins over shrink and shrink over replay. The exit status
// is 2 for bad usage or an unusable log, and 1 when sessions failed or a log to be shortened did
// not fail.
int main(int argc, char** argv) {
    using namespace wenx::soak;
    Arguments a = parse(argc, argv);
    if (!a.show.empty()) return show(a);
    if (!a.shrink.empty()) return shrink(a);
    if (!a.replay.empty()) {
        KeyLog log;
        if (!load(a.replay, log)) return 2;
        SessionOptions o;
        o.flavour = this_flavour;
        o.seed = log.seed;
        o.session = log.session;
        // The session gets a pointer to the local log, which must outlive the run.
        o.replay = &log;
        o.scratch = make_scratch_dir();
        o.watchdog_seconds = a.watchdog;
        o.tolerated = a.tolerated;
        o.verbose = true;
        // Left in place, to look at what the keys did to the files.
        std::fprintf(stderr, "soak: the session's files are in %s\n", o.scratch.c_str());
        // Runs in this process, where a debugger can follow it directly. It has to end the process
        // itself, or the random sessions below would start.
        run_session(o);
    }
    return run_sessions(a, argv[0]);
}
