// The command table in its fixed order and the default bindings of every
// build, against the project's own expected tables.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "command/command_table.h"
#include "display/format.h"
#include "store/build.h"

namespace wenx {
namespace {

// Compares the global command table and the keymaps filled by install_default_bindings with lists
// written out here, so that a changed name, order or default key fails a test. The table tests
// walk from command_table to the entry whose name is null. The binding tests install the defaults
// first, turn a keymap into text lines through bindings_of and compare whole vectors, so a
// missing, surplus or misplaced binding fails alike. Expected lines therefore have to be pushed in
// ascending key code. Where the builds differ, pc_build picks the expectation.
const std::vector<std::string> expected_commands = {
    "add-lisp-special", "ansi-codes", "append-region", "apropos",
    "auto-execute-command", "auto-execute-macro", "auto-fill-mode", "auto-indent-mode",
    "backward-character", "backward-list", "backward-paragraph", "backward-s-expression",
    "backward-sentence", "backward-up-list", "backward-word", "begin-kbd-macro",
    "beginning-of-file", "beginning-of-line", "beginning-of-window", "bind-to-key",
    "bind-macro-to-key", "bind-macro-to-word-abbrev", "buffer-position", "c-mode",
    "case-character-capitalize", "case-region-lower", "case-region-upper", "case-word-capitalize",
    "case-word-lower", "case-word-upper", "character-to-octal-insert", "cd",
    "clear-and-redraw", "compile-it", "copy-region", "current-error",
    "date", "define-global-word-abbrev", "define-mode-word-abbrev", "define-macro",
    "delete-blank-lines", "delete-buffer", "delete-macro", "delete-next-character",
    "delete-other-windows", "delete-previous-character", "delete-white-space", "delete-current-window",
    "describe-bindings", "describe-command", "describe-key", "describe-variable",
    "digit", "digit-1", "digit-2", "digit-3",
    "digit-4", "digit-5", "digit-6", "digit-7",
    "digit-8", "digit-9", "digit-0", "dirs",
    "down-list", "edit-word-abbrevs", "end-kbd-macro", "end-of-file",
    "end-of-line", "end-of-window", "erase-buffer", "exchange-point-and-mark",
    "execute-named-command", "execute-kbd-macro", "execute-macro", "exit-wenx",
    "fill-comment", "fill-paragraph", "fill-region", "filter-region",
    "find-file", "find-tag", "find-tag-at-point", "first-non-blank",
    "forward-character", "forward-list", "forward-paragraph", "forward-s-expression",
    "forward-sentence", "forward-word", "fundamental-mode", "gather-numeric-argument",
    "grind-s-expr", "goto-line", "goto-window-with-buffer", "grow-window",
    "handle-tab", "i-search-forward", "i-search-reverse", "insert-file",
    "kill-next-word", "kill-previous-word", "kill-region", "kill-s-expression",
    "kill-some-buffers", "kill-to-beginning-of-sentence", "kill-to-end-of-line", "kill-to-end-of-sentence",
    "left-margin-here", "lisp-mode", "list-buffers", "make-buffer-unmodified",
    "make-macro-interactive", "name-kbd-macro", "newline", "newline-and-backup",
    "newline-and-indent", "next-error", "next-line", "next-page",
    "next-window", "number-lines-in-window", "over-write-mode", "page-next-window",
    "paren-flash", "parse-errors", "pause-wenx", "pop-mark",
    "popd", "prefix-1", "prefix-2", "prefix-3",
    "previous-error", "previous-line", "previous-page", "previous-window",
    "print", "push-shell", "pushd", "pwd",
    "query-replace-string", "quoted-insert", "read-word-abbrev-file", "redraw-display",
    "recursive-edit", "rename-buffer", "replace-in-region", "replace-string",
    "right-margin-here", "save-file", "scroll-down", "scroll-left",
    "scroll-next-page", "scroll-previous-page", "scroll-right", "scroll-up",
    "search-forward", "search-forward-nd", "search-reverse", "search-reverse-nd",
    "select-buffer", "select-buffer-1", "select-buffer-2", "select-buffer-3",
    "select-buffer-4", "select-buffer-5", "select-buffer-6", "select-buffer-7",
    "select-buffer-8", "select-buffer-9", "select-buffer-10", "self-insert",
    "set", "set-mark", "shell-command", "shell-command-no-buffer",
    "shell-command-to-buffer", "shell-command-with-typeout", "show-match-mode", "shrink-window",
    "source", "split-current-window", "start-remembering", "stop-remembering",
    "string-length", "text-mode", "transpose-characters", "transpose-lines",
    "unbind-key", "version", "visible-spaces-in-window", "visit-file",
    "window-find", "word-abbrev-mode", "write-word-abbrev-file", "write-file",
    "write-macros-to-file", "write-modified-files", "write-region", "yank",
    "yank-pop"
};

// The order counts as well as the names, since the vectors are compared element by element. It is
// not strictly alphabetical: bind-to-key stands before bind-macro-to-key, and digit-0 after
// digit-9, so sorting either side would break the test.
TEST(CommandTable, NamesInTableOrder) {
    std::vector<std::string> expected = expected_commands;
    // Only this name differs between the builds. It is taken out of a copy, so the shared list
    // stays whole.
    if constexpr (pc_build) std::erase(expected, "ansi-codes");
    std::vector<std::string> actual;
    // The null name ends the table and is tested before the push, because a std::string must not
    // be made from a null pointer.
    for (const CommandEntry* c = command_table; c->name; ++c) actual.push_back(c->name);
    EXPECT_EQ(actual, expected);
    // Catches a name added to or dropped from both the table and the list above: there are 201
    // names, and 200 once ansi-codes is gone.
    EXPECT_EQ(static_cast<int>(actual.size()), pc_build ? 200 : 201);
}

// Names with the same first letter have to stand together, while their order inside the group does
// not matter here. A letter is noted in seen when a run of it starts, and a run starting with a
// letter already noted means a split group. With append-region, backward-word, apropos the third
// name would start a second run of a and fail.
TEST(CommandTable, GroupedByFirstLetter) {
    std::string seen;
    // Zero differs from the first letter of a name, so the first entry opens a run as well.
    char last = 0;
    for (const CommandEntry* c = command_table; c->name; ++c) {
        if (c->name[0] != last) {
            EXPECT_EQ(seen.find(c->name[0]), std::string::npos) << c->name;
            seen += c->name[0];
            last = c->name[0];
        }
    }
}

// Splits the table in two: a name in the modes map must have its own type value and no procedure,
// any other name type 0x0001 and a procedure. A new mode has to be entered in the map, or it falls
// into the second branch and fails. A mode absent from the table goes unnoticed here and is left
// to NamesInTableOrder.
TEST(CommandTable, ModeRecordsAndSharedProcedures) {
    // The values follow two patterns. The four with low byte 0x09 count from 0 to 3 in the high
    // byte, while the five with low byte 0x11 have a single bit set there, from 0x01 to 0x10.
    const std::map<std::string, unsigned> modes = {
        {"fundamental-mode", 0x0009}, {"text-mode", 0x0109},        {"c-mode", 0x0209},
        {"lisp-mode", 0x0309},        {"auto-indent-mode", 0x0111}, {"show-match-mode", 0x0211},
        {"auto-fill-mode", 0x0411},   {"over-write-mode", 0x0811},  {"word-abbrev-mode", 0x1011},
    };
    for (const CommandEntry* c = command_table; c->name; ++c) {
        auto mode = modes.find(c->name);
        if (mode != modes.end()) {
            EXPECT_EQ(c->type, mode->second) << c->name;
            EXPECT_EQ(c->procedure, nullptr) << c->name;
        } else {
            EXPECT_EQ(c->type, 0x0001) << c->name;
            EXPECT_NE(c->procedure, nullptr) << c->name;
        }
    }
    // Pairs of names that must lead to the same function. Both names of a pair have to be in the
    // table, because the lookup results are dereferenced directly.
    const std::pair<const char*, const char*> shared[] = {
        {"begin-kbd-macro", "start-remembering"},
        {"end-kbd-macro", "stop-remembering"},
        {"pause-wenx", "push-shell"},
        {"describe-command", "describe-variable"},
    };
    for (auto [a, b] : shared)
        EXPECT_EQ(find_command_by_name(a)->procedure, find_command_by_name(b)->procedure) << a;
    // The reverse lookup finds the first of two names.
    EXPECT_STREQ(find_command_by_proc(find_command_by_name("push-shell")->procedure)->name,
                 "pause-wenx");
}

// Every binding of a keymap as "key name -> command", in key order.
std::vector<std::string> bindings_of(const Keymap& map, bool scan_codes = false) {
    std::vector<std::string> out;
    for (int k = 0; k < static_cast<int>(map.size()); ++k) {
        // An empty slot is an unbound key and yields no line, so an unexpected default binding
        // shows up as an extra line.
        if (!map[k]) continue;
        std::string name;
        // Slots that stand for scan codes cannot be named by key_name, which would show slot 0x47
        // as the character G. They are printed with at least two hex digits instead, so 3 becomes
        // 0x03.
        if (scan_codes) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%02X", k);
            name = hex;
        } else {
            char buf[key_name_size];
            key_name(k, buf);
            // Codes from 128 up are named by their decimal number, 255 becoming M255, in place of
            // what key_name wrote.
            name = k >= 128 ? "M" + std::to_string(k) : buf;
        }
        out.push_back(name + " -> " + map[k]->name);
    }
    return out;
}

// Appends one line per code, with both ends of the range included, in the same form as
// bindings_of, so the two must change together. The vector is taken and returned by value, and the
// caller has to assign the result back. A code found in except gets the command given there.
std::vector<std::string> printable_self_insert(std::vector<std::string> out, int from, int to,
                                               const std::map<int, std::string>& except) {
    for (int k = from; k <= to; ++k) {
        auto e = except.find(k);
        char buf[key_name_size];
        key_name(k, buf);
        out.push_back(std::string(k >= 128 ? "M" + std::to_string(k) : std::string(buf)) + " -> " +
                      (e == except.end() ? "self-insert" : e->second));
    }
    return out;
}

TEST(DefaultBindings, MainKeymap) {
    install_default_bindings();
    std::vector<std::string> expected = {
        "C-@ -> set-mark", "C-A -> beginning-of-line", "C-B -> backward-character",
        "C-D -> delete-next-character", "C-E -> end-of-line", "C-F -> forward-character",
        "C-H -> delete-previous-character", "C-I -> handle-tab", "C-J -> newline-and-indent",
        "C-K -> kill-to-end-of-line", "C-L -> redraw-display", "C-M -> newline",
        "C-N -> next-line", "C-O -> newline-and-backup", "C-P -> previous-line",
        "C-Q -> quoted-insert", "C-R -> search-reverse", "C-S -> search-forward",
        "C-T -> transpose-characters", "C-U -> gather-numeric-argument", "C-V -> next-page",
        "C-W -> kill-region", "C-X -> prefix-2", "C-Y -> yank", "C-Z -> scroll-up",
        "ESC -> prefix-1", "C-\\ -> search-forward", "C-] -> find-tag-at-point",
        "C-^ -> quoted-insert",
    };
    // Codes 32 to 126 are the 95 printable ASCII characters, and the three closing brackets are
    // the exceptions among them.
    expected = printable_self_insert(expected, 32, 126,
                                     {{')', "paren-flash"}, {']', "paren-flash"}, {'}', "paren-flash"}});
    expected.push_back("^? -> delete-previous-character");
    // On the PC, 128 to 254 insert themselves and 255 leads to the extended keys. In the other
    // builds a binding from 128 up would be a surplus line and fail.
    if constexpr (pc_build) {
        expected = printable_self_insert(expected, 128, 254, {});
        expected.push_back("M255 -> prefix-3");
    }
    EXPECT_EQ(bindings_of(main_keymap), expected);
}

// The list is built in pieces to follow ASCII: controls and punctuation, digits, more punctuation,
// capitals, brackets, small letters, then ~ and code 127. A piece pushed out of turn fails even if
// its commands are right.
TEST(DefaultBindings, EscapeKeymap) {
    install_default_bindings();
    std::vector<std::string> expected = {
        "C-@ -> set-mark", "C-B -> backward-s-expression", "C-D -> down-list",
        "C-F -> forward-s-expression", "C-K -> kill-s-expression", "C-L -> clear-and-redraw",
        "C-N -> forward-list", "C-P -> backward-list", "C-U -> backward-up-list",
        "C-V -> page-next-window", ", -> beginning-of-window", "- -> digit", ". -> end-of-window",
    };
    for (char d = '0'; d <= '9'; ++d) expected.push_back(std::string(1, d) + " -> digit");
    for (const char* s : {"< -> beginning-of-file", "> -> end-of-file", "? -> describe-command"})
        expected.push_back(s);
    // Kept in ascending order because it is pushed as it stands, once for capitals and once for
    // small letters. H, N, O, P, S and T are absent and so must be unbound in both cases.
    const std::vector<std::pair<char, std::string>> letters = {
        {'A', "backward-sentence"}, {'B', "backward-word"}, {'C', "case-word-capitalize"},
        {'D', "kill-next-word"}, {'E', "forward-sentence"}, {'F', "forward-word"},
        {'G', "goto-line"}, {'I', "make-macro-interactive"}, {'J', "fill-paragraph"},
        {'K', "kill-to-end-of-sentence"}, {'L', "case-word-lower"}, {'M', "first-non-blank"},
        {'Q', "query-replace-string"}, {'R', "replace-string"}, {'U', "case-word-upper"},
        {'V', "previous-page"}, {'W', "copy-region"}, {'X', "execute-named-command"},
        {'Y', "yank-pop"}, {'Z', "scroll-down"},
    };
    for (auto& [c, cmd] : letters) expected.push_back(std::string(1, c) + " -> " + cmd);
    for (const char* s : {"[ -> backward-paragraph", "\\ -> delete-white-space", "] -> forward-paragraph"})
        expected.push_back(s);
    // Adding 32 turns an ASCII capital into its small letter, A at 65 into a at 97, so both cases
    // must run the same command. This loop is separate from the first because the brackets and the
    // backslash, 91 to 93, lie between the two runs.
    for (auto& [c, cmd] : letters) expected.push_back(std::string(1, char(c + 32)) + " -> " + cmd);
    expected.push_back("~ -> make-buffer-unmodified");
    expected.push_back("^? -> kill-previous-word");
    EXPECT_EQ(bindings_of(prefix1_keymap), expected);
    // Checks the size of the written list: 13 lines before the digits, 10 digits, 3 signs, 20
    // capitals, 3 brackets, 20 small letters and 2 at the end make 71.
    EXPECT_EQ(expected.size(), 71u);
}

TEST(DefaultBindings, ControlXKeymap) {
    install_default_bindings();
    std::vector<std::string> expected = {
        "C-B -> list-buffers", "C-C -> exit-wenx", "C-E -> compile-it", "C-F -> find-file",
        "C-I -> insert-file", "C-M -> write-modified-files", "C-N -> next-error",
        "C-O -> delete-blank-lines", "C-P -> previous-error", "C-R -> visit-file",
        "C-S -> save-file", "C-T -> transpose-lines", "C-V -> visit-file", "C-W -> write-file",
        "C-X -> exchange-point-and-mark", "C-\\ -> save-file", "! -> shell-command",
        "( -> begin-kbd-macro", ") -> end-kbd-macro", "1 -> delete-other-windows",
        "2 -> split-current-window", "4 -> window-find", "? -> describe-key",
    };
    const std::vector<std::pair<char, std::string>> letters = {
        {'B', "select-buffer"}, {'D', "delete-current-window"}, {'E', "execute-kbd-macro"},
        {'K', "delete-buffer"}, {'N', "next-window"}, {'O', "previous-window"},
        {'P', "previous-window"}, {'S', "save-file"}, {'T', "find-tag"},
    };
    for (auto& [c, cmd] : letters) expected.push_back(std::string(1, c) + " -> " + cmd);
    // The code of ^ is 94, between Z at 90 and a at 97, so its line has to be pushed between the
    // two letter loops.
    expected.push_back("^ -> grow-window");
    for (auto& [c, cmd] : letters) expected.push_back(std::string(1, char(c + 32)) + " -> " + cmd);
    expected.push_back("^? -> kill-to-beginning-of-sentence");
    EXPECT_EQ(bindings_of(prefix2_keymap), expected);
    // The sum is 23 lines at the start, 9 capitals, ^, 9 small letters and code 127.
    EXPECT_EQ(expected.size(), 43u);
}

TEST(DefaultBindings, ExtendedKeysOfThePc) {
    install_default_bindings();
    if constexpr (!pc_build) {
        // Other builds must leave this keymap empty, and the return keeps the PC list from being
        // compared with it.
        EXPECT_TRUE(bindings_of(prefix3_keymap).empty());
        return;
    }
    // The twenty slots from 0x10 to 0x32 hold the same commands as the twenty letters of the
    // Escape keymap. Slots 0x78 to 0x81 run through select-buffer-1 to select-buffer-10 without a
    // gap, so the keymap must reach beyond 127 on the PC.
    const std::vector<std::string> expected = {
        "0x03 -> set-mark", "0x10 -> query-replace-string", "0x11 -> copy-region",
        "0x12 -> forward-sentence", "0x13 -> replace-string", "0x15 -> yank-pop",
        "0x16 -> case-word-upper", "0x17 -> make-macro-interactive", "0x1E -> backward-sentence",
        "0x20 -> kill-next-word", "0x21 -> forward-word", "0x22 -> goto-line",
        "0x24 -> fill-paragraph", "0x25 -> kill-to-end-of-sentence", "0x26 -> case-word-lower",
        "0x2C -> scroll-down", "0x2D -> execute-named-command", "0x2E -> case-word-capitalize",
        "0x2F -> previous-page", "0x30 -> backward-word", "0x32 -> first-non-blank",
        "0x47 -> beginning-of-line", "0x48 -> previous-line", "0x49 -> previous-page",
        "0x4B -> backward-character", "0x4D -> forward-character", "0x4F -> end-of-line",
        "0x50 -> next-line", "0x51 -> next-page", "0x52 -> over-write-mode",
        "0x53 -> delete-next-character", "0x73 -> backward-word", "0x74 -> forward-word",
        "0x75 -> end-of-file", "0x76 -> next-window", "0x77 -> beginning-of-file",
        "0x78 -> select-buffer-1", "0x79 -> select-buffer-2", "0x7A -> select-buffer-3",
        "0x7B -> select-buffer-4", "0x7C -> select-buffer-5", "0x7D -> select-buffer-6",
        "0x7E -> select-buffer-7", "0x7F -> select-buffer-8", "0x80 -> select-buffer-9",
        "0x81 -> select-buffer-10", "0x84 -> previous-window",
    };
    EXPECT_EQ(bindings_of(prefix3_keymap, true), expected);
    EXPECT_EQ(expected.size(), 47u);
}

// Addresses are compared, so the result has to be the global keymap itself and not a copy of it.
// An ordinary command and a null pointer both give null.
TEST(Keymaps, PrefixKeymapOf) {
    EXPECT_EQ(prefix_keymap_of(find_command_by_name("prefix-1")), &prefix1_keymap);
    EXPECT_EQ(prefix_keymap_of(find_command_by_name("prefix-2")), &prefix2_keymap);
    EXPECT_EQ(prefix_keymap_of(find_command_by_name("prefix-3")), &prefix3_keymap);
    EXPECT_EQ(prefix_keymap_of(find_command_by_name("yank")), nullptr);
    EXPECT_EQ(prefix_keymap_of(nullptr), nullptr);
    // A record of another kind than a command is accepted as an argument too and has no keymap.
    Record macro{record_macro, "m"};
    EXPECT_EQ(prefix_keymap_of(&macro), nullptr);
}

}  // namespace
}  // namespace wenx
