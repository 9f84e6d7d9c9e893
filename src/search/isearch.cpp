// Incremental search.  See isearch.h for the invariants kept here.
#include "search/isearch.h"

#include <cstring>

#include "command/command_procs.h"
#include "command/key_reader.h"
#include "command/prompt.h"
#include "command/variables.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "edit/char_class.h"
#include "search/search.h"
#include "store/buffer.h"
#include "store/build.h"
#include "store/errors.h"
#include "store/marks.h"
#include "store/memory.h"
#include "store/point.h"
#include "store/text.h"

namespace wenx {

int search_exit_char = 13;

char isearch_string[isearch_string_size] = {};
char* isearch_end = isearch_string;

namespace {

constexpr int longest_string = isearch_string_size - 1;

constexpr int key_ctrl_h = 8;
constexpr int key_rubout = 127;
constexpr int key_ctrl_q = 17;
constexpr int key_ctrl_caret = 30;
constexpr int key_ctrl_s = 19;
constexpr int key_ctrl_backslash = 28;
constexpr int key_ctrl_r = 18;

// What isearch_try is asked to do: a repeat searches on from where the level
// stands; any other value is the character just added to the string.
constexpr int repeat_search = -1;

struct Level {
    Position at;       // where the level stands
    Position match;    // where its match begins
    int at_match_end;  // `at` is the end of the match (a forward match)
    int failing;
    int direction;   // its own direction, shown in its prompt
    int search_dir;  // the direction of its searching keys
    int end;         // the string's length when the level began
};

// The levels of one search, first to last, in memory of the editor's own.
class Levels {
  public:
    ~Levels() { checked_free(levels_); }
    void push(const Level& level) {
        if (count_ == room_) {
            int room = room_ ? 2 * room_ : 16;
            levels_ = static_cast<Level*>(
                checked_realloc(levels_, static_cast<std::size_t>(room) * sizeof(Level)));
            room_ = room;
        }
        levels_[count_++] = level;
    }
    void pop() { --count_; }
    bool empty() const { return count_ == 0; }
    Level& top() { return levels_[count_ - 1]; }

  private:
    Level* levels_ = nullptr;
    int count_ = 0;
    int room_ = 0;
};

int string_length() {
    return static_cast<int>(isearch_end - isearch_string);
}

void cut_string(int length) {
    isearch_string[length] = '\0';
    isearch_end = isearch_string + length;
}

void append_char(int c) {
    *isearch_end++ = static_cast<char>(c);
    *isearch_end = '\0';
}

// The prompt of a level with the string; drawn at once and kept there while
// the next key is read (the key reader would otherwise clear it as stale).
void show_prompt(const Level& level, const char* tail) {
    message("%s%sI-search: %s%s", level.failing ? "Failing " : "",
            level.direction < 0 ? "reverse-" : "", isearch_string, tail);
    update_message_line(0);
    message_sticky = 1;
}

// A key quoted with C-Q, C-^ or a backslash: its low seven bits in the
// termcap programs, the whole key in wenx-pc.
int quoted_key(int key) {
    return pc_build ? key : key & 0x7F;
}

int is_text_key(int key) {
    if (key == '\t' || (key >= 32 && key <= 126)) return 1;
    return pc_build && key >= 128 && key <= 254;
}

// 1 when the character just added is a literal character of the pattern, so
// that a match grows by exactly that character: not after a backslash
// anywhere in the string, not '$' (the end of a line at the pattern's end),
// not a leading '^'.
int grows_literally(int key) {
    int before = string_length() - 1;
    if (std::memchr(isearch_string, '\\', static_cast<std::size_t>(before)) != nullptr) return 0;
    if (key == '\\' || key == '$') return 0;
    return !(key == '^' && before == 0);
}

struct Attempt {
    int found = 0;
    Position at;
    Position match;
    int at_match_end = 0;
};

// The full search for the string from the point.
Attempt full_search(int direction) {
    Attempt a;
    Position* p = interactive_search(isearch_string, direction, 0);
    if (!p) {
        request_bell();
        return a;
    }
    a.found = 1;
    a.at = *p;
    if (direction > 0) {
        a.match = Position{p->line, match_start_index};
        a.at_match_end = 1;
    } else {
        a.match = *p;
    }
    return a;
}

// The match of the string after the level's key: grown from the level's own
// match where the added character allows it, else searched for.  A forward
// search for a grown string starts where the level's match begins, so a
// longer match that overlaps it is not passed over.  Not found: the point is
// back where the level stands.
Attempt isearch_try(int direction, int key, int failing, const Level& level) {
    if (key != repeat_search) {
        if (failing) return Attempt{};  // a string that failed fails when it grows
        if (direction > 0) {
            if (level.at_match_end && grows_literally(key)) {
                int c = static_cast<unsigned char>(line_buffer[current_buffer->char_index]);
                if (c && (c == key || (case_ignore_search && fold_upper(c) == fold_upper(key)))) {
                    Attempt a;
                    a.found = 1;
                    a.at = Position{current_buffer->line, current_buffer->char_index + 1};
                    a.match = level.match;
                    a.at_match_end = 1;
                    return a;
                }
            }
            set_point_pos(&level.match);
        } else {
            set_point_pos(&level.match);
            if (looking_at_plain(isearch_string)) {
                Attempt a;
                a.found = 1;
                a.at = level.match;
                a.match = level.match;
                return a;
            }
            set_point_pos(&level.at);
        }
    }
    Attempt a;
    try {
        a = full_search(direction);
    } catch (...) {
        // A pattern that does not compile ends the search where it stood.
        set_point_pos(&level.at);
        throw;
    }
    if (!a.found) set_point_pos(&level.at);
    return a;
}

// What a key does at a level: ends it (outcome 1 to 4, as isearch_level
// returns them), searches (added: repeat_search or the character added), or
// neither, and the level reads its next key.
constexpr int no_search = -2;
struct KeyEffect {
    int outcome = 0;
    int added = no_search;
};

// A key that is text, or quotes the key after it (C-Q, C-^ or a backslash),
// added to the string; any other key is pushed back to run as a command and
// ends the search where it stands.
KeyEffect add_text_key(const Level& level, int key) {
    KeyEffect effect;
    bool quoted = false;
    bool after_backslash = false;
    if (key == key_ctrl_q || key == key_ctrl_caret) {
        key = getch();
        quoted = true;
    } else if (key == '\\') {
        // The backslash comes with the key it escapes: room for both.
        if (string_length() + 2 > longest_string) {
            request_bell();
            return effect;
        }
        append_char('\\');
        show_prompt(level, "");
        key = getch();
        quoted = after_backslash = true;
    }
    if (key < 0) {
        if (after_backslash) cut_string(string_length() - 1);
        effect.outcome = 1;
    } else if (quoted || is_text_key(key)) {
        if (quoted) key = quoted_key(key);
        // A NUL would end the string; a line can hold none anyway.
        if (key == 0 || string_length() >= longest_string) {
            if (after_backslash) cut_string(string_length() - 1);
            request_bell();
        } else {
            append_char(key);
            effect.added = after_backslash ? '\\' : key;
        }
    } else {
        push_back_key(key);
        effect.outcome = 1;
    }
    return effect;
}

// Reads the level's next key and changes the string and the level's search
// direction as the key says.
KeyEffect read_level_key(Level& level) {
    KeyEffect effect;
    int key = getch();
    if (key < 0 || key == search_exit_char) {
        effect.outcome = 1;
    } else if (key == abort_char) {
        effect.outcome = level.failing ? 3 : 4;
    } else if (key == key_ctrl_h || key == key_rubout) {
        effect.outcome = 2;
    } else if (key == key_ctrl_s || key == key_ctrl_backslash || key == key_ctrl_r) {
        if (!*isearch_string) {
            copy_string_n(isearch_string, last_search_string, longest_string);
            isearch_end = isearch_string + std::strlen(isearch_string);
        }
        level.search_dir = key == key_ctrl_r ? -1 : 1;
        if (level.failing && level.search_dir == level.direction)
            request_bell();
        else
            effect.added = repeat_search;
    } else {
        return add_text_key(level, key);
    }
    return effect;
}

// The level that the search after a key of `level` opens: where the grown or
// repeated string matched, or, failing, where the point stands.
Level search_on(const Level& level, int added) {
    show_prompt(level, " ...");
    Attempt a = isearch_try(level.search_dir, added, level.failing, level);
    Level next{};
    next.direction = next.search_dir = level.search_dir;
    next.end = string_length();
    if (a.found) {
        next.at = a.at;
        next.match = a.match;
        next.at_match_end = a.at_match_end;
    } else {
        next.failing = 1;
        get_point_pos(&next.at);
        next.match = level.match;
        next.at_match_end = level.at_match_end;
    }
    return next;
}

// The top level ends with outcome, and its parents act on how: the level
// backed up to stays on top with its string cut back, and 0 is returned; or
// every level ends, and how the first one ended is returned.
int end_level(Levels& levels, int outcome) {
    int r = outcome;
    levels.pop();
    while (!levels.empty()) {
        Level& parent = levels.top();
        if (r == 3 && !parent.failing) r = 2;  // the last level that found its match
        if (r != 2) {
            levels.pop();
            continue;
        }
        cut_string(parent.end);
        return 0;
    }
    return r;
}

}  // namespace

int isearch_level(int direction, const Position* position) {
    Levels levels;
    Level first{};
    first.at = *position;
    first.match = *position;
    first.at_match_end = 1;
    first.direction = first.search_dir = direction;
    first.end = string_length();
    levels.push(first);

    for (;;) {
        Level& level = levels.top();
        set_point_pos(&level.at);
        show_prompt(level, "");
        KeyEffect effect = read_level_key(level);
        if (effect.added != no_search) {
            // `level` is not used past this point: the push may move it.
            levels.push(search_on(level, effect.added));
            continue;
        }
        if (!effect.outcome) continue;
        if (int r = end_level(levels, effect.outcome)) return r;
    }
}

void isearch(int direction) {
    Position start;
    get_point_pos(&start);
    cut_string(0);
    ScopeExit unstick([] { message_sticky = 0; });
    int r = isearch_level(direction, &start);
    if (r == 4)
        set_point_pos(&start);
    else if (lines_between(start.line, current_buffer->line) >= mark_threshold)
        push_mark(start.line, start.char_index);
    remember_search(isearch_string);
}

void cmd_i_search_forward() {
    isearch(1);
}
void cmd_i_search_reverse() {
    isearch(-1);
}

}  // namespace wenx
