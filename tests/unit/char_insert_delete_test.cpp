// The row update by character insertion and deletion of the termcap
// programs, on test terminals that insert and delete in different ways: the
// bytes sent, the screen an emulator makes of them, and the character image,
// which must equal that screen after every update.
#include <gtest/gtest.h>

#include "store/build.h"

#if !WENX_PC

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "command/numeric_arg.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "edit/insert.h"
#include "files/buffer_files.h"
#include "store/buffer.h"
#include "store/point.h"
#include "support/recording_terminal.h"
#include "support/scripted_console.h"
#include "support/store_check.h"
#include "support/termcap_session.h"
#include "terminal/char_insert_delete.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

// A line of 60 characters of ordinary text.
const std::string sixty = "The quick brown fox jumps over a lazy dog, then rests awhile";

std::string without(const std::string& text, std::size_t at, std::size_t n) {
    std::string out = text;
    out.erase(at, n);
    return out;
}

std::string with(const std::string& text, std::size_t at, const std::string& inserted) {
    std::string out = text;
    out.insert(at, inserted);
    return out;
}

// What the row writer shows of a whole-row text: the last column is never
// written, so a text reaching it ends in "!" in the column before.
// Trailing blanks are dropped, as the emulator's row text drops them.
std::string shown_row(const std::string& text) {
    std::size_t room = static_cast<std::size_t>(terminal_columns - 1);
    std::string shown = text.size() <= room ? text : text.substr(0, room - 1) + "!";
    shown.erase(shown.find_last_not_of(' ') + 1);
    return shown;
}

class RowUpdate : public testing::Test {
  protected:
    void TearDown() override {
        set_insert_mode(0);
        set_standout_mode(0);
        test::console().reset();
    }

    void start(const char* terminal) {
        test::start_termcap_terminal(terminal);
        vt_ = std::make_unique<test::RecordingTerminal>(terminal_lines, terminal_columns);
    }

    // The bytes sent since the last call, fed into the emulated terminal.
    std::string sent() {
        std::string bytes = test::terminal_output();
        vt_->feed(bytes);
        return bytes;
    }

    // A row written as the row writer writes it; the cursor then waits at
    // the start of the message line, so that every update begins with one
    // absolute move.
    void show(int row, const std::string& text, int standout = 0) {
        screen_goto(row, 0);
        screen_put_string(text.c_str(), standout, 0);
        clear_to_eol();
        set_standout_mode(0);
        move_cursor(terminal_lines - 1, 0);
        sent();
    }

    struct Update {
        int result = 0;
        std::string operations;  // the bytes of the character operations
        std::string rewrite;     // those of the plain rewrite that follows a 0
    };

    // What redisplay does with a row: the character operations, then, when
    // they leave the row unsettled, the plain writer over the whole row.
    Update update(int row, const std::string& text) {
        Update u;
        u.result = update_row_by_char_ops(text.c_str(), row, 0);
        u.operations = sent();
        if (!u.result) {
            screen_goto(row, 0);
            screen_put_string(text.c_str(), 0, 1);
            clear_to_eol();
            u.rewrite = sent();
        }
        return u;
    }

    // The image and the emulated terminal agree cell by cell, standout
    // included, and the editor knows where the cursor is.
    void expect_image_is_screen() {
        sent();
        for (int r = 0; r < terminal_lines; ++r) {
            ASSERT_EQ(test::image_row(r), vt_->row(r)) << "row " << r;
            for (int c = 0; c < terminal_columns; ++c)
                ASSERT_EQ(test::image_standout(r, c), vt_->standout(r, c))
                    << "row " << r << " column " << c;
        }
        EXPECT_EQ(vt_->cursor_row(), physical_row);
        EXPECT_EQ(vt_->cursor_column(), physical_column);
    }

    std::unique_ptr<test::RecordingTerminal> vt_;
};

TEST_F(RowUpdate, TheTerminalsCapabilitiesSetTheCostsAndTheChoice) {
    struct Case {
        const char* terminal;
        int use, dc, DC, ic, IC, im, ce;
    };
    const Case cases[] = {
        {"wenx-ansi", 1, 3, 8, 3, 8, 4, 3},
        {"wenx-im", 1, 3, 9999, 0, 9999, 4, 3},
        {"wenx-im-noce", 1, 3, 9999, 0, 9999, 4, 0},
        {"wenx-ic", 1, 0, 8, 3, 9999, 0, 3},
        {"wenx-icn", 1, 3, 8, 0, 8, 0, 3},
        // Deletion alone does not turn the updates on; the user still may.
        {"wenx-dconly", 0, 3, 9999, 0, 9999, 0, 3},
        {"wenx-plainrow", 0, 0, 9999, 0, 9999, 0, 3},
        // An empty im is no insert mode.
        {"wenx-emptyim", 1, 3, 8, 3, 8, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminal);
        use_id_char = 1 - c.use;
        start(c.terminal);
        EXPECT_EQ(use_id_char, c.use);
        EXPECT_EQ(cost_dc, c.dc);
        EXPECT_EQ(cost_DC, c.DC);
        EXPECT_EQ(cost_ic, c.ic);
        EXPECT_EQ(cost_IC, c.IC);
        EXPECT_EQ(cost_im, c.im);
        EXPECT_EQ(cost_ce, c.ce);
        EXPECT_EQ(insert_mode_on, 0);
    }
}

TEST(RowComparison, CountsEqualCharactersAndMatchingRuns) {
    struct Case {
        const char* a;
        const char* b;
        int n;
        int equal, run;
    };
    const Case cases[] = {
        {"abcdef", "abcdef", 6, 6, 6},
        {"abcdef", "abcdef", 4, 4, 4},
        {"abXdeY", "abcdef", 6, 4, 2},
        {"Xbcdef", "abcdef", 6, 5, 0},
        // Leading matching blanks do not count towards the run.
        {"   abc", "   abc", 6, 6, 3},
        {"   ", "   ", 3, 3, 0},
        {"  a b", "  a bc", 6, 5, 3},
        {" x", " y", 2, 1, 0},
        {"", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        auto a = reinterpret_cast<const unsigned char*>(c.a);
        auto b = reinterpret_cast<const unsigned char*>(c.b);
        EXPECT_EQ(count_equal_chars(a, b, c.n), c.equal);
        EXPECT_EQ(count_matching_run(a, b, c.n), c.run);
    }
    // The run never walks past the end of the new text, whatever n says.
    const unsigned char a[] = "abc";
    const unsigned char b[] = "abcabc";
    EXPECT_EQ(count_matching_run(a, b, 6), 3);
}

// Each operation pays when it saves more characters than it sends; one the
// terminal cannot do never pays.  A missing single-character string is no
// free way: a terminal with only the parameterised string pays for that one.
TEST_F(RowUpdate, AnOperationPaysWhenItSavesMoreThanItSends) {
    struct Case {
        const char* terminal;
        bool insert;
        int n;
        int in_insert_mode;
        int same_length;
        int last_unpaid;  // the largest saving that does not pay; -1: never pays
    };
    const Case cases[] = {
        // im: the n characters and im, unless insert mode is already on.
        {"wenx-im", true, 1, 0, 0, 5},
        {"wenx-im", true, 3, 0, 0, 7},
        {"wenx-im", true, 1, 1, 0, 1},
        // im and ic: the cost of ic is counted as well.
        {"wenx-ansi", true, 1, 0, 0, 8},
        {"wenx-ansi", true, 3, 0, 0, 15},
        // ic n times (no IC).
        {"wenx-ic", true, 2, 0, 0, 8},
        // IC only: never for one position; otherwise IC and the characters.
        {"wenx-icn", true, 1, 0, 0, -1},
        {"wenx-icn", true, 3, 0, 0, 11},
        {"wenx-plainrow", true, 2, 0, 0, -1},
        {"wenx-dconly", true, 1, 0, 0, -1},
        // dc n times; a rewrite of a row whose length changes sends ce too.
        {"wenx-im", false, 2, 0, 1, 6},
        {"wenx-im", false, 2, 0, 0, 3},
        // The cheaper of dc n times and DC.
        {"wenx-icn", false, 2, 0, 1, 6},
        {"wenx-icn", false, 4, 0, 1, 8},
        // DC only: never for one character.
        {"wenx-ic", false, 1, 0, 1, -1},
        {"wenx-ic", false, 2, 0, 1, 8},
        {"wenx-plainrow", false, 1, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.terminal) + (c.insert ? " insert " : " delete ") +
                     std::to_string(c.n));
        start(c.terminal);
        if (c.in_insert_mode) set_insert_mode(1);
        auto worth = [&](int saved) {
            return c.insert ? insert_chars_worth(saved, c.n)
                            : delete_chars_worth(saved, c.n, c.same_length);
        };
        if (c.last_unpaid < 0) {
            EXPECT_EQ(worth(500), 0);
        } else {
            EXPECT_EQ(worth(c.last_unpaid), 0);
            EXPECT_EQ(worth(c.last_unpaid + 1), 1);
        }
        set_insert_mode(0);
    }
}

struct UpdateCase {
    const char* name;
    const char* terminal;
    std::string old_text;
    std::string new_text;
    int result;
    std::string operations;  // exactly
};

void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.name;
}

class RowUpdates : public RowUpdate, public testing::WithParamInterface<UpdateCase> {};

// Row 5; the cursor comes from the message line, so each update starts with
// an absolute move to (5, 30), "\e[6;31H".
TEST_P(RowUpdates, SendTheOperationsAndLeaveTheRowRight) {
    const UpdateCase& c = GetParam();
    start(c.terminal);
    show(5, c.old_text);
    Update u = update(5, c.new_text);
    EXPECT_EQ(u.result, c.result);
    EXPECT_EQ(u.operations, c.operations);
    EXPECT_EQ(vt_->row_text(5), shown_row(c.new_text));
    expect_image_is_screen();
    // Nothing is left to do.
    EXPECT_EQ(update_row_by_char_ops(c.new_text.c_str(), 5, 0), 1);
    EXPECT_EQ(sent(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RowUpdates,
    testing::Values(
        // Typing in the middle: a move, insert mode, the character (and ip);
        // the characters to the right are not sent again.
        UpdateCase{"ImInsertsOne", "wenx-im", sixty, with(sixty, 30, "x"), 1,
                   "\033[6;31H\033[4hx\033[?12h"},
        UpdateCase{"AnsiInsertsInInsertMode", "wenx-ansi", sixty, with(sixty, 30, "x"), 1,
                   "\033[6;31H\033[4hx"},
        UpdateCase{"IcInsertsOne", "wenx-ic", sixty, with(sixty, 30, "x"), 1, "\033[6;31H\033[@x"},
        UpdateCase{"IcInsertsThreeOneByOne", "wenx-ic", sixty, with(sixty, 30, "xyz"), 1,
                   "\033[6;31H\033[@\033[@\033[@xyz"},
        UpdateCase{"IcnInsertsThreeAtOnce", "wenx-icn", sixty, with(sixty, 30, "xyz"), 1,
                   "\033[6;31H\033[3@xyz"},
        UpdateCase{"ImInsertsThree", "wenx-im", sixty, with(sixty, 30, "xyz"), 1,
                   "\033[6;31H\033[4hx\033[?12hy\033[?12hz\033[?12h"},
        // Deleting in the middle: a move and the deletion, nothing else.
        UpdateCase{"ImDeletesOne", "wenx-im", sixty, without(sixty, 30, 1), 1, "\033[6;31H\033[P"},
        UpdateCase{"ImDeletesThreeOneByOne", "wenx-im", sixty, without(sixty, 30, 3), 1,
                   "\033[6;31H\033[P\033[P\033[P"},
        UpdateCase{"IcDeletesThreeAtOnce", "wenx-ic", sixty, without(sixty, 30, 3), 1,
                   "\033[6;31H\033[3P"},
        UpdateCase{"IcnDeletesFiveAtOnce", "wenx-icn", sixty, without(sixty, 30, 5), 1,
                   "\033[6;31H\033[5P"},
        UpdateCase{"DcOnlyTerminalDeletes", "wenx-dconly", sixty, without(sixty, 30, 1), 1,
                   "\033[6;31H\033[P"},
        // What the terminal cannot do is left to the rewrite.
        UpdateCase{"IcnCannotInsertOne", "wenx-icn", sixty, with(sixty, 30, "x"), 0, ""},
        UpdateCase{"IcCannotDeleteOne", "wenx-ic", sixty, without(sixty, 30, 1), 0, ""},
        UpdateCase{"PlainRowInsertsNothing", "wenx-plainrow", sixty, with(sixty, 30, "x"), 0, ""},
        UpdateCase{"DcOnlyInsertsNothing", "wenx-dconly", sixty, with(sixty, 30, "x"), 0, ""},
        // A gap that saves too little is not opened.
        UpdateCase{"NearTheEndARewritePays", "wenx-im", sixty, with(sixty, 57, "x"), 0, ""},
        // Changes at the very end: the new text or the old row ends first.
        UpdateCase{"TextAddedAtTheEnd", "wenx-ansi", sixty, sixty + " again", 0, ""},
        UpdateCase{"TextCutAtTheEnd", "wenx-ansi", sixty, sixty.substr(0, 50), 0, ""},
        UpdateCase{"EmptyRow", "wenx-ansi", "", "new", 0, ""},
        UpdateCase{"RowEmptied", "wenx-ansi", "old", "", 0, ""},
        // A row already right is left alone.
        UpdateCase{"AlreadyRight", "wenx-ansi", sixty, sixty, 1, ""},
        UpdateCase{"EmptyAndRight", "wenx-ansi", "", "", 1, ""},
        // Two changes in one row, each settled by its own operation.
        UpdateCase{"InsertThenDelete", "wenx-ansi", sixty, without(with(sixty, 10, "very "), 40, 4),
                   1, "\033[6;11H\033[4hvery \033[4l\033[6;41H\033[4P"},
        // A text reaching the last column is right when the row shows it cut,
        // with "!" in the column before.
        UpdateCase{"ALongRowCutAsTheWriterCutsIt", "wenx-ansi", std::string(100, 'y'),
                   std::string(79, 'y') + "!", 1, ""},
        // Three positions opened in a row whose text reaches the last column:
        // the last four columns are cleared first.
        UpdateCase{"AFullRowLosesItsEndFirst", "wenx-im", sixty + std::string(19, '.'),
                   with(sixty, 30, "xyz") + std::string(16, '.'), 1,
                   "\033[6;77H\033[K\033[6;31H\033[4hx\033[?12hy\033[?12hz\033[?12h"},
        UpdateCase{"AFullRowWithoutCe", "wenx-im-noce", sixty + std::string(19, '.'),
                   with(sixty, 30, "xyz") + std::string(16, '.'), 1,
                   "\033[6;77H   \033[6;31H\033[4hx\033[?12hy\033[?12hz\033[?12h"}),
    [](const testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

// A long row whose end is pushed off: after the gap the row's
// last written column no longer holds "!", which the rewrite puts back.
TEST_F(RowUpdate, TypingInALongRowKeepsTheCutMark) {
    start("wenx-ansi");
    std::string long_row = std::string(40, 'a') + std::string(60, 'b');
    show(5, long_row);
    ASSERT_EQ(vt_->row_text(5), shown_row(long_row));
    std::string typed = with(long_row, 30, "x").substr(0, 79) + "!";
    Update u = update(5, typed);
    EXPECT_EQ(u.result, 0);
    EXPECT_EQ(u.operations, "\033[6;79H\033[K\033[6;31H\033[4hx");
    // Leaving insert mode, then the "!" alone.
    EXPECT_EQ(u.rewrite, "\033[4l\033[6;79H!");
    EXPECT_EQ(vt_->row_text(5), shown_row(typed));
    EXPECT_EQ(vt_->cell(5, 79), ' ');
    expect_image_is_screen();
}

// Characters sent in standout are never taken for the same characters
// without it: the row is written again, and plainly.
TEST_F(RowUpdate, AStandoutRowNeverPassesForPlainText) {
    start("wenx-ansi");
    show(5, sixty, 1);
    Update u = update(5, sixty);
    EXPECT_EQ(u.result, 0);
    EXPECT_EQ(u.operations, "");
    EXPECT_NE(u.rewrite.find(sixty), std::string::npos) << u.rewrite;
    EXPECT_EQ(vt_->row_text(5), sixty);
    for (int c = 0; c < 60; ++c) EXPECT_FALSE(vt_->standout(5, c)) << c;
    expect_image_is_screen();

    // A gap opened while standout is on is plain.
    show(6, "HEAD", 1);
    show(5, sixty);
    screen_goto(6, 0);
    set_standout_mode(1);
    sent();
    u = update(5, with(sixty, 30, "x"));
    EXPECT_EQ(u.result, 1);
    EXPECT_EQ(u.operations.substr(0, 5), "\033[27m");
    EXPECT_FALSE(vt_->standout(5, 30));
    expect_image_is_screen();
}

// Insert mode stays on for the next character typed, and every other kind
// of output leaves it first.
TEST_F(RowUpdate, InsertModeLastsUntilOtherOutput) {
    start("wenx-im");
    show(5, sixty);
    std::string once = with(sixty, 30, "x");
    update(5, once);
    EXPECT_EQ(insert_mode_on, 1);
    Update u = update(5, with(once, 31, "y"));
    EXPECT_EQ(u.result, 1);
    EXPECT_EQ(u.operations, "y\033[?12h");
    EXPECT_EQ(insert_mode_on, 1);

    screen_goto(7, 0);
    screen_put_string("plain", 0, 0);
    EXPECT_EQ(sent().substr(0, 4), "\033[4l");
    EXPECT_EQ(insert_mode_on, 0);
    EXPECT_EQ(vt_->row_text(7), "plain");
    EXPECT_EQ(vt_->row_text(5), with(once, 31, "y"));
    expect_image_is_screen();
}

// Character operations and rewrites mixed at random over rows of every kind,
// on every terminal: after each update the row shows what the row writer
// would show, and the image is still the terminal's screen.
TEST_F(RowUpdate, RandomUpdatesNeverLetTheImageDrift) {
    const char* terminals[] = {"wenx-ansi", "wenx-im",     "wenx-im-noce", "wenx-ic",
                               "wenx-icn",  "wenx-dconly", "wenx-mi"};
    std::mt19937 random(104);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::string alphabet = "abcdefgh  .,";
    auto text_of = [&](int n) {
        std::string s;
        for (int k = 0; k < n; ++k) s.push_back(alphabet[static_cast<std::size_t>(pick(12))]);
        return s;
    };
    for (const char* terminal : terminals) {
        SCOPED_TRACE(terminal);
        start(terminal);
        std::vector<std::string> rows(static_cast<std::size_t>(terminal_lines - 1));
        for (int r = 0; r < terminal_lines - 1; ++r) {
            rows[static_cast<std::size_t>(r)] = text_of(pick(100));
            show(r, rows[static_cast<std::size_t>(r)], pick(8) == 0);
        }
        int operated = 0;
        for (int step = 0; step < 300; ++step) {
            int r = pick(terminal_lines - 1);
            std::string text = rows[static_cast<std::size_t>(r)];
            for (int edits = 1 + pick(3); edits > 0; --edits) {
                std::size_t at =
                    text.empty()
                        ? 0
                        : static_cast<std::size_t>(pick(static_cast<int>(text.size()) + 1));
                if (pick(2))
                    text.insert(at, text_of(1 + pick(6)));
                else
                    text.erase(at, static_cast<std::size_t>(1 + pick(6)));
            }
            if (text.size() > 80) text.resize(80);
            SCOPED_TRACE("step " + std::to_string(step) + " row " + std::to_string(r) + ": \"" +
                         text + "\"");
            if (pick(10) == 0) {
                // Other output meanwhile: standout left on, the cursor elsewhere.
                screen_goto(terminal_lines - 1, 0);
                screen_put_string("msg", pick(2), 0);
                clear_to_eol();
            }
            if (!update(r, text).operations.empty()) ++operated;
            ASSERT_EQ(vt_->row_text(r), shown_row(text));
            ASSERT_NO_FATAL_FAILURE(expect_image_is_screen());
            rows[static_cast<std::size_t>(r)] = text;
        }
        // The walk did exercise the operations.
        EXPECT_GT(operated, 50);
    }
}

// Through redisplay: a character typed in the middle of the point line is
// sent as one insertion, a numbered window's margin included; with the
// variable off the rest of the row is written again.
class RedisplayByCharacters : public RowUpdate {
  protected:
    void TearDown() override {
        use_id_char = 0;
        RowUpdate::TearDown();
        test::reset_store();
    }

    Window* show_buffer(const char* terminal, const std::vector<std::string>& lines) {
        test::reset_store();
        test::console().reset();
        start(terminal);
        window_rows = terminal_lines - 1;
        message_buffer[0] = '\0';
        message_dirty = bell_pending = mode_line_dirty = 0;
        typeahead_seen = 0;
        clear_arg();
        Buffer* b = test::make_buffer("Main", lines);
        Window* w = make_first_window();
        switch_to_buffer(b);
        set_window_buffer(w, b);
        return w;
    }

    std::string draw() {
        redisplay();
        return sent();
    }
};

TEST_F(RedisplayByCharacters, TypingInTheMiddleSendsOneInsertion) {
    struct Case {
        const char* terminal;
        bool numbered;
        bool use;
        std::string expected;  // exactly; empty: the rest of the row
    };
    const Case cases[] = {
        {"wenx-im", false, true, "\033[4hx\033[?12h"},
        {"wenx-ic", false, true, "\033[@x"},
        {"wenx-im", true, true, "\033[4hx\033[?12h"},
        {"wenx-im", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.terminal) + (c.numbered ? " numbered" : "") +
                     (c.use ? "" : " variable off"));
        Window* w = show_buffer(c.terminal, {"first", sixty, "last"});
        if (c.numbered) w->flags |= window_number_lines;
        use_id_char = c.use;
        set_point(current_buffer->first_line->next, 30);
        // Already modified, so that the mode line stays as it is.
        mark_modified();
        draw();
        insert_char('x', 1);
        std::string bytes = draw();
        if (c.expected.empty()) {
            EXPECT_NE(bytes.find(sixty.substr(30)), std::string::npos) << bytes;
        } else {
            EXPECT_EQ(bytes, c.expected);
        }
        int margin = c.numbered ? 8 : 0;
        EXPECT_EQ(vt_->row_text(1).substr(static_cast<std::size_t>(margin)), with(sixty, 30, "x"));
        EXPECT_EQ(vt_->cursor_column(), margin + 31);
        expect_image_is_screen();
        EXPECT_EQ(draw(), "");
    }
}

}  // namespace
}  // namespace wenx

#else

// wenx-pc has no character insertion or deletion: its rows are written by
// the PC screen alone.
TEST(RowUpdate, TermcapProgramsOnly) {
    if constexpr (wenx::pc_build) GTEST_SKIP() << "the PC screen has no character operations";
}

#endif
