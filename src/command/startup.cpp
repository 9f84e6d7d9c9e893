// Start-up and exit.  main sets every subsystem up in one fixed order, takes
// settings from the environment, reads the init files, takes the console over
// and enters the command loop; finish gives the console back and ends the
// process.  From the taking of the console to finish the terminal is in raw
// (binary) mode and SIGINT is ignored, except while pause-wenx runs a shell.
#include "command/startup.h"

#include <csignal>
#include <cstring>

#include "command/auto_execute.h"
#include "command/command_loop.h"
#include "command/command_procs.h"
#include "command/command_table.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/macros.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "command/variables.h"
#include "display/message.h"
#include "display/paging.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "display/window_commands.h"
#include "files/buffer_files.h"
#include "files/paths.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "search/tags.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/point.h"
#include "store/stream.h"
#include "store/text.h"
#include "terminal/console.h"
#include "terminal/screen.h"

namespace wenx {

// wenx_main fills both before its try block, so they hold the arguments exactly as main got them
// from then on.
int saved_argc = 0;
char** saved_argv = nullptr;
int console_binary_mode = 0;
const char* home_directory = "/";
int home_directory_length = 1;
const char* const version_string = "4.8c";
char command_doc_file[path_storage_size] = "c:/unix/cmds.doc";
char shell[path_storage_size] = "command";
// Only the second character is fixed: wenx_main overwrites the first with the system's switch
// character, so "-c" becomes "/c" where that character is '/'.
char shell_flags[16] = "-c";
int hardware_tabs = 0;

namespace {

unsigned char saved_break_state = 0;
bool break_state_saved = false;
// Handed to open_terminal_output just before the console is taken over. It has static storage
// because output goes through it until the process ends.
unsigned char terminal_output_buffer[512];


[[noreturn]] void fatal_start_up_error() {
    terminal_printf("\rAck! I can't deal with error \"%s\" now.\n\r", message_buffer);
    finish(1);
}

}  // namespace

// Storage is written only after the length test, so a refused value leaves the default intact. The
// terminator needs a byte too: a 16-byte storage takes at most 15 characters.
bool take_environment(const char* name, char* storage, std::size_t size) {
    const char* value = platform::dos_getenv(name);
    if (!value || !*value) return false;
    if (std::strlen(value) >= size) return false;
    std::memcpy(storage, value, std::strlen(value) + 1);
    return true;
}

void reset_console_output() {
    if constexpr (!pc_build) platform::dos_set_binary(1, true);
    hardware_tabs = 0;
}

// A request for text mode does nothing until binary mode has been set once, so finish may call
// this after an early failure without touching the handle. console_binary_mode is never cleared
// again: it records that a switch has happened, not the present mode.
void set_console_output_mode(int binary) {
    if (!console_binary_mode && !binary) return;
    if constexpr (!pc_build) platform::dos_set_binary(1, binary != 0);
    console_binary_mode = 1;
}

// Goes through text mode and back to binary, which makes a changed console setting take effect.
// Before the first switch to binary there is nothing to reapply, so settings read from an init
// file at start-up stop at the test.
void reapply_console_mode() {
    if (!console_binary_mode) return;
    set_console_output_mode(0);
    reset_console_output();
    set_console_output_mode(1);
}

// The state found is saved on each call, so every call needs a break_checking_restore before the
// next one; a second call in a row would save the "off" set by the first.
void break_checking_off() {
    saved_break_state = static_cast<unsigned char>(platform::dos_get_break_checking());
    break_state_saved = true;
    platform::dos_set_break_checking(0);
}

void break_checking_restore() {
    // Only a state that was saved is put back.
    if (break_state_saved) platform::dos_set_break_checking(saved_break_state);
}

// One terminal line is kept back for the message line: 25 lines give 24 window rows.
void set_window_rows() { window_rows = terminal_lines - 1; }

// Returns the slot in argv rather than the text, so that the caller can read the option's value
// from the next slot. The scan relies on argv ending with a null pointer.
char** find_argument(char** argv, const char* text) {
    for (; *argv; ++argv)
        if (std::strcmp(*argv, text) == 0) return argv;
    return nullptr;
}

void finish(int code) {
    // An error that escaped here would skip the removal of the temporary file and the restoring of
    // break checking, so it is swallowed.
    try {
        set_console_output_mode(0);
        terminal_stop("");
        flush_terminal();
    } catch (...) {
        // Leaving goes on whatever the screen does.
    }
    close_tmp_file();
    break_checking_restore();
    platform::platform_exit(code);
}

void cmd_version() { message("Wenx (%s)", version_string); }

void cmd_pause_wenx() {
    // The editor keeps ignoring SIGINT; the child gets the default back from
    // its spawn.
    terminal_stop("");
    // The shell runs with the user's own break setting; break_checking_off below saves it afresh,
    // so a change made meanwhile is what finish puts back.
    break_checking_restore();
    const char* argv[] = {base_name(shell), nullptr};
    int status = platform::dos_spawn_wait(shell, const_cast<char* const*>(argv), false);
    if (status < 0) set_message("[Spawn failed]");
    terminal_start();
    cmd_clear_and_redraw();
    break_checking_off();
    // The working directory is read again because it may have changed while the shell ran.
    get_cwd();
}

void process_command_line(int argc, char** argv) {
    int target_line = 0;
    int windows_left = 1;
    cmd_version();
    // One argument, or an option and the argument it takes (i moves past it).
    auto take_argument = [&](int& i) {
        char* arg = argv[i];
        if (arg[0] == '-' || arg[0] == '+') {
            char option = arg[1];
            if (option == '\0') {
                target_line = -1;
            } else if (option >= '0' && option <= '9') {
                int n = 0;
                parse_wide_number(arg + 1, 10, 0, &n);
                target_line = n - 1;  // +0: -1, the last line
            } else if (option == 'd') {
                ++i;
            } else if (option == 'p') {
                if (i + 1 < argc) {
                    Buffer* b = find_file_buffer(current_window, argv[++i], 0);
                    switch_to_buffer(b);
                    cmd_parse_errors();
                    windows_left = 0;
                }
            } else if (option == 't') {
                if (i + 1 < argc) find_tag(argv[++i], 1);
            } else if (option == 'w') {
                if (arg[2] == '\0') {
                    windows_left += 1;
                } else {
                    int n = 0;
                    parse_number(arg + 2, 10, 0, &n);
                    windows_left += n - 1;
                }
                split_window(current_window, windows_left - 1);
            }
            return;
        }
        bool visit = windows_left > 0 || target_line != 0;
        for (char* p = arg; *p; ++p)
            if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
        add_minibuf_history(arg, visit ? 1 : 0);
        // A file that becomes current is shown in the current window, also
        // once the windows that take a file are used up: typing goes where
        // the screen shows.
        Buffer* b = find_file_buffer(visit ? current_window : nullptr, arg, visit ? 1 : 0);
        if (visit) {
            set_previous_buffer(current_buffer);
            switch_to_buffer(b);
            if (target_line >= 0)
                set_point(next_line(current_buffer->first_line, target_line), 0);
            else
                set_point(current_buffer->last_line, 0);
            if (windows_left > 1) cmd_next_window();
            if (windows_left != 0) --windows_left;
        }
        target_line = 0;
    };
    for (int i = 1; i < argc; ++i) {
        // A file's visit is complete before a failing auto-execute entry
        // stops the command line.
        DeferredAutoExecuteFailure deferred;
        take_argument(i);
        deferred.raise_kept();
    }
}

int wenx_main(int argc, char** argv) {
    platform::platform_init();
    install_default_bindings();
    message_sticky = 0;
    saved_argc = argc;
    saved_argv = argv;
    try {
        if (take_environment("TMP", tmp_file_pathname, sizeof tmp_file_pathname)) {
            std::size_t n = std::strlen(tmp_file_pathname);
            if (n > 0 && (tmp_file_pathname[n - 1] == '/' || tmp_file_pathname[n - 1] == '\\'))
                tmp_file_pathname[n - 1] = '\0';
        }
        shell_flags[0] = platform::dos_switch_character();
        terminal_setup();
        if (platform::dos_getenv("METAKEY")) meta_key = 1;
        set_window_rows();
        compute_motion_costs();
        init_block_cache();
        take_environment("COMSPEC", shell, sizeof shell);
        take_environment("DESCRIBE", command_doc_file, sizeof command_doc_file);
        make_screen();
        init_keyboard_macro();
        make_first_window();
        switch_to_buffer(find_or_create_buffer(current_window, "Main"));
        char** d = find_argument(argv, "-d");
        if (d && d[1] && d[1][0] == '/') {
            char directory[path_storage_size];
            canonical_path(d[1], directory);
            set_cwd(directory);
        } else {
            get_cwd();
        }
        const char* home = platform::dos_getenv("HOME");
        home_directory = home ? canonical_copy(home) : "/";
        home_directory_length = static_cast<int>(std::strlen(home_directory));
        // The keyboard is read raw from before the init files on: a line
        // that lists (list-buffers, describe-bindings) waits at "--more--"
        // for a key, which must come unechoed and without a line end.  The
        // console output is switched as before, once the files are read.
        platform::dos_set_binary(0, true);
        const char* rc = platform::dos_getenv("WENXRC");
        if (rc && *rc) read_init_file(rc);
        read_init_file(default_init_file);
        reset_console_output();
        open_terminal_output(terminal_output_buffer);
        std::signal(SIGINT, SIG_IGN);
        break_checking_off();
        terminal_start();
        clear_screen(1);
        flush_terminal();
        cmd_redraw_display();
        command_loop(0);
    } catch (...) {
        unwind_code_of(std::current_exception());
        fatal_start_up_error();
    }
    finish(0);
}

}  // namespace wenx
