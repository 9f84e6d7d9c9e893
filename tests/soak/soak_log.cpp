// The soak's key log on disk.
#include "soak_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace wenx::soak {

// Turns key logs into the text form and back, for whole logs and for a running session. log_header
// and batch_line are the one place where lines are composed, and both write_log and LogWriter use
// them, so read_log has a single format to parse. LogWriter must be opened before it is appended
// to, and it holds its descriptor until it is destroyed.
std::size_t KeyLog::key_count() const {
    std::size_t n = 0;
    for (const Batch& b : batches) n += b.keys.size();
    return n;
}

std::string log_header(const KeyLog& log) {
    return "wenx-soak 1 " + log.flavour + " seed " + std::to_string(log.seed) + " session " +
           std::to_string(log.session) + "\n";
}

// Held polls 2, delay 40 and keys 27 and 120 give "2 40 27 120"; a batch without keys is still a
// valid line of two numbers.
std::string batch_line(const Batch& batch) {
    std::string line = std::to_string(batch.held_polls) + " " + std::to_string(batch.delay_ms);
    for (int key : batch.keys) line += " " + std::to_string(key);
    return line + "\n";
}

bool read_log(const std::string& path, KeyLog& log, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // Whatever the caller's log held is dropped first, since batches are appended below.
    log = KeyLog{};
    std::string line;
    bool header = false;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string first;
        // Blank lines are passed over like comments, but still count in the numbers that errors
        // report.
        if (!(words >> first) || first[0] == '#') continue;
        if (first == "wenx-soak") {
            std::string version, seed_word, session_word;
            if (!(words >> version >> log.flavour >> seed_word >> log.seed >> session_word >>
                  log.session) ||
                version != "1") {
                error = path + ":" + std::to_string(number) + ": not a soak log header";
                return false;
            }
            header = true;
            continue;
        }
        Batch batch;
        try {
            // std::stoi throws on a word that is no number or does not fit an int; the catch turns
            // either into an error with its line.
            batch.held_polls = std::stoi(first);
        } catch (...) {
            error = path + ":" + std::to_string(number) + ": not a batch";
            return false;
        }
        if (!(words >> batch.delay_ms)) {
            error = path + ":" + std::to_string(number) + ": a batch without its delay";
            return false;
        }
        for (int key; words >> key;) {
            if (key < 0 || key > 255) {
                error = path + ":" + std::to_string(number) + ": a key out of range";
                return false;
            }
            batch.keys.push_back(key);
        }
        log.batches.push_back(std::move(batch));
    }
    // Reached with an empty file too, which is thereby refused.
    if (!header) {
        error = path + ": no header";
        return false;
    }
    return true;
}

bool write_log(const std::string& path, const KeyLog& log) {
    std::ofstream out(path, std::ios::trunc);
    out << log_header(log);
    for (const Batch& b : log.batches) out << batch_line(b);
    return bool(out);
}

LogWriter::~LogWriter() {
    if (fd_ >= 0) ::close(fd_);
}

bool LogWriter::open(const std::string& path, const KeyLog& header) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
    std::string text = log_header(header);
    return ::write(fd_, text.data(), text.size()) == ssize_t(text.size());
}

void LogWriter::append(const Batch& batch) {
    // Without an open file the batch is dropped, so callers need not check.
    if (fd_ < 0) return;
    std::string text = batch_line(batch);
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        // A signal that came before anything was written only repeats the call; a partial write
        // moves p on, and the loop sends the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= std::size_t(n);
    }
}

}  // namespace wenx::soak
