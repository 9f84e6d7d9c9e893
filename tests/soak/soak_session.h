// One soak session: the whole editor, started as the program starts it, inside
// the platform's fence in a scratch directory of small files, running the real
// command loop on the scripted console while the typist (or a key log) types.
//
// After every key the store's invariants are checked; a watchdog ends the
// session when no key is asked for within a bounded real time.  A session
// runs in a process of its own and ends it: the exit status tells the outcome
// (see Outcome), and a failure is also told on standard error in one line,
//   soak: FAIL <kind> after key <n>: <what>
// so that a caller can find where it failed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "key_generator.h"
#include "soak_log.h"

namespace wenx::soak {

// Exit statuses of a session's process.  A crash ends it by its signal; a
// sanitizer report by the sanitizer's status (1) or SIGABRT.
enum Outcome : int {
    outcome_clean = 0,
    outcome_invariant = 3,  // the store check found a broken invariant
    outcome_hang = 4,       // a command did not return in time
    outcome_ended = 5,      // the editor ended the process itself
    outcome_setup = 6,      // the session could not be set up
};

struct SessionOptions {
    Flavour flavour = Flavour::fw;
    std::uint64_t seed = 1;
    int session = 0;
    std::size_t keys = 20000;        // typed keys, when not replaying
    const KeyLog* replay = nullptr;  // the batches to type instead
    std::string scratch;             // an empty directory for the fence's root
    std::string log_path;            // where the key log goes; empty for none
    int watchdog_seconds = 10;
    bool verbose = false;
    // Broken invariants known and reported elsewhere: a report each of whose
    // lines contains one of these texts is counted, not failed.
    std::vector<std::string> tolerated;
    // Where a clean end is told, as "<keys typed> <1 when it ended early>";
    // -1 for nowhere.
    int result_fd = -1;
};

// Runs the session in this process and ends the process.
[[noreturn]] void run_session(const SessionOptions& options);

}  // namespace wenx::soak
