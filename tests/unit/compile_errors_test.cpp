// The compile-error list: the default pattern's three forms, one entry per
// distinct line, the walk through a file (backwards and past its end),
// stepping with its complaints and numeric arguments, entries whose lines
// were deleted, the two windows current-error arranges, the error window's
// size, and the limits of a message's file name and number.
#include "command/prompt.h"
#include "files/buffer_files.h"
#include "files/compile_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "command/command_procs.h"
#include "display/message.h"
#include "display/window.h"
#include "store/buffer.h"
#include "store/point.h"
#include "support/edit_fixture.h"
#include "support/probes.h"
#include "support/temp_dir.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

using Lines = std::vector<std::string>;

class CompileErrors : public test::EditTest {
  protected:
    void SetUp() override {
        test::EditTest::SetUp();
        std::strcpy(saved_format, error_format_string);
        error_window_size = 20;
        // Files of ten lines "line 1" ... "line 10".
        std::string ten;
        for (int i = 1; i <= 10; ++i) ten += "line " + std::to_string(i) + "\n";
        for (const char* name : {"foo.c", "bar.c"}) dir.write(name, ten);
    }
    void TearDown() override {
        std::strcpy(error_format_string, saved_format);
        error_window_size = 20;
        test::EditTest::TearDown();
    }

    // Makes an error buffer of the lines, with "@" standing for the test
    // directory, and parses it.
    int parse(const Lines& lines) {
        Lines expanded;
        for (std::string line : lines) {
            for (std::size_t at; (at = line.find('@')) != std::string::npos;)
                line.replace(at, 1, dir.path());
            expanded.push_back(line);
        }
        // A name of its own: current-error finds buffers by name.
        std::string name = "errors-" + std::to_string(++parsed);
        errors = test::make_buffer(name.c_str(), expanded);
        set_window_buffer(current_window, errors);
        errors->type = buffer_scratch;
        return run(cmd_parse_errors);
    }
    // Each entry as "file:line" (the file's base name, the line's number)
    // and the number of its message line.
    static std::vector<std::string> entries() {
        std::vector<std::string> out;
        for (const ErrorEntry* e = error_list_head; e; e = e->next) {
            const char* name = e->file_buffer->file_name;
            const char* base = std::strrchr(name, '/');
            out.push_back(std::string(base ? base + 1 : name) + ":" +
                          std::to_string(number_of(e->file_buffer, e->file_line)) + "@" +
                          std::to_string(number_of(error_buffer, e->error_line)));
        }
        return out;
    }
    static int number_of(const Buffer* b, const Line* line) {
        int n = 1;
        for (const Line* l = b->first_line; l && l != line; l = l->next) ++n;
        return n;
    }
    static int current_index() {
        int n = 0;
        for (const ErrorEntry* e = error_list_head; e && e != current_error; e = e->next) ++n;
        return n;
    }

    test::TempDir dir;
    Buffer* errors = nullptr;
    int parsed = 0;
    char saved_format[error_format_string_size];
};

TEST_F(CompileErrors, TheDefaultPatternsForms) {
    struct Case {
        const char* message;
        const char* entry;  // null: no entry
    };
    const Case cases[] = {
        {"@/foo.c:12: syntax error", "foo.c:11@1"},  // past the end: the last line
        {"@/foo.c:3: syntax error", "foo.c:3@1"},
        {"@/foo.c(4) : error", "foo.c:4@1"},
        {"\"@/foo.c\", line 5: warning", "foo.c:5@1"},
        {"Error ::  @/bar.c(6)", "bar.c:6@1"},
        {"at ( @/bar.c(7) ), here", "bar.c:7@1"},
        {"no message here", nullptr},
        {"  @/foo.c:3: not at the start", nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(parse({c.message}), 0) << c.message << ": " << test::message_text();
        if (c.entry)
            EXPECT_EQ(entries(), std::vector<std::string>{c.entry}) << c.message;
        else
            EXPECT_EQ(error_list_head, nullptr) << c.message;
    }
}

TEST_F(CompileErrors, OneEntryPerDistinctLineAndTheWalkThroughTheFile) {
    ASSERT_EQ(parse({"@/foo.c:10: x", "@/foo.c:10: y", "@/bar.c:10: z", "@/foo.c:10: w",
                     "@/foo.c:3: back", "@/foo.c:30: past the end", "@/foo.c:5: after it",
                     "@/foo.c:0: none", "@/foo.c:: empty"}),
              0);
    EXPECT_EQ(entries(), (std::vector<std::string>{"foo.c:10@1", "bar.c:10@3", "foo.c:10@4",
                                                   "foo.c:3@5", "foo.c:11@6", "foo.c:5@7",
                                                   "foo.c:1@8"}));
    // The first entry is shown.
    EXPECT_EQ(current_error, error_list_head);
    EXPECT_EQ(current_buffer, error_list_head->file_buffer);
}

TEST_F(CompileErrors, LineNumbersPast32767) {
    std::string many;
    for (int i = 1; i <= 40000; ++i) many += std::to_string(i) + "\n";
    dir.write("big.c", many);
    ASSERT_EQ(parse({"@/big.c:39999: x", "@/big.c:40000: y", "@/big.c:65537: z"}), 0);
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"big.c:39999@1", "big.c:40000@2", "big.c:40001@3"}));
}

TEST_F(CompileErrors, Stepping) {
    ASSERT_EQ(parse({"@/foo.c:1: a", "@/foo.c:2: b", "@/foo.c:3: c", "@/foo.c:4: d"}), 0);
    ASSERT_EQ(entries().size(), 4u);
    EXPECT_EQ(run(cmd_previous_error), unwind_complaint);
    EXPECT_EQ(test::message_text(), "You're at the first error.");
    EXPECT_EQ(run(cmd_next_error), 0);
    EXPECT_EQ(current_index(), 1);
    EXPECT_EQ(current_buffer->line, test::nth_line(current_buffer, 1));
    EXPECT_EQ(run(cmd_next_error, 10), 0) << "stops at the last entry";
    EXPECT_EQ(current_index(), 3);
    EXPECT_EQ(run(cmd_next_error), unwind_complaint);
    EXPECT_EQ(test::message_text(), "You're at the last error.");
    EXPECT_EQ(run(cmd_previous_error, 2), 0);
    EXPECT_EQ(current_index(), 1);
    // An argument below 1 steps one entry.
    EXPECT_EQ(run(cmd_next_error, 0), 0);
    EXPECT_EQ(current_index(), 2);
    EXPECT_EQ(run(cmd_previous_error, -3), 0);
    EXPECT_EQ(current_index(), 1);
}

TEST_F(CompileErrors, EntriesWhoseLinesWentAreSkipped) {
    ASSERT_EQ(parse({"@/foo.c:1: a", "@/foo.c:2: b", "@/foo.c:3: c"}), 0);
    // The second message's line goes: the first line takes it over.
    switch_to_buffer(errors);
    set_point(test::nth_line(errors, 0), line_length(test::nth_line(errors, 0)));
    ASSERT_EQ(run(cmd_kill_to_end_of_line), 0);
    ASSERT_EQ(test::buffer_texts(errors).size(), 2u);
    EXPECT_EQ(run(cmd_next_error), 0);
    EXPECT_EQ(current_index(), 2);
    // Shown as it is, an entry that is not valid only rings the bell.
    current_error = error_list_head->next;
    Buffer* shown = current_buffer;
    bell_pending = 0;
    EXPECT_EQ(run(cmd_current_error), 0);
    EXPECT_EQ(bell_pending, 1);
    EXPECT_EQ(current_buffer, shown);
    // Stepping back over it from the last reaches the first.
    current_error = error_list_head->next->next;
    EXPECT_EQ(run(cmd_previous_error), 0);
    EXPECT_EQ(current_index(), 0);
}

// Visiting a file runs its auto-execute entries, which may kill the file
// buffer of an entry made already, and with it the list: the parse ends there
// rather than add to the freed list.
TEST_F(CompileErrors, AnEntryThatFreesTheListEndsTheParse) {
    test::ProbeTargets targets({"foo.c"});
    test::AutoExecuteFor entry(&test::kill_probe, ".*bar\\.c$");
    ASSERT_EQ(parse({"@/foo.c:3: x", "@/bar.c:4: y", "@/foo.c:5: z"}), 0);
    EXPECT_EQ(error_list_head, nullptr);
    EXPECT_EQ(find_buffer_by_name("foo.c"), nullptr);
    EXPECT_EQ(current_buffer, errors);
}

TEST_F(CompileErrors, NoList) {
    ASSERT_EQ(parse({"nothing to see", "here"}), 0);
    EXPECT_EQ(error_list_head, nullptr);
    for (void (*step)() : {cmd_next_error, cmd_previous_error, cmd_current_error}) {
        EXPECT_EQ(run(step), unwind_complaint);
        EXPECT_EQ(test::message_text(), "No errors!");
    }
}

TEST_F(CompileErrors, TooLongANumberEndsTheParse) {
    ASSERT_EQ(parse({"@/foo.c:123456789: nine digits", "@/foo.c:1234567890: ten",
                     "@/foo.c:3: not reached"}),
              unwind_complaint);
    EXPECT_EQ(test::message_text(), "[line too long]");
    EXPECT_EQ(entries(), std::vector<std::string>{"foo.c:11@1"});
}

TEST_F(CompileErrors, APatternThatMatchesNothingStillEnds) {
    std::strcpy(error_format_string, "\\(x*\\)\\(y*\\)");
    ASSERT_EQ(parse({"ab", "", "cd"}), 0) << test::message_text();
}

TEST_F(CompileErrors, CurrentErrorShowsTheMessageAtTheTopOfASmallWindow) {
    ASSERT_EQ(parse({"first", "@/foo.c:7: bad", "last"}), 0);
    Window* error_window = window_of_buffer(errors);
    Window* file_window = window_of_buffer(error_list_head->file_buffer);
    ASSERT_NE(error_window, nullptr);
    ASSERT_NE(file_window, nullptr);
    ASSERT_NE(error_window, file_window);
    EXPECT_EQ(current_window, file_window);
    EXPECT_EQ(error_window->top_line, test::nth_line(errors, 1));
    int rows = terminal_lines * 20 / 100;
    EXPECT_EQ(error_window->height, rows + 1);
    EXPECT_EQ(current_buffer->line, test::nth_line(current_buffer, 6));
    EXPECT_EQ(current_buffer->char_index, 0);
}

TEST_F(CompileErrors, CurrentErrorFromABufferNoWindowShows) {
    // As during a prompt: the error window is current, *minibuf* the buffer.
    ASSERT_EQ(parse({"@/foo.c:7: bad", "@/foo.c:9: worse"}), 0);
    Buffer* file = error_list_head->file_buffer;
    Window* file_window = current_window;
    ASSERT_EQ(file_window->buffer, file);
    set_current_window(window_of_buffer(errors));
    switch_to_buffer(test::make_buffer("*minibuf*", {"answer"}));
    SaveRestore<int> answering(prompt_column, 10);
    EXPECT_EQ(run(cmd_next_error), 0);
    EXPECT_STORE_SOUND();
    EXPECT_EQ(current_window, file_window);
    EXPECT_EQ(current_buffer, file);
    EXPECT_EQ(current_buffer->line, test::nth_line(file, 8));
}

TEST_F(CompileErrors, SizeErrorWindow) {
    ASSERT_GE(terminal_lines, 20);
    // One window: nothing changes.
    int whole = current_window->height;
    size_error_window(20);
    EXPECT_EQ(current_window->height, whole);

    Window* below = split_window(current_window, 1);
    set_current_window(current_window);
    struct Case {
        int percent;
        int height;  // -1: unchanged
    };
    const Case cases[] = {
        {20, terminal_lines * 20 / 100 + 1},
        {1, -1},  // less than one row
        {0, -1},
        {-50, -1},
        {40, terminal_lines * 40 / 100 + 1},
        {100, whole - 2},  // the other window keeps its two rows
        {5, terminal_lines * 5 / 100 + 1},
    };
    for (const Case& c : cases) {
        int before = current_window->height;
        size_error_window(c.percent);
        EXPECT_EQ(current_window->height, c.height < 0 ? before : c.height) << c.percent;
        EXPECT_EQ(current_window->height + below->height, whole);
    }
}

}  // namespace
}  // namespace wenx
