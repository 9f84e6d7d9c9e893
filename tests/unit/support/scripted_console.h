// The scripted console that unit tests link instead of a real one: keys come
// from a queue (each with the virtual time at which it arrives), waits run on
// the platform's virtual clock, and whatever the editor writes to the terminal
// (handle 1) is recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wenx::test {

// Thrown when the editor reads a key that the test never typed.
struct ScriptEnded {};

struct ScriptedKey {
    std::int64_t at_ms;  // virtual clock time at which the key is typed
    int key;
};

class ScriptedConsole {
public:
    // Empties the queue and the recording and sets the virtual clock to a
    // fixed instant (2026-12-27 10:00:00 local time unless given).
    void reset();
    void reset_at(int hour, int minute, int second, int hundredths = 0);

    // Keys typed now, or after a delay on the virtual clock.
    void type(const std::string& keys);
    void type_key(int key);
    void type_after(std::int64_t delay_ms, int key);
    // The next n key-ready tests answer "no key" whatever is queued: keys
    // typed now are noticed only by the (n + 1)-th test, as when they arrive
    // while the editor is busy writing.
    void hold_keys_for_polls(int n) { held_polls_ = n; }

    // Everything written to the terminal since the last take_output().
    std::string take_output();
    const std::string& output() const { return output_; }

    // Keys not read yet.
    std::size_t pending() const { return keys_.size(); }
    int reads_without_keys() const { return reads_without_keys_; }

    // Run before every key read, whether keys are queued or not: a caller
    // that must know when the editor reads the keyboard (a fuzz target) may
    // type a key there or end the program.  Kept across reset().
    void (*before_read)() = nullptr;

    // Like the firmware console: writes to the terminal report no bytes
    // written (they are still recorded).
    bool report_nothing_written = false;

    // For a test that types as the editor goes: `on_empty` runs when the
    // editor waits for a key and none is queued, and may type more; `on_key`
    // runs for every key the console hands out, just before the editor gets
    // it.  Either may throw to end the run (no catcher of the editor takes a
    // foreign exception).  reset() clears both.
    std::function<void()> on_empty;
    std::function<void(int key)> on_key;

    // The console operations' bodies.
    bool key_ready() const;
    int read_key();
    bool wait_key(std::int64_t timeout_ms);
    void record(const void* data, std::size_t n);

private:
    std::vector<ScriptedKey> keys_;
    std::string output_;
    int reads_without_keys_ = 0;
    mutable int held_polls_ = 0;
};

ScriptedConsole& console();

}  // namespace wenx::test
