// DOS process services: running a child synchronously, the switch
// character, the Ctrl-Break state and the environment.
//
// A child sees a clean process: default dispositions for every signal, an
// empty signal mask, the standard handles as the handle table has them and
// nothing else (every other descriptor of the layer is close-on-exec).  The
// terminal is in its saved settings while the child runs; the editor's own
// state (raw mode, foreground group) is put back afterwards whatever the
// child did.
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fence.h"
#include "platform/internal.h"
#include "platform/paths.h"

extern char** environ;

namespace platform {

namespace {

int g_break_checking = 0;  // DOS started with BREAK OFF

// The last component of a DOS name.
const char* last_component(const char* name) {
    const char* last = name;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') last = p + 1;
    return last;
}

bool is_command_interpreter(const char* path) {
    const char* name = last_component(path);
    return fold_equal(name, "COMMAND") || fold_equal(name, "COMMAND.COM") ||
           fold_equal(name, "COMMAND.EXE");
}

// Blocks SIGINT and SIGQUIT from the keyboard ending the editor while it
// waits: in the child's cooked mode they reach the whole foreground group.
struct IgnoreKeyboardSignals {
    struct sigaction old_int {
    }, old_quit{};
    IgnoreKeyboardSignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &old_int);
        sigaction(SIGQUIT, &ignore, &old_quit);
    }
    ~IgnoreKeyboardSignals() {
        sigaction(SIGINT, &old_int, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
    }
};

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

int prepare(SpawnSetup& setup) {
    for (int slot = 0; slot < 3; ++slot) {
        int fd = internal::standard_fd(slot);
        int r = 0;
        if (fd < 0)
            r = posix_spawn_file_actions_addclose(&setup.actions, slot);
        else if (fd != slot)
            r = posix_spawn_file_actions_adddup2(&setup.actions, fd, slot);
        if (r != 0) return r;
    }
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    int r = posix_spawnattr_setsigdefault(&setup.attributes, &all);
    if (r == 0) r = posix_spawnattr_setsigmask(&setup.attributes, &none);
    if (r == 0)
        r = posix_spawnattr_setflags(&setup.attributes,
                                     short(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
    return r;
}

// The first executable file of that name in a directory of PATH, each
// directory a name like any other (so, under the fence, inside the root).
bool find_on_path(const char* name, std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/bin:/usr/bin";
    std::size_t pos = 0;
    for (;;) {
        std::size_t end = dirs.find(':', pos);
        std::string dir = dirs.substr(pos, end == std::string::npos ? end : end - pos);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        std::string native;
        struct stat st;
        if (resolve_path(candidate.c_str(), native) && stat(native.c_str(), &st) == 0 &&
            S_ISREG(st.st_mode) && access(native.c_str(), X_OK) == 0) {
            program = std::move(native);
            return true;
        }
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    internal::fail(ENOENT);
    return false;
}

}  // namespace

int dos_spawn_wait(const char* path, char* const argv[], bool search_path) {
    std::string program;
    bool use_path = false;
    if (is_command_interpreter(path)) {
        const char* shell = std::getenv("SHELL");
        program = shell && *shell ? shell : "/bin/sh";
    } else if (search_path && !std::strchr(path, '/') && !std::strchr(path, '\\') &&
               !std::strchr(path, ':')) {
        if (fence_active()) {
            if (!find_on_path(path, program)) return -1;
        } else {
            program = path;
            use_path = true;
        }
    } else if (!resolve_path(path, program)) {
        return -1;
    }
    if (fence_active() && !internal::fence_allows_program(program)) return -1;

    SpawnSetup setup;
    if (int r = prepare(setup); r != 0) return internal::fail(r);

    IgnoreKeyboardSignals keyboard_signals;
    bool was_raw = internal::terminal_suspend_for_child();
    pid_t child;
    int r = use_path ? posix_spawnp(&child, program.c_str(), &setup.actions, &setup.attributes,
                                    argv, environ)
                     : posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes, argv,
                                   environ);
    int status = 0;
    if (r == 0) {
        while (waitpid(child, &status, 0) < 0) {
            if (errno != EINTR) {
                r = errno;
                break;
            }
        }
    }
    internal::terminal_resume_after_child(was_raw);
    if (r != 0) return internal::fail(r);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return internal::fail(ECHILD);
}

char dos_switch_character() {
    return '-';
}

int dos_get_break_checking() {
    return g_break_checking;
}
void dos_set_break_checking(int on) {
    g_break_checking = on ? 1 : 0;
}

const char* dos_getenv(const char* name) {
    return std::getenv(name);
}

}  // namespace platform
