// Word abbreviations.  See abbrev.h for the invariants kept here.
//
// The abbreviation file is text, one record a line: for each table in table
// order a header "------NAME abbrevs------", then "name:phrase" per entry,
// bucket by bucket and newest first within a bucket.  Reading takes the
// tables in file order (a header only switches to the next table) and stops
// at the end of the file, at an empty line or at a sixth header.
#include "edit/abbrev.h"

#include <cstring>
#include <new>

#include "command/command_procs.h"
#include "command/executor.h"
#include "command/file_prompt.h"
#include "command/macros.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/window.h"
#include "edit/char_class.h"
#include "edit/insert.h"
#include "edit/kill_ring.h"
#include "edit/motion.h"
#include "files/buffer_files.h"
#include "files/file_io.h"
#include "files/save_file.h"
#include "platform/files.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/point.h"
#include "store/stream.h"
#include "store/text.h"

namespace wenx {

AbbrevTable abbrev_tables[abbrev_table_count] = {};
const char* const abbrev_table_names[abbrev_table_count] = {
    "Fundamental Mode", "Text Mode", "C Mode", "Lisp Mode", "Global",
};
int auto_case_abbrev = 1;

namespace {

constexpr const char* header_dashes = "------";
constexpr int header_dash_count = 6;
constexpr const char* edit_buffer_name = "Abbreviation Edit";
constexpr const char* edit_file_name = "wenx_wam.$$$";
// The abbreviation file's own stream buffer.
constexpr int abbrev_stream_buffer_size = 512;

void put_text(const char* text, Stream* stream) {
    stream_write(text, static_cast<int>(std::strlen(text)), stream);
}

// Gives the stream's slot back on a way out that is already failing.
void close_quietly(Stream* stream) {
    try {
        stream_close(stream);
    } catch (...) {
    }
}

// The entry of word in the buffer's mode table, else in the Global table.
AbbrevEntry* lookup_for_buffer(const char* word) {
    AbbrevEntry* e = lookup_abbrev(current_buffer->major_mode & 3, word);
    return e ? e : lookup_abbrev(global_abbrev_table, word);
}

}  // namespace

std::uint16_t abbrev_hash(const char* word) {
    std::uint16_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(word); *p; ++p)
        h = static_cast<std::uint16_t>(h * 4 + *p);
    return h;
}

AbbrevEntry* lookup_abbrev(int table, const char* word) {
    std::uint16_t h = abbrev_hash(word);
    for (AbbrevEntry* e = abbrev_tables[table][h % abbrev_bucket_count]; e; e = e->next)
        if (e->hash == h && std::strcmp(e->name, word) == 0) return e;
    return nullptr;
}

void define_abbrev(int table, const char* name, const char* phrase) {
    if (AbbrevEntry* e = lookup_abbrev(table, name)) {
        // The copy is made first: a refused allocation leaves the old phrase.
        char* copy = copy_string(phrase);
        checked_free(e->phrase);
        e->phrase = copy;
        return;
    }
    std::uint16_t h = abbrev_hash(name);
    char* name_copy = copy_string(name);
    char* phrase_copy;
    void* room;
    try {
        phrase_copy = copy_string(phrase);
        try {
            room = checked_alloc(sizeof(AbbrevEntry));
        } catch (...) {
            checked_free(phrase_copy);
            throw;
        }
    } catch (...) {
        checked_free(name_copy);
        throw;
    }
    AbbrevEntry*& head = abbrev_tables[table][h % abbrev_bucket_count];
    head = new (room) AbbrevEntry{h, name_copy, phrase_copy, head, nullptr};
}

void ask_and_define_abbrev(int table) {
    // Answers are taken whole: a prompt answer fits a line.
    char name[prompt_result_size];
    copy_string_n(name, ask(nullptr, "abbrev: "), prompt_result_size - 1);
    char phrase[prompt_result_size];
    copy_string_n(phrase, ask(nullptr, "abbrev: %s phrase: ", name), prompt_result_size - 1);
    define_abbrev(table, name, phrase);
}

void expand_abbrev() {
    Buffer* b = current_buffer;
    Line* const line = b->line;
    const int end = b->char_index;
    // A word of the point line fits a line's room, so none is ever cut.
    char word[line_buffer_size];
    int length = 0;
    int capitals = 0;
    {
        SaveRestore<int> mode(syntax_mode, b->major_mode);
        backward_words(1);
        if (b->line != line) {
            set_point(line, end);
            return;
        }
        while (b->char_index < end) {
            char c = line_buffer[b->char_index];
            if (!is_word_char(static_cast<unsigned char>(c))) break;
            if (auto_case_abbrev && downcase_char_at(&c)) ++capitals;
            word[length++] = c;
            ++b->char_index;
        }
        word[length] = '\0';
    }
    AbbrevEntry* entry = lookup_for_buffer(word);
    if (!entry) {
        b->char_index = end;
        return;
    }
    // No edit loses text: the phrase must fit before the word goes.
    int phrase_length = static_cast<int>(std::strlen(entry->phrase));
    int line_length_now = static_cast<int>(std::strlen(line_buffer));
    if (line_length_now - length + phrase_length >= line_buffer_size) {
        b->char_index = end;
        line_too_long(2);
    }
    if (length > 0) delete_chars(-1, length);
    const char* phrase = entry->phrase;
    for (int i = 0; phrase[i]; ++i) {
        char c = phrase[i];
        if (capitals > 0 && (i == 0 || (capitals >= 2 && phrase[i - 1] == ' '))) upcase_char_at(&c);
        insert_char(static_cast<unsigned char>(c), 1);
    }
    if (entry->hook) execute_command(entry->hook);
}

void write_abbrev_file(const char* name) {
    // A failed write is an error, whose reload must not throw away the
    // working line's edits.
    save_line_buffer();
    unsigned char buffer[abbrev_stream_buffer_size];
    int count = 0;
    write_file_whole(name, buffer, [&count](Stream* stream) {
        for (int t = 0; t < abbrev_table_count; ++t) {
            put_text(header_dashes, stream);
            put_text(abbrev_table_names[t], stream);
            put_text(" abbrevs", stream);
            put_text(header_dashes, stream);
            stream_putc('\n', stream);
            for (AbbrevEntry* head : abbrev_tables[t]) {
                for (const AbbrevEntry* e = head; e; e = e->next) {
                    put_text(e->name, stream);
                    stream_putc(':', stream);
                    put_text(e->phrase, stream);
                    stream_putc('\n', stream);
                    ++count;
                }
            }
        }
    });
    message_append(" %d written.", count);
}

void read_abbrev_file(const char* name) {
    unsigned char buffer[abbrev_stream_buffer_size];
    Stream* stream = open_file(name, buffer, file_mode_read, 2, 1);
    try {
        char text[line_buffer_size];
        int table = -1;
        for (int number = 1;; ++number) {
            int got = stream_read_line(stream, text, line_buffer_size);
            bool at_end = got < 0 && (stream->flags & stream_flag_eof);
            // A line too long for the line buffer is no definition.
            if (got < 0 && !at_end) complain("Abbrev. format error, line %d.", number);
            // A last line without a line end still counts.
            if (text[0] == '\0') break;
            if (std::strncmp(text, header_dashes, header_dash_count) == 0) {
                if (table == abbrev_table_count - 1) break;
                ++table;
            } else {
                char* colon = std::strchr(text, ':');
                if (table < 0 || !colon) complain("Abbrev. format error, line %d.", number);
                *colon = '\0';
                define_abbrev(table, text, colon + 1);
            }
            if (at_end) break;
        }
    } catch (...) {
        close_quietly(stream);
        throw;
    }
    close_file(stream);
    set_message("");
}

void forget_abbrev_hooks_of(const Record* macro) {
    if (!macro) return;
    for (AbbrevTable& table : abbrev_tables)
        for (AbbrevEntry* head : table)
            for (AbbrevEntry* e = head; e; e = e->next)
                if (e->hook == macro) e->hook = nullptr;
}

void cmd_define_global_word_abbrev() {
    ask_and_define_abbrev(global_abbrev_table);
}

void cmd_define_mode_word_abbrev() {
    ask_and_define_abbrev(current_buffer->major_mode & 3);
}

void cmd_write_word_abbrev_file() {
    char name[path_storage_size];
    ask_file_name(nullptr, nullptr, name);
    write_abbrev_file(name);
}

void cmd_read_word_abbrev_file() {
    char name[path_storage_size];
    ask_file_name(nullptr, nullptr, name);
    read_abbrev_file(name);
}

void cmd_bind_macro_to_word_abbrev() {
    char word[prompt_result_size];
    copy_string_n(word, ask(nullptr, "Word: "), prompt_result_size - 1);
    AbbrevEntry* entry = lookup_for_buffer(word);
    if (!entry) complain("%s: unknown abbrev.", word);
    Macro* macro = choose_macro("Macro: ");
    if (!macro) complain("[Undefined macro]");
    entry->hook = macro;
}

void cmd_edit_word_abbrevs() {
    char* remembered = copy_string(current_buffer->name);
    ScopeExit free_remembered([remembered] { checked_free(remembered); });
    Buffer* edit = find_buffer_by_name(edit_buffer_name);
    if (edit && edit->type != buffer_scratch) confirm("Over-write buffer %b?", edit);
    edit = find_or_create_buffer(current_window, edit_buffer_name);
    switch_to_buffer(edit);
    edit->type = buffer_scratch;
    clear_buffer_text(edit);

    write_abbrev_file(edit_file_name);
    // From here on the edit file goes on every way out.
    ScopeExit remove_edit_file([] { platform::dos_remove(edit_file_name); });
    read_file(edit_file_name, 0);
    message("[Edit definitions and then type C-X C-C]");
    cmd_recursive_edit();

    edit = find_or_create_buffer(current_window, edit_buffer_name);
    switch_to_buffer(edit);
    if (edit->modified) {
        // Written anew rather than over the old one, which would leave a
        // backup of it behind when backups are made.
        platform::dos_remove(edit_file_name);
        write_buffer_file(edit_file_name, 0);
        read_abbrev_file(edit_file_name);
        mark_unmodified();
    }
    platform::dos_remove(edit_file_name);
    remove_edit_file.release();
    Buffer* back = find_or_create_buffer(current_window, remembered);
    switch_to_buffer(back);
}

}  // namespace wenx
