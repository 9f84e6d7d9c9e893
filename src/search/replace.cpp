// Replace and query replace.  See replace.h for the invariants kept here.
#include "search/replace.h"

#include <cstdint>
#include <cstring>

#include "command/command_loop.h"
#include "command/command_procs.h"
#include "command/key_reader.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/paging.h"
#include "display/redisplay.h"
#include "edit/char_class.h"
#include "search/regex_compile.h"
#include "search/regex_match.h"
#include "search/search.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_list.h"
#include "store/marks.h"
#include "store/point.h"

namespace wenx {

char replacement_string[replacement_string_size] = {};
char last_replace_search[last_replace_search_size] = {};

int replace_asking = 0;

namespace {

constexpr const char* replace_prompt = "Replace (Type '?' for help)? ";
constexpr const char* replace_help =
    "Space or Y, Period, Rubout or N, C-R or R, C-W, C-U or U, P or !, Return.";

// substitute into the working line.  Its "[line too long]" is an error, whose
// reload of the point line would throw away the replacements made on the line
// so far and any edit of a recursive edit; the line has not been touched when
// it is raised, so it ends the command as a complaint instead.
void rebuild_point_line(int delete_only) {
    try {
        substitute(line_buffer, delete_only);
    } catch (const Unwind& u) {
        if (u.code == unwind_error) throw Unwind{unwind_complaint};
        throw;
    }
}

// The answer to the question: a key the matcher took from the keyboard
// during the search for this match (it pushes such keys back) comes first,
// then the terminal itself; macros and macro recording are not involved.
int answer_key() {
    int key = pop_back_key();
    if (key >= 0) return key;
    SaveRestore<int> asking(replace_asking, 1);
    return read_terminal_key();
}

// What the user made of a match.
enum class Answer {
    replace,           // Space, Y
    replace_and_stop,  // .
    skip,              // Rubout, N, C-H: leave it and go on after it
    edit,              // C-R, R: a recursive edit
    delete_and_edit,   // C-W: the match deleted, then a recursive edit
    undo,              // C-U, U: the last replacement taken back
    replace_the_rest,  // P, !: this and every later match, without asking
    quit,              // Return, C-J, Q: this match stays and the command ends
};

// Asks about the match the point stands after.  C-L redraws and asks again;
// any key that is no answer rings the bell and shows the help line, and the
// next key still answers for the same match.
Answer read_answer() {
    set_message(replace_prompt);
    redisplay();
    for (;;) {
        switch (fold_upper(answer_key())) {
            case ' ':
            case 'Y':
                return Answer::replace;
            case '.':
                return Answer::replace_and_stop;
            case 127:
            case 'N':
            case 8:
                return Answer::skip;
            case 18:
            case 'R':
                return Answer::edit;
            case 23:
                return Answer::delete_and_edit;
            case 21:
            case 'U':
                return Answer::undo;
            case 'P':
            case '!':
                return Answer::replace_the_rest;
            case 13:
            case 10:
            case 'Q':
                return Answer::quit;
            case 12:
                cmd_redraw_display();
                redisplay();
                break;
            default:
                request_bell();
                set_message(replace_help);
                redisplay();
                break;
        }
    }
}

// The one-level undo: the line of the last replacement and the address of its
// text just before it.  A record whose line is deleted is dropped.
class UndoRecord {
  public:
    // Stores the working line first, so the undo gives back exactly the text
    // before the replacement about to be made on line.
    void record(Line* line) {
        save_line_buffer();
        line_.set(current_buffer, Position{line, 0});
        address_ = line->address & ~line_changed_bit;
    }
    void forget() { line_.set(current_buffer, Position{}); }
    // Gives the recorded line its recorded text back (the point line's working
    // copy too, its unsaved replacements dropped) and uses the record up.
    // Returns that line, or null when there was nothing to undo.
    Line* take_back() {
        Line* line = line_.line();
        if (!line) return nullptr;
        line->address = address_ | line_changed_bit;
        if (line == current_buffer->line) {
            get_line(address_, line_buffer);
            line_buffer_changed = 0;
            if (current_buffer->char_index > fetched_line_length)
                current_buffer->char_index = fetched_line_length;
        }
        forget();
        return line;
    }

  private:
    HeldPosition line_{current_buffer, nullptr, HeldPosition::OnLeave::drop};
    std::uint32_t address_ = 0;
};

// One run of replace_loop: where the search stands, the range's end, and
// what has been done so far.
class ReplaceLoop {
  public:
    ReplaceLoop(int query, Line* start_line, int start_index, Line* end_line, int end_index)
        : asking_(query != 0), line_(start_line), index_(start_index), end_line_(end_line) {
        save_line_buffer();
        search_direction = 1;
        end_distance_ = line_length(end_line) - end_index;
        if (end_distance_ < 0) end_distance_ = 0;
    }
    ReplaceLoop(const ReplaceLoop&) = delete;
    ReplaceLoop& operator=(const ReplaceLoop&) = delete;

    int count() const { return count_; }

    // One match and what becomes of it, or the move to the next line of the
    // range when the line holds no more.  False once the range is done or the
    // user has stopped the command.
    bool step() {
        search_direction = 1;
        if (!match_in_line(line_, index_, compiled_pattern, alternatives_table, 0) ||
            (line_ == end_line_ && match_end_index > line_length(end_line_) - end_distance_)) {
            next_line_of_range();
            return line_ != nullptr;
        }
        const int start = match_start_index;
        set_point(line_, match_end_index);
        index_ = current_buffer->char_index;
        if (!asking_ || act_on_answer(start)) replace_match();
        return line_ != nullptr && !stop_;
    }

  private:
    void next_line_of_range() {
        line_ = line_ == end_line_ ? nullptr : line_->next;
        index_ = 0;
    }

    // After a recursive edit the lines held here may be gone: go on from the
    // point to the end of the buffer, with nothing to undo.
    void after_recursive_edit() {
        line_ = current_buffer->line;
        index_ = current_buffer->char_index;
        end_line_ = current_buffer->last_line;
        end_distance_ = 0;
        undo_.forget();
    }

    // Asks about the match, which begins at start, and does what the answer
    // says unless that is a replacement: true when the match is to be
    // replaced.
    bool act_on_answer(int start) {
        switch (read_answer()) {
            case Answer::replace:
                return true;
            case Answer::replace_and_stop:
                stop_ = true;
                return true;
            case Answer::skip:
                if (index_ >= line_length(line_))
                    next_line_of_range();
                else
                    ++index_;
                return false;
            case Answer::edit:
                query_replace_edit();
                after_recursive_edit();
                return false;
            case Answer::delete_and_edit:
                rebuild_point_line(1);
                ++count_;
                mark_modified();
                current_buffer->char_index = start;
                mark_line_changed(line_);
                query_replace_edit();
                after_recursive_edit();
                return false;
            case Answer::undo:
                if (Line* line = undo_.take_back()) {
                    --count_;
                    // The whole line is searched again, before the start
                    // position too: its text may differ from what was offered
                    // before.
                    line_ = line;
                    index_ = 0;
                }
                // Nothing to undo: the match stays; go on after it.
                return false;
            case Answer::replace_the_rest:
                asking_ = false;
                return true;
            case Answer::quit:
                stop_ = true;
                return false;
        }
        return false;
    }

    // Replaces the match the point stands after, and moves the search on
    // past the inserted text.
    void replace_match() {
        if (asking_) undo_.record(line_);
        rebuild_point_line(0);
        ++count_;
        mark_modified();
        current_buffer->char_index = match_end_index;
        index_ = match_end_index;
        mark_line_changed(line_);
        if (asking_) {
            set_message(replace_prompt);
            redisplay();
        }
        if (index_ >= line_length(line_)) next_line_of_range();
    }

    int count_ = 0;
    bool stop_ = false;
    bool asking_;
    Line* line_;  // null once the range is done
    int index_;
    Line* end_line_;
    int end_distance_ = 0;
    UndoRecord undo_;
};

}  // namespace

void query_replace_edit() {
    set_message("Type C-X C-C to continue with query replace.");

    // Searches and replacements of the recursive edit must not disturb the
    // replace in progress, nor the default of the search commands.
    const int saved_group_count = group_count;
    unsigned char saved_code[pattern_code_size];
    std::memcpy(saved_code, compiled_pattern, sizeof saved_code);
    AlternativesTable saved_alternatives;
    std::memcpy(saved_alternatives, alternatives_table, sizeof saved_alternatives);
    char saved_search[last_search_string_size];
    std::memcpy(saved_search, last_search_string, sizeof saved_search);
    char saved_replacement[replacement_string_size];
    std::memcpy(saved_replacement, replacement_string, sizeof saved_replacement);
    ScopeExit restore([&] {
        group_count = saved_group_count;
        std::memcpy(compiled_pattern, saved_code, sizeof saved_code);
        std::memcpy(alternatives_table, saved_alternatives, sizeof saved_alternatives);
        std::memcpy(last_search_string, saved_search, sizeof saved_search);
        std::memcpy(replacement_string, saved_replacement, sizeof saved_replacement);
    });
    // The point stays where the search left it, after the match; the level's
    // own floating mark stands at the match start instead: it follows the
    // edits around it, goes with the buffer when that is killed, and brings
    // the point back unless a numeric argument is in force.
    recursive_edit_returning_to(current_buffer->line, match_start_index);
}

int replace_loop(int query, Line* start_line, int start_index, Line* end_line, int end_index) {
    ReplaceLoop loop(query, start_line, start_index, end_line, end_index);
    while (loop.step()) {
    }
    return loop.count();
}

void replace_command(int query, int in_region) {
    // Refused before anything is asked.
    if (in_region) current_mark();

    const char* answer = ask(last_replace_search[0] ? last_replace_search : nullptr, ": %f ");
    keep_answer(last_replace_search, last_replace_search_size, answer,
                "Search string too long/complex.");
    compile_pattern(last_replace_search, match_regular_expressions, compiled_pattern,
                    alternatives_table);
    answer = ask_with_callback("\r\n", nullptr, replacement_string, ": %f %s with ",
                               last_replace_search);
    keep_answer(replacement_string, replacement_string_size, answer, "[Replacement too long]");
    // Commands run while the replacement was typed may have compiled
    // patterns of their own.
    compile_pattern(last_replace_search, match_regular_expressions, compiled_pattern,
                    alternatives_table);

    // The range is taken only now: the prompts may have run commands.
    Buffer* b = current_buffer;
    Line* start_line = b->line;
    int start_index = b->char_index;
    Line* end_line = b->last_line;
    int end_index = line_length(end_line);
    if (in_region) {
        Mark* mark = current_mark();
        end_line = mark->line;
        end_index = mark->char_index;
        int length = line_length(end_line);
        if (end_index > length) end_index = length;
        order_positions(start_line, start_index, end_line, end_index);
    }

    // A recursive edit may delete the start's line or kill the buffer.
    HeldPosition start(b, Position{start_line, start_index}, HeldPosition::OnLeave::drop);
    int n = replace_loop(query, start_line, start_index, end_line, end_index);

    if (n != 0 && !in_region && start.line() && start.buffer() == current_buffer) {
        push_mark(start.line(), start_index);
        message_append(" ");
    } else {
        set_message("");
    }
    message_append("(%D substitution%n)", n, n);
}

void cmd_query_replace_string() {
    replace_command(1, 0);
}
void cmd_replace_string() {
    replace_command(0, 0);
}
void cmd_replace_in_region() {
    replace_command(0, 1);
}

}  // namespace wenx
