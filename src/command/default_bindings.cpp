// The default contents of the four keymaps.  Every binding points to the
// entry of the named command; the binding commands and init files change them
// for the rest of the run.
#include <cstdio>
#include <cstdlib>

#include "command/command_table.h"
#include "store/build.h"

namespace wenx {

namespace {

// Fills the four keymaps from tables of keys and command names. install_default_bindings runs one
// installer for each keymap; the installer clears its map, then passes every pair to bind, which
// looks the name up in the command table and stores a pointer to the entry. Within a map the last
// binding of a key wins, so broad ranges are bound before their exceptions. The main map holds the
// prefix commands through which the other three are reached, on Esc, Control-X and, in the PC
// build, key 255.
constexpr int ctrl(char c) { return c & 0x1F; }
// The same key as ctrl('['), since 0x5B & 0x1F is 27; an entry for either one replaces the other.
constexpr int esc = 27;
// Needs its own constant because ctrl yields 0 to 31, and it lies just past the ' ' to '~' range
// bound to self-insert.
constexpr int del = 127;

// Holds the command by name; the name is resolved when bind runs, so a misspelt one shows up at
// start-up and not when compiling.
struct Binding {
    int key;
    const char* command;
};

// Overwrites whatever the slot held, without notice, so a key listed twice in one map keeps the
// later command.
void bind(Keymap& map, int key, const char* command) {
    const CommandEntry* entry = find_command_by_name(command);
    if (!entry) {
        // A default binding to a command the table lacks is a mistake in this
        // file; never bind silently to nothing.
        std::fprintf(stderr, "default binding to unknown command %s\n", command);
        std::abort();
    }
    // Stores the address of the static table entry, which lasts for the whole run, so the keymap
    // owns nothing and needs no clean-up.
    map[char_table_index(key)] = entry;
}

void bind_all(Keymap& map, std::initializer_list<Binding> bindings) {
    for (const Binding& b : bindings) bind(map, b.key, b.command);
}

// A letter bound in both cases.
void bind_letter(Keymap& map, char upper, const char* command) {
    bind(map, upper, command);
    // Shifts the letter to its lower-case partner: 'X' is 88, and 88 - 65 + 97 gives 120, 'x'. The
    // argument must be an upper-case letter, or an unrelated key gets bound.
    bind(map, upper - 'A' + 'a', command);
}

void install_main_keymap() {
    // Clearing first drops any rebinding made during the run. Keys not listed below stay null,
    // among them ctrl('C'), ctrl('G') and ctrl('_').
    main_keymap.fill(nullptr);
    // Must come before the list: it covers all printable characters, and the list then replaces
    // ')', ']' and '}' with paren-flash.
    for (int c = ' '; c <= '~'; ++c) bind(main_keymap, c, "self-insert");
    bind_all(main_keymap, {
        {ctrl('@'), "set-mark"},
        {ctrl('A'), "beginning-of-line"},
        {ctrl('B'), "backward-character"},
        {ctrl('D'), "delete-next-character"},
        {ctrl('E'), "end-of-line"},
        {ctrl('F'), "forward-character"},
        {ctrl('H'), "delete-previous-character"},
        {del, "delete-previous-character"},
        {ctrl('I'), "handle-tab"},
        {ctrl('J'), "newline-and-indent"},
        {ctrl('K'), "kill-to-end-of-line"},
        {ctrl('L'), "redraw-display"},
        {ctrl('M'), "newline"},
        {ctrl('N'), "next-line"},
        {ctrl('O'), "newline-and-backup"},
        {ctrl('P'), "previous-line"},
        {ctrl('Q'), "quoted-insert"},
        {ctrl('^'), "quoted-insert"},
        {ctrl('R'), "search-reverse"},
        {ctrl('S'), "search-forward"},
        {ctrl('\\'), "search-forward"},
        {ctrl('T'), "transpose-characters"},
        {ctrl('U'), "gather-numeric-argument"},
        {ctrl('V'), "next-page"},
        {ctrl('W'), "kill-region"},
        {ctrl('X'), "prefix-2"},
        {ctrl('Y'), "yank"},
        {ctrl('Z'), "scroll-up"},
        {esc, "prefix-1"},
        {ctrl(']'), "find-tag-at-point"},
        {')', "paren-flash"},
        {']', "paren-flash"},
        {'}', "paren-flash"},
    });
    if constexpr (pc_build) {
        // Stops at 254 because 255 introduces the extended keys and must not insert itself.
        for (int c = 128; c <= 254; ++c) bind(main_keymap, c, "self-insert");
        bind(main_keymap, 255, "prefix-3");
    }
}

void install_prefix1_keymap() {
    prefix1_keymap.fill(nullptr);
    bind_all(prefix1_keymap, {
        {ctrl('@'), "set-mark"},
        {ctrl('B'), "backward-s-expression"},
        {ctrl('D'), "down-list"},
        {ctrl('F'), "forward-s-expression"},
        {ctrl('K'), "kill-s-expression"},
        {ctrl('L'), "clear-and-redraw"},
        {ctrl('N'), "forward-list"},
        {ctrl('P'), "backward-list"},
        {ctrl('U'), "backward-up-list"},
        {ctrl('V'), "page-next-window"},
        {',', "beginning-of-window"},
        {'.', "end-of-window"},
        {'-', "digit"},
        {'<', "beginning-of-file"},
        {'>', "end-of-file"},
        {'?', "describe-command"},
        {'[', "backward-paragraph"},
        {'\\', "delete-white-space"},
        {']', "forward-paragraph"},
        {'~', "make-buffer-unmodified"},
        {del, "kill-previous-word"},
    });
    // Together with '-' above, this lets a numeric argument be typed after the prefix; each of
    // these keys runs the one command digit.
    for (int c = '0'; c <= '9'; ++c) bind(prefix1_keymap, c, "digit");
    // Kept apart from the list above because these entries get both cases. H, N, O, P, S and T are
    // absent and stay unbound.
    const Binding letters[] = {
        {'A', "backward-sentence"},     {'B', "backward-word"},
        {'C', "case-word-capitalize"},  {'D', "kill-next-word"},
        {'E', "forward-sentence"},      {'F', "forward-word"},
        {'G', "goto-line"},             {'I', "make-macro-interactive"},
        {'J', "fill-paragraph"},        {'K', "kill-to-end-of-sentence"},
        {'L', "case-word-lower"},       {'M', "first-non-blank"},
        {'Q', "query-replace-string"},  {'R', "replace-string"},
        {'U', "case-word-upper"},       {'V', "previous-page"},
        {'W', "copy-region"},           {'X', "execute-named-command"},
        {'Y', "yank-pop"},              {'Z', "scroll-down"},
    };
    // The narrowing to char loses nothing, as every key in the table is an upper-case ASCII
    // letter.
    for (const Binding& b : letters) bind_letter(prefix1_keymap, static_cast<char>(b.key), b.command);
}

// Control keys and letters are separate slots here: ctrl('S') is 19, while 'S' and 's' are 83 and
// 115, so save-file is listed for both forms. ctrl('I') and ctrl('M') are also what the Tab and
// Return keys send.
void install_prefix2_keymap() {
    prefix2_keymap.fill(nullptr);
    bind_all(prefix2_keymap, {
        {ctrl('B'), "list-buffers"},
        {ctrl('C'), "exit-wenx"},
        {ctrl('E'), "compile-it"},
        {ctrl('F'), "find-file"},
        {ctrl('I'), "insert-file"},
        {ctrl('M'), "write-modified-files"},
        {ctrl('N'), "next-error"},
        {ctrl('O'), "delete-blank-lines"},
        {ctrl('P'), "previous-error"},
        {ctrl('R'), "visit-file"},
        {ctrl('V'), "visit-file"},
        {ctrl('S'), "save-file"},
        {ctrl('\\'), "save-file"},
        {ctrl('T'), "transpose-lines"},
        {ctrl('W'), "write-file"},
        {ctrl('X'), "exchange-point-and-mark"},
        {'!', "shell-command"},
        {'(', "begin-kbd-macro"},
        {')', "end-kbd-macro"},
        {'1', "delete-other-windows"},
        {'2', "split-current-window"},
        {'4', "window-find"},
        {'?', "describe-key"},
        {'^', "grow-window"},
        {del, "kill-to-beginning-of-sentence"},
    });
    const Binding letters[] = {
        {'S', "save-file"},         {'B', "select-buffer"},    {'D', "delete-current-window"},
        {'E', "execute-kbd-macro"}, {'K', "delete-buffer"},    {'N', "next-window"},
        {'O', "previous-window"},   {'P', "previous-window"},  {'T', "find-tag"},
    };
    for (const Binding& b : letters) bind_letter(prefix2_keymap, static_cast<char>(b.key), b.command);
}

// The PC's extended keys, by BIOS scan code.
void install_prefix3_keymap() {
    // Comes before the build test, so that outside the PC build the map is still emptied and every
    // slot is null.
    prefix3_keymap.fill(nullptr);
    if constexpr (!pc_build) return;
    // The codes 0x10 to 0x32 are Alt with a letter and carry the same commands as those letters in
    // prefix1_keymap: 0x10 is Alt-Q and runs query-replace-string, as Esc Q does. A change to one
    // table needs the same change in the other to keep them alike.
    bind_all(prefix3_keymap, {
        {0x03, "set-mark"},
        {0x10, "query-replace-string"},
        {0x11, "copy-region"},
        {0x12, "forward-sentence"},
        {0x13, "replace-string"},
        {0x15, "yank-pop"},
        {0x16, "case-word-upper"},
        {0x17, "make-macro-interactive"},
        {0x1E, "backward-sentence"},
        {0x20, "kill-next-word"},
        {0x21, "forward-word"},
        {0x22, "goto-line"},
        {0x24, "fill-paragraph"},
        {0x25, "kill-to-end-of-sentence"},
        {0x26, "case-word-lower"},
        {0x2C, "scroll-down"},
        {0x2D, "execute-named-command"},
        {0x2E, "case-word-capitalize"},
        {0x2F, "previous-page"},
        {0x30, "backward-word"},
        {0x32, "first-non-blank"},
        {0x47, "beginning-of-line"},
        {0x48, "previous-line"},
        {0x49, "previous-page"},
        {0x4B, "backward-character"},
        {0x4D, "forward-character"},
        {0x4F, "end-of-line"},
        {0x50, "next-line"},
        {0x51, "next-page"},
        {0x52, "over-write-mode"},
        {0x53, "delete-next-character"},
        {0x73, "backward-word"},
        {0x74, "forward-word"},
        {0x75, "end-of-file"},
        {0x76, "next-window"},
        {0x77, "beginning-of-file"},
        {0x81, "select-buffer-10"},
        {0x84, "previous-window"},
    });
    static const char* const select_buffer[] = {
        "select-buffer-1", "select-buffer-2", "select-buffer-3", "select-buffer-4", "select-buffer-5",
        "select-buffer-6", "select-buffer-7", "select-buffer-8", "select-buffer-9"};
    // Covers 0x78 for select-buffer-1 up to 0x80 for select-buffer-9; the tenth, 0x81, is in the
    // list above.
    for (int i = 0; i < 9; ++i) bind(prefix3_keymap, 0x78 + i, select_buffer[i]);
}

}  // namespace

// The four calls may run in any order, since each touches its own map alone. Calling this again
// discards every rebinding.
void install_default_bindings() {
    install_main_keymap();
    install_prefix1_keymap();
    install_prefix2_keymap();
    install_prefix3_keymap();
}

}  // namespace wenx
