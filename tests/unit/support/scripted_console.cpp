// The scripted console's bodies of the console operations.
#include "support/scripted_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "display/redisplay.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "terminal/console.h"

namespace wenx::test {

// Stands in for the keyboard and screen: the console operations at the end forward to one shared
// ScriptedConsole, which serves keys from a queue and collects output in a string. Each key
// carries the virtual time at which it is due, and waiting moves the virtual clock forward instead
// of sleeping. A test calls reset, queues keys, runs the editor and then takes the output.
ScriptedConsole& console() {
    static ScriptedConsole instance;
    return instance;
}

void ScriptedConsole::reset() { reset_at(10, 0, 0); }

void ScriptedConsole::reset_at(int hour, int minute, int second, int hundredths) {
    keys_.clear();
    output_.clear();
    report_nothing_written = false;
    on_empty = nullptr;
    on_key = nullptr;
    held_polls_ = 0;
    reads_without_keys_ = 0;
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    // Months count from 0, so 11 is December; tm_isdst of -1 below lets mktime work out daylight
    // saving itself.
    tm.tm_mon = 11;
    tm.tm_mday = 27;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    platform::set_virtual_clock(std::mktime(&tm), hundredths * 10);
}

void ScriptedConsole::type(const std::string& keys) {
    for (unsigned char c : keys) type_key(c);
}

void ScriptedConsole::type_key(int key) { keys_.push_back({platform::clock_ms(), key & 0xFF}); }

void ScriptedConsole::type_after(std::int64_t delay_ms, int key) {
    ScriptedKey k{platform::clock_ms() + delay_ms, key & 0xFF};
    // upper_bound places a key behind those due at the same moment, so equal times keep the order
    // of the calls.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), k,
                               [](const ScriptedKey& a, const ScriptedKey& b) { return a.at_ms < b.at_ms; });
    keys_.insert(at, k);
}

std::string ScriptedConsole::take_output() {
    std::string out;
    out.swap(output_);
    return out;
}

bool ScriptedConsole::key_ready() const {
    // Each held poll answers no and uses itself up, even when a key is already due.
    if (held_polls_ > 0) {
        --held_polls_;
        return false;
    }
    return !keys_.empty() && keys_.front().at_ms <= platform::clock_ms();
}

int ScriptedConsole::read_key() {
    if (before_read) before_read();
    if (keys_.empty()) {
        // A test that lets the editor wait for a key it never typed: fail it
        // and end the editor's loops (no catcher of the editor takes this).
        ++reads_without_keys_;
        ADD_FAILURE() << "the editor read a key but none was scripted";
        throw ScriptEnded{};
    }
    std::int64_t now = platform::clock_ms();
    if (keys_.front().at_ms > now) platform::advance_virtual_clock(keys_.front().at_ms - now);
    int key = keys_.front().key;
    // The key leaves the queue before on_key runs, so the hook sees only the keys still to come.
    keys_.erase(keys_.begin());
    if (on_key) on_key(key);
    return key;
}

bool ScriptedConsole::wait_key(std::int64_t timeout_ms) {
    if (key_ready()) return true;
    std::int64_t now = platform::clock_ms();
    // A negative timeout waits for the next key however late. With a key due in 300 ms and a
    // timeout of 200, the clock moves 200 and the answer is false.
    if (!keys_.empty() && (timeout_ms < 0 || keys_.front().at_ms <= now + timeout_ms)) {
        platform::advance_virtual_clock(keys_.front().at_ms - now);
        return true;
    }
    if (timeout_ms > 0) platform::advance_virtual_clock(timeout_ms);
    return false;
}

void ScriptedConsole::record(const void* data, std::size_t n) {
    output_.append(static_cast<const char*>(data), n);
}

}  // namespace wenx::test

namespace wenx {

int console_key_ready() {
    // During an idle redisplay queued keys are reported as not ready.
    if (idle_redisplay_active) return 0;
    return test::console().key_ready() ? 1 : 0;
}

int console_read_key() {
    if (test::console().pending() == 0 && test::console().on_empty) test::console().on_empty();
    while (!console_key_ready()) {
        console_idle();
        if (!console_key_ready()) console_wait_key(-1);
        // With no key left the wait returns at once and the loop would spin forever; leaving it
        // lets read_key record the failure and throw.
        if (test::console().pending() == 0) break;
    }
    return test::console().read_key();
}

bool console_wait_key(std::int64_t timeout_ms) { return test::console().wait_key(timeout_ms); }

#if WENX_PC
int idle_redisplay_active = 0;

void console_idle() {}
#else
// Everything written is recorded at once.
void console_flush_output() {}

int console_write(int handle, const void* data, std::size_t n) {
    if (handle != 1) return platform::dos_write(handle, data, n);
    test::console().record(data, n);
    // The bytes are recorded even when 0 is reported, so a test can still check the output.
    return test::console().report_nothing_written ? 0 : static_cast<int>(n);
}
#endif

}  // namespace wenx
