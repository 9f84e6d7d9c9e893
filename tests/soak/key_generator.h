// The soak's typist: seeded random batches of keys drawn from every bound key
// and every named command of the editor, weighted toward what users do most
// (typing, motion, paging, kills, yanks, macros, windows and prompts).
//
// It looks at the editor only when the console has run dry, and only at what
// a user would see: whether a prompt or a one-key question is on the message
// line and what it says.  A leave question is never answered yes, so a run
// goes on; every other prompt is answered, aborted, edited or completed.
// Numeric arguments have at most two digits and at most two C-U.
//
// The keys are the default bindings' keys (the session may rebind keys; the
// typist goes on typing the defaults, as a user with habits would).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "soak_log.h"

namespace wenx::soak {

enum class Flavour { fw, dos, pc };
const char* flavour_name(Flavour f);

// The editor as the typist sees it when it is asked for more keys.
struct EditorView {
    bool prompt = false;          // a prompt on the message line takes an answer
    bool question = false;        // a one-key question (y/n, query replace, --more--)
    std::string message;          // the message line's text
    bool defining_macro = false;  // "Def" on the mode line
};

// splitmix64: the same numbers on every machine and library.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // 0 .. n-1; n > 0.
    int below(int n) { return int(next() % std::uint64_t(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& from) {
        return from[std::size_t(below(int(from.size())))];
    }

  private:
    std::uint64_t state_;
};

class KeyGenerator {
  public:
    // Reads the keymaps as they are now (the default bindings).
    KeyGenerator(Flavour flavour, std::uint64_t seed);
    Batch next(const EditorView& view);

  private:
    struct Command {
        std::string name;
        std::vector<std::vector<int>> keys;  // every key sequence bound to it
        bool prompts_likely = false;
    };
    struct Category {
        const char* name;
        int weight;
        std::vector<int> commands;  // indexes into commands_
    };

    void add(std::vector<int>& out, const std::vector<int>& keys) const;
    void add_text(std::vector<int>& out, const std::string& text) const;
    void text_action(std::vector<int>& out);
    void numeric_argument(std::vector<int>& out);
    // Appends one command's keys; true when it may leave the editor (the
    // batch ends there, so that the question is answered by a fresh look).
    bool command_action(std::vector<int>& out);
    void invoke(std::vector<int>& out, const Command& c);
    void answer(std::vector<int>& out, const std::string& prompt);
    void question_keys(std::vector<int>& out);
    const std::vector<std::string>& vocabulary_for(const std::string& words);

    Flavour flavour_;
    Random random_;
    std::vector<Command> commands_;
    std::vector<Category> categories_;
    int total_weight_ = 0;
    std::vector<int> named_command_keys_;       // ESC x
    std::vector<int> argument_keys_;            // C-U
    std::vector<std::vector<int>> digit_keys_;  // ESC 0 .. ESC 9 where bound
    int exit_command_ = -1;
    // While a macro is being defined: a count of more than one digit, run
    // again by a macro that runs itself, multiplies into millions of lines.
    bool small_arguments_ = false;
};

}  // namespace wenx::soak
