// Commands that stand for whatever a user may run where the editor runs
// commands in the middle of another: at any key of a question (bound to a
// spare key) and in the auto-execute entries run whenever a buffer gets a
// file name.  The probe kills buffers; the real window commands, bound the
// same way, delete and split windows.  Bindings and entries are undone when
// their holders go.
#pragma once

#include <string>
#include <vector>

#include "command/command_table.h"

namespace wenx::test {

// The buffers the probes act on, by exact name ("" for the current buffer),
// and how many more times a probe acts (each run takes one; 0 leaves it
// idle), for as long as it lives.
class ProbeTargets {
  public:
    explicit ProbeTargets(std::vector<std::string> buffers, int shots = 1);
    ~ProbeTargets();
    ProbeTargets(const ProbeTargets&) = delete;
    ProbeTargets& operator=(const ProbeTargets&) = delete;
};

// kill_buffer of each probe buffer that exists.
extern const CommandEntry kill_probe;

// The key the probes are bound to: ^^, quoted-insert by default, which the
// tests that bind it never need.
inline constexpr int probe_key = 30;
inline const std::string probe_key_text(1, static_cast<char>(probe_key));

// Binds a key of the main keymap for as long as it lives.
class BoundKey {
  public:
    BoundKey(int key, const Record* record);
    ~BoundKey();
    BoundKey(const BoundKey&) = delete;
    BoundKey& operator=(const BoundKey&) = delete;

  private:
    int key_;
    const Record* saved_;
};

// An auto-execute entry for the record, with the pattern (null for every
// name), for as long as it lives; it empties the table when it goes.
class AutoExecuteFor {
  public:
    explicit AutoExecuteFor(const Record* record, const char* pattern = nullptr);
    ~AutoExecuteFor();
    AutoExecuteFor(const AutoExecuteFor&) = delete;
    AutoExecuteFor& operator=(const AutoExecuteFor&) = delete;
};

// The command of that name; for binding the real commands.
const Record* command_named(const char* name);

}  // namespace wenx::test
