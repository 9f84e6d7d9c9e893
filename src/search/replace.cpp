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
#include "store/util.h"

namespace wenx {

char replacement_string[replacement_string_size] = {};
char last_replace_search[last_replace_search_size] = {};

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
    return read_terminal_key();
}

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
    int count = 0;
    bool stop = false;
    bool asking = query != 0;
    // The undo record: the line of the last replacement and the address of
    // its text just before it.  A record whose line is deleted is dropped.
    HeldPosition undo(current_buffer, nullptr, HeldPosition::OnLeave::drop);
    std::uint32_t undo_address = 0;

    save_line_buffer();
    search_direction = 1;
    int end_distance = line_length(end_line) - end_index;
    if (end_distance < 0) end_distance = 0;

    Line* line = start_line;
    int index = start_index;
    auto next_line_of_range = [&] {
        line = line == end_line ? nullptr : line->next;
        index = 0;
    };
    // After a recursive edit the lines held here may be gone: go on from the
    // point to the end of the buffer, with nothing to undo.
    auto after_recursive_edit = [&] {
        line = current_buffer->line;
        index = current_buffer->char_index;
        end_line = current_buffer->last_line;
        end_distance = 0;
        undo.set(current_buffer, Position{});
    };

    while (line && !stop) {
        search_direction = 1;
        if (!match_in_line(line, index, compiled_pattern, alternatives_table, 0) ||
            (line == end_line && match_end_index > line_length(end_line) - end_distance)) {
            next_line_of_range();
            continue;
        }
        const int start = match_start_index;
        set_point(line, match_end_index);
        index = current_buffer->char_index;

        bool replace = !asking;
        if (asking) {
            set_message(replace_prompt);
            redisplay();
            bool answered = false;
            while (!answered) {
                answered = true;
                switch (fold_upper(answer_key())) {
                    case ' ':
                    case 'Y':
                        replace = true;
                        break;
                    case '.':
                        replace = true;
                        stop = true;
                        break;
                    case 127:
                    case 'N':
                    case 8:
                        if (index >= line_length(line))
                            next_line_of_range();
                        else
                            ++index;
                        break;
                    case 18:
                    case 'R':
                        query_replace_edit();
                        after_recursive_edit();
                        break;
                    case 23:
                        rebuild_point_line(1);
                        ++count;
                        mark_modified();
                        current_buffer->char_index = start;
                        mark_line_changed(line);
                        query_replace_edit();
                        after_recursive_edit();
                        break;
                    case 21:
                    case 'U': {
                        Line* undo_line = undo.line();
                        if (!undo_line) break;  // the match stays; go on after it
                        undo_line->address = undo_address | line_changed_bit;
                        if (undo_line == current_buffer->line) {
                            get_line(undo_address, line_buffer);
                            line_buffer_changed = 0;
                            if (current_buffer->char_index > fetched_line_length)
                                current_buffer->char_index = fetched_line_length;
                        }
                        --count;
                        // The whole line is searched again, before the start
                        // position too: its text may differ from what was
                        // offered before.
                        line = undo_line;
                        index = 0;
                        undo.set(current_buffer, Position{});
                        break;
                    }
                    case 'P':
                    case '!':
                        asking = false;
                        replace = true;
                        break;
                    case 13:
                    case 10:
                    case 'Q':
                        return count;
                    case 12:
                        cmd_redraw_display();
                        redisplay();
                        answered = false;
                        break;
                    default:
                        request_bell();
                        set_message(replace_help);
                        redisplay();
                        answered = false;
                        break;
                }
            }
        }
        if (!replace) continue;

        if (asking) {
            // Stored first, so the undo gives back exactly the text before
            // this replacement.
            save_line_buffer();
            undo.set(current_buffer, Position{line, 0});
            undo_address = line->address & ~line_changed_bit;
        }
        rebuild_point_line(0);
        ++count;
        mark_modified();
        current_buffer->char_index = match_end_index;
        index = match_end_index;
        mark_line_changed(line);
        if (asking) {
            set_message(replace_prompt);
            redisplay();
        }
        if (index >= line_length(line)) next_line_of_range();
    }
    return count;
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
