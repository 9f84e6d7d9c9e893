// Processes: run_command with its pipe files, and compile-it, the shell
// commands and filter-region on top of it.
//
// The pipe files are created exclusively in `tmp-file-pathname` (a stale one
// of the user's own is removed first; any other existing name, a symbolic
// link or another user's file, makes the creation fail, as "cannot make pipe
// for filter").  A second handle of the file is kept from its creation to
// the turnaround, and the text is read back through that handle: the names
// are only ever renamed and removed, never opened again.  Every way out of
// a command closes those handles and removes the names; the platform removes
// registered names at exit and on the ending signals.
#include "files/process.h"

#include <cstring>
#include <functional>
#include <string>

#include "command/command_loop.h"
#include "command/command_procs.h"
#include "command/key_reader.h"
#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "command/startup.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/typeout.h"
#include "display/window.h"
#include "edit/insert.h"
#include "edit/kill_ring.h"
#include "edit/misc.h"
#include "files/buffer_files.h"
#include "files/compile_errors.h"
#include "files/file_io.h"
#include "files/paths.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/marks.h"
#include "store/point.h"
#include "store/stream.h"
#include "store/text.h"

namespace wenx {

char pipe_in_name[path_storage_size];
char pipe_out_name[path_storage_size];
int pipe_handle = -1;
char compile_command[compile_command_size] = "make";
char last_shell_command[last_shell_command_size] = "";
char command_name_buffer[command_name_buffer_size];
int write_files_on_make = 1;

namespace {

const char* const pipe_in_file = "Wenx-I";
const char* const pipe_out_file = "Wenx-O";

// The second handle of the "Wenx-O" being written, through which it is read
// back after the turnaround; -1 when there is none.
int pipe_out_keep = -1;
// The platform's clean-up slots of the two names; -1 when not registered.
int pipe_out_slot = -1;
int pipe_in_slot = -1;
// The last run_command stopped reading at a line too long.
bool output_cut = false;
// The last run_command started its child: from then on the output may have
// gone into the buffer.
bool child_started = false;

void close_handle(int& handle) {
    if (handle >= 0) platform::dos_close(handle);
    handle = -1;
}

void forget_slot(int& slot) {
    platform::unregister_cleanup_file(slot);
    slot = -1;
}

// Registers a name for removal at exit and on the ending signals; the slot,
// or -1 when the name cannot be made absolute or no slot is free.
int register_name(const char* name) {
    std::string native;
    if (!platform::absolute_native_path(name, native)) return -1;
    return platform::register_cleanup_file(native.c_str());
}

bool name_exists(const char* name) {
    platform::FileStatus status;
    return platform::dos_lstat(name, &status) == 0;
}

// Removes the name when it is a directory entry of the user's own (a file
// or a link); another user's file is left alone.
void remove_own(const char* name) {
    platform::FileStatus status;
    if (platform::dos_lstat(name, &status) == 0 && !status.is_directory &&
        platform::dos_is_owner(status))
        platform::dos_remove(name);
}

bool build_pipe_names() {
    std::size_t n = std::strlen(tmp_file_pathname);
    if (n + 1 + std::strlen(pipe_out_file) >= path_storage_size) return false;
    format_into(pipe_in_name, "%s/%s", tmp_file_pathname, pipe_in_file);
    format_into(pipe_out_name, "%s/%s", tmp_file_pathname, pipe_out_file);
    return true;
}

// Handles 1 and 2 on the pipe file while the child runs.  restore() (or the
// destructor, on every way out) puts the kept copies back.
class OutputRedirection {
  public:
    explicit OutputRedirection(int pipe) {
        saved_[0] = platform::dos_dup(1);
        saved_[1] = platform::dos_dup(2);
        ok_ = saved_[0] >= 0 && saved_[1] >= 0 && platform::dos_dup2(pipe, 1) == 1 &&
              platform::dos_dup2(pipe, 2) == 2;
    }
    ~OutputRedirection() { restore(); }
    OutputRedirection(const OutputRedirection&) = delete;
    OutputRedirection& operator=(const OutputRedirection&) = delete;

    bool ok() const { return ok_; }
    void restore() {
        for (int i = 0; i < 2; ++i) {
            if (saved_[i] < 0) continue;
            platform::dos_dup2(saved_[i], i + 1);
            close_handle(saved_[i]);
        }
    }

  private:
    int saved_[2] = {-1, -1};
    bool ok_ = false;
};

// Copies a command into its store; a longer one is refused rather than cut,
// since a cut command is another command.
void store_command(char* out, int size, const char* text) {
    std::size_t n = std::strlen(text);
    if (n >= static_cast<std::size_t>(size)) complain("[Command too long]");
    if (out != text) std::memmove(out, text, n + 1);
}

// A question of the process commands.  An answer of blanks only is an empty
// answer: the default, or "[No default]" when there is none (a default of
// blanks only counts as none).  Blanks name no command and no buffer, and
// the empty first word of a blank command would be taken for a number.
const char* ask_nonblank(const char* default_answer, const char* fmt) {
    const char* answer = ask(default_answer, fmt);
    if (!is_blank_text(answer)) return answer;
    if (!default_answer || is_blank_text(default_answer)) complain("[No default]");
    return default_answer;
}

// The shell-command prompt ": %f " with `last_shell_command` as its default
// (none while it is empty); the answer becomes the new default.
const char* ask_shell_command() {
    const char* answer = ask_nonblank(last_shell_command[0] ? last_shell_command : nullptr, ": %f ");
    store_command(last_shell_command, last_shell_command_size, answer);
    return last_shell_command;
}

// Confirms "Over-write buffer %s?" (with the name as given) when the buffer
// found exists and is not a Process buffer.
void confirm_buffer_overwrite(const Buffer* b, const char* name) {
    if (b && b->type != buffer_process) confirm("Over-write buffer %s?", name);
}

// Selects again the window a command started in, unless the commands run by
// its questions or by the naming of its output buffer deleted it.
void back_to_window(Window* window) {
    if (window_in_ring(window)) set_current_window(window);
}

// Stops a pre-typed text from outliving its prompt: keys left in it would
// otherwise be run as commands.
void drop_pretyped(const char* text, int size) {
    std::less_equal<const char*> at_or_after;
    std::less<const char*> before;
    if (input_string && at_or_after(text, input_string) && before(input_string, text + size))
        input_string = nullptr;
}

}  // namespace

char switch_character() { return platform::dos_switch_character(); }

int make_pipe_files() {
    if (!build_pipe_names()) return -1;
    close_handle(pipe_out_keep);
    forget_slot(pipe_out_slot);
    // A stale one of the user's own (left by a run that was killed).
    remove_own(pipe_out_name);
    int handle = platform::dos_create_new(pipe_out_name, 0600);
    if (handle < 0) return -1;
    int keep = platform::dos_dup(handle);
    int slot = keep >= 0 ? register_name(pipe_out_name) : -1;
    if (slot < 0) {
        close_handle(keep);
        platform::dos_close(handle);
        platform::dos_remove(pipe_out_name);
        return -1;
    }
    pipe_out_keep = keep;
    pipe_out_slot = slot;
    pipe_handle = handle;
    return handle;
}

int pipe_turnaround() {
    close_handle(pipe_handle);
    if (pipe_out_keep < 0) {
        remove_pipe_files();
        return -1;
    }
    remove_own(pipe_in_name);
    forget_slot(pipe_in_slot);
    // A "Wenx-I" that is not the user's own stays; the output then keeps the
    // name "Wenx-O".  Either way it is read through the kept handle.
    if (!name_exists(pipe_in_name) && platform::dos_rename(pipe_out_name, pipe_in_name) == 0) {
        pipe_in_slot = register_name(pipe_in_name);
        forget_slot(pipe_out_slot);
    }
    if (platform::dos_seek(pipe_out_keep, 0, platform::seek_set) != 0) {
        remove_pipe_files();
        return -1;
    }
    pipe_handle = pipe_out_keep;
    pipe_out_keep = -1;
    return pipe_handle;
}

void remove_pipe_files() {
    close_handle(pipe_handle);
    close_handle(pipe_out_keep);
    if (pipe_out_name[0]) remove_own(pipe_out_name);
    if (pipe_in_name[0]) remove_own(pipe_in_name);
    forget_slot(pipe_out_slot);
    forget_slot(pipe_in_slot);
}

void report_status(int status, const char* name) {
    if (status == 0)
        message("[%s: completed successfully]", name);
    else
        message("[%s: exited (%d)]", name, status);
    if (output_cut) message_append(" [Line too long]");
}

const char* command_buffer_name(const char* command) {
    while (*command == ' ' || *command == '\t') ++command;
    const char* end = command;
    while (*end && *end != ' ' && *end != '\t') ++end;
    // Without its directory: after the last '/', else the last '\', else the
    // last ':'.
    const char* base = command;
    for (char separator : {'/', '\\', ':'}) {
        for (const char* p = command; p < end; ++p)
            if (*p == separator) base = p + 1;
        if (base != command) break;
    }
    int n = static_cast<int>(end - base);
    if (n > command_name_buffer_size - 1) n = command_name_buffer_size - 1;
    std::memcpy(command_name_buffer, base, static_cast<std::size_t>(n));
    command_name_buffer[n] = '\0';
    return command_name_buffer;
}

void confirm_overwrite(const char* name) {
    confirm_buffer_overwrite(find_buffer_by_name(name), name);
}

int run_command(const char* buffer_name, OutputLookup lookup, int show, int percent, int clear,
                const char* const* list) {
    // The program, its base name (the child's own first argument), the
    // arguments and the null end.
    constexpr int most_arguments = 6;
    int count = 0;
    while (list[count]) ++count;
    if (count < 1 || count > most_arguments) complain("[Spawn failed]");
    const char* argv[most_arguments + 2];
    build_argv(argv, list);
    output_cut = false;
    child_started = false;

    const bool by_number = lookup == OutputLookup::name_or_number;
    if (buffer_name && clear) {
        if (by_number)
            confirm_overwrite(buffer_name);
        else
            confirm_buffer_overwrite(find_buffer_by_exact_name(buffer_name), buffer_name);
    }
    if (show) {
        if (buffer_name) {
            set_message("Starting up...");
            const int type = clear ? buffer_process : buffer_file;
            if (by_number)
                pop_to_buffer(buffer_name, clear, type);
            else
                pop_to_exact_buffer(buffer_name, clear, type);
            if (percent) size_error_window(percent);
            redisplay();
        } else {
            typeout_start(list[0], 1);
            typeout("Starting up...");
        }
    }

    // Nothing of the editor's own output may wait in the terminal stream
    // while handle 1 is the pipe file.
    flush_terminal();
    if (make_pipe_files() < 0) complain("cannot make pipe for filter");
    ScopeExit pipe_files([] { remove_pipe_files(); });

    int status = -1;
    int turned = -1;
    {
        OutputRedirection redirection(pipe_handle);
        close_handle(pipe_handle);
        if (redirection.ok())
            status = platform::dos_spawn_wait(argv[0], const_cast<char* const*>(argv + 1), false);
        turned = pipe_turnaround();
        redirection.restore();
    }
    if (status < 0) complain("[Spawn failed]");
    child_started = true;
    if (turned < 0) complain("%s", couldnt_message("open", pipe_in_name));

    Stream* stream = stream_attach(base_name(list[0]), stream_flag_read, pipe_handle,
                                   file_io_buffer, file_io_buffer_size);
    const int stream_handle = pipe_handle;
    pipe_handle = -1;  // the stream's now
    ScopeExit close_stream([&stream, stream_handle] {
        if (stream && stream->flags && stream->handle == stream_handle) stream_close(stream);
    });

    file_char_count = 0;
    for (;;) {
        std::int32_t read_before = file_char_count;
        bool whole = stream_read_line(stream, scratch_line, line_buffer_size) == 0;
        if (buffer_name) {
            if (scratch_line[0]) insert_string(scratch_line, 1);
            if (whole) insert_newlines(1);
            // A block after the first was read: the one before is used up.
            if (show && read_before != 0 && file_char_count != read_before) {
                set_message("Chugging along...");
                redisplay();
            }
        } else if (show) {
            typeout("%s", scratch_line);
        }
        if (!whole) break;
    }
    // A line too long ends the reading before the end of the file (a read
    // error too, which the stream layer reports itself).
    output_cut = !(stream->flags & (stream_flag_eof | stream_flag_error));
    // The buffer lacks the rest of the output: a save asks first.
    if (output_cut && buffer_name) current_buffer->not_read_whole = 1;

    if (show) update_message_line(0);
    close_file(stream);
    stream = nullptr;
    get_cwd();
    return status;
}

void shell_command_in_buffer(const char* buffer_name, OutputLookup lookup, const char* command) {
    Window* remembered = current_window;
    const char* list[] = {shell, shell_flags, command, nullptr};
    int status = run_command(buffer_name, lookup, 1, 0, is_an_arg() ? 0 : 1, list);
    report_status(status, command);
    back_to_window(remembered);
}

namespace {

// The filter's region back at the point, from the kill ring's slot it went
// into, after a failure that kept the command from running; the point goes
// after it, so the mark and the point hold it again.  A failure here leaves
// it in the ring, and the first failure's message stands.
void put_back_killed_region() {
    try {
        Line* slot = kill_ring[kill_ring_index];
        if (!slot) return;
        Line* last = slot;
        while (last->next) last = last->next;
        Buffer* b = current_buffer;
        Position end = *yank_lines(slot, 0, last, line_length(last), b->line, b->char_index, b);
        set_point_pos(&end);
    } catch (...) {
        char shown[message_buffer_size];
        copy_string_n(shown, message_buffer, message_buffer_size - 1);
        unwind_code_of(std::current_exception());
        copy_string_n(message_buffer, shown, message_buffer_size - 1);
    }
}

}  // namespace

void filter_region(Buffer* buffer, const char* command) {
    Position mark = clamped_mark_position(current_mark());
    Window* remembered = current_window;
    HeldBuffer filtered(buffer);
    bool failed = false;
    // The region is killed and nothing has taken its place but what a
    // refused "Over-write buffer" question leaves.
    bool region_gone = false;
    int status = 0;
    child_started = false;
    if (make_pipe_files() < 0) complain("cannot make pipe for filter");

    Stream* stream = nullptr;
    int stream_handle = -1;
    int kept_input = -1;
    {
        // Whatever happened: standard input back on the terminal, nothing
        // left open or on disk.
        ScopeExit restore([&] {
            if (stream && stream->flags && stream->handle == stream_handle) {
                try {
                    stream_close(stream);
                } catch (...) {
                    // Its failure has been caught and shown already.
                }
            }
            platform::dos_close(0);
            int con = platform::dos_open("con", platform::open_read);
            if (con != 0) {
                if (con >= 0) platform::dos_close(con);
                if (kept_input >= 0) platform::dos_dup2(kept_input, 0);
            }
            close_handle(kept_input);
            remove_pipe_files();
        });
        try {
            stream_handle = pipe_handle;
            stream = stream_attach(command, stream_flag_write, pipe_handle, file_io_buffer,
                                   file_io_buffer_size);
            pipe_handle = -1;  // the stream's now
            write_lines(stream, mark.line, mark.char_index, buffer->line, buffer->char_index, 1);
            {
                // A slot of its own, never merged with a kill before it: it
                // is the region alone that may have to be put back.
                SaveRestore<int> not_after_a_kill(last_command, command_plain);
                cmd_kill_region();
            }
            region_gone = true;
            close_file(stream);
            stream = nullptr;
            if (pipe_turnaround() < 0) complain("%s", couldnt_message("open", pipe_in_name));
            // A Scratch buffer is asked about here, while standard input is
            // still the terminal: the DOS console's key test reads handle 0.
            if (buffer->type == buffer_scratch) {
                // A refusal leaves the region killed, as it was asked.
                region_gone = false;
                confirm_overwrite(buffer->name);
                region_gone = true;
                // The question runs commands, which may kill the buffer: its
                // region then stays in the kill ring.
                buffer = filtered.live();
            }
            // The copy is kept only to be closed; "con" is what comes back.
            kept_input = platform::dos_dup(0);
            if (platform::dos_dup2(pipe_handle, 0) != 0) complain("cannot make pipe for filter");
            close_handle(pipe_handle);
            const char* list[] = {shell, shell_flags, command, nullptr};
            status = run_command(buffer->name, OutputLookup::exact_name, 0, 0, 0, list);
        } catch (...) {
            // The failure's message stays; the filter goes on putting things back.
            unwind_code_of(std::current_exception());
            failed = true;
        }
    }
    // Only into the buffer it came from.
    if (failed && region_gone && !child_started && filtered.get() == current_buffer)
        put_back_killed_region();
    back_to_window(remembered);
    if (!failed) report_status(status, command);
}

void cmd_compile_it() {
    Window* remembered = current_window;
    if (write_files_on_make) save_modified_buffers(0);
    bool make = contains_string("make", compile_command) || contains_string("cc", compile_command);
    if (is_an_arg() || !make) {
        const char* answer;
        {
            ScopeExit pretyped([] { drop_pretyped(compile_command, compile_command_size); });
            if (!make) {
                request_bell();
                input_string = compile_command;
            }
            answer = ask_nonblank(compile_command, "Compilation command: ");
        }
        store_command(compile_command, compile_command_size, answer);
    }
    const char* list[] = {shell, shell_flags, compile_command, nullptr};
    int status = run_command(command_buffer_name(compile_command), OutputLookup::exact_name, 1,
                             error_window_size, 1, list);
    report_status(status, compile_command);
    cmd_parse_errors();
    if (!error_list_head) back_to_window(remembered);
}

void cmd_shell_command() {
    const char* command = ask_shell_command();
    shell_command_in_buffer(command_buffer_name(command), OutputLookup::exact_name, command);
}

void cmd_shell_command_to_buffer() {
    char name[128];
    const char* answer = ask_nonblank(nullptr, "Buffer: ");
    if (std::strlen(answer) >= sizeof name) complain("[Buffer name too long]");
    std::strcpy(name, answer);
    char command[128];
    answer = ask_nonblank(last_shell_command[0] ? last_shell_command : nullptr, "Command: ");
    store_command(command, sizeof command, answer);
    // The answer is a buffer name: a number names a buffer too.
    shell_command_in_buffer(name, OutputLookup::name_or_number, command);
}

void cmd_shell_command_no_buffer() {
    const char* command = ask_shell_command();
    const char* list[] = {shell, shell_flags, command, nullptr};
    int status = run_command(nullptr, OutputLookup::exact_name, 0, 0, 0, list);
    report_status(status, command);
}

void cmd_shell_command_with_typeout() {
    const char* command = ask_shell_command();
    const char* list[] = {shell, shell_flags, command, nullptr};
    int status = run_command(nullptr, OutputLookup::exact_name, 1, 0, 0, list);
    if (status == 0)
        typeout("[%s: completed successfully]", command);
    else
        typeout("[%s: exited (%d)]", command, status);
    typeout_stop();
}

void cmd_filter_region() {
    const char* answer = ask_nonblank(nullptr, ": %f (through command) ");
    // The answer is overwritten by the next question, which the filter may
    // ask ("Over-write buffer %s?").
    char command[prompt_result_size];
    copy_string_n(command, answer, prompt_result_size - 1);
    filter_region(current_buffer, command);
}

void build_argv(const char** out, const char* const* list) {
    out[0] = list[0];
    out[1] = base_name(list[0]);
    int i = 1;
    for (; list[i]; ++i) out[i + 1] = list[i];
    out[i + 1] = nullptr;
}

}  // namespace wenx
