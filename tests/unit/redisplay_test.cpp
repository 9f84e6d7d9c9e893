// Redisplay: what the terminal shows after each call, and what was sent to
// get it there.  The screen tests run the termcap screen against the test
// terminals and feed the bytes into a terminal emulator; the column rules run
// in both flavours.
#include "display/redisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/mode_line.h"
#include "display/paging.h"
#include "display/typeout.h"
#include "display/window.h"
#include "edit/insert.h"
#include "files/buffer_files.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/build.h"
#include "store/line_list.h"
#include "store/line_pool.h"
#include "store/point.h"
#include "support/editor_session.h"
#include "support/recording_terminal.h"
#include "support/scripted_console.h"
#include "support/store_check.h"
#include "support/termcap_session.h"
#include "terminal/screen.h"
#if !WENX_PC
#include "terminal/char_insert_delete.h"
#endif

namespace wenx {
namespace {

TEST(DisplayWidth, CountsTabsControlCharactersAndStopsOnlyAtTheEnd) {
    struct Case {
        std::string text;
        int n;
        int expected;
    };
    const Case cases[] = {
        {"abc", 3, 3},
        {"abc", 2, 2},
        {"abc", 10, 3},
        {"\tx", 1, 8},
        {"ab\tx", 3, 8},
        {"ab\tx", 4, 9},
        {"1234567\tx", 8, 8},
        {"12345678\tx", 9, 16},
        {"\x01x", 1, 2},
        {"a\x7f", 2, 3},
        {"\x1b[", 2, 3},
        // A byte whose low seven bits are 0 is text, not the end.
        {"a\x80z", 3, pc_build ? 3 : 4},
        // The termcap screen draws 0x89 as a caret and a letter, not as a tab.
        {"\x89z", 2, pc_build ? 2 : 3},
        {"\xe1z", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(display_width(c.text.c_str(), c.n), c.expected);
    }
}

TEST(DisplayWidth, FollowsInternalTabstop) {
    int saved = internal_tabstop;
    internal_tabstop = 4;
    EXPECT_EQ(display_width("a\tb", 2), 4);
    internal_tabstop = 3;
    EXPECT_EQ(display_width("abc\t", 4), 6);
    internal_tabstop = saved;
}

#if !WENX_PC

using test::make_buffer;
using test::nth_line;
using test::numbered;

// The scroll-region settings (ESC [ top ; bottom r) among the bytes.
int count_region_settings(const std::string& text) {
    int n = 0;
    for (std::size_t at = text.find("\x1b["); at != std::string::npos;
         at = text.find("\x1b[", at + 1)) {
        std::size_t i = at + 2;
        auto digits = [&] {
            std::size_t start = i;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
            return i > start;
        };
        if (digits() && i < text.size() && text[i] == ';' && (++i, digits()) && i < text.size() &&
            text[i] == 'r')
            ++n;
    }
    return n;
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Removes line `index + 1` of the buffer by joining it onto line `index`, as a
// kill of a whole line at the start of a line does: the first line takes over
// the second's stored text and counts as changed.
void join_next_line(Buffer* b, int index) {
    Line* kept = nth_line(b, index);
    Line* gone = kept->next;
    kept->address = gone->address | line_changed_bit;
    unlink_lines_after(b, kept, 0, gone);
    if (b == current_buffer && b->line == kept) get_line(kept->address, line_buffer);
}

class Redisplay : public ::testing::Test {
  protected:
    void SetUp() override { start("wenx-ansi"); }

    void TearDown() override {
        test::console().reset();
        reset_display_state();
        test::reset_store();
    }

    void start(const char* terminal) {
        test::reset_store();
        test::console().reset();
        test::start_termcap_terminal(terminal);
        window_rows = terminal_lines - 1;
        screen = std::make_unique<test::RecordingTerminal>(terminal_lines, terminal_columns);
        reset_display_state();
    }

    static void reset_display_state() {
        message_buffer[0] = '\0';
        message_dirty = 0;
        bell_pending = 0;
        mode_line_dirty = 0;
        prompt_column = 0;
        scroll_all_lines = 0;
        scroll_step = 0;
        in_typeout = 0;
        visible_bell = 0;
        use_id_char = 0;
        mode_line_should_standout = 1;
        typeahead_seen = 0;
        clear_arg();
    }

    // One window of all window rows showing the buffer, which is current.
    Window* show(Buffer* b) {
        Window* w = make_first_window();
        switch_to_buffer(b);
        set_window_buffer(w, b);
        return w;
    }

    // Redisplays and returns the bytes sent, which the emulator has seen.
    std::string draw() {
        redisplay();
        std::string out = test::terminal_output();
        screen->feed(out);
        return out;
    }

    // The emulator's text rows of a window at row 0 showing lines of the
    // buffer from index top on.
    void expect_text_rows(const std::vector<std::string>& lines, int top, int text_rows) {
        for (int r = 0; r < text_rows; ++r) {
            std::string expected =
                top + r < static_cast<int>(lines.size()) ? lines[top + r] : std::string();
            ASSERT_EQ(screen->row_text(r), expected) << "row " << r;
        }
    }

    // The image and the emulator agree on every row: the image is what the
    // terminal shows.
    void expect_image_is_screen() {
        for (int r = 0; r < terminal_lines; ++r)
            ASSERT_EQ(test::image_row(r), screen->row(r)) << "row " << r;
    }

    std::unique_ptr<test::RecordingTerminal> screen;
};

TEST_F(Redisplay, FirstDrawShowsTheTextTheModeLineAndTheCursor) {
    Buffer* b = make_buffer("Main", {"alpha", "\tbeta", "c\x01"});
    show(b);
    draw();
    EXPECT_EQ(screen->row_text(0), "alpha");
    EXPECT_EQ(screen->row_text(1), "        beta");
    EXPECT_EQ(screen->row_text(2), "c^A");
    for (int r = 3; r < 22; ++r) EXPECT_EQ(screen->row_text(r), "") << r;
    EXPECT_EQ(screen->row_text(22), "     WENX (Text)   Buffer: Main  \"[No file]\" - (10:00)");
    for (int c = 0; c < 78; ++c) EXPECT_TRUE(screen->standout(22, c)) << c;
    EXPECT_FALSE(screen->standout(22, 78));
    EXPECT_EQ(screen->cursor_row(), 0);
    EXPECT_EQ(screen->cursor_column(), 0);
    expect_image_is_screen();
}

TEST_F(Redisplay, NothingChangedSendsNothing) {
    Buffer* b = make_buffer("Main", numbered(100));
    show(b);
    draw();
    EXPECT_EQ(draw(), "");
    // A move of point within the window sends only the cursor motion.
    set_point(nth_line(b, 3), 2);
    std::string moved = draw();
    EXPECT_FALSE(moved.empty());
    EXPECT_EQ(count_of(moved, "line"), 0);
    EXPECT_EQ(draw(), "");
    EXPECT_EQ(screen->cursor_row(), 3);
    EXPECT_EQ(screen->cursor_column(), 2);
}

TEST_F(Redisplay, AJoinedLineMidWindowMovesTheRowsBelowUpAtOnce) {
    for (const char* terminal : {"wenx-ansi", "wenx-noregion"}) {
        SCOPED_TRACE(terminal);
        start(terminal);
        std::vector<std::string> lines = numbered(100);
        Buffer* b = make_buffer("Main", lines);
        show(b);
        set_point(nth_line(b, 10), 0);
        draw();
        join_next_line(b, 10);
        lines.erase(lines.begin() + 10);
        std::string out = draw();
        expect_text_rows(lines, 0, 22);
        expect_image_is_screen();
        // One move of the rows, and only the row that came free is written.
        if (std::string(terminal) == "wenx-ansi") {
            EXPECT_EQ(count_region_settings(out), 2) << out;
        } else {
            EXPECT_EQ(count_of(out, "\x1b[M"), 1) << out;
            EXPECT_EQ(count_of(out, "\x1b[L"), 1) << out;
        }
        EXPECT_EQ(count_of(out, "line"), 1) << out;
        EXPECT_NE(out.find("line 22"), std::string::npos) << out;
        EXPECT_EQ(screen->cursor_row(), 10);
        test::reset_store();
    }
}

TEST_F(Redisplay, ThreeLinesRemovedMoveTheRowsWithOneDeletionOfThree) {
    start("wenx-noregion");
    std::vector<std::string> lines = numbered(100);
    Buffer* b = make_buffer("Main", lines);
    show(b);
    draw();
    for (int i = 0; i < 3; ++i) join_next_line(b, 4);
    lines.erase(lines.begin() + 4, lines.begin() + 7);
    std::string out = draw();
    expect_text_rows(lines, 0, 22);
    EXPECT_EQ(count_of(out, "\x1b[3M"), 1) << out;
    EXPECT_EQ(count_of(out, "\x1b[3L"), 1) << out;
    // The three rows that came free at the bottom, and nothing else.
    EXPECT_EQ(count_of(out, "line"), 3) << out;
}

TEST_F(Redisplay, InsertedLinesMoveTheRowsBelowDown) {
    std::vector<std::string> lines = numbered(100);
    Buffer* b = make_buffer("Main", lines);
    show(b);
    draw();
    Line* after = nth_line(b, 6);
    for (const char* text : {"new B", "new A"}) {
        Line* l = new_line_record();
        l->address = put_line(text) | line_changed_bit;
        l->prev = after;
        l->next = after->next;
        after->next->prev = l;
        after->next = l;
    }
    lines.insert(lines.begin() + 7, {"new A", "new B"});
    std::string out = draw();
    expect_text_rows(lines, 0, 22);
    expect_image_is_screen();
    EXPECT_EQ(count_region_settings(out), 2) << out;
    EXPECT_EQ(count_of(out, "line"), 0) << out;
}

TEST_F(Redisplay, RowsMoveOnlyWhenTheTerminalCanDoIt) {
    start("wenx-noscroll");
    std::vector<std::string> lines = numbered(100);
    Buffer* b = make_buffer("Main", lines);
    show(b);
    draw();
    join_next_line(b, 2);
    lines.erase(lines.begin() + 2);
    std::string out = draw();
    expect_text_rows(lines, 0, 22);
    expect_image_is_screen();
    EXPECT_EQ(count_of(out, "\x1b[M"), 0);
    EXPECT_EQ(count_region_settings(out), 0);
}

TEST_F(Redisplay, PointBelowTheWindowRecentres) {
    std::vector<std::string> lines = numbered(100);
    Buffer* b = make_buffer("Main", lines);
    Window* w = show(b);
    draw();
    set_point(nth_line(b, 22), 0);
    draw();
    EXPECT_EQ(w->top_line, nth_line(b, 22 - 11));
    expect_text_rows(lines, 11, 22);
    EXPECT_EQ(screen->cursor_row(), 11);
}

TEST_F(Redisplay, RowsBelowTheEndOfTheBufferAreClearedOnce) {
    Buffer* long_one = make_buffer("long", numbered(100));
    Buffer* short_one = make_buffer("short", numbered(3, "short "));
    Window* w = show(long_one);
    draw();
    set_window_buffer(w, short_one);
    switch_to_buffer(short_one);
    std::string out = draw();
    EXPECT_EQ(screen->row_text(2), "short 2");
    for (int r = 3; r < 22; ++r) EXPECT_EQ(screen->row_text(r), "") << r;
    EXPECT_EQ(count_of(out, "\x1b[K"), 19) << out;
    EXPECT_EQ(draw(), "");
}

TEST_F(Redisplay, ALongLineIsShownFromTheOffsetOfPoint) {
    std::string long_line;
    for (int i = 0; i < 200; ++i) long_line.push_back(static_cast<char>('a' + i % 26));
    Buffer* b = make_buffer("Main", {"short", long_line, long_line});
    Window* w = show(b);
    set_point(nth_line(b, 1), 150);
    draw();
    EXPECT_EQ(screen->row_text(0), "short");
    EXPECT_EQ(screen->row_text(1), long_line.substr(110, 78) + "!");
    EXPECT_EQ(screen->row_text(2), long_line.substr(0, 78) + "!");
    EXPECT_EQ(screen->cursor_row(), 1);
    EXPECT_EQ(screen->cursor_column(), 40);
    EXPECT_EQ(w->point_column, 150);
    EXPECT_EQ(w->offset, 0);
    EXPECT_EQ(screen->row_text(22).substr(0, 10), "     WENX ");
    // Point back near the start: the row is drawn from column 0 again.
    set_point(nth_line(b, 1), 5);
    draw();
    EXPECT_EQ(screen->row_text(1), long_line.substr(0, 78) + "!");
    EXPECT_EQ(screen->cursor_column(), 5);
    expect_image_is_screen();
}

TEST_F(Redisplay, ScrollAllLinesMovesEveryRowAndMarksTheModeLine) {
    std::string long_line;
    for (int i = 0; i < 200; ++i) long_line.push_back(static_cast<char>('a' + i % 26));
    Buffer* b = make_buffer("Main", {"short", long_line, long_line});
    Window* w = show(b);
    scroll_all_lines = 1;
    draw();
    set_point(nth_line(b, 1), 150);
    draw();
    EXPECT_EQ(w->offset, 110);
    EXPECT_EQ(screen->row_text(0), "");
    EXPECT_EQ(screen->row_text(1), long_line.substr(110, 78) + "!");
    EXPECT_EQ(screen->row_text(2), long_line.substr(110, 78) + "!");
    EXPECT_EQ(screen->row_text(22).substr(0, 10), "    > WENX");
    EXPECT_EQ(screen->cursor_column(), 40);
}

TEST_F(Redisplay, NumberedLinesHaveAMarginAndTheCursorFollowsIt) {
    Buffer* b = make_buffer("Main", numbered(30));
    Window* w = show(b);
    w->flags |= window_number_lines;
    set_window_top(w, b->first_line);
    set_point(nth_line(b, 2), 3);
    draw();
    EXPECT_EQ(screen->row_text(0), "     1  line 0");
    EXPECT_EQ(screen->row_text(2), "     3  line 2");
    EXPECT_EQ(screen->cursor_row(), 2);
    EXPECT_EQ(screen->cursor_column(), 11);
    EXPECT_EQ(w->point_column, 11);
    // Lines taken out above the top are counted afresh.
    set_point(nth_line(b, 25), 0);
    draw();
    int top = w->top_line_number;
    join_next_line(b, 0);
    draw();
    EXPECT_EQ(w->top_line_number, top - 1);
    EXPECT_EQ(screen->row_text(0).substr(0, 8),
              std::string(top - 1 < 10 ? "     " : "    ") + std::to_string(top - 1) + "  ");
}

TEST_F(Redisplay, NumberedWindowOffsetUsesEightColumnsFewer) {
    std::string long_line(100, 'x');
    Buffer* b = make_buffer("Main", {long_line});
    Window* w = show(b);
    w->flags |= window_number_lines;
    set_window_top(w, b->first_line);
    set_point(b->first_line, 69);  // 69 < 80 - 8 - 2: no offset yet
    draw();
    EXPECT_EQ(screen->cursor_column(), 77);
    set_point(b->first_line, 70);
    draw();
    EXPECT_EQ(screen->cursor_column(), 70 + 8 - (70 - 40));
}

TEST_F(Redisplay, TheMessageLineAndTheBell) {
    Buffer* b = make_buffer("Main", numbered(5));
    show(b);
    draw();
    message("Wrote %d lines", 5);
    request_bell();
    std::string out = draw();
    EXPECT_EQ(screen->row_text(23), "Wrote 5 lines");
    EXPECT_EQ(count_of(out, "\a"), 1);
    EXPECT_EQ(message_dirty, 0);
    EXPECT_EQ(bell_pending, 0);
    EXPECT_EQ(draw(), "");
    visible_bell = 1;
    request_bell();
    out = draw();
    EXPECT_EQ(count_of(out, "\a"), 0);
    EXPECT_EQ(count_of(out, "\x1b[?5h\x1b[?5l"), 1);
}

TEST_F(Redisplay, WhileAPromptIsAnsweredTheCursorStaysOnTheMessageLine) {
    Buffer* b = make_buffer("Main", numbered(5));
    show(b);
    set_message(": find-file foo");
    prompt_column = 12;
    draw();
    EXPECT_EQ(screen->cursor_row(), 23);
    EXPECT_EQ(screen->cursor_column(), 12);
    std::string long_prompt(120, 'p');
    set_message(long_prompt.c_str());
    prompt_column = 100;
    draw();
    EXPECT_EQ(screen->cursor_column(), 78);
}

TEST_F(Redisplay, NothingIsDrawnDuringATypeout) {
    show(make_buffer("Main", numbered(5)));
    in_typeout = 1;
    EXPECT_EQ(draw(), "");
    in_typeout = 0;
    EXPECT_NE(draw(), "");
}

TEST_F(Redisplay, AKeyTypedBeforehandStopsRedisplayAtOnce) {
    std::vector<std::string> lines = numbered(40);
    Buffer* b = make_buffer("Main", lines);
    show(b);
    test::console().type("x");
    EXPECT_EQ(draw(), "");
    EXPECT_EQ(typeahead_seen, 1);
    EXPECT_EQ(mode_line_dirty, 1);
    test::console().read_key();
    draw();
    expect_text_rows(lines, 0, 22);
}

// However early a typed key cuts a redisplay short, the next one finishes the
// work: no row is left stale, not even a changed line shown in two windows.
TEST_F(Redisplay, ARedisplayCutShortIsFinishedByTheNext) {
    for (int polls = 1; polls < 60; ++polls) {
        SCOPED_TRACE("key noticed at test " + std::to_string(polls + 1));
        start("wenx-ansi");
        Buffer* b = make_buffer("Main", numbered(40));
        Window* top = show(b);
        Window* below = split_window(top, 1);
        set_window_top(top, b->first_line);
        set_window_top(below, b->first_line);
        set_point(nth_line(b, 1), 0);
        draw();
        // The point line is edited in the working line: its address stays.
        std::strcpy(line_buffer, "edited text of line 1");
        line_buffer_changed = 1;
        b->line->address |= line_changed_bit;
        mark_modified();
        test::console().type("x");
        test::console().hold_keys_for_polls(polls);
        draw();
        test::console().read_key();
        draw();
        ASSERT_EQ(screen->row_text(1), "edited text of line 1");
        ASSERT_EQ(screen->row_text(13), "edited text of line 1");
        ASSERT_EQ(screen->row_text(11), "     WENX (Text)   Buffer: Main  \"[No file]\" *");
        ASSERT_NO_FATAL_FAILURE(expect_image_is_screen());
        EXPECT_EQ(draw(), "");
        test::reset_store();
    }
}

// The working line can go back to its stored text without the line counting
// as changed (an error reloads it): point's row is drawn again all the same.
TEST_F(Redisplay, ThePointRowFollowsTheWorkingLineWhateverItsChangedBit) {
    Buffer* b = make_buffer("Main", numbered(10));
    show(b);
    set_point(nth_line(b, 4), 0);
    std::strcpy(line_buffer, "half-typed");
    line_buffer_changed = 1;
    b->line->address |= line_changed_bit;
    draw();
    ASSERT_EQ(screen->row_text(4), "half-typed");
    get_line(b->line->address, line_buffer);
    line_buffer_changed = 0;
    draw();
    EXPECT_EQ(screen->row_text(4), "line 4");
}

// A window whose point cannot be found even after recentring goes to the
// start of its buffer, with the complaint and the bell; the editor goes on.
TEST_F(Redisplay, AWindowThatLostItsPointGoesToTheStartOfItsBuffer) {
    std::vector<std::string> lines = numbered(40);
    Buffer* b = make_buffer("Main", lines);
    Window* top = show(b);
    Window* below = split_window(top, 1);
    set_window_top(top, b->first_line);
    set_point(nth_line(b, 5), 2);
    draw();
    below->point_line = nullptr;
    std::string out = draw();
    EXPECT_NE(out.find("ERROR in redisplay: I got hopelessly lost!"), std::string::npos);
    EXPECT_EQ(count_of(out, "\a"), 2);
    EXPECT_EQ(below->top_line, b->first_line);
    EXPECT_EQ(below->point_line, b->first_line);
    // The point of the window being worked in stays where it was.
    EXPECT_EQ(b->line, nth_line(b, 5));
    EXPECT_EQ(screen->cursor_row(), 5);
    for (int r = 0; r < 10; ++r) EXPECT_EQ(screen->row_text(12 + r), lines[r]) << r;
    for (int r = 0; r < 11; ++r) EXPECT_EQ(screen->row_text(r), lines[r]) << r;
    expect_image_is_screen();
    EXPECT_EQ(draw(), "");
}

// The text store keeps 64 blocks (32 KiB) in memory and puts the rest in a
// file; paging through a buffer of about 200 KiB from start to end shows
// every line on every screen, whatever its stored address.
TEST_F(Redisplay, PagingThroughALargeBufferShowsEveryScreenRight) {
    std::vector<std::string> lines;
    for (int i = 0; i < 4000; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%05d the quick brown fox jumps over the lazy dog", i);
        lines.emplace_back(text);
    }
    Buffer* b = make_buffer("Main", lines);
    Window* w = show(b);
    draw();
    int top = 0;
    for (int page = 0;; ++page) {
        ASSERT_NO_FATAL_FAILURE(expect_text_rows(lines, top, 22)) << "page " << page;
        ASSERT_NO_FATAL_FAILURE(expect_image_is_screen()) << "page " << page;
        if (top + 22 > static_cast<int>(lines.size())) break;
        clear_arg();
        cmd_next_page();
        draw();
        top += 21;
        ASSERT_EQ(w->top_line, nth_line(b, top));
    }
    EXPECT_GT(top, 3900);
}

// Keys typed faster than the screen can follow: each redisplay gives way to
// the next key, and only the page reached at the end is drawn.
TEST_F(Redisplay, ABurstOfPageKeysDrawsOnlyTheLastPage) {
    test::start_editor();
    std::vector<std::string> lines = numbered(5000);
    Buffer* big = make_buffer("big", lines);
    set_window_buffer(current_window, big);
    redisplay();
    test::terminal_output();
    test::console().type(std::string(40, '\x16'));  // C-V
    test::console().type_after(1000, 0x18);         // C-X C-C, once the screen is quiet
    test::console().type_after(1000, 0x03);
    test::run_editor("");
    std::string out = test::terminal_output();
    EXPECT_EQ(current_window->top_line, nth_line(big, 40 * 21));
    for (int r = 0; r < 22; ++r) EXPECT_EQ(test::image_row_text(r), lines[40 * 21 + r]) << r;
    EXPECT_NE(out.find("861"), std::string::npos) << out;
    EXPECT_LT(out.size(), 2u * 80 * 24) << out;
}

TEST_F(Redisplay, ClearAndRedrawRewritesEveryRow) {
    std::vector<std::string> lines = numbered(40);
    show(make_buffer("Main", lines));
    message("hello");
    draw();
    cmd_clear_and_redraw();
    screen->feed(test::terminal_output());
    EXPECT_EQ(screen->row_text(0), "");
    std::string out = draw();
    expect_text_rows(lines, 0, 22);
    EXPECT_EQ(screen->row_text(23), "hello");
    EXPECT_NE(out.find("line 21"), std::string::npos);
}

TEST_F(Redisplay, AModeLineWithoutStandoutIsFilledWithDashes) {
    start("wenx-ansi");
    Buffer* b = make_buffer("Main", numbered(3));
    b->modified = 1;
    b->major_mode = 1;
    show(b);
    mode_line_should_standout = 0;
    draw();
    std::string expected = "---  WENX (Text)   Buffer: Main  \"[No file]\" * (10:00) ";
    expected += std::string(78 - expected.size(), '-');
    EXPECT_EQ(screen->row_text(22), expected);
    EXPECT_FALSE(screen->standout(22, 0));
}

TEST_F(Redisplay, ATerminalWithoutStandoutTurnsTheVariableOff) {
    start("wenx-noso");
    show(make_buffer("Main", numbered(3)));
    draw();
    EXPECT_EQ(mode_line_should_standout, 0);
    EXPECT_EQ(screen->row_text(22).substr(0, 10), "---  WENX ");
}

TEST_F(Redisplay, TheModeLineIsRedrawnOnlyWhenItChanges) {
    Buffer* b = make_buffer("Main", numbered(3));
    show(b);
    draw();
    mode_line_dirty = 1;
    // Redrawn with the same text: nothing differs, nothing is sent, not even
    // the standout switches.
    EXPECT_EQ(draw(), "");
    mark_modified();
    std::string out = draw();
    EXPECT_EQ(screen->row_text(22).substr(44, 3), " * ");
    EXPECT_LT(out.size(), 30u) << out;
    // The standout goes off again before the rest of the row is cleared.
    EXPECT_EQ(standout_mode_on, 0);
}

// A mode line moved onto the row of another window's mode line of the same
// buffer shows its own window's state.
TEST_F(Redisplay, AModeLineMovedByADeletionShowsItsOwnWindow) {
    Buffer* b = make_buffer("Main", numbered(30));
    Window* top = show(b);
    Window* below = split_window(top, 1);
    top->offset = 10;
    mode_line_dirty = 1;
    draw();
    ASSERT_EQ(screen->row_text(11).substr(0, 10), "    > WENX");
    ASSERT_EQ(screen->row_text(22).substr(0, 10), "     WENX ");
    set_current_window(below);
    delete_window(below);
    draw();
    EXPECT_EQ(screen->row_text(22).substr(0, 10), "    > WENX");
    EXPECT_NE(screen->row_text(22).find("(10:00)"), std::string::npos);
}

// Rows are the same whether they are written plainly or by character
// insertion and deletion (use-i/d-char): both take their cells from one
// description of a line's row.
TEST_F(Redisplay, RowsAreTheSameWhicheverWayTheyAreWritten) {
    const std::string x44(44, 'x');
    const std::string y60(60, 'y');
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool numbered;
        bool visible;
        int point_line;
        int point_char;
        std::vector<std::string> rows;
        int cursor_column;
    };
    const Case cases[] = {
        {"tabs, visible spaces, control characters and a cut, numbered",
         {"a\tb c", "ctl\x01", std::string(120, 'y')},
         true,
         true,
         0,
         0,
         {"     1  a>      b_c", "     2  ctl^A", "     3  " + std::string(70, 'y') + "!"},
         8},
        // The control character's letter would take the last column written:
        // the cut shows "!" there.
        {"a control character at the cut",
         {std::string(77, 'a') + "\x01", std::string(76, 'a') + "\x01"},
         false,
         false,
         0,
         0,
         {std::string(77, 'a') + "^!", std::string(76, 'a') + "^A"},
         0},
        // Point's row is drawn from column 46, inside the tab at 44 to 47:
        // the row starts after the tab, and the cursor follows that start.
        {"an offset inside a tab",
         {x44 + "\t" + y60},
         false,
         false,
         0,
         83,
         {y60.substr(0, 60)},
         38},
    };
    for (const Case& c : cases) {
        std::vector<std::string> shown[2];
        int cursor[2] = {};
        for (int use = 0; use < 2; ++use) {
            SCOPED_TRACE(std::string(c.what) + (use ? ", use-i/d-char on" : ", off"));
            start("wenx-im");
            Buffer* b = make_buffer("Main", c.lines);
            Window* w = show(b);
            if (c.numbered) w->flags |= window_number_lines;
            if (c.visible) w->flags |= window_visible_spaces;
            set_window_top(w, b->first_line);
            set_point(nth_line(b, c.point_line), c.point_char);
            use_id_char = use;
            draw();
            for (std::size_t r = 0; r < c.rows.size(); ++r)
                shown[use].push_back(screen->row_text(static_cast<int>(r)));
            cursor[use] = screen->cursor_column();
            EXPECT_EQ(shown[use], c.rows);
            EXPECT_EQ(cursor[use], c.cursor_column);
            expect_image_is_screen();
            EXPECT_EQ(draw(), "") << "nothing changed";
            // A character typed at the point goes through the same cells.
            insert_char('Q', 1);
            draw();
            shown[use].push_back(screen->row_text(screen->cursor_row()));
            expect_image_is_screen();
        }
        EXPECT_EQ(shown[0], shown[1]) << c.what;
        EXPECT_EQ(cursor[0], cursor[1]) << c.what;
    }
}

TEST_F(Redisplay, TheClockIsShownInTheBottomWindowOnly) {
    test::console().reset_at(9, 5, 0);
    Buffer* b = make_buffer("Main", numbered(3));
    Window* top = show(b);
    split_window(top, 1);
    draw();
    EXPECT_EQ(screen->row_text(11).find("(09:05)"), std::string::npos);
    EXPECT_NE(screen->row_text(22).find("(09:05)"), std::string::npos);
}

#endif  // !WENX_PC

}  // namespace
}  // namespace wenx
