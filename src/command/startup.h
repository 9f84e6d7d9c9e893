// Start-up and exit.
#pragma once

namespace wenx {

// The editor's main: sets every subsystem up in its order, runs the command
// loop and ends through finish.  Never returns.
[[noreturn]] int wenx_main(int argc, char** argv);

}  // namespace wenx
