// The fuzz targets' editor, fence and reset.
#include "fuzz/support/fuzz_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "command/auto_execute.h"
#include "command/command_table.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/macros.h"
#include "command/prompt.h"
#include "command/variables.h"
#include "display/typeout.h"
#include "display/window.h"
#include "edit/abbrev.h"
#include "edit/comment_fill.h"
#include "platform/faults.h"
#include "platform/fence.h"
#include "search/replace.h"
#include "search/search.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/point.h"
#include "store/stream.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/store_check.h"

namespace wenx::fuzz {

namespace {

namespace fs = std::filesystem;

std::string scratch;  // the directory that holds the fence's root
std::string root;     // the fence's root, a real path

// The keymaps as start-up left them.
Keymap default_keymaps[4];
Keymap* const keymaps[4] = {&main_keymap, &prefix1_keymap, &prefix2_keymap, &prefix3_keymap};

// The value of every variable as start-up left it.
std::vector<std::vector<unsigned char>> variable_defaults;

void take_variable_defaults() {
    for (const VariableEntry* v = variable_table; v->name; ++v) {
        std::size_t n = v->size > 0 ? static_cast<std::size_t>(v->size) : sizeof(int);
        const auto* p = static_cast<const unsigned char*>(v->value);
        variable_defaults.emplace_back(p, p + n);
    }
}

void restore_variable_defaults() {
    std::size_t i = 0;
    for (const VariableEntry* v = variable_table; v->name; ++v, ++i)
        std::memcpy(v->value, variable_defaults[i].data(), variable_defaults[i].size());
}

// A fixture program, written again only when an input removed it (inputs
// cannot write it).
void write_program(const std::string& name, int status) {
    std::string path = root + "/bin/" + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0777) == 0755) return;
    std::ofstream(path) << "#!/bin/sh\nexit " << status << "\n";
    ::chmod(path.c_str(), 0755);
}

void remove_scratch() {
    platform::fence_leave();
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

void set_up_once() {
    // A file system in memory where there is one: every input writes files,
    // and a disk's journal would make the writing most of the time taken.
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/wenx-fuzz.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        std::perror("wenx fuzz: mkdtemp");
        std::abort();
    }
    scratch = fs::canonical(name.data()).string();
    root = scratch + "/root";
    for (const char* d : {"", "/bin", "/tmp", "/work"}) fs::create_directories(root + d);
    std::ofstream(root + "/hold") << "held open\n";
    write_program("true", 0);
    write_program("false", 1);
    write_program("sh", 0);
    std::atexit(remove_scratch);

    // Names as the editor sees them inside the fence.
    ::setenv("PATH", "/bin", 1);
    ::setenv("SHELL", "/bin/sh", 1);
    ::unsetenv("COMSPEC");
    ::setenv("HOME", "/work", 1);
    ::setenv("TMPDIR", "/tmp", 1);
    ::setenv("TMP", "/tmp", 1);
    ::unsetenv("WENXRC");
    if (!platform::fence_enter(root, {root + "/bin/true", root + "/bin/false", root + "/bin/sh"})) {
        std::fprintf(stderr, "wenx fuzz: the fence cannot be raised on %s\n", root.c_str());
        std::abort();
    }
    // The scripted console reports a key read that was never typed as a
    // test failure; here the targets decide what it means, so say nothing.
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());

    test::start_editor();
    take_variable_defaults();
    for (int i = 0; i < 4; ++i) default_keymaps[i] = *keymaps[i];
}

void clear_auto_executes() {
    for (int i = 0; i < auto_execute_count; ++i) {
        checked_free(auto_execute_table[i].pattern);
        auto_execute_table[i] = AutoExecuteEntry{};
    }
    auto_execute_count = 0;
}

void empty_work() {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(root + "/work", ignored))
        fs::remove_all(entry.path(), ignored);
    // An input may have taken the permissions away.
    ::chmod((root + "/work").c_str(), 0755);
    for (const char* d : {"/bin", "/tmp"}) {
        ::chmod((root + d).c_str(), 0755);
        for (const auto& entry : fs::directory_iterator(root + d, ignored)) {
            std::string leaf = entry.path().filename().string();
            if (leaf != "true" && leaf != "false" && leaf != "sh") fs::remove_all(entry.path(), ignored);
        }
    }
    write_program("true", 0);
    write_program("false", 1);
    write_program("sh", 0);
}

// The fixture programs are run by inputs, so no input may change them: every
// open of a file in bin/, and every rename or link of one, fails.  (The
// store's reset disarms every fault, so this follows each reset.)
void guard_programs() {
    for (platform::FileCall call :
         {platform::FileCall::open, platform::FileCall::rename, platform::FileCall::link}) {
        platform::FileFault fault;
        fault.call = call;
        fault.error = EACCES;
        fault.persistent = true;
        fault.below = root + "/bin";
        platform::inject_file_fault(fault);
    }
}

}  // namespace

void restore_keymaps() {
    for (int i = 0; i < 4; ++i) *keymaps[i] = default_keymaps[i];
}

FlaggedInput start_flagged_input(const std::uint8_t* data, std::size_t size) {
    reset_editor();
    if (size == 0) return {};
    return {false, data[0], std::string(reinterpret_cast<const char*>(data + 1), size - 1)};
}

TwoTexts split_at_nul(const std::string& text) {
    std::size_t nul = text.find('\0');
    if (nul == std::string::npos) return {text, ""};
    return {text.substr(0, nul), text.substr(nul + 1)};
}

void reset_editor() {
    static bool ready = false;
    if (!ready) {
        set_up_once();
        ready = true;
    }
    init_file_depth = 0;
    input_string = nullptr;
    macro_prompt_from_keyboard = 0;
    defining_macro = 0;
    cancel_macros();
    while (kbd_macro.next) delete_macro_record(kbd_macro.next);
    kbd_macro.length = 0;
    test::clear_abbrev_tables();
    clear_auto_executes();
    restore_variable_defaults();
    parse_comment_format(comment_format);
    last_search_string[0] = '\0';
    last_replace_search[0] = '\0';
    replacement_string[0] = '\0';
    empty_work();
    test::enter_directory(root + "/work");
    restore_keymaps();
    test::start_editor(false);
    guard_programs();
}

namespace {

// Two questions read the terminal itself, even while an init file is read:
// typeout's, at "--more--" and at its end, answered with a blank, and query
// replace's, answered with Q, which ends the replacing.  Every other read is
// the key reader reaching the keyboard.
void keyboard_forbidden() {
    check(in_typeout != 0 || replace_asking != 0, "a key was read from the keyboard");
    if (test::console().pending() == 0) test::console().type(replace_asking ? "q" : " ");
}

}  // namespace

int run_guarded(Keyboard keyboard, const std::function<void()>& f) {
    test::console().before_read = keyboard == Keyboard::forbidden ? keyboard_forbidden : nullptr;
    try {
        f();
    } catch (const Unwind& u) {
        return u.code;
    } catch (const test::ScriptEnded&) {
        return -1;
    }
    return 0;
}

HeldStreams::HeldStreams(int free_left) {
    static unsigned char buffers[stream_table_size][16];
    int free = 0;
    for (const Stream& slot : stream_table) free += slot.flags == 0;
    for (int i = 0; i < free - free_left; ++i) {
        Stream* s = stream_open("c:/hold", 1, buffers[i], sizeof buffers[i]);
        check(s != nullptr, "a stream slot cannot be held");
        s->flags |= stream_flag_keep_open;
        held_.push_back(s);
    }
}

HeldStreams::~HeldStreams() {
    for (void* s : held_) stream_close(static_cast<Stream*>(s));
}

void check_store_sound() {
    std::string broken = test::check_store();
    if (broken.empty()) return;
    std::fprintf(stderr, "wenx fuzz: the store is broken:\n%s", broken.c_str());
    std::abort();
}

void check(bool ok, const char* reason) {
    if (ok) return;
    std::fprintf(stderr, "wenx fuzz: %s\n", reason);
    std::abort();
}

std::string work_path(const std::string& name) { return root + "/work/" + name; }

void write_work_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(work_path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool read_work_file(const std::string& name, std::string& bytes) {
    std::ifstream in(work_path(name), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::string> split_input(const std::uint8_t* data, std::size_t size,
                                     const std::string& separator, std::size_t limit) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> pieces;
    std::size_t at = 0;
    while (pieces.size() + 1 < limit) {
        std::size_t next = text.find(separator, at);
        if (next == std::string::npos) break;
        pieces.push_back(text.substr(at, next - at));
        at = next + separator.size();
    }
    pieces.push_back(text.substr(at));
    return pieces;
}

std::vector<std::string> text_lines(const std::string& text, std::size_t limit) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') {
            if (lines.size() == limit) break;
            lines.emplace_back();
        } else if (c != '\0' && lines.back().size() < line_buffer_size - 1) {
            lines.back().push_back(c);
        }
    }
    return lines;
}

Buffer* show_lines(const char* name, const std::vector<std::string>& lines) {
    Buffer* b = test::make_buffer(name, lines);
    set_window_buffer(current_window, b);
    return b;
}

}  // namespace wenx::fuzz
