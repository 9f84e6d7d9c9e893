// Word abbreviations: the tables, expansion with its case rules and hooks,
// the abbreviation file written and read, the commands that define, read
// and write abbreviations, and editing them as text.
#include "edit/abbrev.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "command/command_procs.h"
#include "command/command_table.h"
#include "command/macros.h"
#include "edit/char_class.h"
#include "files/buffer_files.h"
#include "files/file_io.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "store/memory.h"
#include "store/text.h"
#include "support/edit_fixture.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/temp_dir.h"

namespace wenx {
namespace {

// Tests compare this with the number of expansions that should have run a hook; SetUp sets it back
// to 0, so counts do not carry over between tests.
int hook_runs = 0;
void count_hook_run() {
    ++hook_runs;
}
// Entries hold a hook as a pointer and the tests compare it by address, so this object has static
// storage and outlives each table entry that refers to it.
const CommandEntry counting_hook{{record_command, "count-hook-runs"}, count_hook_run};

class Abbrev : public test::EditTest {
  protected:
    void SetUp() override {
        EditTest::SetUp();
        clear_tables();
        hook_runs = 0;
    }
    void TearDown() override {
        clear_tables();
        auto_case_abbrev = 1;
        EditTest::TearDown();
    }
    // The tables as at start-up (the run never empties them; a test does).
    static void clear_tables() { test::clear_abbrev_tables(); }
    // The text with the point at '|' in a buffer of the mode with
    // word-abbrev mode on.
    static void start(const std::string& before, int mode = mode_text) {
        set_text(before);
        current_buffer->major_mode = mode;
        current_buffer->minor_modes = minor_word_abbrev;
        message_buffer[0] = '\0';
        bell_pending = 0;
        this_command = last_command = command_plain;
    }
    // "name:phrase" of every entry of a table, in bucket order.
    static std::vector<std::string> entries(int table) {
        std::vector<std::string> out;
        for (const AbbrevEntry* head : abbrev_tables[table])
            for (const AbbrevEntry* e = head; e; e = e->next)
                out.push_back(std::string(e->name) + ":" + e->phrase);
        return out;
    }
    static std::string phrase_of(int table, const char* name) {
        const AbbrevEntry* e = lookup_abbrev(table, name);
        return e ? e->phrase : "(none)";
    }
};

TEST_F(Abbrev, HashAndBuckets) {
    EXPECT_EQ(abbrev_hash(""), 0);
    EXPECT_EQ(abbrev_hash("a"), 'a');
    // Each step multiplies by 4 and adds the next byte: 97 * 4 + 98 = 486 for "ab".
    EXPECT_EQ(abbrev_hash("ab"), 'a' * 4 + 'b');
    // Sixteen bits, wrapping; bytes unsigned.
    std::uint16_t h = 0;
    // The cast on each round wraps at 65536, which is 4 to the 8th. Of these eleven characters the
    // first three are multiplied by at least that much and drop out, so the last eight decide the
    // value.
    for (const char* p = "abcdefghijk"; *p; ++p) h = static_cast<std::uint16_t>(h * 4 + *p);
    EXPECT_EQ(abbrev_hash("abcdefghijk"), h);
    // A byte taken as signed would be -1 here and wrap to 0xffff instead of 0xff.
    EXPECT_EQ(abbrev_hash("\xff"), 0xff);

    define_abbrev(1, "wm", "word motion");
    const AbbrevEntry* e = lookup_abbrev(1, "wm");
    ASSERT_NE(e, nullptr);
    // The entry keeps the whole hash, here 119 * 4 + 109 = 585, while its bucket is that value
    // modulo the number of buckets.
    EXPECT_EQ(e->hash, abbrev_hash("wm"));
    EXPECT_EQ(abbrev_tables[1][abbrev_hash("wm") % abbrev_bucket_count], e);
    EXPECT_EQ(lookup_abbrev(1, "WM"), nullptr) << "names are compared exactly";
    EXPECT_EQ(lookup_abbrev(0, "wm"), nullptr) << "tables are apart";
}

TEST_F(Abbrev, RedefinitionKeepsTheEntryItsPlaceAndItsHook) {
    // Two names of one bucket: "a" and the name 20 codes further.
    define_abbrev(4, "a", "first");
    define_abbrev(4, "u", "second");
    // The codes are 97 and 117, and both leave 17 modulo 20. Sharing a bucket is what makes the
    // order check at the end meaningful.
    ASSERT_EQ(abbrev_hash("a") % 20, abbrev_hash("u") % 20);
    AbbrevEntry* a = lookup_abbrev(4, "a");
    a->hook = &counting_hook;
    define_abbrev(4, "a", "again");
    // The same address after redefinition means that the phrase was replaced inside the entry. A
    // pointer to an entry thus survives a new definition of its name.
    EXPECT_EQ(lookup_abbrev(4, "a"), a);
    EXPECT_EQ(a->hook, &counting_hook);
    // New entries go in at the head, so "u" stands before "a". Had redefinition removed and added
    // the entry again, "a" would have come first.
    EXPECT_EQ(entries(4), (std::vector<std::string>{"u:second", "a:again"}));
}

// One typed key: the text and point before it, the key, and the text and point after it, with '|'
// marking the point in both texts.
struct ExpandCase {
    int mode;
    const char* before;
    int key;
    const char* after;
};

TEST_F(Abbrev, TypingAWordEnderExpands) {
    // Tables 0 to 3 belong to the Fundamental, Text, C and Lisp modes and table 4 is Global. "wm"
    // is put in both 1 and 4 with different phrases, so the result tells which table answered.
    define_abbrev(1, "wm", "word motion");
    define_abbrev(4, "gl", "global phrase");
    define_abbrev(4, "wm", "global word motion");
    define_abbrev(2, "a_b", "c identifier");
    define_abbrev(1, "x", "");
    define_abbrev(1, "ne", "new England");
    // In the rows for "wm", one capital at either place raises the first letter of the phrase, and
    // two capitals raise the start of both words. The typed key lands after the phrase, as the
    // comma in "Word motion," shows.
    const ExpandCase cases[] = {
        {mode_text, "wm|", ' ', "word motion |"},
        {mode_text, "Wm|", ' ', "Word motion |"},
        {mode_text, "WM|", ' ', "Word Motion |"},
        {mode_text, "wM|", ',', "Word motion,|"},
        {mode_text, "go wm|", '.', "go word motion.|"},
        // Only a character before another blank is raised; one that is no
        // lower-case letter stays.
        {mode_text, "NE|", ' ', "New England |"},
        // The mode's table wins over Global, which serves every buffer.
        {mode_fundamental, "wm|", ' ', "global word motion |"},
        {mode_c, "gl|", ' ', "global phrase |"},
        // Words follow the buffer's mode.
        {mode_c, "a_b|", ' ', "c identifier |"},
        {mode_fundamental, "a_b|", ' ', "a_b |"},
        // An empty phrase deletes the word.
        {mode_text, "say x|", ' ', "say  |"},
        // Not an abbreviation, or not the end of a word.
        {mode_text, "wmx|", ' ', "wmx |"},
        {mode_text, "wm|", 'x', "wmx|"},
        {mode_text, "(wm|", ')', "(word motion)|"},
    };
    for (const ExpandCase& c : cases) {
        start(c.before, c.mode);
        EXPECT_EQ(run(cmd_self_insert, std::nullopt, c.key), 0) << c.before;
        EXPECT_EQ(text(), c.after) << c.before;
        // Finding the word uses the syntax of the buffer's mode, but afterwards the global syntax
        // mode must be Fundamental again, even for the C rows, or later code would split words by
        // the wrong rules.
        EXPECT_EQ(syntax_mode, mode_fundamental);
    }
    // Without word-abbrev mode nothing expands.
    start("wm|");
    // The definitions from the top of the test are still in the tables, so the unchanged word is
    // due to the mode bit alone.
    current_buffer->minor_modes = 0;
    run(cmd_self_insert, std::nullopt, ' ');
    EXPECT_EQ(text(), "wm |");
    // A line break ends a word too.
    start("wm|");
    // The newline command has its own path to expansion: the phrase replaces the word first and
    // the line is split after it.
    run(cmd_newline, std::nullopt, '\r');
    EXPECT_EQ(text(), "word motion\n|");
}

TEST_F(Abbrev, WithoutAutoCaseTheWordIsLookedUpAsTyped) {
    // With the setting off, "wm" and "Wm" are two separate names and the phrase is inserted as it
    // was defined. "WM" matches neither and stays, where the case rules would have found "wm".
    auto_case_abbrev = 0;
    define_abbrev(1, "wm", "word motion");
    define_abbrev(1, "Wm", "Exact");
    const ExpandCase cases[] = {
        {mode_text, "wm|", ' ', "word motion |"},
        {mode_text, "Wm|", ' ', "Exact |"},
        {mode_text, "WM|", ' ', "WM |"},
    };
    for (const ExpandCase& c : cases) {
        start(c.before, c.mode);
        run(cmd_self_insert, std::nullopt, c.key);
        EXPECT_EQ(text(), c.after) << c.before;
    }
}

TEST_F(Abbrev, ExpansionLeavesTheRestOfTheLineAndNoHookRunsWithoutAMatch) {
    define_abbrev(1, "wm", "word motion");
    lookup_abbrev(1, "wm")->hook = &counting_hook;
    start("a wm| b");
    // Called directly, the expansion has no typed key to insert, so the point ends right after the
    // phrase and the " b" behind it must be carried along.
    expand_abbrev();
    EXPECT_EQ(text(), "a word motion| b");
    EXPECT_EQ(hook_runs, 1);
    start("a wmx| b");
    expand_abbrev();
    EXPECT_EQ(text(), "a wmx| b");
    // The count is still 1 from the first half: a word that is not found must return before the
    // hook is reached.
    EXPECT_EQ(hook_runs, 1);
}

TEST_F(Abbrev, AWordLongerThanAPromptAnswerStillExpands) {
    // The name goes straight to define_abbrev, since the prompt would not take 150 characters. It
    // checks that the word before the point is not cut to the size of a prompt answer before
    // lookup.
    std::string name(150, 'q');
    define_abbrev(1, name.c_str(), "short");
    start(name + "|");
    expand_abbrev();
    EXPECT_EQ(text(), "short|");
}

TEST_F(Abbrev, APhraseThatDoesNotFitChangesNothing) {
    std::string phrase(100, 'p');
    define_abbrev(1, "wm", phrase.c_str());
    // The line is 411 + 3 = 414 characters. Replacing the 2 of "wm" by 100 gives 512, one more
    // than the 511 a line may hold.
    std::string line = std::string(411, 'x') + " wm";
    start(line + "|");
    // The complaint unwinds out of the self-insert command, so the space is not inserted either,
    // and the line is exactly as before.
    EXPECT_EQ(run(cmd_self_insert, std::nullopt, ' '), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[line too long]");
    EXPECT_EQ(text(), line + "|");
    EXPECT_EQ(kill_ring[kill_ring_index], nullptr) << "the word went nowhere";
    // One character less fits, exactly to the line's limit.
    start(line.substr(1) + "|");
    // The expansion is run without a typed key, because the phrase fills the line: 410 + 1 + 100 =
    // 511, and a space after it would be one too many.
    EXPECT_EQ(run(expand_abbrev), 0);
    EXPECT_EQ(text(), line.substr(1, 410) + " " + phrase + "|");
    EXPECT_EQ(std::string(line_buffer).size(), 511u);
}

TEST_F(Abbrev, TheDefineCommandsAsk) {
    start("|", mode_c);
    // The scripted keys answer two prompts, first the word and then its phrase. The buffer is in C
    // mode, so the mode command must choose table 2.
    test::console().type("ok\rall correct\r");
    EXPECT_EQ(run(cmd_define_mode_word_abbrev), 0);
    EXPECT_EQ(phrase_of(2, "ok"), "all correct");
    // The same word goes to table 4 without touching the mode's own definition. The colon is
    // accepted because it stands in the phrase, not in the name.
    test::console().type("ok\rglobal: yes\r");
    EXPECT_EQ(run(cmd_define_global_word_abbrev), 0);
    EXPECT_EQ(phrase_of(4, "ok"), "global: yes");
    test::console().type("\r");
    EXPECT_EQ(run(cmd_define_global_word_abbrev), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[No default]");
    // An empty answer to the phrase prompt is a complaint and defines nothing, although
    // define_abbrev itself accepts an empty phrase.
    test::console().type("name\r\r");
    EXPECT_EQ(run(cmd_define_global_word_abbrev), unwind_complaint);
    EXPECT_EQ(phrase_of(4, "name"), "(none)");
}

TEST_F(Abbrev, ForgettingAMacroDropsItsHooks) {
    define_abbrev(1, "a", "x");
    define_abbrev(3, "b", "y");
    define_abbrev(4, "c", "z");
    lookup_abbrev(1, "a")->hook = &counting_hook;
    lookup_abbrev(3, "b")->hook = &counting_hook;
    // This command runs the same function as counting_hook, so the test shows that hooks are
    // dropped by the address of the command entry, not by what they call.
    const CommandEntry other{{record_command, "other"}, count_hook_run};
    lookup_abbrev(4, "c")->hook = &other;
    // The walk has to cover the mode tables as well as Global, since one macro may be the hook of
    // several abbreviations. The entries stay defined and lose just the pointer.
    forget_abbrev_hooks_of(&counting_hook);
    EXPECT_EQ(lookup_abbrev(1, "a")->hook, nullptr);
    EXPECT_EQ(lookup_abbrev(3, "b")->hook, nullptr);
    EXPECT_EQ(lookup_abbrev(4, "c")->hook, &other);
}

// The file name a captureless command reads.
std::string in_name;

// A named macro of the given keys, on the macro list.
Macro* make_macro(const char* name, const char* keys) {
    // The record is built in memory from checked_alloc, with placement new giving its members
    // their initial values before the name and body are filled in.
    Macro* m = new (checked_alloc(sizeof(Macro))) Macro;
    m->name = copy_string(name);
    // The body is counted, not terminated: the keys are copied without the final zero, and length
    // and size are equal because there is no spare room.
    m->length = m->size = static_cast<int>(std::strlen(keys));
    m->body = static_cast<unsigned char*>(checked_alloc(static_cast<std::size_t>(m->size)));
    std::memcpy(m->body, keys, static_cast<std::size_t>(m->size));
    add_macro(m);
    return m;
}

TEST_F(Abbrev, AMacroBoundToAnAbbreviationRunsAfterEachExpansion) {
    define_abbrev(1, "wm", "word motion");
    Macro* m = make_macro("exclaim", "!");
    // Cleans up when an assertion ends the test early. The lookup by name keeps the record from
    // being deleted twice, as the last lines of the test delete it themselves, and running macros
    // are cancelled before it goes.
    ScopeExit gone([m] {
        cancel_macros();
        if (find_macro("exclaim") == m) delete_macro_record(m);
    });
    start("|");
    // The first answer names the abbreviation, looked up for the Text buffer, and the second names
    // the macro that becomes its hook.
    test::console().type("wm\rexclaim\r");
    EXPECT_EQ(run(cmd_bind_macro_to_word_abbrev), 0);
    EXPECT_EQ(lookup_abbrev(1, "wm")->hook, m);
    // Its keys run after the command that expanded the word.
    keys("wm wm.");
    EXPECT_EQ(test::current_buffer_text(), "word motion !word motion.!\n");
    // A deleted macro leaves no hook behind.
    delete_macro_record(m);
    // If the entry kept its pointer, the next expansion of "wm" would push a macro whose memory
    // has been freed.
    EXPECT_EQ(lookup_abbrev(1, "wm")->hook, nullptr);
}

TEST_F(Abbrev, BindingAMacroNeedsAKnownWordAndMacro) {
    define_abbrev(4, "gl", "global");
    // No C table entry exists for either word, so "wm" is unknown while "gl" is found through
    // Global.
    start("|", mode_c);
    test::console().type("wm\r");
    EXPECT_EQ(run(cmd_bind_macro_to_word_abbrev), unwind_complaint);
    EXPECT_EQ(test::message_text(), "wm: unknown abbrev.");
    // The Global table serves every buffer; no macro chosen.
    test::console().type("gl\r\r");
    EXPECT_EQ(run(cmd_bind_macro_to_word_abbrev), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Undefined macro]");
    // The entry was found before the macro prompt failed, so this checks that the hook is set only
    // after both answers are valid.
    EXPECT_EQ(lookup_abbrev(4, "gl")->hook, nullptr);
}

class AbbrevFile : public Abbrev {
  protected:
    std::string path(const char* name) const { return dir.file(name); }
    // Each test object gets its own directory, so files written by one test are not seen by
    // another.
    test::TempDir dir;
};

TEST_F(AbbrevFile, WritingListsEveryTableUnderItsHeader) {
    define_abbrev(1, "wm", "word motion");
    define_abbrev(4, "a", "first");
    define_abbrev(4, "u", "second: with colon");
    message_buffer[0] = '\0';
    // Tables are written in order 0 to 4, and an empty one still gets its header: the reader picks
    // the table by counting headers, so a missing one would shift the definitions after it to the
    // wrong table.
    write_abbrev_file(path("abbrevs").c_str());
    EXPECT_EQ(dir.read("abbrevs"),
              "------Fundamental Mode abbrevs------\n"
              "------Text Mode abbrevs------\n"
              "wm:word motion\n"
              "------C Mode abbrevs------\n"
              "------Lisp Mode abbrevs------\n"
              "------Global abbrevs------\n"
              "u:second: with colon\n"
              "a:first\n");
    // The number counts definitions, not header lines: one in Text and two in Global.
    EXPECT_EQ(test::message_text(), " 3 written.");
}

TEST_F(AbbrevFile, ReadingBackGivesTheSameDefinitionsWithoutHooks) {
    define_abbrev(0, "f", "fundamental");
    define_abbrev(2, "c", "see");
    define_abbrev(4, "a", "first");
    define_abbrev(4, "u", "second");
    lookup_abbrev(4, "a")->hook = &counting_hook;
    write_abbrev_file(path("abbrevs").c_str());
    // Without this the checks below would find the original entries and say nothing about the
    // file.
    clear_tables();
    read_abbrev_file(path("abbrevs").c_str());
    EXPECT_EQ(test::message_text(), "");
    EXPECT_EQ(entries(0), (std::vector<std::string>{"f:fundamental"}));
    EXPECT_EQ(entries(2), (std::vector<std::string>{"c:see"}));
    // A bucket comes back in reverse order.
    EXPECT_EQ(entries(4), (std::vector<std::string>{"a:first", "u:second"}));
    // The file holds names and phrases alone, so an entry made by reading starts without a hook.
    EXPECT_EQ(lookup_abbrev(4, "a")->hook, nullptr);
}

// The bytes of a file, what each of the five tables must hold after reading it, and the message,
// empty when the file is accepted.
struct ReadCase {
    const char* bytes;
    std::vector<std::vector<std::string>> tables;  // entries of tables 0 to 4
    const char* message;
};

TEST_F(AbbrevFile, ReadingRules) {
    using V = std::vector<std::string>;
    // In the first row two headers have gone by, so the definition lands in table 1 whatever the
    // header text says. In the second, the carriage return belongs to the line end and is dropped,
    // while the blank before it is part of the phrase.
    const ReadCase cases[] = {
        // Headers are taken in file order; the phrase is all after the
        // first colon.
        {"------x\n------y\nx:a:b\n", {{}, {"x:a:b"}, {}, {}, {}}, ""},
        {"------\r\nk:v w \r\n", {{"k:v w "}, {}, {}, {}, {}}, ""},
        // An empty line ends the reading.
        {"------\na:1\n\nb:2\n", {{"a:1"}, {}, {}, {}, {}}, ""},
        // So does a sixth header.
        {"------\n------\n------\n------\n------\ng:1\n------\nh:2\n",
         {{}, {}, {}, {}, {"g:1"}},
         ""},
        // A last line without a line end is read.
        {"------\na:1\r\nb:2", {{"b:2", "a:1"}, {}, {}, {}, {}}, ""},
        // A definition before any header, or a line without a colon.
        {"a:1\n", {{}, {}, {}, {}, {}}, "Abbrev. format error, line 1."},
        {"------\na:1\nnocolon\nb:2\n", {{"a:1"}, {}, {}, {}, {}}, "Abbrev. format error, line 3."},
        {"", {{}, {}, {}, {}, {}}, ""},
    };
    for (const ReadCase& c : cases) {
        clear_tables();
        dir.write("in", c.bytes);
        message_buffer[0] = '\0';
        in_name = path("in");
        run([] { read_abbrev_file(in_name.c_str()); });
        EXPECT_EQ(test::message_text(), c.message) << c.bytes;
        for (int t = 0; t < 5; ++t) {
            V got = entries(t);
            // Both lists are sorted because the order within a table depends on buckets and on the
            // order of definition, which is not what these rows are about.
            std::sort(got.begin(), got.end());
            V want = c.tables[static_cast<std::size_t>(t)];
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want) << c.bytes << " table " << t;
        }
    }
    // A line too long for the line buffer is malformed, never cut.
    clear_tables();
    dir.write("in", "------\n" + std::string(600, 'n') + ":x\nb:2\n");
    in_name = path("in");
    EXPECT_EQ(run([] { read_abbrev_file(in_name.c_str()); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Abbrev. format error, line 2.");
    EXPECT_EQ(entries(0), V{});
}

TEST_F(AbbrevFile, MissingFilesComplain) {
    // The directory "none" does not exist, so the same path fails both for opening and for
    // creating a file.
    in_name = path("none/abbrevs");
    EXPECT_EQ(run([] { read_abbrev_file(in_name.c_str()); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Couldn't open \"" + in_name + "\".");
    EXPECT_EQ(run([] { write_abbrev_file(in_name.c_str()); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Couldn't create \"" + in_name + "\".");
}

// Under a file-size limit (a full device fails alike) the write fails, and
// the file it created is removed again.
TEST_F(AbbrevFile, AFailedWriteLeavesNoFileItCreated) {
    for (int i = 0; i < 20; ++i)
        define_abbrev(4, ("w" + std::to_string(i)).c_str(), std::string(60, 'p').c_str());
    in_name = path("abbrevs");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(99);
        _exit(run([] { write_abbrev_file(in_name.c_str()); }));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), unwind_error);
    EXPECT_FALSE(std::filesystem::exists(in_name));
}

TEST_F(AbbrevFile, TheFileCommandsAskForAName) {
    define_abbrev(3, "df", "defun");
    test::console().type(path("saved") + "\r");
    EXPECT_EQ(run(cmd_write_word_abbrev_file), 0);
    // The file also holds the five headers, so the definition is searched for rather than compared
    // with the whole text.
    EXPECT_NE(dir.read("saved").find("df:defun\n"), std::string::npos);
    clear_tables();
    test::console().type(path("saved") + "\r");
    EXPECT_EQ(run(cmd_read_word_abbrev_file), 0);
    EXPECT_EQ(phrase_of(3, "df"), "defun");
}

TEST_F(AbbrevFile, WritingStoresTheWorkingLineFirst) {
    // A failed write is an error, and an error reloads the working line.
    start("typed|");
    // The inserted character is so far in the line buffer only, and the stored text of the line is
    // out of date until the buffer is put back.
    insert_char('!', 1);
    write_abbrev_file(path("abbrevs").c_str());
    EXPECT_EQ(line_buffer_changed, 0);
    // The lowest bit of a line's address is a mark, not part of its place in the store, so it is
    // masked off before the text is read.
    EXPECT_EQ(test::stored_text(current_buffer->line->address & ~1u), "typed!");
}

class EditAbbrevs : public AbbrevFile {
  protected:
    void SetUp() override {
        AbbrevFile::SetUp();
        // The edit file is named without a directory, so the test works inside its temporary
        // directory. A failure here is fatal and gtest then skips the test body, which keeps the
        // file from being made elsewhere.
        ASSERT_EQ(platform::dos_chdir(dir.path().c_str()), 0);
        original = current_buffer;
    }
    bool edit_file_left() const { return std::filesystem::exists(dir.file("wenx_wam.$$$")); }
    // As a member of the derived class it is built before SetUp changes the directory, and
    // destroyed before the temporary directory of the base class.
    test::KeepWorkingDirectory cwd;
    Buffer* original = nullptr;
};

TEST_F(EditAbbrevs, EditedDefinitionsAreReadBack) {
    define_abbrev(1, "wm", "word motion");
    // No backup of the edit file is left behind.
    SaveRestore<int> backups(make_backup_files, 1);
    // Line 2 is the Text header: a definition typed above it goes to the
    // Fundamental table; the existing one gets a new phrase.
    test::console().type(
        "\x0e"
        "zz:sleep\r"
        "\x0e\x05"
        "!"
        "\x18\x03");
    EXPECT_EQ(run(cmd_edit_word_abbrevs), 0);
    EXPECT_EQ(phrase_of(0, "zz"), "sleep");
    EXPECT_EQ(phrase_of(1, "wm"), "word motion!");
    EXPECT_EQ(current_buffer, original);
    // The file serves just to carry the text between the buffer and the reader, so it must be gone
    // once the command is done.
    EXPECT_FALSE(edit_file_left());
    Buffer* edit = find_buffer_by_name("Abbreviation Edit");
    ASSERT_NE(edit, nullptr);
    // The buffer stays, but as an unmodified scratch buffer. That type matters: a buffer of this
    // name with another type makes the command ask before it overwrites it.
    EXPECT_EQ(edit->type, buffer_scratch);
    EXPECT_EQ(edit->modified, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("wenx_wam.bak")));
}

TEST_F(EditAbbrevs, AnUnchangedBufferReadsNothing) {
    define_abbrev(1, "wm", "word motion");
    // The edit is finished at once without a change, so the single definition, the buffer on
    // screen and the directory must be as they were.
    test::console().type("\x18\x03");
    EXPECT_EQ(run(cmd_edit_word_abbrevs), 0);
    EXPECT_EQ(entries(1), (std::vector<std::string>{"wm:word motion"}));
    EXPECT_EQ(current_buffer, original);
    EXPECT_FALSE(edit_file_left());
}

TEST_F(EditAbbrevs, AMalformedEditComplainsAndLeavesNoFile) {
    test::console().type(
        "\x0e"
        "bad\r"
        "\x18\x03");
    EXPECT_EQ(run(cmd_edit_word_abbrevs), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Abbrev. format error, line 2.");
    EXPECT_FALSE(edit_file_left());
}

TEST_F(EditAbbrevs, AnEditBufferThatIsNotScratchIsOverwrittenOnlyWhenConfirmed) {
    // The buffer is made in advance under the command's own name and given the file type, as if
    // the user had work in it.
    Buffer* edit = find_or_create_buffer(nullptr, "Abbreviation Edit");
    edit->type = buffer_file;
    test::console().type("n\r");
    EXPECT_EQ(run(cmd_edit_word_abbrevs), unwind_complaint);
    EXPECT_EQ(current_buffer, original);
    // Answering "n" must stop the command before it switches buffers, changes the type or writes
    // the edit file.
    EXPECT_EQ(edit->type, buffer_file);
    EXPECT_FALSE(edit_file_left());
}

}  // namespace
}  // namespace wenx
