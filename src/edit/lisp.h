// Lisp support: lines of Lisp code indented from the list that encloses them,
// the re-indentation of a whole list, and the table of special words whose
// bodies are indented by a fixed two columns.
//
// Word tables are kept here: each is made once and lives for the whole run,
// and so do its entries, which are never removed; a word is in a table at
// most once.  lisp_special_words is made, with its built-in words, the first
// time it is needed.
#pragma once

#include "store/point.h"

namespace wenx {

struct WordEntry {
    WordEntry* next;
    const char* word;  // NUL-terminated; the table's from the moment it is added
};

struct WordTable {
    WordTable* next;     // the next table of word_table_list
    WordEntry* entries;  // newest first; null when empty
};

// The newest table; null before the first is made.
extern WordTable* word_table_list;
// The special words of Lisp indentation; null until first needed.
extern WordTable* lisp_special_words;

// A new empty table at the head of word_table_list.
WordTable* make_word_table();
// The entry whose word equals the given one exactly (case counts), or null.
WordEntry* word_table_find(const char* word, WordTable* table);
// Adds the word itself (nothing is copied: it must live as long as the table)
// unless the table has it already.
void word_table_add(const char* word, WordTable* table);
// lisp_special_words, made with its built-in words when it does not exist.
WordTable* lisp_special_table();

// Indents the point line as Lisp code.  The point keeps its place in the
// text; a point inside the old indentation ends after the new one.  Returns
// the position of the opening parenthesis of the enclosing list (the bracket
// matcher's paren_match_position; when that parenthesis lies on the point
// line itself its index is the one from before the indentation changed), or
// null when there is none: then nothing changes.
Position* lisp_indent();

}  // namespace wenx
