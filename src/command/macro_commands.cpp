// The keyboard-macro commands: recording, running, naming, deleting, and
// macro files of define-macro lines.
#include <cstring>
#include <new>

#include "command/command_procs.h"
#include "command/command_table.h"
#include "command/file_prompt.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/macros.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "files/file_io.h"
#include "files/save_file.h"
#include "store/build.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/stream.h"
#include "store/text.h"

namespace wenx {

namespace {

// A body of the given keys, as a new allocation of at least one byte.
unsigned char* copy_body(const unsigned char* keys, int length) {
    auto* body = static_cast<unsigned char*>(
        checked_alloc(static_cast<std::size_t>(length > 0 ? length : 1)));
    if (length > 0) std::memcpy(body, keys, static_cast<std::size_t>(length));
    return body;
}

// The keys that invoked end-kbd-macro are the last of the recording: a
// prefix key and its key, or one key bound to end-kbd-macro itself.
void drop_ending_keys() {
    Macro& m = kbd_macro;
    if (m.length >= 2 && prefix_keymap_of(main_keymap[char_table_index(m.body[m.length - 2])])) {
        m.length -= 2;
        return;
    }
    if (m.length >= 1) {
        const Record* last = main_keymap[char_table_index(m.body[m.length - 1])];
        if (last && (last->type & record_kind_mask) == record_command &&
            static_cast<const CommandEntry*>(last)->procedure == cmd_end_kbd_macro)
            m.length -= 1;
    }
}

}  // namespace

void cmd_begin_kbd_macro() {
    if (in_macro()) return;
    if (defining_macro) {
        set_message("[Already defining ... continue with definition]");
        return;
    }
    mode_line_dirty = 1;
    defining_macro = 1;
    kbd_macro.length = 0;
    set_message("Defining...");
}

void cmd_end_kbd_macro() {
    mode_line_dirty = 1;
    if (!defining_macro) complain("[end-kbd-macro: not currently defining macro!]");
    set_message("Keyboard macro defined.");
    defining_macro = 0;
    drop_ending_keys();
}

void cmd_execute_kbd_macro() {
    run_macro(&kbd_macro);
}

void cmd_execute_macro() {
    if (Macro* m = choose_macro(": %f ")) run_macro(m);
}

namespace {

// Stores copies of name and keys as the macro `existing` or, when it is null,
// as a new record, and adds it to the list.  A reused record keeps its key
// bindings, which then run the new body; with to_end it is first taken off
// the list, so that it goes to the end.  Everything that can fail is done
// before a record changes.
void store_macro(Macro* existing, const char* name, const unsigned char* keys, int length,
                 int flags, bool to_end) {
    char* name_copy = copy_string(name);
    unsigned char* body = nullptr;
    Macro* m = existing;
    try {
        body = copy_body(keys, length);
        if (!m) m = new (checked_alloc(sizeof(Macro))) Macro;
    } catch (...) {
        checked_free(name_copy);
        checked_free(body);
        throw;
    }
    if (existing) {
        if (to_end) take_macro_off_list(existing);
        checked_free(const_cast<char*>(existing->name));
        checked_free(existing->body);
    }
    m->name = name_copy;
    m->length = length;
    m->size = length;
    m->body = body;
    m->flags = flags;
    add_macro(m);
}

}  // namespace

void cmd_name_kbd_macro() {
    if (kbd_macro.length <= 0) complain("[No keyboard macro to name!]");
    if (in_macro() || defining_macro) complain("[Can't name while defining/executing]");
    const char* answer = ask(nullptr, ": %f ");
    Macro* existing = find_macro(answer);
    if (existing == &kbd_macro) complain("[Can't name it that!]");
    // A record reused keeps its place too.
    store_macro(existing, answer, kbd_macro.body, kbd_macro.length, macro_unsaved, false);
}

void cmd_delete_macro() {
    Macro* m = choose_macro(": %f ");
    if (!m) return;
    if (m == &kbd_macro) complain("[It's illegal to delete the keyboard-macro!]");
    delete_macro_record(m);
}

namespace {

// The body text of define-macro.  From an init file it is the rest of the
// line as it stands: read through a prompt, every key of it would run its
// binding, and the keys that do not insert themselves (bytes a macro file
// holds as they are) would change the text.
const char* define_macro_body_text(const char* name) {
    if (!init_file_depth) return ask(nullptr, ": %f %s enter body: ", name);
    static char text[prompt_result_size];
    int n = 0;
    const char* p = input_string ? input_string : "";
    for (; *p && *p != '\n' && n < prompt_result_size - 1; ++p) text[n++] = *p;
    text[n] = '\0';
    if (input_string) input_string = *p ? p + 1 : p;
    if (n == 0) complain("[No default]");
    return text;
}

}  // namespace

void cmd_define_macro() {
    const char* answer = ask_with_callback(" \r\n", nullptr, nullptr, ": %f ");
    if (!answer) complain("[No default]");
    char name[prompt_result_size];
    copy_string_n(name, answer, prompt_result_size - 1);
    if (std::strcmp(name, kbd_macro.name) == 0) complain("[Can't name it that!]");
    unsigned char keys[macro_body_limit];
    int length = parse_macro_body(define_macro_body_text(name), keys);
    store_macro(find_macro(name), name, keys, length, init_file_depth ? 0 : macro_unsaved, true);
}

void cmd_write_macros_to_file() {
    char name[path_storage_size];
    ask_file_name(nullptr, nullptr, name);
    // A line the init-file reader would not run whole is not written: the
    // reading of the file would stop there, losing the macros after it too.
    auto fits = [](const Macro* m) { return macro_line_length(m) <= init_line_longest; };
    const Macro* skipped = nullptr;
    write_file_whole(name, file_io_buffer, [&](Stream* file) {
        for (const Macro* m = macro_list; m; m = m->next) {
            if (m == &kbd_macro) continue;
            if (fits(m))
                write_macro_line(file, m);
            else if (!skipped)
                skipped = m;
        }
    });
    // Only a file written whole saves the macros: a failed write raises its
    // error before this and leaves them unsaved.
    for (Macro* m = macro_list; m; m = m->next)
        if (m != &kbd_macro && fits(m)) m->flags &= ~macro_unsaved;
    if (skipped) complain("[Macro \"%s\" is too long to write]", skipped->name);
}

void cmd_make_macro_interactive() {
    if (prompt_column != 0) macro_prompt_from_keyboard = 1;
}

}  // namespace wenx
