// Word abbreviations: words that typing expands into longer texts, one table
// per major mode and a Global one, their file form and their editing as text.
//
// This concern alone keeps the tables: five tables of 20 buckets; an entry
// is in the bucket of its name's hash, at most once per table, newest at the
// head; entries are never removed, and a redefinition changes only the
// phrase in place.  Names and phrases are copies owned by their entries; a
// hook names a macro record that the macros concern tells us about before it
// goes (forget_abbrev_hooks_of).
#pragma once

#include <cstdint>

namespace wenx {

struct Record;

inline constexpr int abbrev_table_count = 5;
inline constexpr int abbrev_bucket_count = 20;
// Tables 0 to 3 follow the major modes by number; this one serves every buffer.
inline constexpr int global_abbrev_table = 4;

struct AbbrevEntry {
    std::uint16_t hash;
    char* name;
    char* phrase;
    AbbrevEntry* next;   // the next entry of the same bucket
    const Record* hook;  // a macro run after each expansion, or null
};

using AbbrevTable = AbbrevEntry* [abbrev_bucket_count];
extern AbbrevTable abbrev_tables[abbrev_table_count];
// "Fundamental Mode", "Text Mode", "C Mode", "Lisp Mode", "Global".
extern const char* const abbrev_table_names[abbrev_table_count];

// The variable `auto-case-abbrev`: expansions follow the capitals of the
// typed word.
extern int auto_case_abbrev;

// Each byte (unsigned) added to the old value times four, in 16 bits.
std::uint16_t abbrev_hash(const char* word);
// The entry of word in the table, compared exactly; null when none.
AbbrevEntry* lookup_abbrev(int table, const char* word);
// Defines or redefines name (a redefinition keeps the entry's place and hook).
void define_abbrev(int table, const char* name, const char* phrase);
// Asks "abbrev: " and "abbrev: %s phrase: " (no defaults) and defines it.
void ask_and_define_abbrev(int table);

// Expands the word before point when it is an abbreviation.  Called only
// with word-abbrev mode on and a word character before point.  A phrase that
// would make the point line too long is refused with "[line too long]"
// before the word is touched.
void expand_abbrev();

// Writes every table to the file (LF line ends) and appends " %d written."
// to the message line; a file that cannot be made complains.
void write_abbrev_file(const char* name);
// Adds the definitions of the file to the tables.  A malformed line
// complains "Abbrev. format error, line %d." with the definitions before it
// kept; a file that cannot be opened complains.
void read_abbrev_file(const char* name);

// A keyboard macro is about to be deleted: every abbreviation whose hook it
// is loses its hook.
void forget_abbrev_hooks_of(const Record* macro);

}  // namespace wenx
