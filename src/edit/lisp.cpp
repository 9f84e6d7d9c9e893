// Lisp support.  See lisp.h for the invariants kept here.
#include "edit/lisp.h"

#include <cstring>
#include <new>

#include "command/command_procs.h"
#include "command/prompt.h"
#include "display/redisplay.h"
#include "edit/brackets.h"
#include "edit/char_class.h"
#include "edit/insert.h"
#include "edit/misc.h"
#include "edit/motion.h"
#include "search/regex_compile.h"
#include "search/regex_match.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/marks.h"
#include "store/memory.h"
#include "store/text.h"

namespace wenx {

WordTable* word_table_list = nullptr;
WordTable* lisp_special_words = nullptr;

namespace {

constexpr const char* built_in_special_words[] = {
    "case",  "def",   "dolist",  "fluid-let", "lambda", "let",
    "lexpr", "macro", "named-l", "nlambda",   "prog",   "selectq",
};

// Only blanks and TABs up to a ";" comment or to the end of the line.
constexpr const char* comment_or_end = "[ \t]*;\\|[ \t]*$";

bool begins_with_special_word(const char* text) {
    for (const WordEntry* e = lisp_special_table()->entries; e; e = e->next)
        if (casefold_ncompare(text, e->word, static_cast<int>(std::strlen(e->word))) == 0)
            return true;
    return false;
}

// 1 when the comment-or-end pattern matches at text[index].
bool comment_or_end_at(const char* text, int index) {
    const OwnPattern pattern(comment_or_end);
    return match_at(text, index, pattern.alternatives, 0) != 0;
}

// The column the line after the parenthesis at (paren) aims at.  Leaves the
// point somewhere on the way.
int target_column(const Position& paren) {
    Buffer* b = current_buffer;
    set_point(paren.line, paren.char_index + 1);
    const int after = b->char_index;
    const int name_column = display_width(line_buffer, after);
    if (line_buffer[after] == '(') return name_column;
    if (begins_with_special_word(line_buffer + after))
        return display_width(line_buffer, paren.char_index) + 2;
    {
        SaveRestore<int> mode(syntax_mode, b->major_mode);
        forward_words(1);
    }
    // No name on the parenthesis's line: nothing to align with but the
    // column after the parenthesis.
    if (b->line != paren.line) return name_column;
    if (comment_or_end_at(line_buffer, b->char_index)) return name_column;
    int i = b->char_index;
    while (line_buffer[i] == ' ') ++i;
    return display_width(line_buffer, i);
}

}  // namespace

WordTable* make_word_table() {
    WordTable* table = new (checked_alloc(sizeof(WordTable))) WordTable{word_table_list, nullptr};
    word_table_list = table;
    return table;
}

WordEntry* word_table_find(const char* word, WordTable* table) {
    for (WordEntry* e = table->entries; e; e = e->next)
        if (std::strcmp(e->word, word) == 0) return e;
    return nullptr;
}

void word_table_add(const char* word, WordTable* table) {
    if (word_table_find(word, table)) return;
    table->entries = new (checked_alloc(sizeof(WordEntry))) WordEntry{table->entries, word};
}

WordTable* lisp_special_table() {
    if (!lisp_special_words) {
        WordTable* table = make_word_table();
        for (const char* word : built_in_special_words) word_table_add(word, table);
        lisp_special_words = table;
    }
    return lisp_special_words;
}

Position* lisp_indent() {
    Position* found = find_matching_paren(')', -1, 0, 1);
    if (!found) return nullptr;
    const Position paren = *found;
    Position here;
    get_point_pos(&here);
    // A point beyond the indentation keeps its place in the text, which the
    // new indentation shifts.
    Mark* place = here.char_index > first_non_blank_index(line_buffer)
                      ? make_mark(here.line, here.char_index, 1)
                      : nullptr;
    ScopeExit drop([place] {
        if (place) delete_mark(place);
    });
    int target;
    try {
        target = target_column(paren);
    } catch (...) {
        set_point_pos(&here);
        throw;
    }
    set_point_pos(&here);
    indent_to_column(target);
    if (place) go_to_mark(place);
    return found;
}

void cmd_add_lisp_special() {
    const char* answer = ask(nullptr, ": %f ");
    WordTable* table = lisp_special_table();
    if (word_table_find(answer, table)) return;
    word_table_add(copy_string(answer), table);
}

void cmd_grind_s_expr() {
    Buffer* b = current_buffer;
    if (line_buffer[b->char_index] != '(') complain();
    Position start;
    get_point_pos(&start);
    cmd_forward_s_expression();
    Position end;
    get_point_pos(&end);
    set_point_pos(&start);
    // Only lines after the start belong to the lists (a negative count moves
    // backward, and then there are none).
    if (line_order(start.line, start.char_index, end.line, end.char_index) == 1) {
        while (b->line != end.line && b->line != b->last_line) {
            line_move(1, 1, 0);
            if (!is_blank_text(line_buffer)) lisp_indent();
        }
    }
    set_point_pos(&start);
}

}  // namespace wenx
