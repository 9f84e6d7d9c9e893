// The ground every fuzz target of the editor stands on: the whole editor on
// the scripted console, inside the platform's fence, set back to its start-up
// state before each input.
//
// The fence's root is a scratch directory made once per process:
//   bin/true, bin/false   conditions for init files' `if` (exit 0 and 1)
//   bin/sh                the command interpreter (SHELL, COMSPEC unset): it
//                         reads nothing and exits 0
//   tmp/                  TMP, where the temporary line store goes
//   work/                 the working directory and HOME; emptied before
//                         each input, so no input sees another's files
// Only the three programs can be started, and no name an input gives reaches
// anything outside the root, so init lines that write files, run shell
// commands or save every buffer harm nothing.
//
// A target's failure is a trap (an abort with the reason on stderr), which
// libFuzzer and the replayer both report as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wenx {
struct Buffer;
}

namespace wenx::fuzz {

// What a target runs on an input.  The scripted console holds no keys unless
// the target types them.
enum class Keyboard {
    // The input never reaches the keyboard: a read of it is a fault.
    forbidden,
    // The target typed keys: once they are used up the editor's loops end.
    scripted,
};

// Sets the editor back to its state after start-up (store, windows, buffers,
// bindings, variables, macros, abbreviations, auto-executes, the comment
// format, the directory stack) with work/ empty as the working directory.
// The first call sets the fence and the editor up.
void reset_editor();

// Puts back the keymaps as they were at start-up (part of the reset), for a
// target that types at a prompt after its input has run.
void restore_keymaps();

// An input of a flags byte and a text: the editor reset for it, its first
// byte and the rest.  An empty input has no flags and is skipped.
struct FlaggedInput {
    bool empty = true;
    int flags = 0;
    std::string text;
};
FlaggedInput start_flagged_input(const std::uint8_t* data, std::size_t size);

// An input of two texts: what stands before its first NUL, and what follows
// it (empty when there is no NUL).
struct TwoTexts {
    std::string first;
    std::string second;
};
TwoTexts split_at_nul(const std::string& text);

// Runs f in an error context of its own: an unwind (error, complaint, confirm,
// exit-wenx) ends it.  The unwind's code, 0 when f returned.  A key read when
// the keyboard is forbidden traps; with a scripted keyboard, running out of
// keys ends f like an unwind (code -1).
int run_guarded(Keyboard keyboard, const std::function<void()>& f);

// Holds every free stream slot but free_left while it lives.  A file that
// sources itself twice runs 2^n lines for n levels; with a few slots left its
// nesting ends after a few levels and the input stays fast, while deeper
// nesting is still ended by the same lack of slots.
class HeldStreams {
  public:
    explicit HeldStreams(int free_left);
    ~HeldStreams();
    HeldStreams(const HeldStreams&) = delete;
    HeldStreams& operator=(const HeldStreams&) = delete;

  private:
    std::vector<void*> held_;
};

// Traps, with the text on stderr, when the store's invariants are broken
// (every buffer, window, mark and holder of a line).
void check_store_sound();

// Traps with the reason unless ok.
void check(bool ok, const char* reason);

// A file below work/ (a relative name) with exactly the bytes.
void write_work_file(const std::string& name, const std::string& bytes);
// The bytes of a file below work/, and whether it exists.
bool read_work_file(const std::string& name, std::string& bytes);
// The Linux path of a name below work/.
std::string work_path(const std::string& name);

// The input cut at each occurrence of the separator (the last piece runs to
// the end); at most limit pieces, the last one keeping any further separators.
std::vector<std::string> split_input(const std::uint8_t* data, std::size_t size,
                                     const std::string& separator, std::size_t limit);

// The text as the lines of a buffer: cut at each line feed, each line without
// NUL bytes and cut to 511 characters; at most limit lines.
std::vector<std::string> text_lines(const std::string& text, std::size_t limit);

// A buffer of those lines, named, shown in the current window and current.
Buffer* show_lines(const char* name, const std::vector<std::string>& lines);

}  // namespace wenx::fuzz
