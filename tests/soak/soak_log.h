// The soak's key log: everything a session typed, in the order and grouping in
// which it reached the console, so that a session replays exactly.
//
// A session's keys arrive in batches.  A batch's keys are typed at once, after
// `delay_ms` of virtual time; the first `held_polls` key-ready tests after
// they are typed still answer "no key", as when keys arrive while the editor is
// busy.  With the editor's state at the start of the session fixed (the same
// scratch files, the same virtual clock), the batches decide everything.
//
// The file is text: a header line, then one line per batch,
//   wenx-soak 1 <flavour> seed <seed> session <n>
//   <held_polls> <delay_ms> <key> <key> ...
// with keys as decimal codes 0 to 255.  Lines may be removed or edited by hand
// (that is how a failing log is shortened); '#' starts a comment line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wenx::soak {

struct Batch {
    int held_polls = 0;
    std::int64_t delay_ms = 0;
    std::vector<int> keys;
};

struct KeyLog {
    std::string flavour;
    std::uint64_t seed = 0;
    int session = 0;
    std::vector<Batch> batches;

    std::size_t key_count() const;
};

std::string log_header(const KeyLog& log);
std::string batch_line(const Batch& batch);
// Reads a log; false with a reason in `error` when the file cannot be read or
// a line is not a header, a comment or a batch.
bool read_log(const std::string& path, KeyLog& log, std::string& error);
bool write_log(const std::string& path, const KeyLog& log);

// A log appended to batch by batch as a session runs, each batch written with
// one write(2), so that whatever ends the process (a crash, a sanitizer, the
// watchdog) finds the keys up to the one that failed on disk.
class LogWriter {
  public:
    LogWriter() = default;
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;
    bool open(const std::string& path, const KeyLog& header);
    void append(const Batch& batch);

  private:
    int fd_ = -1;
};

}  // namespace wenx::soak
