// Deletion, the kill ring and yank: what is cut, where it goes in the ring,
// what a yank gives back, how marks follow, and refusals that change nothing.
#include "edit/kill_ring.h"

#include <gtest/gtest.h>

#include <string>

#include "command/command_procs.h"
#include "support/edit_fixture.h"

namespace wenx {
namespace {

class KillRing : public test::EditTest {
  protected:
    // The text a slot holds, its lines joined by '\n'.
    static std::string slot_text(int slot) {
        std::string out;
        for (const Line* l = kill_ring[slot]; l; l = l->next) {
            if (l != kill_ring[slot]) out += '\n';
            out += test::stored_text(l->address & ~line_changed_bit);
        }
        return out;
    }
    static std::string current_slot_text() { return slot_text(kill_ring_index); }

    static void set_mark(int line_number, int index) { push_mark(line(line_number), index); }

    static Position mark_position() {
        Mark* m = current_buffer->mark_ring[current_buffer->ring_index];
        return m ? Position{m->line, m->char_index} : Position{};
    }

    // Everything a refusal must leave as it was.
    struct Snapshot {
        std::string text;
        int index;
        std::string slots[kill_ring_size];
        int modified;

        static Snapshot take() {
            Snapshot s{EditTest::text(), kill_ring_index, {}, current_buffer->modified};
            for (int i = 0; i < kill_ring_size; ++i) s.slots[i] = slot_text(i);
            return s;
        }
        void expect_same(const char* what) const {
            Snapshot now = take();
            EXPECT_EQ(now.text, text) << what;
            EXPECT_EQ(now.index, index) << what;
            for (int i = 0; i < kill_ring_size; ++i) EXPECT_EQ(now.slots[i], slots[i]) << what;
            EXPECT_EQ(now.modified, modified) << what;
        }
    };

    // Starts a fresh command sequence: the next kill does not merge.
    static void fresh() { this_command = last_command = command_plain; }
};

struct RangeCase {
    const char* text;  // the point shown by '|'
    int mark_line;
    int mark_char;
    const char* after_kill;
    const char* killed;
    const char* after_yank;
};

TEST_F(KillRing, KillThenYankRestoresTheTextExactly) {
    const RangeCase cases[] = {
        {"ab|cdef", 0, 5, "ab|f", "cde", "abcde|f"},
        {"abcd|ef", 0, 1, "a|ef", "bcd", "abcd|ef"},
        {"ab|c\ndef\ngh", 2, 1, "ab|h", "c\ndef\ng", "abc\ndef\ng|h"},
        {"|one\ntwo\nthree", 2, 5, "|", "one\ntwo\nthree", "one\ntwo\nthree|"},
        {"|ab\ncd", 1, 0, "|cd", "ab\n", "ab\n|cd"},
        {"ab|\ncd", 1, 0, "ab|cd", "\n", "ab\n|cd"},
        {"ab\ncd|", 0, 1, "a|", "b\ncd", "ab\ncd|"},
        {"|\n\n\nx", 3, 0, "|x", "\n\n\n", "\n\n\n|x"},
        {"ab\nc|d", 0, 0, "|d", "ab\nc", "ab\nc|d"},
        {"x\n|\ny", 2, 1, "x\n|", "\ny", "x\n\ny|"},
    };
    for (const RangeCase& c : cases) {
        set_text(c.text);
        fresh();
        set_mark(c.mark_line, c.mark_char);
        int slot = kill_ring_index;
        ASSERT_EQ(run(cmd_kill_region), 0) << c.text;
        EXPECT_EQ(text(), c.after_kill) << c.text;
        EXPECT_EQ(kill_ring_index, (slot + 1) % kill_ring_size);
        EXPECT_EQ(current_slot_text(), c.killed) << c.text;
        EXPECT_EQ(current_buffer->modified, 1);
        EXPECT_STORE_SOUND();
        Position start;
        get_point_pos(&start);
        ASSERT_EQ(run(cmd_yank), 0) << c.text;
        EXPECT_EQ(text(), c.after_yank) << c.text;
        EXPECT_EQ(this_command, command_yank);
        // The yank pushed a mark at the start of what it put back.
        EXPECT_EQ(mark_position().line, start.line) << c.text;
        EXPECT_EQ(mark_position().char_index, start.char_index) << c.text;
        EXPECT_EQ(test::message_text(), "[Point pushed]");
        EXPECT_STORE_SOUND();
    }
}

TEST_F(KillRing, MarksCollapseIntoAKillAndOnlyFloatingOnesFollowAYank) {
    set_text("abc\ndefgh\nijk");
    Mark* before = make_mark(line(0), 1, 1);
    Mark* inside = make_mark(line(1), 2, 1);
    Mark* after_floating = make_mark(line(2), 2, 1);
    Mark* after_fixed = make_mark(line(2), 3, 0);
    set_point(line(2), 1);
    set_mark(0, 2);
    run(cmd_kill_region);
    EXPECT_EQ(text(), "ab|jk");
    EXPECT_EQ(before->char_index, 1);
    EXPECT_EQ(inside->line, line(0));
    EXPECT_EQ(inside->char_index, 2);
    EXPECT_EQ(after_floating->line, line(0));
    EXPECT_EQ(after_floating->char_index, 3);
    EXPECT_EQ(after_fixed->char_index, 4);

    run(cmd_yank);
    EXPECT_EQ(text(), "abc\ndefgh\ni|jk");
    EXPECT_EQ(before->line, line(0));
    EXPECT_EQ(before->char_index, 1);
    EXPECT_EQ(inside->line, line(0)) << "a mark at the yank's own place stays";
    EXPECT_EQ(inside->char_index, 2);
    EXPECT_EQ(after_floating->line, line(2));
    EXPECT_EQ(after_floating->char_index, 2);
    EXPECT_EQ(after_fixed->line, line(0)) << "a fixed mark does not follow";
    EXPECT_EQ(after_fixed->char_index, 4);
}

TEST_F(KillRing, SuccessiveKillsGrowOneSlot) {
    // Two kill-to-end-of-line at index 0: the text, then the line break.
    set_text("|abc\ndef");
    keys("\x0b\x0b");
    EXPECT_EQ(text(), "|def");
    EXPECT_EQ(kill_ring_index, 1);
    EXPECT_EQ(current_slot_text(), "abc\n");
    keys("\x19");
    EXPECT_EQ(text(), "abc\n|def");
    EXPECT_EQ(kill_ring_index, 1);

    // Backward kills go before the text already killed.
    set_text("one two three|");
    keys("\x1b\x7f\x1b\x7f");
    EXPECT_EQ(text(), "one |");
    EXPECT_EQ(current_slot_text(), "two three");
    EXPECT_EQ(kill_ring_index, 2);

    // An argument command between two kills does not end the run.
    set_text("|ab cd ef");
    keys(
        "\x1b"
        "d\x15"
        "2\x1b"
        "d");
    EXPECT_EQ(text(), "|");
    EXPECT_EQ(current_slot_text(), "ab cd ef");
    EXPECT_EQ(kill_ring_index, 3);

    // Any other command does.
    set_text("|ab cd");
    keys(
        "\x1b"
        "d\x06\x1b"
        "d");
    EXPECT_EQ(current_slot_text(), "cd");
    EXPECT_EQ(kill_ring_index, 5);
}

TEST_F(KillRing, DeleteCharacters) {
    // One character plainly, a line break counting as one; the ring untouched.
    set_text("ab|\ncd");
    EXPECT_EQ(run(cmd_delete_next_character), 0);
    EXPECT_EQ(text(), "ab|cd");
    EXPECT_EQ(kill_ring_index, 0);
    EXPECT_EQ(kill_ring[0], nullptr);
    EXPECT_EQ(run(cmd_delete_previous_character), 0);
    EXPECT_EQ(text(), "a|cd");
    set_text("ab\n|cd");
    run(cmd_delete_previous_character);
    EXPECT_EQ(text(), "ab|cd");
    EXPECT_EQ(kill_ring[0], nullptr);

    // More than one goes to the ring, and a yank brings it back.
    set_text("a|b\ncd");
    keys(
        "\x15"
        "3\x04");
    EXPECT_EQ(text(), "a|d");
    EXPECT_EQ(kill_ring_index, 1);
    EXPECT_EQ(current_slot_text(), "b\nc");
    keys("\x19");
    EXPECT_EQ(text(), "ab\nc|d");
    set_text("ab\nc|d");
    fresh();
    run(cmd_delete_next_character, -2);
    EXPECT_EQ(text(), "ab|d");
    EXPECT_EQ(current_slot_text(), "\nc");

    // At the ends of the buffer: the bell, nothing changed.
    for (const char* t : {"ab|", "|ab"}) {
        set_text(t);
        bell_pending = 0;
        message_buffer[0] = '\0';
        void (*command)() = t[0] == '|' ? cmd_delete_previous_character : cmd_delete_next_character;
        EXPECT_EQ(run(command), 2);
        EXPECT_EQ(text(), t);
        EXPECT_EQ(bell_pending, 1);
        EXPECT_EQ(test::message_text(), "");
    }
}

TEST_F(KillRing, TheEleventhKillReplacesTheFirst) {
    for (int i = 0; i <= 10; ++i) {
        set_text("|kill" + std::to_string(i));
        run(cmd_kill_to_end_of_line);
        run(cmd_forward_character);
    }
    EXPECT_EQ(kill_ring_index, 1);
    EXPECT_EQ(slot_text(1), "kill10");
    EXPECT_EQ(slot_text(2), "kill1");
    EXPECT_EQ(slot_text(0), "kill9");
}

TEST_F(KillRing, YankPopCyclesThroughTheFullSlots) {
    for (const char* t : {"|A", "|B", "|C"}) {
        set_text(t);
        fresh();
        run(cmd_kill_to_end_of_line);
    }
    set_text("<|>");
    fresh();
    run(cmd_yank);
    EXPECT_EQ(text(), "<C|>");
    const char* older[] = {"<B|>", "<A|>", "<C|>", "<B|>"};
    for (const char* expected : older) {
        ASSERT_EQ(run(cmd_yank_pop), 0);
        EXPECT_EQ(text(), expected);
        EXPECT_EQ(mark_position().char_index, 1);
    }
    EXPECT_EQ(kill_ring_index, 2);
    // A negative argument goes towards newer kills.
    run(cmd_yank_pop, -1);
    EXPECT_EQ(text(), "<C|>");
    run(cmd_yank_pop, -1);
    EXPECT_EQ(text(), "<A|>");

    // Several lines are replaced as a whole.
    set_text("|x\ny");
    fresh();
    set_mark(1, 1);
    run(cmd_kill_region);
    set_text("[|]");
    fresh();
    run(cmd_yank);
    EXPECT_EQ(text(), "[x\ny|]");
    run(cmd_yank_pop);
    EXPECT_EQ(text(), "[A|]");
    run(cmd_yank_pop, -1);
    EXPECT_EQ(text(), "[x\ny|]");
}

TEST_F(KillRing, YankPopWrapsFromSlotZeroToSlotNine) {
    for (int i = 1; i <= 10; ++i) {
        set_text("|k" + std::to_string(i));
        fresh();
        run(cmd_kill_to_end_of_line);
    }
    EXPECT_EQ(kill_ring_index, 0);
    set_text("|");
    fresh();
    run(cmd_yank);
    EXPECT_EQ(text(), "k10|");
    run(cmd_yank_pop);
    EXPECT_EQ(text(), "k9|");
    EXPECT_EQ(kill_ring_index, 9);
}

TEST_F(KillRing, YankAndYankPopRefusals) {
    set_text("ab|");
    EXPECT_EQ(run(cmd_yank), 2);
    EXPECT_EQ(test::message_text(), "[Nothing to yank!]");
    EXPECT_EQ(run(cmd_yank_pop), 2);
    EXPECT_EQ(test::message_text(), "No mark.");
    set_mark(0, 0);
    EXPECT_EQ(run(cmd_yank_pop), 2);
    EXPECT_EQ(test::message_text(), "Yank something first!");

    // copy-region fills a slot of its own and leaves the text alone, and its
    // kind stays plain: yank-pop is refused, a kill does not merge into it.
    set_text("ab|cd\nef");
    current_buffer->modified = 0;
    set_mark(1, 1);
    fresh();
    EXPECT_EQ(run(cmd_copy_region), 0);
    EXPECT_EQ(text(), "ab|cd\nef");
    EXPECT_EQ(current_buffer->modified, 0);
    EXPECT_EQ(kill_ring_index, 1);
    EXPECT_EQ(current_slot_text(), "cd\ne");
    EXPECT_EQ(this_command, command_plain);
    EXPECT_EQ(run(cmd_yank_pop), 2);
    EXPECT_EQ(test::message_text(), "Yank something first!");
    run(cmd_copy_region);
    run(cmd_kill_to_end_of_line);
    EXPECT_EQ(kill_ring_index, 3);
    EXPECT_EQ(current_slot_text(), "cd");
    EXPECT_EQ(slot_text(2), "cd\ne");

    // The mark at point: the bell only.
    set_text("ab|");
    set_mark(0, 2);
    bell_pending = 0;
    message_buffer[0] = '\0';
    EXPECT_EQ(run(cmd_copy_region), 2);
    EXPECT_EQ(run(cmd_kill_region), 2);
    EXPECT_EQ(test::message_text(), "");
    EXPECT_EQ(bell_pending, 1);
    EXPECT_EQ(kill_ring_index, 3);
}

TEST_F(KillRing, KillToEndOfLine) {
    struct Case {
        const char* before;
        int arg;  // 1000: none
        const char* after;
        const char* killed;  // null: refused
    };
    const Case cases[] = {
        {"ab|cd\nef", 1000, "ab|\nef", "cd"},   {"ab| \t\nef", 1000, "ab|ef", " \t\n"},
        {"ab|", 1000, "ab|", nullptr},          {"ab|cd", 0, "|cd", "ab"},
        {"a|b\ncd", 1, "a|cd", "b\n"},          {"a|b\nc\nd", 2, "a|d", "b\nc\n"},
        {"x\na|b\nc", 2, "x\na|", "b\nc"},      {"ab\nc|d", -1, "|d", "ab\nc"},
        {"ab\ncd\ne|f", -3, "|f", "ab\ncd\ne"}, {"a|b", -1, "a|", "b"},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        fresh();
        int slot = kill_ring_index;
        int code =
            c.arg == 1000 ? run(cmd_kill_to_end_of_line) : run(cmd_kill_to_end_of_line, c.arg);
        EXPECT_EQ(text(), c.after) << c.before << " " << c.arg;
        if (c.killed) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(current_slot_text(), c.killed) << c.before << " " << c.arg;
        } else {
            EXPECT_EQ(code, 2);
            EXPECT_EQ(kill_ring_index, slot);
        }
    }
}

TEST_F(KillRing, DeleteWhiteSpace) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"|  ab", "|ab"},   {"  |  ab", "|ab"}, {"ab \t|\t cd", "ab|cd"},
        {"ab|cd", "ab|cd"}, {"ab  |", "ab|"},   {"|", "|"},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        run(cmd_delete_white_space);
        EXPECT_EQ(text(), c.after) << c.before;
    }
    set_text("ab \t|\t cd");
    Mark* after = make_mark(line(0), 7, 0);
    Mark* inside = make_mark(line(0), 4, 0);
    run(cmd_delete_white_space);
    EXPECT_EQ(after->char_index, 3);
    EXPECT_EQ(inside->char_index, 2);
}

TEST_F(KillRing, DeleteBlankLines) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        // The middle of three blank lines: one stays.
        {"a\nb\n\n|\n\nc", "a\nb\n|\nc"},
        {"a\nb\n|\nc", "a\nb\n|\nc"},
        {"a\nb\n  |\t\n \nc", "a\nb\n|\nc"},
        // On a text line: the blank lines after it go.
        {"x\na|\n\n\nb", "x\na|\nb"},
        {"x\na|  \n\n\nb", "x\na|\nb"},
        // Below the buffer's first line: none stays.
        {"a\n\n|\n\nb", "a\n|b"},
        // At the buffer's end.
        {"a\n|\n\n", "a\n|"},
        {"a\nb\n\n|  ", "a\nb\n|"},
        {"|   ", "|"},
        // Text after point: nothing.
        {"a|b\n\nc", "a|b\n\nc"},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        EXPECT_EQ(run(cmd_delete_blank_lines), 0) << c.before;
        EXPECT_EQ(text(), c.after) << c.before;
        EXPECT_EQ(current_buffer->marks ? 1 : 0, 0) << "its own mark is gone";
        EXPECT_STORE_SOUND();
    }
}

TEST_F(KillRing, JoinsPastTheLimitChangeNothing) {
    const std::string a300(300, 'a');
    const std::string b300(300, 'b');

    // C-K at the end of a line, with an edit of the working line not stored.
    set_text(a300 + "|\n" + b300);
    run(cmd_self_insert, std::nullopt, 'x');
    Snapshot before = Snapshot::take();
    bell_pending = 0;
    EXPECT_EQ(run(cmd_kill_to_end_of_line), 2);
    EXPECT_EQ(test::message_text(), "[line too long]");
    EXPECT_EQ(bell_pending, 1);
    before.expect_same("C-K");
    EXPECT_EQ(line_buffer_changed, 1);

    // delete-next-character at the line's end.
    EXPECT_EQ(run(cmd_delete_next_character), 2);
    before.expect_same("C-D");
    // delete-previous-character at the next line's start.
    set_text(a300 + "\n|" + b300);
    before = Snapshot::take();
    EXPECT_EQ(run(cmd_delete_previous_character), 2);
    before.expect_same("DEL");

    // kill-next-word across the line end: the point goes back where it was.
    set_text(a300 + "|\nword " + b300);
    before = Snapshot::take();
    EXPECT_EQ(run(cmd_kill_next_word), 2);
    before.expect_same("ESC D");

    // kill-region across lines.
    set_text(a300 + "\n" + std::string(50, 'b') + "|" + std::string(450, 'c'));
    set_mark(0, 100);
    before = Snapshot::take();
    EXPECT_EQ(run(cmd_kill_region), 2);
    before.expect_same("C-W");
    EXPECT_EQ(mark_position().char_index, 100);
}

TEST_F(KillRing, YanksAndMergesPastTheLimitChangeNothing) {
    // A yank of one line into a long line.
    set_text("|" + std::string(20, 'x'));
    fresh();
    run(cmd_kill_to_end_of_line);
    set_text(std::string(495, 'a') + "|b");
    fresh();
    Snapshot before = Snapshot::take();
    EXPECT_EQ(run(cmd_yank), 2);
    EXPECT_EQ(test::message_text(), "[line too long]");
    before.expect_same("yank of one line");
    EXPECT_EQ(current_buffer->mark_ring[current_buffer->ring_index], nullptr) << "no mark pushed";

    // A yank of several lines: the head and the tail are each checked.
    set_text("|" + std::string(300, 'x') + "\n" + std::string(300, 'y'));
    fresh();
    set_mark(1, 300);
    run(cmd_kill_region);
    for (const std::string& target : {std::string(300, 'a') + "|", "|" + std::string(300, 'b')}) {
        set_text(target);
        fresh();
        before = Snapshot::take();
        EXPECT_EQ(run(cmd_yank), 2) << target.size();
        before.expect_same("yank of several lines");
    }
    // It fits where the pieces do.
    set_text(std::string(210, 'a') + "|" + std::string(210, 'b'));
    fresh();
    EXPECT_EQ(run(cmd_yank), 0);

    // A kill prepended to the one before it (256 + 255 characters).
    set_text(std::string(256, 'c') + "|" + std::string(255, 'b'));
    fresh();
    run(cmd_kill_to_end_of_line);
    EXPECT_EQ(current_slot_text(), std::string(255, 'b'));
    before = Snapshot::take();
    EXPECT_EQ(run(cmd_kill_previous_word), 2);
    before.expect_same("prepended kill");
    // A kill appended to the one before it.
    set_text("|" + std::string(256, 'a') + " " + std::string(254, 'b'));
    fresh();
    run(cmd_kill_next_word);
    EXPECT_EQ(current_slot_text(), std::string(256, 'a'));
    before = Snapshot::take();
    EXPECT_EQ(run(cmd_kill_next_word), 2);
    before.expect_same("appended kill");

    // yank-pop is checked before the old yank is cut out.
    set_text("|" + std::string(400, 'x'));
    fresh();
    run(cmd_kill_to_end_of_line);
    set_text("|y");
    fresh();
    run(cmd_kill_to_end_of_line);
    set_text(std::string(200, 'z') + "|");
    fresh();
    run(cmd_yank);
    before = Snapshot::take();
    Position mark = mark_position();
    EXPECT_EQ(run(cmd_yank_pop), 2);
    before.expect_same("yank-pop");
    EXPECT_EQ(mark_position().char_index, mark.char_index);
}

TEST_F(KillRing, MarksPastTheLineEndAreClamped) {
    set_text("a|bcdef\nxy");
    set_mark(0, 3);
    set_mark_position(current_mark(), line(0), 40);
    EXPECT_EQ(run(cmd_copy_region), 0);
    EXPECT_EQ(current_slot_text(), "bcdef");
    fresh();
    set_mark_position(current_mark(), line(0), 40);
    EXPECT_EQ(run(cmd_kill_region), 0);
    EXPECT_EQ(text(), "a|\nxy");
    EXPECT_EQ(current_slot_text(), "bcdef");
}

TEST_F(KillRing, SentenceAndWordKills) {
    set_text("One. Two| three. Four");
    keys("\x1bk");
    EXPECT_EQ(text(), "One. Two| Four");
    EXPECT_EQ(current_slot_text(), " three.");
    keys("\x18\x7f");
    EXPECT_EQ(text(), "One. | Four");
    EXPECT_EQ(current_slot_text(), "Two");
}

}  // namespace
}  // namespace wenx
