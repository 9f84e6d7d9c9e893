// Keyboard macros: the macro list, recording into the keyboard macro, the
// stack of running macros, and the macro file notation.
#include "command/macros.h"

#include <climits>
#include <cstring>

#include "command/auto_execute.h"
#include "command/command_table.h"
#include "command/completion.h"
#include "command/key_notation.h"
#include "command/numeric_arg.h"
#include "edit/abbrev.h"
#include "edit/char_class.h"
#include "store/build.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/stream.h"

namespace wenx {

namespace {

// Keeps macros on a linked list and plays them back from a stack of frames. push_macro puts a
// frame on top, macro_next_key draws keys from that frame and drops it once its passes are spent,
// and record_macro_key fills the keyboard macro that heads the list. macro_depth must change with
// each link or unlink on macro_stack, since push_macro trusts it for the limit. parse_macro_body
// and write_macro_body convert between key bytes and macro file text.
char keyboard_macro_name[] = "keyboard-macro";

// The number of frames on macro_stack.
int macro_depth = 0;

// Works for the top frame only, because it makes frame->next the new top; a frame deeper down
// would take those above it off the stack unfreed. drop_frames_of unlinks from the middle instead.
void free_frame(MacroFrame* frame) {
    macro_stack = frame->next;
    --macro_depth;
    checked_free(frame);
}

}  // namespace

Macro kbd_macro = [] {
    Macro m;
    m.type = record_macro;
    m.name = keyboard_macro_name;
    return m;
}();
Macro* macro_list = &kbd_macro;
MacroFrame* macro_stack = nullptr;
int defining_macro = 0;
int macro_prompt_from_keyboard = 0;

// Can be called again: the body is allocated only once, and the head test keeps the record from
// being linked to itself, which would make every list walk endless.
void init_keyboard_macro() {
    if (!kbd_macro.body) {
        kbd_macro.body = static_cast<unsigned char*>(checked_alloc(16));
        kbd_macro.size = 16;
    }
    kbd_macro.length = 0;
    kbd_macro.flags = 0;
    kbd_macro.type = record_macro;
    if (macro_list != &kbd_macro) {
        kbd_macro.next = macro_list;
        macro_list = &kbd_macro;
    }
}

// Walks the links rather than the records, so an empty list needs no special case and the same
// pass finds a duplicate.
void add_macro(Macro* macro) {
    macro->type = record_macro;
    Macro** link = &macro_list;
    for (; *link; link = &(*link)->next)
        if (*link == macro) return;
    macro->next = nullptr;
    *link = macro;
}

void take_macro_off_list(Macro* macro) {
    for (Macro** link = &macro_list; *link; link = &(*link)->next)
        if (*link == macro) {
            *link = macro->next;
            // Cleared so that a reused record does not still lead into the list.
            macro->next = nullptr;
            return;
        }
}

namespace {

void unbind_everywhere(const Record* record) {
    for (Keymap* map : {&main_keymap, &prefix1_keymap, &prefix2_keymap, &prefix3_keymap})
        for (const Record*& slot : *map)
            if (slot == record) slot = nullptr;
}

// Holds the address of the link to each frame, so frames of the macro are cut out at any depth
// while other macros keep their place. After a removal the link stays put, as it already leads to
// the next frame.
void drop_frames_of(const Macro* macro) {
    for (MacroFrame** link = &macro_stack; *link;) {
        MacroFrame* frame = *link;
        if (frame->macro != macro) {
            link = &frame->next;
            continue;
        }
        *link = frame->next;
        --macro_depth;
        checked_free(frame);
    }
}

}  // namespace

// References go first and memory last, so no keymap slot, hook or frame can reach a freed record.
// The name and body are freed too, so both must be heap blocks owned by the record; the keyboard
// macro's name is a static array, one reason it is turned away here.
void delete_macro_record(Macro* macro) {
    if (!macro || macro == &kbd_macro) return;
    take_macro_off_list(macro);
    unbind_everywhere(macro);
    forget_auto_executes_of(macro);
    forget_abbrev_hooks_of(macro);
    drop_frames_of(macro);
    checked_free(const_cast<char*>(macro->name));
    checked_free(macro->body);
    checked_free(macro);
}

Macro* find_macro(const char* name) {
    for (Macro* m = macro_list; m; m = m->next)
        if (std::strcmp(m->name, name) == 0) return m;
    return nullptr;
}

void record_macro_key(int key) {
    Macro& m = kbd_macro;
    if (m.length >= m.size) {
        try {
            m.body = static_cast<unsigned char*>(
                checked_realloc(m.body, static_cast<std::size_t>(m.size) + 16));
            // Raised only after the reallocation succeeded, so size never claims more bytes than
            // the body has.
            m.size += 16;
        } catch (...) {
            unwind_code_of(std::current_exception());
            // With both at zero the next key asks for 16 bytes again, so recording can resume from
            // an empty body.
            m.length = m.size = 0;
            complain("[Can't allocate storage for keyboard macro]");
        }
    }
    m.body[m.length++] = static_cast<unsigned char>(key & 0xFF);
}

int in_macro() {
    return macro_stack ? 1 : 0;
}

void push_macro(Macro* macro, int count) {
    // Tested before allocating, so a refused macro leaves the stack as it was.
    if (macro_depth >= macro_stack_limit) complain("[Keyboard macros nested too deeply]");
    MacroFrame* frame = static_cast<MacroFrame*>(checked_alloc(sizeof(MacroFrame)));
    frame->next = macro_stack;
    frame->macro = macro;
    frame->offset = 0;
    // Narrowed to 16 bits: 65537 becomes 1 pass, and 0 stays 0 until the first decrement takes it
    // to -1.
    frame->count = static_cast<std::int16_t>(count);
    macro_stack = frame;
    ++macro_depth;
}

void run_macro(const Record* macro) {
    // Records of kind 3 are always Macros: the executor hands them here.
    push_macro(static_cast<Macro*>(const_cast<Record*>(macro)), arg_value());
}

int macro_next_key() {
    while (MacroFrame* frame = macro_stack) {
        const Macro* m = frame->macro;
        // A frame is not freed when its last key is handed out but on the following call, so
        // in_macro still answers 1 while that key's command runs.
        if (frame->offset < m->length) return m->body[frame->offset++];
        // The pass is over: rewind and count it. With 2 passes of a 3-key body, the fourth call
        // lands here, leaves count at 1 and loops to return the first key again. When the frame
        // goes, the loop carries on with the macro below it.
        frame->offset = 0;
        frame->count = static_cast<std::int16_t>(frame->count - 1);
        // A macro without keys supplies none, whatever its count.
        if (frame->count == 0 || m->length <= 0) free_frame(frame);
    }
    return -1;
}

void cancel_macros() {
    while (macro_stack) free_frame(macro_stack);
}

int macros_unsaved() {
    for (const Macro* m = macro_list; m; m = m->next)
        if (m != &kbd_macro && (m->flags & macro_unsaved)) return 1;
    return 0;
}

Macro* choose_macro(const char* prompt) {
    int count = 0;
    for (const Macro* m = macro_list; m; m = m->next) ++count;
    // One slot more than there are macros, for the closing null. The array borrows the name
    // pointers, so only the array itself is freed on exit.
    const char** names = static_cast<const char**>(
        checked_alloc(sizeof(const char*) * static_cast<std::size_t>(count + 1)));
    ScopeExit release([names] { checked_free(names); });
    int n = 0;
    for (const Macro* m = macro_list; m; m = m->next) names[n++] = m->name;
    names[n] = nullptr;
    int chosen = complete_name(names, prompt, 0);
    if (chosen < 0) return nullptr;
    // The list cannot change while the name is asked for: no key of a prompt
    // can reach a macro command.
    Macro* m = macro_list;
    // The names were gathered in list order, so the chosen index is also the number of links to
    // follow.
    for (int i = 0; m && i < chosen; ++i) m = m->next;
    return m;
}

// Each round stores at most one key, so testing n at the top keeps out within its limit; text
// beyond that is dropped silently. For example, \^^A gives two keys, 94 and 1.
int parse_macro_body(const char* text, unsigned char* out) {
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
         *p && n < macro_body_limit; ++p) {
        int key = *p;
        if (key == '\\') {
            ++p;
            // Must be checked before the loop's own step, which would otherwise move past the
            // terminator.
            if (*p == '\0' || *p == '\n') complain("[Premature end of line]");
            key = *p;
        } else if (key == '^') {
            ++p;
            if (*p == '\0') complain("[Premature end of line]");
            key = control_key_for(*p);
            if (key < 0) complain("Bad control-character: '%c'", static_cast<int>(*p));
        }
        out[n++] = static_cast<unsigned char>(key);
    }
    return n;
}

namespace {

// The macro file form of one key into out: its one or two bytes; returns how
// many.
int escape_macro_key(int key, char out[2]) {
    if (key == '\\' || key == '^') {
        out[0] = '\\';
        out[1] = static_cast<char>(key);
        return 2;
    }
    if (key == 127) {
        out[0] = '^';
        out[1] = '?';
        return 2;
    }
    if (key < 32) {
        out[0] = '^';
        out[1] = static_cast<char>(key + 64);
        return 2;
    }
    out[0] = static_cast<char>(key);
    return 1;
}

// The command that begins every macro file line, with the blank after it.
constexpr const char* macro_line_command = "define-macro ";

}  // namespace

void write_macro_line(Stream* out, const Macro* macro) {
    stream_write(macro_line_command, static_cast<int>(std::strlen(macro_line_command)), out);
    stream_write(macro->name, static_cast<int>(std::strlen(macro->name)), out);
    stream_putc(' ', out);
    char bytes[2];
    for (int i = 0; i < macro->length; ++i) {
        int n = escape_macro_key(macro->body[i], bytes);
        stream_write(bytes, n, out);
    }
    stream_putc('\n', out);
}

int macro_line_length(const Macro* macro) {
    char bytes[2];
    std::size_t length = std::strlen(macro_line_command) + std::strlen(macro->name) + 1;
    for (int i = 0; i < macro->length; ++i)
        length += static_cast<std::size_t>(escape_macro_key(macro->body[i], bytes));
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

}  // namespace wenx
