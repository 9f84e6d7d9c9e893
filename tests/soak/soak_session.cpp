// One soak session in a process of its own.
#include "display/paging.h"
#include "files/buffer_files.h"
#include "soak_session.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "command/command_loop.h"
#include "command/command_procs.h"
#include "command/command_table.h"
#include "command/init_file.h"
#include "command/macros.h"
#include "command/prompt.h"
#include "command/startup.h"
#include "display/message.h"
#include "display/typeout.h"
#include "display/window.h"
#include "edit/kill_ring.h"
#include "files/paths.h"
#include "platform/directory.h"
#include "platform/fence.h"
#include "platform/process.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/line_pool.h"
#include "store/stream.h"
#include "store/text.h"
#include "support/scripted_console.h"
#include "support/store_check.h"
#include "terminal/console.h"
#include "terminal/screen.h"
#if WENX_PC
#include "pc/pc_key_names.h"
#include "pc/pc_video.h"
#include "platform/bios.h"
#else
#include "support/termcap_session.h"
#endif

extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));
extern "C" void __sanitizer_set_death_callback(void (*)()) __attribute__((weak));

namespace wenx::soak {

namespace {

// Thrown from the console when the session has typed all it will; it passes
// every catcher of the editor.
struct SessionEnd {};

// What the signal handlers and the exit hook report; plain storage.
volatile sig_atomic_t keys_done = 0;
volatile sig_atomic_t session_running = 0;
int watchdog_seconds = 10;

int result_fd = -1;

// Async-signal-safe writing of a text and a number.
void say_to(int fd, const char* text) {
    ssize_t ignored = ::write(fd, text, std::strlen(text));
    (void)ignored;
}
void say(const char* text) {
    say_to(2, text);
}
void say_number_to(int fd, long n) {
    char digits[24];
    int i = sizeof digits;
    digits[--i] = '\0';
    if (n == 0) digits[--i] = '0';
    for (; n > 0 && i > 0; n /= 10) digits[--i] = char('0' + n % 10);
    say_to(fd, digits + i);
}
void say_number(long n) {
    say_number_to(2, n);
}

// "<keys typed> <1 when the session ended early>", for whoever started it.
void tell_result(bool early) {
    if (result_fd < 0) return;
    say_number_to(result_fd, keys_done);
    say_to(result_fd, early ? " 1\n" : " 0\n");
}

void say_failure(const char* kind, const char* what) {
    tell_result(false);
    say("soak: FAIL ");
    say(kind);
    say(" after key ");
    say_number(keys_done);
    say(": ");
    say(what);
    say("\n");
}

void print_backtrace() {
    if (__sanitizer_print_stack_trace) {
        __sanitizer_print_stack_trace();
        return;
    }
    void* frames[64];
    int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, 2);
}

// A session whose buffers have grown past this many line records ends there,
// cleanly: the check after every key walks them all, and a macro that kills
// and yanks the buffer twice over, run a few times, makes millions of lines
// that only slow everything down.
constexpr int most_line_records = 15000;

int line_records() {
    int n = 0;
    for (const LineChunk* c = line_chunk_list; c; c = c->next) n += c->count;
    return n;
}

// A macro at work hands its keys out without the console: while the running
// macros move on between two ticks, the watchdog waits longer, up to a
// bound.  (A macro that runs itself may take a while before it reaches the
// stack's limit; nothing may take for ever.)
constexpr int macro_ticks_allowed = 30;
volatile sig_atomic_t macro_ticks = 0;
const MacroFrame* last_frame = nullptr;
int last_offset = -1;
int last_count = 0;

bool macros_moved_on() {
    const MacroFrame* frame = macro_stack;
    if (!frame) return false;
    bool moved = frame != last_frame || frame->offset != last_offset || frame->count != last_count;
    last_frame = frame;
    last_offset = frame->offset;
    last_count = frame->count;
    return moved;
}

void arm_watchdog();

extern "C" void on_watchdog(int) {
    if (line_records() > most_line_records) {
        say("soak: the session ends early: its buffers grew past the bound while a command ran\n");
        tell_result(true);
        _exit(outcome_clean);
    }
    if (macros_moved_on() && macro_ticks < macro_ticks_allowed) {
        macro_ticks = macro_ticks + 1;
        arm_watchdog();
        return;
    }
    say_failure("hang", "no key was asked for within the watchdog's time");
    print_backtrace();
    _exit(outcome_hang);
}

extern "C" void on_crash(int sig) {
    say_failure("crash", strsignal(sig));
    print_backtrace();
    signal(sig, SIG_DFL);
    raise(sig);
}

void on_sanitizer_death() {
    say_failure("sanitizer", "see the report above");
}

void on_exit_during_session() {
    if (session_running) {
        say_failure("ended", "the editor ended the process");
        _exit(outcome_ended);
    }
}

void arm_watchdog() {
    itimerval t{};
    t.it_value.tv_sec = watchdog_seconds;
    setitimer(ITIMER_REAL, &t, nullptr);
}

void install_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_watchdog;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, nullptr);
    // A crash is reported with where the session was; a sanitizer's own
    // handler is left alone, and its report is followed by ours.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL &&
            !(old.sa_flags & SA_SIGINFO)) {
            struct sigaction crash {};
            crash.sa_handler = on_crash;
            sigemptyset(&crash.sa_mask);
            sigaction(sig, &crash, nullptr);
        }
    }
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(on_sanitizer_death);
    std::atexit(on_exit_during_session);
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string numbered_lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

const char* const c_program =
    "/* A small program to edit. */\n"
    "#include <stdio.h>\n"
    "\n"
    "struct point {\n"
    "    int x, y;\n"
    "};\n"
    "\n"
    "static int add(int a, int b) { return a + b; }\n"
    "\n"
    "int main(int argc, char **argv)\n"
    "{\n"
    "    struct point p = {1, 2};\n"
    "    int i;\n"
    "    for (i = 0; i < argc; i++) {\n"
    "        if (argv[i][0] == '-')\n"
    "            printf(\"option %s\\n\", argv[i]);\n"
    "        else {\n"
    "            /* a comment that runs on and on across the line and past the margin of the "
    "window */\n"
    "            p.x = add(p.x, i);\n"
    "        }\n"
    "    }\n"
    "    switch (p.x) {\n"
    "    case 0: return 1;\n"
    "    default: break;\n"
    "    }\n"
    "    return (p.x + p.y) * [0];\n"
    "}\n";

const char* const lisp_program =
    ";; A little Lisp.\n"
    "(defun fact (n)\n"
    "  (if (<= n 1)\n"
    "      1\n"
    "    (* n (fact (- n 1)))))\n"
    "\n"
    "(defun walk (tree)\n"
    "  (cond ((null tree) nil)\n"
    "        ((atom tree) (list tree))\n"
    "        (t (append (walk (car tree))\n"
    "                   (walk (cdr tree))))))\n"
    "\n"
    "(setq x '(a (b c) \"str)ing\" #\\( d))\n";

const char* const notes_text =
    "A paragraph of plain text, with sentences.  It runs over a few lines so\n"
    "that filling has something to do.  Here is another sentence!  And a\n"
    "question?\n"
    "\n"
    "   An indented paragraph starts here and goes on for a while, long enough to be filled "
    "again and again by the fill commands when the margin is set narrow.\n"
    "\n"
    "\n"
    "Short.\n"
    "\tTabbed\tline\twith\ttabs.\n"
    "Trailing blanks    \n"
    "Last line without an end";

const char* const init_file =
    "# The soak's init file.\n"
    "auto-execute-command c-mode .*\\.c$\n"
    "auto-execute-command lisp-mode .*\\.l$\n"
    "auto-execute-command text-mode .*\\.txt$\n"
    "set right-margin 60\n"
    "if c:/bin/quick-exit\n"
    "set shell c:/bin/quick-exit\n"
    "else\n"
    "set shell c:/bin/missing\n"
    "endif\n";

// The fence's root: the files the keys edit, and what the editor may reach.
void make_scratch(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    for (const char* d : {"work", "work/sub", "tmp", ".store", "home", "bin", "unix"})
        fs::create_directories(root / d);
    write_file(root / "work/lines.txt", numbered_lines(100));
    write_file(root / "work/prog.c", c_program);
    write_file(root / "work/lisp.l", lisp_program);
    write_file(root / "work/notes.txt", notes_text);
    write_file(root / "work/errs.txt",
               "prog.c:12: warning: unused\n\"prog.c\", line 3: error\nlines.txt:50: here\n");
    write_file(root / "work/Makefile", "all:\n\tcc prog.c\n");
    write_file(root / "work/long.txt", "short\n" + std::string(600, 'x') + "\nafter\n");
    write_file(root / "work/sub/a.txt", "in the sub directory\n");
    write_file(root / "work/wenx.rc", init_file);
    fs::copy_file(WENX_FIXTURES_DIR "/tags/tags", root / "work/tags");
    fs::copy_file(WENX_FIXTURES_DIR "/tags/defs.c", root / "work/defs.c");
    fs::copy_file(WENX_FIXTURES_DIR "/cmds.doc", root / "unix/cmds.doc");
    fs::copy_file(WENX_SOAK_CHILD_PROGRAM, root / "bin/quick-exit");
    fs::permissions(root / "bin/quick-exit", fs::perms(0755));
}

// The terminal as the program's terminal_setup leaves it, on the scripted
// console: the test terminal of the termcap programs, the PC display.
void set_up_screen() {
#if WENX_PC
    platform::bios_power_on();
    pc_video_setup();
    terminal_columns = pc_video_get_columns();
    terminal_lines = pc_video_count_rows();
    standout_glitch = 0;
    can_scroll = 1;
    make_screen();
#else
    test::start_termcap_terminal("wenx-ansi");
#endif
}

unsigned char terminal_output_buffer[512];

// The start-up of the program's main, in its order, on the scripted console.
void start_editor(char** argv, int argc) {
    install_default_bindings();
    message_sticky = 0;
    saved_argc = argc;
    saved_argv = argv;
    // The line store's file has a name of chance: it goes where no name the
    // typist types reaches, so that what a session sees (a directory's
    // listing, a completion) is the same each time it runs.
    copy_string_n(tmp_file_pathname, "c:/.store", path_storage_size - 1);
    shell_flags[0] = platform::dos_switch_character();
    set_up_screen();
    set_window_rows();
    init_block_cache();
    init_keyboard_macro();
    make_first_window();
    switch_to_buffer(find_or_create_buffer(current_window, "Main"));
    get_cwd();
    home_directory = canonical_copy("c:/home");
    home_directory_length = static_cast<int>(std::strlen(home_directory));
    read_init_file(default_init_file);
    reset_console_output();
    open_terminal_output(terminal_output_buffer);
    break_checking_off();
    terminal_start();
    clear_screen(1);
    flush_terminal();
    cmd_redraw_display();
}

test::StoreCheck store_check_options() {
    test::StoreCheck check;
    for (Line* slot : kill_ring)
        if (slot) check.detached.push_back(slot);
    return check;
}

const std::vector<std::string>* tolerated = nullptr;
long tolerated_breaks = 0;

bool is_tolerated(const std::string& broken) {
    if (!tolerated || tolerated->empty()) return false;
    std::size_t start = 0;
    while (start < broken.size()) {
        std::size_t end = broken.find('\n', start);
        if (end == std::string::npos) end = broken.size();
        std::string line = broken.substr(start, end - start);
        bool known = false;
        for (const std::string& text : *tolerated)
            known = known || line.find(text) != std::string::npos;
        if (!known) return false;
        start = end + 1;
    }
    return true;
}

void check_the_store() {
    std::string broken = test::check_store(store_check_options());
    if (broken.empty()) return;
    if (is_tolerated(broken)) {
        ++tolerated_breaks;
        return;
    }
    say_failure("invariant", "the store check found:");
    say(broken.c_str());
    _exit(outcome_invariant);
}

EditorView editor_view() {
    EditorView view;
    view.prompt = prompt_active != 0;
    view.question = (prompt_column != 0 && !prompt_active) || in_typeout != 0;
    view.message = message_buffer;
    view.defining_macro = defining_macro != 0;
    return view;
}

}  // namespace

void run_session(const SessionOptions& options) {
    namespace fs = std::filesystem;
    watchdog_seconds = options.watchdog_seconds;
    tolerated = &options.tolerated;
    result_fd = options.result_fd;
    install_handlers();

    // Nothing of the soak's own terminal is the editor's: CON reads end at
    // once and writes go nowhere.
    int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::close(null);

    // Opened before the fence goes up: its name may be relative.
    KeyLog header;
    header.flavour = flavour_name(options.flavour);
    header.seed = options.seed;
    header.session = options.session;
    LogWriter log;
    if (!options.log_path.empty() && !log.open(options.log_path, header)) {
        say("soak: cannot write the key log\n");
        _exit(outcome_setup);
    }

    fs::path root = options.scratch;
    try {
        make_scratch(root);
    } catch (const std::exception& e) {
        say("soak: cannot make the scratch directory: ");
        say(e.what());
        say("\n");
        _exit(outcome_setup);
    }
    if (!platform::fence_enter(root.string(), {(root / "bin/quick-exit").string()}) ||
        platform::dos_chdir("/work") != 0) {
        say("soak: cannot raise the fence\n");
        _exit(outcome_setup);
    }

    test::ScriptedConsole& console = test::console();
    console.reset();
    console.report_nothing_written = options.flavour == Flavour::fw;

    // The command line: the files to edit, two windows in odd sessions.
    static char program[] = "wenx", two[] = "-w", lines[] = "lines.txt", prog[] = "prog.c",
                notes[] = "notes.txt", lisp[] = "lisp.l";
    static char* argv_one[] = {program, lines, prog, notes, lisp, nullptr};
    static char* argv_two[] = {program, two, lines, prog, notes, lisp, nullptr};
    bool split = options.session % 2 == 1;
    start_editor(split ? argv_two : argv_one, split ? 6 : 5);

    KeyGenerator typist(options.flavour, options.seed * 1000003u + std::uint64_t(options.session));
    std::size_t next_batch = 0;
    std::size_t batches = 0;
    // The session ends where the editor asks for a key that will not come:
    // the store is checked there, as before any key, and not after the end
    // has unwound the editor (whose clean-up could hide what was broken).
    bool grown = false;
    auto end_session = [] {
        check_the_store();
        throw SessionEnd{};
    };
    console.on_empty = [&] {
        Batch batch;
        if (options.replay) {
            if (next_batch >= options.replay->batches.size()) end_session();
            batch = options.replay->batches[next_batch++];
        } else {
            if (std::size_t(keys_done) >= options.keys) end_session();
            batch = typist.next(editor_view());
        }
        ++batches;
        log.append(batch);
        console.hold_keys_for_polls(batch.held_polls);
        for (int key : batch.keys) console.type_after(batch.delay_ms, key);
    };
    bool after_prefix = false;
    console.on_key = [&](int key) {
        if (line_records() > most_line_records) {
            grown = true;
            end_session();
        }
        check_the_store();
        keys_done = keys_done + 1;
        macro_ticks = 0;
        arm_watchdog();
#if WENX_PC
        // The PC keyboard hands out a key without a character as the prefix
        // key and then its scan code, which names it while it is the latest.
        last_key_was_scan_code = after_prefix ? key : 0;
        after_prefix = !after_prefix && key == 255;
#else
        (void)key;
        (void)after_prefix;
#endif
        if (console.output().size() > (1u << 20)) console.take_output();
    };

    auto started = std::chrono::steady_clock::now();
    session_running = 1;
    arm_watchdog();
    int leaves = 0;
    for (int nested = 0;; nested = 1) {
        try {
            command_loop(nested);
        } catch (const SessionEnd&) {
            break;
        }
        // The user left the editor (the leave questions were answered yes, or
        // there was nothing to ask); the program would end here.  The session
        // goes on as if started again on the same state.
        ++leaves;
    }
    session_running = 0;
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    tell_result(grown);
    if (options.verbose) {
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::fprintf(stderr,
                     "soak: %s session %d: %ld keys in %zu batches, %d leaves, %ld tolerated "
                     "breaks, %.1f s%s%d line records)\n",
                     header.flavour.c_str(), options.session, long(keys_done), batches, leaves,
                     tolerated_breaks, seconds, grown ? " (ended early: more than " : " (",
                     grown ? most_line_records : line_records());
    }
    std::fflush(stderr);
    _exit(outcome_clean);
}

}  // namespace wenx::soak
