// The small commands: the date, octal insertion, string lengths, transposing,
// saving every modified file, goto-line, the margins from the cursor and,
// in the termcap programs, the terminal's escape sequences.
#include "edit/misc.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "command/command_procs.h"
#include "command/command_table.h"
#include "command/prompt.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "edit/fill.h"
#include "files/buffer_files.h"
#include "store/stream.h"
#include "support/edit_fixture.h"
#include "support/probes.h"
#include "support/temp_dir.h"
#include "terminal/screen.h"
#if !WENX_PC
#include "terminal/terminal_caps.h"
#endif

namespace wenx {
namespace {

// The commands under test change global settings, so TearDown puts the margins, tab width, mark
// threshold and cap::sp back before the base fixture does its own clearing. Otherwise one test's
// margins would reach the next.
class Misc : public test::EditTest {
  protected:
    void TearDown() override {
        left_margin = 0;
        right_margin = 78;
        internal_tabstop = 8;
        mark_threshold = 22;
#if !WENX_PC
        cap::sp = saved_sp;
#endif
        EditTest::TearDown();
    }
    // Runs a command as the named command it is, so that %f names it.
    static int run_named(const char* name, std::optional<int> arg = std::nullopt) {
        const CommandEntry* entry = find_command_by_name(name);
        current_command = entry;
        return run(entry->procedure, arg);
    }
    static int line_number() {
        return current_line_number();
    }
    // A buffer of n lines "1" .. "n".
    static void numbered_lines(int n) {
        std::string t;
        // The newline goes in front of each line but the first, so n lines end without an empty
        // line after them: 3 gives "1\n2\n3".
        for (int i = 1; i <= n; ++i) t += (i > 1 ? "\n" : "") + std::to_string(i);
        set_text(t);
    }
#if !WENX_PC
    // Initialized when the fixture is constructed, before a test body can change cap::sp, so it
    // holds the value to put back.
    const char* saved_sp = cap::sp;
#endif
};

TEST_F(Misc, DateNamesTheCommandAndTheTime) {
    set_text("|");
    EXPECT_EQ(run_named("date"), 0);
    // The whole time is compared, so this relies on a clock that stands still at that moment.
    EXPECT_EQ(test::message_text(), ": date Sun Dec 27 10:00:00 2026");
}

// The key is written as a backslash and three octal digits, padded with zeros: 'A' is 65, which is
// 101 in octal. A key of 0 is an ordinary key here and gives \000, not an end of input.
TEST_F(Misc, CharacterToOctalInsert) {
    const struct {
        int key;
        const char* after;
    } cases[] = {{0x01, "a\\001|b"}, {0, "a\\000|b"}, {'A', "a\\101|b"}, {0x7f, "a\\177|b"}};
    for (const auto& c : cases) {
        set_text("a|b");
        test::console().type_key(c.key);
        EXPECT_EQ(run(cmd_character_to_octal_insert), 0);
        EXPECT_EQ(text(), c.after) << c.key;
        EXPECT_EQ(current_buffer->modified, 1);
    }
}

TEST_F(Misc, CharacterToOctalInsertAtTheLineLimitInsertsNothing) {
    // 507 characters take the four of an escape; 508 take none of them.
    for (int n : {507, 508}) {
        set_text(std::string(static_cast<std::size_t>(n), 'x') + "|");
        test::console().type_key(0x01);
        // 507 + 4 = 511 characters still fit, while 508 + 4 = 512 do not. The command then reports
        // 2 and leaves the line at 508 instead of inserting part of the escape.
        EXPECT_EQ(run(cmd_character_to_octal_insert), n == 507 ? 0 : 2) << n;
        EXPECT_EQ(line_length(current_buffer->line), n == 507 ? 511 : 508) << n;
    }
    EXPECT_EQ(test::message_text(), "[line too long]");
}

// An octal escape takes at most three digits, so \1234 is the character \123 followed by a 4.
// Point may rest on the opening quote or inside an escape, but past the closing quote it is
// outside the string. A backslash just before the last quote does not hide that quote and counts
// as a character itself.
TEST_F(Misc, StringLengthCountsEscapesAsOne) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"x = \"a\\1|2x\";", "3 characters"},
        {"\"a\\|n\"", "2 characters"},
        {"|\"\\1234\"", "2 characters"},
        {"\"a|b\\1\"", "3 characters"},
        {"|\"\"", "0 characters"},
        {"\"|ab\\\"", "3 characters"},
        {"x = |5;", "Where are the quotes?"},
        {"\"abc|", "Where are the quotes?"},
        {"\"abc\"|", "Where are the quotes?"},
    };
    for (const auto& c : cases) {
        set_text(c.text);
        message_buffer[0] = '\0';
        run(cmd_string_length);
        EXPECT_EQ(test::message_text(), c.message) << c.text;
        EXPECT_EQ(text(), c.text) << "the text and point stay";
    }
}

// In the middle of a line the characters on both sides of point are swapped and point moves past
// them. At the end of the line the two before it are swapped and point stays. With no character
// before point, or only one on the line, the command returns 2 and changes nothing; it never
// reaches across a line break.
TEST_F(Misc, TransposeCharacters) {
    const struct {
        const char* before;
        const char* after;
        int code;
    } cases[] = {
        {"a|b", "ba|", 0},         {"abc|", "acb|", 0},
        {"a|bc", "ba|c", 0},       {"x\nab|\ny", "x\nba|\ny", 0},
        {"|ab", "|ab", 2},         {"a|", "a|", 2},
        {"ab\n|cd", "ab\n|cd", 2},
    };
    for (const auto& c : cases) {
        set_text(c.before);
        EXPECT_EQ(run(cmd_transpose_characters), c.code) << c.before;
        EXPECT_EQ(text(), c.after) << c.before;
        EXPECT_EQ(current_buffer->modified, c.code == 0) << c.before;
    }
}

TEST_F(Misc, TransposeLinesSwapsTextsNotRecords) {
    set_text("one\nt|wo\nthree");
    // The record is kept so that the test can tell swapped texts from swapped records, which would
    // look the same in the text alone.
    Line* first = line(0);
    push_mark(first, 2);
    EXPECT_EQ(run(cmd_transpose_lines), 0);
    EXPECT_EQ(text(), "two\none\n|three");
    EXPECT_EQ(line(0), first) << "the records stay in place";
    Mark* mark = current_buffer->mark_ring[current_buffer->ring_index];
    // The mark was set on "one" and now stands on "two", because it belongs to the record and not
    // to the words.
    EXPECT_EQ(mark->line, first) << "the marks stay on their records";
    EXPECT_EQ(current_buffer->modified, 1);

    // On the last line the point stays, its index limited to the new text.
    set_text("xy\nabc|d");
    EXPECT_EQ(run(cmd_transpose_lines), 0);
    // Point was at index 3 of "abcd"; the text now on that record is "xy", so the index drops to
    // 2.
    EXPECT_EQ(text(), "abcd\nxy|");

    // An edit of the point line not stored yet goes with it.
    set_text("one\n|two");
    // The X is so far only in the edited copy of the point's line. If the swap took the stored
    // text, it would be lost.
    insert_char('X', 1);
    EXPECT_EQ(run(cmd_transpose_lines), 0);
    EXPECT_EQ(text(), "Xtwo\no|ne");

    set_text("o|ne\ntwo");
    // Having no line above is not an error: the command returns 0 and the buffer stays unmodified.
    EXPECT_EQ(run(cmd_transpose_lines), 0);
    EXPECT_EQ(text(), "o|ne\ntwo") << "nothing above the first line";
    EXPECT_EQ(current_buffer->modified, 0);
}

TEST_F(Misc, GotoLineByArgument) {
    numbered_lines(40);
    EXPECT_EQ(run(cmd_goto_line, 1), 0);
    EXPECT_EQ(line_number(), 1);
    EXPECT_EQ(current_buffer->char_index, 0);
    EXPECT_EQ(run(cmd_goto_line, 5), 0);
    EXPECT_EQ(line_number(), 5);
    // A number past the end leads to the last line and is not refused.
    EXPECT_EQ(run(cmd_goto_line, 400), 0);
    EXPECT_EQ(line_number(), 40);
    EXPECT_EQ(current_buffer->char_index, 0) << "the start of the last line";

    // A jump of mark-threshold lines or more leaves a mark at the old point.
    set_point(line(29), 1);
    current_buffer->mark_ring[current_buffer->ring_index] = nullptr;
    EXPECT_EQ(run(cmd_goto_line, 5), 0);
    Mark* mark = current_buffer->mark_ring[current_buffer->ring_index];
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->line, line(29));
    EXPECT_EQ(mark->char_index, 1);
    EXPECT_EQ(run(cmd_goto_line, 2), 0);
    EXPECT_EQ(current_buffer->mark_ring[current_buffer->ring_index], mark) << "3 lines: no mark";
}

TEST_F(Misc, GotoLineAsksWithoutAnArgument) {
    numbered_lines(10);
#if !WENX_PC
    // With a position request available, a call without an argument would send that request
    // instead of asking for a number.
    cap::sp = nullptr;
#endif
    // Keys are queued before the command runs, because it reads its answer from the console during
    // the call.
    test::console().type("7\r");
    EXPECT_EQ(run(cmd_goto_line), 0);
    EXPECT_EQ(line_number(), 7);
    test::console().type("x\r");
    EXPECT_EQ(run(cmd_goto_line), 2);
    EXPECT_EQ(test::message_text(), "That's not a number!");
    EXPECT_EQ(line_number(), 7);

    // The answer is a line number of its own, never wrapped to 16 bits.
    numbered_lines(40000);
    // 39999 is more than a signed 16-bit number can hold. The next answer, 99999999999, is too
    // large even for 32 bits and must still end on the last line instead of wrapping to some other
    // one.
    test::console().type("39999\r");
    EXPECT_EQ(run(cmd_goto_line), 0);
    EXPECT_EQ(line_number(), 39999);
    test::console().type("99999999999\r");
    EXPECT_EQ(run(cmd_goto_line), 0);
    EXPECT_EQ(line_number(), 40000);
    numbered_lines(10);

    // Not positive: the termcap programs ask (without sp); wenx-pc goes to
    // the first line.
    if constexpr (!pc_build) test::console().type("3\r");
    EXPECT_EQ(run(cmd_goto_line, 0), 0);
    EXPECT_EQ(line_number(), pc_build ? 1 : 3);
    EXPECT_EQ(test::console().pending(), 0u);
}

#if !WENX_PC
// When the terminal can report its cursor, the command only sends the request and returns. The
// position arrives later as input, so point must not have moved yet. A negative argument takes the
// same path as none.
TEST_F(Misc, GotoLineAsksTheTerminalWhenItCan) {
    numbered_lines(10);
    set_point(line(4), 1);
    cap::sp = "\x1b[6n";
    // Drops what has been sent so far, so that a request found afterwards was sent by this
    // command.
    test::console().take_output();
    EXPECT_EQ(run(cmd_goto_line), 0);
    flush_terminal();
    EXPECT_NE(test::console().take_output().find("\x1b[6n"), std::string::npos);
    EXPECT_EQ(line_number(), 5) << "the reply moves point, not the request";
    EXPECT_EQ(current_buffer->char_index, 1);
    EXPECT_EQ(run(cmd_goto_line, -3), 0);
    flush_terminal();
    EXPECT_NE(test::console().take_output().find("\x1b[6n"), std::string::npos);
    EXPECT_EQ(run(cmd_goto_line, 3), 0);
    EXPECT_EQ(line_number(), 3) << "a positive argument is a line number";
}
#endif

TEST_F(Misc, MarginsFromTheCursorColumnAndUnmodified) {
    set_text("\tab|c");
    EXPECT_EQ(run(cmd_left_margin_here), 0);
    // The column counts, not the index: the tab reaches column 8 and "ab" makes it 10, although
    // point is at index 3.
    EXPECT_EQ(left_margin, 10);
    set_text("ab|");
    EXPECT_EQ(run(cmd_right_margin_here), 0);
    EXPECT_EQ(right_margin, 2);
    insert_char('x', 1);
    ASSERT_EQ(current_buffer->modified, 1);
    EXPECT_EQ(run(cmd_make_buffer_unmodified), 0);
    EXPECT_EQ(current_buffer->modified, 0);
    EXPECT_EQ(text(), "abx|") << "the text stays";
}

class SaveModified : public Misc {
  protected:
    // A File buffer of the lines, modified, visiting a file of the directory
    // (none when name is empty).
    Buffer* file_buffer(const char* buffer_name, const std::string& name,
                        const std::vector<std::string>& lines) {
        Buffer* b = test::make_buffer(buffer_name, lines);
        b->type = buffer_file;
        if (!name.empty()) {
            // The buffer's name is the lowered path behind a drive prefix, while the tests look at
            // the plain path from dir.file, so both have to lead to the same file.
            std::string path = "c:" + lower(dir.file(name));
            set_buffer_file_name(b, path.data());
        }
        // Set by hand, since the text was made by the helper and not typed.
        b->modified = 1;
        return b;
    }
    static std::string lower(std::string s) {
        // std::tolower is undefined for negative values other than EOF, which a plain char may
        // hold, hence the cast to unsigned char.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    test::TempDir dir;
};

TEST_F(SaveModified, NothingToSave) {
    // Being modified is not enough: without a buffer of the File type there is nothing to save,
    // which is reported by a message and still returns 0.
    current_buffer->modified = 1;  // a Scratch buffer
    EXPECT_EQ(run(cmd_write_modified_files), 0);
    EXPECT_EQ(test::message_text(), "[No buffers need saving]");
}

TEST_F(SaveModified, WritesEveryModifiedFileBuffer) {
    Buffer* main = current_buffer;
    Buffer* a = file_buffer("a", "a.txt", {"alpha", "beta"});
    Buffer* scratch = file_buffer("s", "s.txt", {"scratch"});
    // This buffer is modified and has a file name, so its type alone keeps it from being written.
    // In the same way, d below differs from the written ones only in its modified flag.
    scratch->type = buffer_scratch;
    Buffer* c = file_buffer("c", "c.txt", {"gamma"});
    Buffer* clean = file_buffer("d", "d.txt", {"delta"});
    clean->modified = 0;
    // The helper leaves the buffer it made last current, so main is selected again to give the
    // command a known buffer to return to.
    switch_to_buffer(main);
    EXPECT_EQ(run(cmd_write_modified_files), 0);
    // Each line is written with a carriage return and a newline, the last one included.
    EXPECT_EQ(dir.read("a.txt"), "alpha\r\nbeta\r\n");
    EXPECT_EQ(dir.read("c.txt"), "gamma\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.txt"))) << "a Scratch buffer is never written";
    EXPECT_FALSE(std::filesystem::exists(dir.file("d.txt")));
    EXPECT_EQ(a->modified, 0);
    EXPECT_EQ(c->modified, 0);
    EXPECT_EQ(scratch->modified, 1);
    EXPECT_EQ(current_buffer, main) << "the buffer that was current is again";
}

TEST_F(SaveModified, AsksWithAnArgumentAndNamesTheNameless) {
    Buffer* main = current_buffer;
    Buffer* a = file_buffer("a", "a.txt", {"alpha"});
    Buffer* b = file_buffer("b", "b.txt", {"beta"});
    Buffer* unnamed = file_buffer("u", "", {"you"});
    Buffer* skipped = file_buffer("v", "", {"vee"});
    switch_to_buffer(main);
    // a: no; b: yes; u: named u.txt, then yes; v: skipped by an empty name.
    test::console().type("ny" + dir.file("u.txt") + "\ry\r");
    // Declined and skipped buffers do not count as failures. They keep their modified flag, and v
    // also stays without a name.
    EXPECT_EQ(run(cmd_write_modified_files, 4), 0);
    EXPECT_EQ(test::console().pending(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.txt")));
    EXPECT_EQ(dir.read("b.txt"), "beta\r\n");
    EXPECT_EQ(dir.read("u.txt"), "you\r\n");
    EXPECT_EQ(a->modified, 1);
    EXPECT_EQ(b->modified, 0);
    EXPECT_EQ(unnamed->modified, 0);
    EXPECT_EQ(skipped->modified, 1);
    EXPECT_EQ(skipped->file_name, nullptr);
    EXPECT_EQ(current_buffer, main);
}

// Control-G at either question unwinds out of the whole command while the walk has another buffer
// selected. The buffer that was current at the start must be restored on that way out as well.
TEST_F(SaveModified, AQuestionLeftUnansweredComesBackToTheBufferItStartedFrom) {
    struct Case {
        const char* keys;
        int arg;  // 4 asks before each write
    };
    const Case cases[] = {
        {"\x07", 1},  // its file name
        {"\x07", 4},  // Write it?
    };
    Buffer* main = current_buffer;
    for (const Case& c : cases) {
        // The name decides which question comes first: without one the file name is asked for, and
        // with one the first question is whether to write.
        Buffer* b = file_buffer("b", c.arg == 4 ? "b.txt" : "", {"beta"});
        switch_to_buffer(main);
        test::console().type(c.keys);
        if (c.arg == 4)
            EXPECT_EQ(run(cmd_write_modified_files, 4), unwind_complaint);
        else
            EXPECT_EQ(run(cmd_write_modified_files), unwind_complaint);
        EXPECT_EQ(current_buffer, main) << c.arg;
        EXPECT_EQ(b->modified, 1) << c.arg;
        // Removes this round's modified buffer, so that the next round's walk meets only its own.
        kill_buffer(b);
    }
}

// The file-name question runs commands, which may kill the buffer asked
// about (or any other): it is skipped, and the walk goes on.
TEST_F(SaveModified, ABufferKilledWhileItIsAskedAboutIsSkipped) {
    Buffer* main = current_buffer;
    // No pointer to this buffer is kept, because it is killed during the command; it is looked up
    // by name afterwards.
    file_buffer("u", "", {"you"});
    Buffer* later = file_buffer("later", "later.txt", {"later"});
    switch_to_buffer(main);
    test::BoundKey probe(test::probe_key, &test::kill_probe);
    test::ProbeTargets targets({"u"});
    // The probe key kills u while its question is open. The path typed after it is still read as
    // the answer, but no file may appear under that name.
    test::console().type(test::probe_key_text + dir.file("u.txt") + "\r");
    EXPECT_EQ(run(cmd_write_modified_files), 0) << test::message_text();
    EXPECT_EQ(test::console().pending(), 0u);
    EXPECT_EQ(find_buffer_by_name("u"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir.file("u.txt")));
    EXPECT_EQ(dir.read("later.txt"), "later\r\n");
    EXPECT_EQ(later->modified, 0);
    EXPECT_EQ(current_buffer, main);
}

TEST_F(SaveModified, AFailedWriteStopsAtItsBuffer) {
    Buffer* main = current_buffer;
    // Its directory does not exist, so the write fails after the walk has selected this buffer.
    Buffer* bad = file_buffer("bad", "no-such-dir/x.txt", {"lost?"});
    Buffer* later = file_buffer("later", "later.txt", {"later"});
    switch_to_buffer(main);
    EXPECT_NE(run(cmd_write_modified_files), 0);
    EXPECT_EQ(current_buffer, bad) << "the buffer being written stays current";
    EXPECT_EQ(bad->modified, 1);
    // The walk ends at the failure, so the buffer after it is neither written nor marked as saved.
    EXPECT_EQ(later->modified, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("later.txt")));
    EXPECT_EQ(test::buffer_texts(bad), std::vector<std::string>{"lost?"});
}

#if !WENX_PC
class AnsiCodes : public Misc {
  protected:
    // Runs ansi-codes on the keys that follow the sequence's start.
    static int codes(const std::string& keys, std::optional<int> arg = std::nullopt) {
        test::console().type(keys);
        message_buffer[0] = '\0';
        // The message and the bell are cleared before each sequence, so what a test finds
        // afterwards belongs to the last one.
        bell_pending = 0;
        int code = run(cmd_ansi_codes, arg);
        // Even a refused sequence must be read to its end, or its remaining keys would be taken as
        // typed text.
        EXPECT_EQ(test::console().pending(), 0u) << keys << ": the sequence is read whole";
        return code;
    }
    // The buffer "1" .. "n" drawn on the screen, point on the first line.
    static void shown_lines(int n) {
        numbered_lines(n);
        // Cursor reports are resolved through the rows as they were last drawn, so the lines have
        // to be on the screen before a report can name them.
        redisplay();
        test::console().take_output();
    }
};

TEST_F(AnsiCodes, CursorKeysRunTheirCommandsWithTheArgument) {
    shown_lines(10);
    EXPECT_EQ(codes("5B"), 0);
    EXPECT_EQ(line_number(), 2) << "the number is not a count";
    EXPECT_EQ(codes("B", 3), 0);
    EXPECT_EQ(line_number(), 5) << "the numeric argument is";
    EXPECT_EQ(codes("A"), 0);
    EXPECT_EQ(line_number(), 4);
    EXPECT_EQ(codes("C", 1), 0);
    EXPECT_EQ(current_buffer->char_index, 1);
    EXPECT_EQ(codes("D"), 0);
    EXPECT_EQ(current_buffer->char_index, 0);
    EXPECT_EQ(codes("H"), 0);
    EXPECT_EQ(line_number(), 1) << "beginning-of-window";
    EXPECT_EQ(codes("1;1H"), 0);
    EXPECT_EQ(line_number(), 10) << "end-of-window, then the line's start";
    EXPECT_EQ(current_buffer->char_index, 0);
    EXPECT_EQ(codes("193z"), 0);
    EXPECT_EQ(test::message_text(), "[Point pushed]");
    EXPECT_EQ(codes("215z"), 0) << "a key that does nothing";
    EXPECT_EQ(codes("230z"), 0);
    // Keys that do nothing are accepted silently, unlike the unknown ones, which return 2 with a
    // message.
    EXPECT_EQ(bell_pending, 0);
}

// The output is examined only after a redisplay and a flush, because the clearing need not reach
// the terminal before then.
TEST_F(AnsiCodes, ClearAndRedraw) {
    shown_lines(3);
    EXPECT_EQ(codes("2J"), 0);
    redisplay();
    flush_terminal();
    EXPECT_NE(test::console().take_output().find("\x1b[2J"), std::string::npos);
}

TEST_F(AnsiCodes, UnknownSequencesAreConsumedAndRefused) {
    shown_lines(3);
    for (const char* keys : {"x", "1;5A", "2~", "200z", "196z", "224z", "5J", "0z"}) {
        EXPECT_EQ(codes(keys), 2) << keys;
        EXPECT_EQ(test::message_text(), "[Unsupported ANSI code received]") << keys;
        EXPECT_EQ(line_number(), 1) << keys;
    }
}

TEST_F(AnsiCodes, CursorPositionReports) {
    shown_lines(15);
    // Columns count from 1 as well, so 5 means column 4. The line "10" has two characters, so the
    // index is limited to 2.
    EXPECT_EQ(codes("10;5R"), 0);
    EXPECT_EQ(line_number(), 10) << "rows count from 1";
    EXPECT_EQ(current_buffer->char_index, 2) << "column 4 lies past the line's end";

    set_text("1\n\tabcdef\n3");
    redisplay();
    // Column 11 is display column 10. The tab fills 0 to 7, 'a' is at 8, 'b' at 9 and 'c' at 10,
    // and 'c' has index 3 in the line.
    EXPECT_EQ(codes("2;11R"), 0);
    EXPECT_EQ(line_number(), 2);
    EXPECT_EQ(current_buffer->char_index, 3) << "display column 10 is the 'c'";

    // Below the buffer's text the nearest row above that shows a line.
    EXPECT_EQ(codes("20;1R"), 0);
    EXPECT_EQ(line_number(), 3);

    // A mode line, or a row outside the windows: the bell alone.
    set_point(line(0), 0);
    int mode_row = window_rows - 1;
    // mode_row counts from 0 and reports from 1, so adding one gives the mode line itself, and
    // window_rows + 1 is the first row below it. Row 0 would lie above the screen.
    for (int row : {mode_row + 1, window_rows + 1, 0, 400}) {
        EXPECT_EQ(codes(std::to_string(row) + ";1R"), 2) << row;
        EXPECT_EQ(test::message_text(), "") << row;
        EXPECT_EQ(bell_pending, 1) << row;
        EXPECT_EQ(line_number(), 1) << row;
    }
}

TEST_F(AnsiCodes, AReportForLinesGoneSinceTheScreenWasDrawn) {
    shown_lines(8);
    // The lines after the second are killed: the rows still describe them.
    set_point(line(1), 1);
    push_mark(line(7), 1);
    ASSERT_EQ(run(cmd_kill_region), 0);
    // There was no redisplay after the kill, so row 5 still stands for a line that is gone. The
    // report must be refused without following that line, and point stays where the kill left it.
    EXPECT_EQ(codes("5;1R"), 2);
    EXPECT_EQ(text(), "1\n2|");
}

TEST_F(AnsiCodes, AReportSelectsTheWindowOfTheRow) {
    shown_lines(4);
    Buffer* main = current_buffer;
    Window* top = current_window;
    Window* lower = split_window(current_window, 1);
    Buffer* other = test::make_buffer("other", {"x", "yy", "zzz"});
    set_window_buffer(lower, other);
    // Making the other buffer made it current although the upper window shows main, so main is
    // selected again to bring window and buffer back together.
    switch_to_buffer(main);
    redisplay();
    int lower_top = window_top_row(lower);
    // lower_top counts from 0, so adding 3 names the window's third row, which shows "zzz". Column
    // 3 is index 2.
    EXPECT_EQ(codes(std::to_string(lower_top + 3) + ";3R"), 0);
    EXPECT_EQ(current_window, lower);
    EXPECT_EQ(current_buffer, other);
    EXPECT_EQ(current_buffer->line, test::nth_line(other, 2));
    EXPECT_EQ(current_buffer->char_index, 2);
    EXPECT_EQ(codes("1;1R"), 0);
    EXPECT_EQ(current_window, top);
    EXPECT_EQ(current_buffer, main);
}

TEST_F(AnsiCodes, AReportDuringAPromptGoesToTheBufferOfTheRow) {
    // A prompt's *minibuf* is current while the window stays current.
    shown_lines(6);
    Buffer* main = current_buffer;
    Window* window = current_window;
    Buffer* minibuf = test::make_buffer("*minibuf*", {"answer"});
    switch_to_buffer(minibuf);
    // A prompt column other than its resting value stands for a prompt in progress, and the old
    // value returns when the test ends.
    SaveRestore<int> answering(prompt_column, 10);
    EXPECT_EQ(codes("4;1R"), 0);
    EXPECT_STORE_SOUND();
    EXPECT_EQ(current_window, window);
    // The buffer comes from the window of the row, so the report must leave *minibuf* for main.
    // Row 4 is main's fourth line, and the half-typed answer keeps its text.
    EXPECT_EQ(current_buffer, main);
    EXPECT_EQ(main->line, test::nth_line(main, 3));
    EXPECT_EQ(test::buffer_texts(minibuf), std::vector<std::string>{"answer"});
}
#endif

}  // namespace
}  // namespace wenx
