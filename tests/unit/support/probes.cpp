// The probe commands and their bindings.
#include "support/probes.h"

#include <gtest/gtest.h>

#include <utility>

#include "command/auto_execute.h"
#include "store/buffer.h"
#include "store/memory.h"
#include "store/text.h"

namespace wenx::test {

namespace {

// Keeps the probes' targets and remaining shots in file-wide variables, which ProbeTargets fills
// and its destructor clears, so one holder at a time makes sense. A bound key or an auto-execute
// entry leads to kill_probe, whose body looks the buffers up afresh by name at each run.
std::vector<std::string> probe_buffers;
int probe_shots = 0;

// Runs the action on each probe buffer that exists, while shots are left.
void on_probe_buffers(void (*action)(Buffer*)) {
    if (probe_shots <= 0) return;
    // The shot is taken before the action, so a probe set off again from within it finds one
    // fewer.
    --probe_shots;
    for (const std::string& name : probe_buffers) {
        Buffer* b = name.empty() ? current_buffer : find_buffer_by_exact_name(name.c_str());
        if (b) action(b);
    }
}

void kill_probe_body() {
    on_probe_buffers([](Buffer* b) { kill_buffer(b); });
}

void clear_table() {
    for (int i = 0; i < auto_execute_count; ++i) {
        checked_free(auto_execute_table[i].pattern);
        auto_execute_table[i] = AutoExecuteEntry{};
    }
    auto_execute_count = 0;
}

}  // namespace

const CommandEntry kill_probe{{record_command, "kill-probe"}, kill_probe_body};

ProbeTargets::ProbeTargets(std::vector<std::string> buffers, int shots) {
    probe_buffers = std::move(buffers);
    probe_shots = shots;
}

ProbeTargets::~ProbeTargets() {
    probe_buffers.clear();
    probe_shots = 0;
}

// saved_ is read before the body overwrites the slot. Two holders of the same key must go in
// reverse order to restore the first binding.
BoundKey::BoundKey(int key, const Record* record) : key_(key), saved_(main_keymap[key]) {
    main_keymap[key] = record;
}

BoundKey::~BoundKey() {
    main_keymap[key_] = saved_;
}

AutoExecuteFor::AutoExecuteFor(const Record* record, const char* pattern) {
    AutoExecuteEntry& entry = auto_execute_table[auto_execute_count++];
    entry.pattern = pattern ? copy_string(pattern) : nullptr;
    entry.record = record;
}

AutoExecuteFor::~AutoExecuteFor() {
    clear_table();
}

const Record* command_named(const char* name) {
    const Record* record = find_command_by_name(name);
    EXPECT_NE(record, nullptr) << name;
    return record;
}

}  // namespace wenx::test
