// Help: key listings with their runs and prefixes, where a command's keys
// are, the documentation file's entries, apropos, and buffer-position.
#include "command/help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "command/command_procs.h"
#include "command/command_table.h"
#include "command/init_file.h"
#include "command/key_reader.h"
#include "command/macros.h"
#include "command/prompt.h"
#include "command/startup.h"
#include "display/message.h"
#include "display/typeout.h"
#include "files/buffer_files.h"
#include "store/buffer.h"
#include "store/build.h"
#include "store/errors.h"
#include "store/point.h"
#include "store/text.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/store_check.h"

namespace wenx {
namespace {

const Record* command(const char* name) {
    return find_command_by_name(name);
}

// A command with no key gives an empty string. The list is cut when it outgrows its buffer, so
// exact comparisons rely on it fitting in these 256 bytes.
std::string keys_of(const char* name) {
    char out[256];
    where_is_text(command(name), out, sizeof out);
    return out;
}

// A listing row: the key text in a field of 18, then the name.
std::string row(const std::string& keys, const std::string& name) {
    // Key text of 18 characters or more is neither cut nor padded; the name then follows it
    // directly.
    std::string r = keys;
    if (r.size() < 18) r.resize(18, ' ');
    return r + name;
}

// The whole line must match, trailing blanks included.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Runs the help commands as a user would, with their typeout sent to buffers whose lines the tests
// then compare. Keymaps, macros and the documentation file's name are global, so whatever a test
// changes in them has to be put back in TearDown.
class Help : public ::testing::Test {
  protected:
    void SetUp() override {
        test::start_editor();
        send_typeout_to_buffer = 1;
        // The name is saved before the next line overwrites it; TearDown copies it back.
        copy_string_n(saved_doc_file, command_doc_file, sizeof saved_doc_file - 1);
        copy_string_n(command_doc_file, WENX_FIXTURES_DIR "/cmds.doc", sizeof command_doc_file - 1);
    }
    void TearDown() override {
        EXPECT_EQ(test::console().reads_without_keys(), 0);
        copy_string_n(command_doc_file, saved_doc_file, sizeof command_doc_file - 1);
        send_typeout_to_buffer = 0;
        in_typeout = 0;
        // Tests assign keymap slots directly; without this their bindings would turn up in the
        // next test's listings.
        install_default_bindings();
        while (kbd_macro.next) delete_macro_record(kbd_macro.next);
        test::console().reset();
        test::reset_store();
    }
    // Runs a command with the keys typed for its questions.
    static int run(const char* name, const std::string& keys = "") {
        // The keys are queued before the procedure starts, since it asks its questions while it
        // runs. It is called here without the command loop, so current_command has to be set by
        // hand; the lambda captures nothing and finds the procedure through it. The result is 0,
        // or the code of the unwind that ended the command.
        test::console().type(keys);
        current_command = command(name);
        return test::unwind_code(
            [] { static_cast<const CommandEntry*>(current_command)->procedure(); });
    }
    // No lines at all means that the buffer does not exist; an existing one that ends in a line
    // feed has at least an empty last line.
    static std::vector<std::string> typeout_of(const char* buffer) {
        Buffer* b = find_buffer_by_name(buffer);
        if (!b) return {};
        return test::buffer_texts(b);
    }

    char saved_doc_file[path_storage_size] = {};
};

TEST_F(Help, DescribeBindingsListsRunsAndFollowsPrefixKeys) {
    ASSERT_EQ(run("describe-bindings"), 0);
    std::vector<std::string> lines = typeout_of("Key Bindings");
    ASSERT_FALSE(lines.empty());
    // The run of self-insert keys is split by the one key bound otherwise: it stops at "(", the
    // next key ")" has its own row, and a new run starts at "*".
    EXPECT_TRUE(has(lines, row(" [ -(]", "self-insert")));
    EXPECT_TRUE(has(lines, row(" )", "paren-flash")));
    EXPECT_TRUE(has(lines, row(" [*-\\]", "self-insert")));
    EXPECT_TRUE(has(lines, row(" C-X C-C", "exit-wenx")));
    // Either form passes: both cases of the letter sharing a row, or the capital alone.
    EXPECT_TRUE(has(lines, row(" ESC {B,b}", "backward-word")) ||
                has(lines, row(" ESC B", "backward-word")));
    // Prefix keys are followed, not listed.
    for (const std::string& l : lines) EXPECT_EQ(l.find("prefix-"), std::string::npos) << l;
    if constexpr (pc_build) {
        // The PC keys, named as PC keys below key 255, whose own name is
        // empty; the main keymap's keys are named as usual.
        EXPECT_TRUE(has(lines, row("  Ctrl PageDown", "next-window")));
        EXPECT_TRUE(has(lines, row(" C-X C-C", "exit-wenx")));
    }
    // Two neighbouring keys with one binding share a row.
    prefix2_keymap['1'] = prefix2_keymap['2'] = command("date");
    ASSERT_EQ(run("describe-bindings"), 0);
    EXPECT_TRUE(has(typeout_of("Key Bindings"), row(" C-X {1,2}", "date")));
}

TEST_F(Help, WhereIsTextNamesEveryKeyOfACommand) {
    // prefix1_keymap lies behind ESC and prefix2_keymap behind C-X. The list follows the key
    // codes, not the order of assignment, so the C-X key comes first although it is set second.
    prefix1_keymap['f'] = command("date");
    prefix2_keymap['f'] = command("date");
    EXPECT_EQ(keys_of("date"), "C-X f, ESC f");  // C-X is 24, ESC 27
    prefix2_keymap['1'] = prefix2_keymap['2'] = prefix2_keymap['3'] = command("date");
    // Key 4 is left out to part the two runs: three keys in a row are written as a range, [1-3],
    // and two as a pair, {5,6}.
    prefix2_keymap['5'] = prefix2_keymap['6'] = command("date");
    EXPECT_EQ(keys_of("date"), "C-X [1-3], C-X {5,6}, C-X f, ESC f");
    EXPECT_EQ(keys_of("describe-bindings"), "");
    // A prefix key inside another prefix keymap: both prefix keys are named.
    prefix2_keymap['z'] = command("prefix-1");
    // F is looked for behind C-X z because z now leads to the keymap of ESC. Only a part is
    // compared, as the command's other keys are in the list too.
    EXPECT_NE(keys_of("forward-word").find("C-X z F"), std::string::npos)
        << keys_of("forward-word");
}

TEST_F(Help, PrefixKeymapsThatReachEachOtherEndTheListing) {
    // Each keymap now leads to the other, so C-X z z z and so on never runs out; a walk that
    // followed every prefix key would not end.
    prefix1_keymap['z'] = command("prefix-2");
    prefix2_keymap['z'] = command("prefix-1");
    std::string keys = keys_of("exit-wenx");
    EXPECT_NE(keys.find("C-X C-C"), std::string::npos) << keys;
    EXPECT_NE(keys.find("ESC z C-C"), std::string::npos) << keys;
    ASSERT_EQ(run("describe-bindings"), 0);
    std::vector<std::string> lines = typeout_of("Key Bindings");
    // Where a prefix key leads back into a keymap being listed, it is listed
    // as a binding.
    EXPECT_TRUE(has(lines, row(" C-X z z", "prefix-2")));
    EXPECT_TRUE(has(lines, row(" ESC z z", "prefix-1")));
    // A keymap is closed only to a path that already runs through it: the C-X keymap has its own
    // rows and is still listed again behind ESC z.
    EXPECT_TRUE(has(lines, row(" ESC z C-C", "exit-wenx")));
}

TEST_F(Help, AKeyListTooLongForItsRoomIsCut) {
    // Every other letter is bound, so no two neighbours merge into a run.
    for (int k = 'a'; k <= 'z'; k += 2) main_keymap[k] = command("date");
    char small[40];
    where_is_text(command("date"), small, sizeof small);
    EXPECT_LT(std::strlen(small), sizeof small);
    // Twelve keys with their separators take 36 characters and the dots 3; with the terminating
    // null that is exactly the 40 bytes of the buffer. The thirteenth key, y, gives way to the
    // dots.
    EXPECT_EQ(std::string(small), "a, c, e, g, i, k, m, o, q, s, u, w, ...");
}

TEST_F(Help, DescribeCommandShowsTheEntryAndTheKeys) {
    // No key runs date here, so the first line tells how to run it by name; forward-word below has
    // keys and gets the other wording.
    ASSERT_EQ(run("describe-command", "date\r"), 0) << test::message_text();
    EXPECT_EQ(typeout_of("Help"), (std::vector<std::string>{
                                      "To invoke date, type \"ESC X date<cr>\".",
                                      "",
                                      "Inserts the date.",
                                      "Second line.",
                                      "Third line.",
                                      "",
                                  }));
    // Help is filled afresh by each run: nothing of the entry for date may remain.
    ASSERT_EQ(run("describe-command", "forward-word\r"), 0);
    EXPECT_EQ(typeout_of("Help"),
              (std::vector<std::string>{
                  "Type \"" + keys_of("forward-word") + "\" to invoke forward-word.",
                  "",
                  "Moves forward over a word.",
                  "",
              }));
    // The last entry ends with the file, CR LF line ends and all.
    ASSERT_EQ(run("describe-command", "set-mark\r"), 0);
    std::vector<std::string> lines = typeout_of("Help");
    // How to invoke it, an empty line, two lines of text, and the empty line after the last line
    // feed. A CR kept from the file would make the comparisons below fail.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "Sets the mark.");
    EXPECT_EQ(lines[3], "Last line, without a line end.");
    // A kind that is neither: no line before the empty one.
    ASSERT_EQ(run("describe-command", "yank-pop\r"), 0);
    EXPECT_EQ(typeout_of("Help"), (std::vector<std::string>{"", ""}));
    // A command without an entry is not a complaint: the run ends with 0 and Help says so. The
    // entry of yank-pop must not be taken for it, though its name begins with the same letters.
    ASSERT_EQ(run("describe-command", "yank\r"), 0);
    EXPECT_EQ(typeout_of("Help"),
              (std::vector<std::string>{"There is no documentation for \"yank\".", ""}));
}

TEST_F(Help, DescribeVariableSharesTheProcedure) {
    ASSERT_EQ(run("describe-variable", "right-margin\r"), 0) << test::message_text();
    EXPECT_EQ(typeout_of("Help"), (std::vector<std::string>{
                                      "right-margin",
                                      "",
                                      "The right margin of filling.",
                                      "",
                                  }));
}

TEST_F(Help, AMissingDocumentationFileIsAComplaint) {
    copy_string_n(command_doc_file, "/no/such/cmds.doc", 40);
    EXPECT_EQ(run("describe-command", "date\r"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "Couldn't open \"/no/such/cmds.doc\".");
    // A failed open must come before Help is made, so that no empty buffer is left behind.
    EXPECT_EQ(find_buffer_by_name("Help"), nullptr);
}

TEST_F(Help, AproposListsCommandsVariablesAndMacros) {
    ASSERT_EQ(run("apropos", "margin\r"), 0) << test::message_text();
    std::vector<std::string> lines = typeout_of("Help");
    std::vector<std::string> expected = {"Commands", "--------"};
    // The keys are asked for rather than written out, so a changed default binding does not break
    // the test. They start after column 37; a command without keys gets no padding.
    for (const char* name : {"left-margin-here", "right-margin-here"}) {
        std::string keys = keys_of(name);
        std::string line = ": " + std::string(name);
        if (!keys.empty()) {
            line.resize(37, ' ');
            line += "(" + keys + ")";
        }
        expected.push_back(line);
    }
    // The values are the defaults, so a test that leaves a margin changed breaks this one. No
    // Macros heading follows, because a section without a match is left out.
    expected.insert(expected.end(),
                    {"", "Variables", "---------", ": set left-margin               0",
                     ": set right-margin              78", "", ""});
    EXPECT_EQ(lines, expected);

    ASSERT_EQ(run("apropos", "keyboard\r"), 0);
    lines = typeout_of("Help");
    ASSERT_FALSE(lines.empty());
    // Keeps the unsigned index below from wrapping. The last line is the empty one after the final
    // line feed, so the macro's row is the last but one.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], ": execute-macro                      keyboard-macro");
    EXPECT_TRUE(has(lines, "Macros"));

    EXPECT_EQ(run("apropos", "\r"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[No default]");
}

TEST_F(Help, BufferPositionCountsLinesAndCharacters) {
    ASSERT_EQ(run("buffer-position"), 0);
    // An empty buffer counts as 100%, with no division by its length of 0.
    EXPECT_EQ(test::message_text(), "[\"[No file]\" line 1/1, char 0/0 (100%), cursor = 0/0]");
    Buffer* b = test::make_buffer("two", {"ab", "c"});
    set_point(b->last_line, 1);
    ASSERT_EQ(run("buffer-position"), 0);
    // The line feed between the lines counts as a character: 2 + 1 + 1 = 4.
    EXPECT_EQ(test::message_text(), "[\"[No file]\" line 2/2, char 4/4 (100%), cursor = 1/1]");
    test::make_buffer("tabs", {"one", "\tx", "three"});
    set_point(current_buffer->first_line->next, 1);
    ASSERT_EQ(run("buffer-position"), 0);
    // Before the point are "one", its line feed and the tab, 3 + 1 + 1 = 5 of 4 + 3 + 5 = 12
    // characters; 41.6% is cut, not rounded. The cursor counts columns instead: the tab reaches
    // column 8 and the line is 9 wide.
    EXPECT_EQ(test::message_text(), "[\"[No file]\" line 2/3, char 5/12 (41%), cursor = 8/9]");
}

}  // namespace
}  // namespace wenx
