// The help commands and the key listings they share.
#include "command/help.h"

#include <cstdint>
#include <cstring>

#include "command/binding_commands.h"
#include "command/command_name.h"
#include "command/command_procs.h"
#include "command/key_notation.h"
#include "command/macros.h"
#include "command/prompt.h"
#include "command/startup.h"
#include "command/variables.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/typeout.h"
#include "display/window.h"
#include "files/buffer_files.h"
#include "files/file_io.h"
#include "search/search.h"
#include "store/buffer.h"
#include "store/build.h"
#include "store/errors.h"
#include "store/point.h"
#include "store/stream.h"
#include "store/text.h"
#include "terminal/screen.h"
#if WENX_PC
#include "pc/pc_key_names.h"
#endif

namespace wenx {

namespace {

// Each level of a listing builds its key text in an array of this size on its own stack frame, so
// a nested keymap's text never overwrites the prefix it was given.
constexpr int key_text_size = 128;
// The key lists of describe-command and apropos.
constexpr int describe_keys_size = 128;
// Also the room for a variable's value in the same listing.
constexpr int apropos_keys_size = 256;
// At most 39 characters of an entry's kind are looked at.
constexpr int doc_kind_size = 40;

// The keymaps being listed, outermost first: a listing never enters one of
// them again.  Distinct keymaps bound the depth.
const Keymap* listing_path[8];
// Number of entries in use in listing_path, and the index where the next keymap goes. Both
// list_bindings and where_is_keys go through this one path.
int listing_depth = 0;

// Compares addresses, so a keymap counts as the same only when it is the same object.
bool being_listed(const Keymap* keymap) {
    for (int i = 0; i < listing_depth; ++i)
        if (listing_path[i] == keymap) return true;
    return false;
}

// One keymap's part of a listing: it is on the path meanwhile, and in wenx-pc
// its keys are named as PC keys exactly when it is the scan-code keymap.
class ListingScope {
  public:
    // Nested scopes are opened only for keymaps that keymap_to_enter let through, so each keymap
    // is on the path at most once.
    explicit ListingScope(const Keymap& keymap) {
        listing_path[listing_depth++] = &keymap;
#if WENX_PC
        // The old value is kept because scopes nest: when a listing leaves the scan-code keymap
        // for the one around it, the naming has to switch back in the middle of that outer
        // listing.
        saved_ = describing_pc_keymap;
        describing_pc_keymap = &keymap == &prefix3_keymap ? 1 : 0;
#endif
    }
    // Being a destructor, this also runs when an error is thrown out of a listing. Otherwise the
    // keymap would stay on the path and later listings would silently skip it.
    ~ListingScope() {
        --listing_depth;
#if WENX_PC
        describing_pc_keymap = saved_;
#endif
    }
    // A copy would take the path down twice for one keymap.
    ListingScope(const ListingScope&) = delete;
    ListingScope& operator=(const ListingScope&) = delete;

  private:
#if WENX_PC
    int saved_ = 0;
#endif
};

// The prefix keymap a slot leads into from keymap, or null when the listing
// must not go there.
const Keymap* keymap_to_enter(const Record* slot, const Keymap& keymap) {
    // Null covers both a slot that is no prefix key and a prefix leading back into the path.
    // list_bindings then shows the slot as an ordinary line with its record's name.
    const Keymap* sub = prefix_keymap_of(slot);
    if (!sub || sub == &keymap || being_listed(sub)) return nullptr;
    return sub;
}

// The last key of the run of keys from i bound to the same record.
int run_end(const Keymap& keymap, int i) {
    // With keys 5, 6 and 7 on one record and i = 5 the result is 7; a key whose neighbour differs
    // gives i itself. The bound is tested first, so the last slot is never compared with one past
    // the table.
    int j = i;
    while (j + 1 < char_table_size && keymap[j + 1] == keymap[i]) ++j;
    return j;
}

// Appends piece to out; when it does not fit, "..." ends the text and
// nothing more is added.
void append_piece(char* out, int size, const char* piece) {
    // A piece is taken only if three more characters and the NUL would still fit after it, which
    // keeps room for a later "...". With size 128 and 120 characters in out, a piece of 4 goes in
    // (127 < 128), while one of 5 is replaced by the dots.
    int length = static_cast<int>(std::strlen(out));
    if (length >= 3 && std::strcmp(out + length - 3, "...") == 0) return;
    int n = static_cast<int>(std::strlen(piece));
    if (length + n + 3 < size) {
        std::memcpy(out + length, piece, static_cast<std::size_t>(n) + 1);
        return;
    }
    if (length + 3 < size) std::memcpy(out + length, "...", 4);
}

}  // namespace

// Calls itself for prefix keys, with the text built so far as the new prefix. A run of
// neighbouring keys leading to one keymap is therefore listed once, under the run's text.
void list_bindings(const Keymap& keymap, const char* prefix) {
    ListingScope scope(keymap);
    for (int i = 0; i < char_table_size; ++i) {
        const Record* binding = keymap[i];
        if (!binding) continue;
        int j = run_end(keymap, i);
        char text[key_text_size];
        if (j == i)
            format_into(text, "%s %p", prefix, i);
        else if (j == i + 1)
            format_into(text, "%s {%p,%p}", prefix, i, j);
        else
            format_into(text, "%s [%p-%p]", prefix, i, j);
        if (const Keymap* sub = keymap_to_enter(binding, keymap))
            list_bindings(*sub, text);
        else
            typeout("%-18s%s", text, binding->name);
        // Continues after the run; the loop's own increment steps past its last key.
        i = j;
    }
}

// out must already hold a terminated string, since pieces are added at its end. Unlike
// list_bindings, neighbouring prefix keys leading to one keymap are each followed, so its keys
// appear once for every way in.
void where_is_keys(const Record* record, const Keymap& keymap, const char* prefix, char* out,
                   int size) {
    ListingScope scope(keymap);
    for (int i = 0; i < char_table_size; ++i) {
        // A slot not bound to record advances by one key only; just the matching ones are skipped
        // as a run.
        int j = i;
        char piece[key_text_size];
        if (keymap[i] == record) {
            j = run_end(keymap, i);
            if (prefix) append_piece(out, size, format_into(piece, "%s ", prefix));
            if (j == i)
                format_into(piece, "%p, ", i);
            else if (j == i + 1)
                format_into(piece, "{%p,%p}, ", i, j);
            else
                format_into(piece, "[%p-%p], ", i, j);
            append_piece(out, size, piece);
        }
        // Tested for matching slots as well, because record may itself be a prefix; of a matching
        // run only the first key is followed.
        if (const Keymap* sub = keymap_to_enter(keymap[i], keymap)) {
            if (prefix)
                format_into(piece, "%s %p", prefix, i);
            else
                format_into(piece, "%p", i);
            where_is_keys(record, *sub, piece, out, size);
        }
        i = j;
    }
}

void where_is_text(const Record* record, char* out, int size) {
    out[0] = '\0';
    where_is_keys(record, main_keymap, nullptr, out, size);
    int length = static_cast<int>(std::strlen(out));
    // A list cut short ends with "..." and is left as it is; a record without keys leaves out
    // empty, which cmd_apropos tests for.
    if (length > 2 && std::strcmp(out + length - 2, ", ") == 0) out[length - 2] = '\0';
}

void cmd_describe_key() {
    // Must come before read_key_spec, which at the keyboard places the cursor after this text and
    // appends the key's name to it.
    message(": %f ");
    int key = read_key_spec();
    // An init-file line without a key names no slot.
    if (key < 0) complain("[Empty key sequence]");
    describe_key_in(main_keymap, key);
}

void cmd_describe_bindings() {
    typeout_start("Key Bindings", 1);
    list_bindings(main_keymap, "");
    typeout_stop();
}

namespace {

// The text of one documentation entry, after its ":entry" line: every line up
// to the next ":entry" line or the end of the file.
void show_entry_text(Stream* doc, char* line) {
    for (;;) {
        // A negative status can still come with text, as for a last line without a line feed, so
        // that text is shown before the loop ends. The caller's line is overwritten here.
        int status = stream_read_line(doc, line, line_buffer_size);
        if (status < 0 && line[0] == '\0') return;
        if (std::strncmp(line, ":entry", 6) == 0) return;
        typeout("%s", line);
        if (status < 0) return;
    }
}

// The kind of the entry whose ":entry" line last matched, cut to fit.
void matched_kind(const char* line, char* kind) {
    // Uses the group positions left by the last looking_at, so no other match may come between. An
    // unset group gives an empty kind.
    int start = group_starts[1];
    int length = group_ends[1] - start;
    if (!group_is_set(1)) length = 0;
    if (length > doc_kind_size - 1) length = doc_kind_size - 1;
    copy_string_n(kind, line + start, length > 0 ? length : 0);
}

}  // namespace

void cmd_describe_command() {
    // One procedure serves both commands, and the name of the running command decides which table
    // the prompt chooses from.
    bool variable = current_command && current_command->name &&
                    std::strcmp(current_command->name, "describe-variable") == 0;
    const Record* entry = variable ? static_cast<const Record*>(choose_variable(": %f "))
                                   : static_cast<const Record*>(read_command_name(": %f "));
    if (!entry) return;
    static unsigned char doc_buffer[file_io_buffer_size];
    Stream* doc = open_file(command_doc_file, doc_buffer, file_mode_read, 2, 1);
    // Closes the file if an error leaves the function early; the normal path releases this guard
    // first, so the stream is closed once.
    ScopeExit close([doc] { stream_close(doc); });
    move_cursor(window_rows, 0);
    flush_terminal();
    char pattern[key_text_size + 64];
    // The quotes around the name make it match whole: an entry for "kill-line" is not taken for
    // "kill". Group 1 is the kind, read by matched_kind.
    format_into(pattern, "^:entry \"%s\" \"\\([^\"]*\\)\"", entry->name);
    typeout_start("Help", 1);
    char line[line_buffer_size];
    bool found = false;
    for (;;) {
        int status = stream_read_line(doc, line, line_buffer_size);
        if (status < 0 && line[0] == '\0') break;
        if (std::strncmp(line, ":entry", 6) == 0 && looking_at(pattern, line, 0)) {
            found = true;
            char kind[doc_kind_size];
            matched_kind(line, kind);
            if (std::strcmp(kind, "Variable") == 0) {
                typeout("%s", entry->name);
            } else if (std::strcmp(kind, "Command") == 0) {
                char keys[describe_keys_size];
                where_is_text(entry, keys, describe_keys_size);
                if (is_blank_text(keys))
                    typeout("To invoke %s, type \"ESC X %s<cr>\".", entry->name, entry->name);
                else
                    typeout("Type \"%s\" to invoke %s.", keys, entry->name);
            }
            typeout("");
            // Skipped when the entry line was the last one, as nothing is left to read.
            if (status == 0) show_entry_text(doc, line);
            break;
        }
        if (status < 0) break;
    }
    if (!found) typeout("There is no documentation for \"%s\".", entry->name);
    close.release();
    stream_close(doc);
    typeout_stop();
}

void cmd_apropos() {
    char keyword[prompt_result_size];
    copy_string_n(keyword, ask(nullptr, ": %f (keyword) "), prompt_result_size - 1);
    typeout_start("Help", 1);
    char keys[apropos_keys_size];
    bool any = false;
    for (const CommandEntry* c = command_table; c->name; ++c) {
        if (!contains_string(keyword, c->name)) continue;
        // The heading waits for the first match, so a section without matches prints neither
        // heading nor closing blank line.
        if (!any) {
            typeout("Commands");
            typeout("--------");
            any = true;
        }
        where_is_text(c, keys, apropos_keys_size);
        if (keys[0])
            typeout(": %-35s(%s)", c->name, keys);
        else
            typeout(": %s", c->name);
    }
    if (any) typeout("");
    any = false;
    for (const VariableEntry* v = variable_table; v->name; ++v) {
        if (!contains_string(keyword, v->name)) continue;
        if (!any) {
            typeout("Variables");
            typeout("---------");
            any = true;
        }
        char value[apropos_keys_size];
        value[0] = '\0';
        format_variable_value(v, value, apropos_keys_size);
        typeout(": set %-26s%s", v->name, value);
    }
    if (any) typeout("");
    any = false;
    for (const Macro* m = macro_list; m; m = m->next) {
        if (!contains_string(keyword, m->name)) continue;
        if (!any) {
            typeout("Macros");
            typeout("------");
            any = true;
        }
        where_is_text(m, keys, apropos_keys_size);
        if (keys[0])
            typeout(": %-35s(%s)", m->name, keys);
        else
            typeout(": %-35s%s", "execute-macro", m->name);
    }
    typeout_stop();
}

void cmd_buffer_position() {
    const Buffer* b = current_buffer;
    std::int64_t total = 0;
    std::int64_t offset = 0;
    std::int32_t count = 0;
    std::int32_t point_line = 0;
    // Each line but the last counts one more for its line break. For lines "abc" and "de" with
    // point at index 1 of the second, total is 3 + 1 + 2 = 6, offset is 4 + 1 = 5, and the
    // percentage is 500 / 6, cut to 83.
    for (const Line* l = b->first_line; l; l = l->next) {
        ++count;
        if (l == b->line) {
            offset = total + b->char_index;
            point_line = count;
        }
        total += line_length(l) + (l->next ? 1 : 0);
    }
    // An empty buffer counts as 100%, which also avoids dividing by zero. The product is formed in
    // 64 bits before it is narrowed.
    int percent = total == 0 ? 100 : static_cast<int>(offset * 100 / total);
    int width = display_width(line_buffer, static_cast<int>(std::strlen(line_buffer)));
    message("[\"%s\" line %D/%D, char %D/%D (%d%%), cursor = %d/%d]", buffer_file_display_name(b),
            point_line, count, offset, total, percent, display_width(line_buffer, b->char_index),
            width);
}

}  // namespace wenx
