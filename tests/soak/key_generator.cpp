// The soak's typist.
#include "key_generator.h"

#include <algorithm>
#include <cstring>

#include "command/command_table.h"
#include "command/variables.h"
#include "store/build.h"

namespace wenx::soak {

namespace {

// Turns a seeded random stream into batches of key codes that resemble a person at the editor. The
// constructor reads the editor's own command table and keymaps into commands with their key
// sequences, then sorts them into weighted categories. After that, next() takes a view of the
// editor and either answers what is on the screen or lets command_action type text or invoke a
// command, sometimes with an argument before it and an answer typed ahead after it. One random_
// feeds all the choices, so a seed repeats its keys only while the views and the order of the
// draws stay the same.
constexpr int esc = 27;
constexpr int ret = 13;
constexpr int del = 127;
constexpr int tab = 9;
constexpr int ctrl(char c) {
    // Keeps the low five bits, as the Ctrl key does: 'G' is 0x47 and gives 7.
    return c & 0x1F;
}

// What a user does, by command name; a command of none of these is "other".
// Typing text is drawn apart (the "text" weight), not through self-insert.
struct CommandGroup {
    const char* name;
    // Relative to total_weight_. The groups below add up to 75, and with text_weight 22 and
    // other_weight 3 the total is 100, so a weight reads as a percentage until one of them is
    // changed.
    int weight;
    // Matched against the command table by exact spelling. A name the table does not have adds
    // nothing to its category, and the category keeps its full weight.
    std::vector<const char*> commands;
};

const std::vector<CommandGroup>& command_groups() {
    // Built on the first call and kept for the whole run, so the reference handed out stays valid.
    static const std::vector<CommandGroup> groups = {
        {"motion",
         15,
         {"backward-character",
          "backward-list",
          "backward-paragraph",
          "backward-s-expression",
          "backward-sentence",
          "backward-up-list",
          "backward-word",
          "beginning-of-file",
          "beginning-of-line",
          "down-list",
          "end-of-file",
          "end-of-line",
          "first-non-blank",
          "forward-character",
          "forward-list",
          "forward-paragraph",
          "forward-s-expression",
          "forward-sentence",
          "forward-word",
          "goto-line",
          "next-line",
          "previous-line",
          "buffer-position"}},
        {"paging",
         8,
         {"beginning-of-window", "end-of-window", "next-page", "previous-page", "scroll-down",
          "scroll-up", "scroll-left", "scroll-right", "scroll-next-page", "scroll-previous-page",
          "page-next-window", "redraw-display", "clear-and-redraw"}},
        {"editing",
         11,
         {"delete-next-character",
          "delete-previous-character",
          "delete-white-space",
          "delete-blank-lines",
          "newline",
          "newline-and-backup",
          "newline-and-indent",
          "handle-tab",
          "transpose-characters",
          "transpose-lines",
          "case-character-capitalize",
          "case-region-lower",
          "case-region-upper",
          "case-word-capitalize",
          "case-word-lower",
          "case-word-upper",
          "quoted-insert",
          "character-to-octal-insert",
          "fill-paragraph",
          "fill-region",
          "fill-comment",
          "grind-s-expr",
          "left-margin-here",
          "right-margin-here",
          "erase-buffer",
          "date",
          "string-length",
          "paren-flash"}},
        {"kills",
         8,
         {"kill-next-word", "kill-previous-word", "kill-region", "kill-s-expression",
          "kill-to-beginning-of-sentence", "kill-to-end-of-line", "kill-to-end-of-sentence",
          "copy-region", "append-region"}},
        {"yanks", 6, {"yank", "yank-pop"}},
        {"marks", 4, {"set-mark", "exchange-point-and-mark", "pop-mark"}},
        {"macros",
         5,
         {"begin-kbd-macro", "end-kbd-macro", "start-remembering", "stop-remembering",
          "execute-kbd-macro", "execute-macro", "name-kbd-macro", "define-macro", "delete-macro",
          "bind-macro-to-key", "make-macro-interactive", "write-macros-to-file",
          "auto-execute-macro", "bind-macro-to-word-abbrev"}},
        {"windows",
         6,
         {"split-current-window", "delete-other-windows", "delete-current-window", "next-window",
          "previous-window", "grow-window", "shrink-window", "goto-window-with-buffer",
          "window-find", "visible-spaces-in-window", "number-lines-in-window"}},
        {"buffers",
         4,
         {"select-buffer",
          "select-buffer-1",
          "select-buffer-2",
          "select-buffer-3",
          "list-buffers",
          "kill-some-buffers",
          "delete-buffer",
          "rename-buffer",
          "make-buffer-unmodified",
          "find-file",
          "visit-file",
          "insert-file",
          "save-file",
          "write-file",
          "write-region",
          "write-modified-files",
          "cd",
          "pushd",
          "popd",
          "dirs",
          "pwd"}},
        {"search",
         5,
         {"search-forward", "search-forward-nd", "search-reverse", "search-reverse-nd",
          "i-search-forward", "i-search-reverse", "query-replace-string", "replace-string",
          "replace-in-region", "find-tag", "find-tag-at-point"}},
        {"processes",
         1,
         {"compile-it", "shell-command", "shell-command-no-buffer", "shell-command-to-buffer",
          "shell-command-with-typeout", "filter-region", "parse-errors", "next-error",
          "previous-error", "current-error", "pause-wenx", "push-shell"}},
        {"levels", 1, {"exit-wenx", "recursive-edit"}},
        {"arguments", 1, {"gather-numeric-argument", "digit", "digit-0", "digit-5", "digit-9"}},
    };
    return groups;
}

constexpr int text_weight = 22;
constexpr int other_weight = 3;

// Commands whose first act is usually a prompt, by a word of their name.
bool prompts_likely(const std::string& name) {
    // Matches anywhere in the name, so it errs towards yes: "beginning-of-file" counts because of
    // "file". A wrong yes only means that the keys of an answer are sometimes typed where no
    // prompt is waiting.
    for (const char* word :
         {"file",    "buffer", "search",      "replace",      "goto",    "tag",
          "macro",   "set",    "bind",        "describe",     "apropos", "shell",
          "compile", "filter", "cd",          "pushd",        "source",  "abbrev",
          "rename",  "region", "window-find", "execute-named"})
        if (name.find(word) != std::string::npos) return true;
    return name == "set";
}

const std::vector<std::string> words = {
    "the", "int", "x", "foo", "line", "main", "return", "if", "a",  "zz", "of",   "(",     ")",
    "{",   "}",   ";", "#",   "/*",   "*/",   "\"",     "'",  "--", ". ", "end.", "Hello", "NULL"};

const std::vector<std::string> file_names = {
    "lines.txt",
    "prog.c",
    "notes.txt",
    "lisp.l",
    "new.txt",
    "sub/a.txt",
    "sub/",
    "sub",
    "../work/prog.c",
    "/work/lines.txt",
    "c:/work/notes.txt",
    "c:\\work\\prog.c",
    "/etc/passwd",
    "/",
    "..",
    "LINES.TXT",
    "nul",
    "con",
    "tags",
    "Makefile",
    "errs.txt",
    "wenx.rc",
    "/tmp/x",
    "c:/bin/quick-exit",
    "/out/secret",
    "nosuch/file",
    "*.c",
    "d:/x",
    "",
    "a-rather-long-name-that-goes-on-and-on-and-on-for-a-while-yes.txt"};
const std::vector<std::string> buffer_names = {"Main",   "lines.txt", "prog.c",    "notes.txt",
                                               "lisp.l", "*minibuf*", "RC errors", "scratch",
                                               "b2",     "Error log", "",          "new.txt"};
// Plain text mixed with pattern characters, some of them unbalanced. The backslashes are doubled
// for C++ only: "\\(a\\)" is typed as \(a\).
const std::vector<std::string> search_strings = {
    "line", "int", "(",    ")", "the",   "e",  "^l", "x$", "[0-9]*", "\\(a\\)", "*",
    "\\",   "ZZZ", "main", "{", "ine 1", "^$", ".",  "[",  "a\\|b",  "line 5",  "  "};
const std::vector<std::string> numbers = {"1", "2", "5", "10", "42", "99", "120", "0", "-5", "7"};
// "^G" here is two characters, a caret and a G, and not the abort key.
const std::vector<std::string> values = {"0",     "1",      "8", "70", "-3", "999", "on", "off",
                                         "%b %f", "c:/tmp", "",  "4",  "20", "^G",  "y"};

}  // namespace

const char* flavour_name(Flavour f) {
    switch (f) {
        case Flavour::fw:
            return "fw";
        case Flavour::dos:
            return "dos";
        case Flavour::pc:
            return "pc";
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, so a
    // compiler can warn when a new flavour is not handled.
    return "?";
}

std::uint64_t Random::next() {
    // The SplitMix64 generator. The state moves on by an odd constant, so it passes through all
    // 2^64 values before it repeats and any seed will do, zero included. The steps after it only
    // scramble a copy; the state itself never depends on the result.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

KeyGenerator::KeyGenerator(Flavour flavour, std::uint64_t seed) : flavour_(flavour), random_(seed) {
    // The table ends at the entry with a null name. The commands are pushed in table order, so an
    // index into commands_ is also the position in command_table; the keymap walk and the
    // categories below rely on that.
    for (const CommandEntry* c = command_table; c->name; ++c) {
        Command command;
        command.name = c->name;
        command.prompts_likely = prompts_likely(command.name);
        commands_.push_back(std::move(command));
    }
    // Gives the table position of a bound record, or -1 for a binding that is not a table entry.
    // It compares addresses one by one because subtracting a pointer from outside the table would
    // be undefined.
    auto command_index = [](const Record* r) -> int {
        for (const CommandEntry* c = command_table; c->name; ++c)
            if (c == r) return int(c - command_table);
        return -1;
    };
    // Every binding of the four keymaps, one prefix deep.
    auto walk = [&](const Keymap& map, const std::vector<int>& prefix, auto& self) -> void {
        // Keys are visited in ascending order and a prefix is entered on the spot, so each
        // command's sequences are gathered in key order. The keys[0] taken further down is
        // therefore the lowest sequence, and the same one in every run.
        for (int k = 0; k < char_table_size; ++k) {
            const Record* r = map[std::size_t(k)];
            if (!r) continue;
            std::vector<int> keys = prefix;
            keys.push_back(k);
            // The firmware console never delivers a NUL.
            if (flavour_ == Flavour::fw && std::count(keys.begin(), keys.end(), 0) > 0) continue;
            if (Keymap* sub = prefix_keymap_of(r)) {
                // A prefix found under another prefix is not entered, so no sequence is longer
                // than two keys. The lambda receives itself as an argument because it cannot refer
                // to its own name.
                if (prefix.empty()) self(*sub, keys, self);
                continue;
            }
            int index = command_index(r);
            // A command bound in several places collects all its sequences, and invoke() picks
            // among them. One with no binding keeps an empty list and is called by name.
            if (index >= 0) commands_[std::size_t(index)].keys.push_back(keys);
        }
    };
    walk(main_keymap, {}, walk);

    // Marks the commands that some group has claimed; whatever is left goes to "other".
    std::vector<bool> placed(commands_.size(), false);
    for (const CommandGroup& group : command_groups()) {
        Category category{group.name, group.weight, {}};
        for (const char* name : group.commands)
            for (std::size_t i = 0; i < commands_.size(); ++i)
                if (commands_[i].name == name) {
                    category.commands.push_back(int(i));
                    placed[i] = true;
                }
        categories_.push_back(std::move(category));
    }
    Category other{"other", other_weight, {}};
    // self-insert is left out because typing has its own weight.
    for (std::size_t i = 0; i < commands_.size(); ++i)
        if (!placed[i] && commands_[i].name != "self-insert") other.commands.push_back(int(i));
    // Must stay the last category: command_action starts from categories_.back() as its fallback.
    categories_.push_back(std::move(other));
    total_weight_ = text_weight;
    for (const Category& c : categories_) total_weight_ += c.weight;

    // Remembers the sequences the other methods type directly. Each stays empty when the keymaps
    // do not bind its command, so its users test for that.
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        if (c.name == "execute-named-command" && !c.keys.empty()) named_command_keys_ = c.keys[0];
        if (c.name == "gather-numeric-argument" && !c.keys.empty()) argument_keys_ = c.keys[0];
        // A test for names that begin with "digit". Only the two-key forms that start with ESC are
        // kept.
        if (c.name.rfind("digit", 0) == 0)
            for (const std::vector<int>& keys : c.keys)
                if (keys.size() == 2 && keys[0] == esc) digit_keys_.push_back(keys);
        if (c.name == "exit-wenx") exit_command_ = int(i);
    }
}

void KeyGenerator::add(std::vector<int>& out, const std::vector<int>& keys) const {
    out.insert(out.end(), keys.begin(), keys.end());
}

void KeyGenerator::add_text(std::vector<int>& out, const std::string& text) const {
    // Read as unsigned char so that bytes above 127 become codes from 128 to 255 and not negative
    // numbers. A NUL is dropped for the firmware program, as in the keymap walk.
    for (unsigned char c : text)
        if (!(c == 0 && flavour_ == Flavour::fw)) out.push_back(c);
}

void KeyGenerator::text_action(std::vector<int>& out) {
    // The bounds are cumulative: 45 in 100 a word, 20 a printable character, 10 Return, 5 Tab, 8 a
    // snippet, 4 a high byte and 8 a deletion.
    int r = random_.below(100);
    if (r < 45) {
        add_text(out, random_.pick(words));
        if (random_.chance(50)) out.push_back(' ');
    } else if (r < 65) {
        out.push_back(random_.between(32, 126));
    } else if (r < 75) {
        out.push_back(ret);
    } else if (r < 80) {
        out.push_back(tab);
    } else if (r < 88) {
        // A \r in a snippet is the Return key, so the "int main" one is typed as three lines.
        static const std::vector<std::string> snippets = {
            "if (x) {",   "}",       "(defun f (x) (car x))",          "((a b) c)",
            "/* note */", "[1, 2]",  "int main() {\r    return 0;\r}", "(let ((y 1))",
            "\"str\"",    "a.  B.  "};
        add_text(out, random_.pick(snippets));
    } else if (r < 92) {
        // Letters of the PC's code page (umlauts are letters in wenx-pc),
        // and bytes above 127 in the termcap programs.
        static const std::vector<int> high = {0x84, 0x94, 0x81, 0x8e, 0x99, 0x9a, 0xe1, 0xa0, 0xff};
        int c = random_.pick(high);
        // 255 is the PC keyboard's prefix: it never comes without a scan code.
        if (flavour_ == Flavour::pc && c == 0xff) c = 0x84;
        out.push_back(c);
    } else {
        out.push_back(del);
    }
}

// Types an argument for the command that follows. With neither kind of argument key bound it adds
// nothing and the command runs without one.
void KeyGenerator::numeric_argument(std::vector<int>& out) {
    int r = random_.below(100);
    auto digits = [&] {
        if (random_.chance(15)) out.push_back('-');
        // While a macro is being defined an argument has a single digit and the argument key is
        // not doubled, which keeps small the counts that each later run of the macro repeats.
        int n = small_arguments_ ? 1 : random_.between(1, 2);
        for (int i = 0; i < n; ++i) out.push_back('0' + random_.between(0, 9));
    };
    // Prefers the argument key 70 times in 100, and uses it every time when there are no ESC digit
    // keys. With r at 80 and both kinds bound, the branch below is taken.
    if ((r < 70 || digit_keys_.empty()) && !argument_keys_.empty()) {
        add(out, argument_keys_);
        if (random_.chance(20) && !small_arguments_) add(out, argument_keys_);
        if (random_.chance(60)) digits();
    } else if (!digit_keys_.empty()) {
        add(out, random_.pick(digit_keys_));
        if (random_.chance(40) && !small_arguments_) out.push_back('0' + random_.between(0, 9));
    }
}

void KeyGenerator::invoke(std::vector<int>& out, const Command& c) {
    // A bound command is typed by its keys 85 times in 100 and otherwise by name, so the
    // named-command prompt is exercised as well.
    if (!c.keys.empty() && (named_command_keys_.empty() || random_.chance(85))) {
        add(out, random_.pick(c.keys));
        return;
    }
    add(out, named_command_keys_);
    // The length test keeps the range below valid: "yank" has four letters, so two or three of
    // them are typed, never the whole name.
    if (random_.chance(10) && c.name.size() > 3) {
        // Part of the name, then completion.
        add_text(out, c.name.substr(0, std::size_t(random_.between(2, int(c.name.size()) - 1))));
        out.push_back(random_.chance(50) ? esc : ' ');
    } else {
        add_text(out, c.name);
    }
    out.push_back(ret);
}

// Adds one action to the batch and returns true only when it was the leaving command, which tells
// next() to type nothing after it.
bool KeyGenerator::command_action(std::vector<int>& out) {
    int r = random_.below(total_weight_);
    if (r < text_weight) {
        text_action(out);
        return false;
    }
    r -= text_weight;
    const Category* category = &categories_.back();
    // Walks the weights with what is left of the draw. A draw of 40 leaves 18 after text; motion
    // takes 15 of that, and the remaining 3 fall within paging's 8.
    for (const Category& c : categories_) {
        if (r < c.weight) {
            category = &c;
            break;
        }
        r -= c.weight;
    }
    // The draw is spent and no key is added; next() makes sure the batch still holds one.
    if (category->commands.empty()) return false;
    int index = random_.pick(category->commands);
    const Command& c = commands_[std::size_t(index)];
    if (random_.chance(12)) {
        // A macro run many times over, or running itself, may take minutes
        // of real work: its count stays below ten.
        if (c.name == "execute-kbd-macro" || c.name == "execute-macro") {
            if (!argument_keys_.empty()) {
                add(out, argument_keys_);
                // A digit from 1 to 9, never 0.
                out.push_back('1' + random_.below(9));
            }
        } else {
            numeric_argument(out);
        }
    }
    invoke(out, c);
    // Keys typed behind the leaving command could say yes to its question and end the session, so
    // the batch stops here and a later call answers from the view.
    if (index == exit_command_) return true;
    // Typed ahead: the answer before the prompt is up.
    if (c.prompts_likely && random_.chance(50)) answer(out, c.name);
    return false;
}

// Chooses what to type from the words of a prompt, or from a command's name when the answer is
// typed ahead. The first match wins, so the order of the tests matters: "goto-window-with-buffer"
// gets buffer names although "with" and "goto" are tested further down.
const std::vector<std::string>& KeyGenerator::vocabulary_for(const std::string& text) {
    std::string t = text;
    // The cast is needed because tolower is undefined for negative values other than EOF.
    for (char& ch : t) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    auto has = [&](const char* w) { return t.find(w) != std::string::npos; };
    if (has("file") || has("director") || has("cd") || has("source") || has("visit") ||
        has("write") || has("insert"))
        return file_names;
    if (has("buffer")) return buffer_names;
    if (has("search") || has("replace") || has("string") || has("with") || has("tag"))
        return search_strings;
    if (has("line") || has("number") || has("goto")) return numbers;
    if (has("value") || has("set")) return values;
    // Filled once, by the first call that gets this far, and then shared by all generators. The
    // command names in it come from the same table whatever the flavour. Being static, it can be
    // returned by reference.
    static std::vector<std::string> mixed;
    if (mixed.empty()) {
        for (const auto* v : {&file_names, &buffer_names, &search_strings, &numbers, &values})
            mixed.insert(mixed.end(), v->begin(), v->end());
        for (const Command& c : commands_) mixed.push_back(c.name);
    }
    return mixed;
}

void KeyGenerator::answer(std::vector<int>& out, const std::string& prompt) {
    // A leave question: anything but yes.
    if (prompt.rfind("Some MACROS", 0) == 0 || prompt.rfind("Some buffers", 0) == 0) {
        // Handled before the general draw because that could say yes: values, and so the mixed
        // list, contains "y". The "\x07" is the abort key.
        static const std::vector<std::string> no = {"n\r", "\r", "\x07", "no\r", "N\r", "nope\r"};
        add_text(out, random_.pick(no));
        return;
    }
    // Of 100 answers 50 are a word from the vocabulary, 15 an abort, 7 C-R and Return, 8 a few C-P
    // or C-N, 6 a completion, 8 editing and 6 a nested prompt.
    int r = random_.below(100);
    if (r < 50) {
        const std::vector<std::string>& vocabulary = vocabulary_for(prompt);
        if (prompt == ": " || prompt.rfind(": ", 0) == 0)
            add_text(out, commands_[std::size_t(random_.below(int(commands_.size())))].name);
        else
            add_text(out, random_.pick(vocabulary));
        out.push_back(ret);
    } else if (r < 65) {
        out.push_back(ctrl('G'));
    } else if (r < 72) {
        out.push_back(ctrl('R'));
        out.push_back(ret);
    } else if (r < 80) {
        int n = random_.between(1, 3);
        for (int i = 0; i < n; ++i) out.push_back(random_.chance(50) ? ctrl('P') : ctrl('N'));
        out.push_back(ret);
    } else if (r < 86) {
        // Completion and its listing.
        static const std::vector<int> completion = {tab, esc, ' ', '?', 0};
        // At most two characters, so that completion has something left to do: "prog.c" is typed
        // as "pr". Shorter entries are typed whole.
        add_text(out, random_.pick(vocabulary_for(prompt)).substr(0, 2));
        out.push_back(random_.pick(completion));
        // The firmware program gets a Tab in place of the NUL. The swap comes after the draw, so
        // the random stream is the same for every flavour.
        if (flavour_ == Flavour::fw && out.back() == 0) out.back() = tab;
        // Otherwise the prompt is left up for whatever is typed next.
        if (random_.chance(70)) out.push_back(ret);
    } else if (r < 94) {
        // Editing the answer; the prompt stays up.
        static const std::vector<int> editing = {ctrl('A'), ctrl('E'), ctrl('B'), ctrl('F'), del,
                                                 ctrl('K'), ctrl('Y'), ctrl('D'), 'x'};
        int n = random_.between(1, 4);
        for (int i = 0; i < n; ++i) out.push_back(random_.pick(editing));
    } else {
        // A prompt asked for inside the prompt is refused.
        add(out, named_command_keys_);
    }
}

// One key and no Return, unlike answer(), which mostly finishes what it types.
void KeyGenerator::question_keys(std::vector<int>& out) {
    static const std::vector<int> keys = {'y', 'n', 'Y', 'N', ' ', del,       '.', ',',      '!',
                                          '^', esc, 'q', '?', ret, ctrl('G'), 'x', ctrl('L')};
    out.push_back(random_.pick(keys));
}

Batch KeyGenerator::next(const EditorView& view) {
    Batch batch;
    // Set before any key is chosen, because numeric_argument reads it. It holds for the whole
    // batch, even if one of the batch's own keys begins or ends a macro.
    small_arguments_ = view.defining_macro;
    int r = random_.below(100);
    batch.held_polls = r < 50   ? 0
                       : r < 65 ? 1
                       : r < 75 ? 2
                       : r < 90 ? random_.between(3, 8)
                                : random_.between(20, 60);
    // Drawn afresh, so the delay does not depend on held_polls. In 93 of 100 batches delay_ms
    // keeps its initial value.
    r = random_.below(100);
    if (r < 2)
        batch.delay_ms = random_.between(1000, 90000);  // the idle routine and the clock
    else if (r < 7)
        batch.delay_ms = random_.between(50, 1500);  // timed pauses run out, or do not
    r = random_.below(100);
    // One action in 70 of 100 batches, two to four in 20, and five to twelve in 10, which types
    // well ahead of the screen.
    int actions = r < 70 ? 1 : r < 90 ? random_.between(2, 4) : random_.between(5, 12);
    for (int i = 0; i < actions; ++i) {
        // Only the first action looks at the view, which is older than the keys this batch has
        // already added. In 15 of 100 cases the prompt is ignored and ordinary commands are typed
        // into it.
        if (i == 0 && view.prompt && random_.chance(85)) {
            answer(batch.keys, view.message);
            continue;
        }
        if (i == 0 && view.question && random_.chance(85)) {
            question_keys(batch.keys);
            continue;
        }
        if (command_action(batch.keys)) break;
    }
    // A batch never goes out empty: a category without commands adds no keys, and the abort key
    // then stands in.
    if (batch.keys.empty()) batch.keys.push_back(ctrl('G'));
    return batch;
}

}  // namespace wenx::soak
