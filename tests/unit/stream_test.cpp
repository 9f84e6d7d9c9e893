// The stream layer over files and strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/init_file.h"
#include "display/message.h"
#include "store/build.h"
#include "store/errors.h"
#include "store/memory.h"
#include "store/stream.h"
#include "support/scripted_console.h"
#include "support/temp_dir.h"

namespace wenx {
namespace {

// Drives the stream layer through files in a temporary directory, a string stream, the full device
// and the scripted console, and compares the results with the global message, bell and counters.
// The tests share those globals and the stream table, so SetUp clears the former before each test
// and TearDown closes what a test left open. Most reading tests either go through read_all, which
// writes the bytes, opens them and collects lines up to a negative result, or open a stream
// themselves to choose its buffer size.
class Streams : public ::testing::Test {
protected:
    void SetUp() override {
        message_buffer[0] = '\0';
        bell_pending = 0;
        file_line_count = 0;
        file_char_count = 0;
    }
    void TearDown() override { close_all_streams(); }

    struct ReadResult {
        std::vector<std::string> lines;
        std::vector<int> results;
    };

    // The text is kept for the failing read too, so lines and results have the same length and the
    // last text is the one returned with -1. max counts the terminating NUL.
    ReadResult read_all(const std::string& bytes, int max = 512) {
        std::string path = dir.write("in.txt", bytes);
        Stream* s = stream_open(path.c_str(), stream_flag_read, nullptr, 512);
        EXPECT_NE(s, nullptr);
        ReadResult r;
        std::vector<char> line(static_cast<std::size_t>(max));
        // Ten reads bound the loop if no negative result ever came, so an input has to reach its
        // end within ten reads.
        for (int i = 0; i < 10; ++i) {
            int result = stream_read_line(s, line.data(), max);
            r.results.push_back(result);
            r.lines.emplace_back(line.data());
            if (result < 0) break;
        }
        stream_close(s);
        return r;
    }

    test::TempDir dir;
};

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // the texts, the last one read with -1
    int line_count;
    const char* message;
};

// Traced for "a\nb": the first read returns 0 with "a", the second runs into the end of the file
// and returns -1, yet still delivers "b". Only one line end was met, so the count is 1 and the
// message reports the incomplete line.
TEST_F(Streams, ReadLineFollowsTheLineEndRules) {
    const LineCase cases[] = {
        {"LF and CR LF", std::string("a\r\nb\n"), {"a", "b", ""}, 2, ""},
        {"lone CR is text", std::string("a\rb\n"), {"a\rb", ""}, 1, ""},
        {"CR CR LF keeps one CR", std::string("\r\r\n"), {"\r", ""}, 1, ""},
        {"NUL ends a line", std::string("ab\0cd\n", 6), {"ab", "cd", ""}, 2, ""},
        {"CR at end of file", std::string("x\r"), {"x\r"}, 0, " [Incomplete last line]"},
        {"incomplete last line", std::string("a\nb"), {"a", "b"}, 1, " [Incomplete last line]"},
        {"empty file", std::string(""), {""}, 0, ""},
    };
    for (const LineCase& c : cases) {
        // All cases run in one test body, so each needs its own start from zero counts and an
        // empty message.
        SetUp();
        ReadResult r = read_all(c.bytes);
        EXPECT_EQ(r.lines, c.lines) << c.name;
        EXPECT_EQ(r.results.back(), -1) << c.name;
        EXPECT_EQ(file_line_count, c.line_count) << c.name;
        EXPECT_STREQ(message_buffer, c.message) << c.name;
    }
}

TEST_F(Streams, ReadLineCanDropNulBytes) {
    // The length 13 is needed because a string built from the bare literal would stop at the first
    // NUL. In the first line a NUL stands between CR and LF, so the CR is kept as text; the second
    // line is nothing but NULs and reads as empty.
    std::string path = dir.write("nul.txt", std::string("a\0b\r\0\n\0\0\nab\0c", 13));
    Stream* s = stream_open(path.c_str(), stream_flag_read, nullptr, 16);
    char line[4];
    EXPECT_EQ(stream_read_line(s, line, 4, NulByte::dropped), 0);
    EXPECT_EQ(std::string(line), "ab\r");
    EXPECT_EQ(s->flags & stream_flag_nul_dropped, unsigned(stream_flag_nul_dropped));
    EXPECT_EQ(stream_read_line(s, line, 4, NulByte::dropped), 0);
    EXPECT_EQ(std::string(line), "");
    // A dropped NUL takes no room: three characters fit a limit of 4.
    EXPECT_EQ(stream_read_line(s, line, 4, NulByte::dropped), -1);
    EXPECT_EQ(std::string(line), "abc");
    EXPECT_STREQ(message_buffer, " [Incomplete last line]");
    EXPECT_EQ(file_line_count, 2);
    stream_close(s);
}

TEST_F(Streams, CountsCharactersAndLines) {
    ReadResult r = read_all("a\r\nb\n");
    EXPECT_EQ(file_line_count, 2);
    // The count covers line ends as well, even the CR that the returned text loses: a, CR, LF, b,
    // LF make 5.
    EXPECT_EQ(file_char_count, 5);
}

TEST_F(Streams, TooLongLineStopsTheRead) {
    // A limit of 4 leaves room for three characters and the terminating NUL, so "abc" just fits
    // and "abcd" does not.
    ReadResult r = read_all("abc\n", 4);
    EXPECT_EQ(r.lines[0], "abc");
    EXPECT_EQ(r.results[0], 0);
    SetUp();
    r = read_all("abcd\nef\n", 4);
    // The result is the same -1 as at the end of a file; only the message and the bell tell the
    // two apart. read_all stops here, so "ef" is not read.
    EXPECT_EQ(r.results[0], -1);
    EXPECT_EQ(r.lines[0], "abc");
    EXPECT_STREQ(message_buffer, " [Line too long]");
    EXPECT_EQ(bell_pending, 1);
}

TEST_F(Streams, EndOfFileStaysEndOfFile) {
    std::string path = dir.write("empty", "");
    Stream* s = stream_open(path.c_str(), stream_flag_read, nullptr, 16);
    char line[16];
    EXPECT_EQ(stream_read_line(s, line, 16), -1);
    // Reading on after the end must give the same answer again, and without the incomplete-line
    // message, since no character was pending.
    EXPECT_EQ(stream_read_line(s, line, 16), -1);
    EXPECT_EQ(stream_getc(s), -1);
    EXPECT_STREQ(message_buffer, "");
    stream_close(s);
}

TEST_F(Streams, SmallBuffersRefillAcrossLines) {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + "\r\n";
    std::string path = dir.write("many", text);
    Stream* s = stream_open(path.c_str(), stream_flag_read, nullptr, 7);
    char line[64];
    int n = 0;
    while (stream_read_line(s, line, 64) == 0) EXPECT_EQ(std::string(line), "line " + std::to_string(n++));
    EXPECT_EQ(n, 50);
    EXPECT_EQ(file_char_count, static_cast<int>(text.size()));
    stream_close(s);
}

TEST_F(Streams, WriteCreateAndAppend) {
    std::string path = dir.file("out.txt");
    // The text has 7 bytes and the buffer 4, so it cannot go out in one piece; closing has to
    // write the rest.
    Stream* s = stream_open(path.c_str(), stream_flag_write, nullptr, 4);
    ASSERT_NE(s, nullptr);
    stream_printf(s, "%s=%d\n", "abc", 42);
    stream_close(s);
    EXPECT_EQ(dir.read("out.txt"), "abc=42\n");
    s = stream_open(path.c_str(), stream_flag_append, nullptr, 512);
    stream_write("tail", 4, s);
    stream_close(s);
    EXPECT_EQ(dir.read("out.txt"), "abc=42\ntail");
    // Appending to a file that does not exist creates it.
    std::string fresh = dir.file("fresh.txt");
    s = stream_open(fresh.c_str(), stream_flag_append, nullptr, 512);
    ASSERT_NE(s, nullptr);
    stream_write("x", 1, s);
    stream_close(s);
    EXPECT_EQ(dir.read("fresh.txt"), "x");
}

TEST_F(Streams, OpenFailsSilently) {
    // A file that cannot be opened gives null with no unwind and no message, unlike a full stream
    // table, which raises a complaint.
    EXPECT_EQ(stream_open(dir.file("missing").c_str(), stream_flag_read, nullptr, 16), nullptr);
    EXPECT_EQ(stream_open((dir.path() + "/no/such/dir/x").c_str(), stream_flag_write, nullptr, 16), nullptr);
    EXPECT_STREQ(message_buffer, "");
}

TEST_F(Streams, StringStreamDropsWhatDoesNotFit) {
    unsigned char room[10];
    Stream s;
    // No file stands behind this stream: it writes straight into room, and count is the space
    // left. After ten characters there is nowhere to flush to, so further ones are refused with -1
    // and the ten stay intact.
    s.handle = -1;
    s.flags = stream_flag_write | stream_flag_string;
    s.size = s.count = 10;
    s.ptr = s.base = room;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(stream_putc('a' + i, &s), 'a' + i);
    EXPECT_EQ(stream_putc('z', &s), -1);
    EXPECT_EQ(stream_putc('z', &s), -1);
    // The explicit length is needed because room has no terminating NUL.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(room), 10), "abcdefghij");
}

TEST_F(Streams, TableHoldsTwentyAndComplainsAfter) {
    std::string path = dir.write("f", "x");
    std::vector<Stream*> open;
    // This relies on an empty table at the start; a stream left open by an earlier test would make
    // one of these opens fail.
    for (int i = 0; i < stream_table_size; ++i) {
        Stream* s = stream_open(path.c_str(), stream_flag_read, nullptr, 8);
        ASSERT_NE(s, nullptr);
        open.push_back(s);
    }
    int code = 0;
    try {
        stream_open(path.c_str(), stream_flag_read, nullptr, 8);
    } catch (const Unwind& u) {
        code = u.code;
    }
    EXPECT_EQ(code, unwind_complaint);
    EXPECT_STREQ(message_buffer, "[Too many open files!]");
    close_all_streams();
    // Zero flags mark a free slot, so this shows that every slot can be used again.
    for (Stream& slot : stream_table) EXPECT_EQ(slot.flags, 0u);
}

TEST_F(Streams, CloseAllLeavesTheTerminalStream) {
    if constexpr (pc_build) GTEST_SKIP() << "wenx-pc writes no screen output through a stream";
    unsigned char buffer[512];
    // The test points terminal_stream at a slot of its own, so the former value must be put back
    // at the end for later tests.
    Stream* saved = terminal_stream;
    open_terminal_output(buffer);
    std::string path = dir.write("f", "x");
    Stream* file = stream_open(path.c_str(), stream_flag_read, nullptr, 8);
    ASSERT_NE(file, nullptr);
    close_all_streams();
    EXPECT_EQ(file->flags, 0u);
    EXPECT_NE(terminal_stream->flags, 0u);
    EXPECT_EQ(output_check_interval, 512);
    terminal_put_string("hello");
    flush_terminal();
    EXPECT_EQ(test::console().take_output(), "hello");
    // A console that reports no bytes written (the firmware's) is no error
    // for the terminal stream.
    test::console().report_nothing_written = true;
    // 600 characters exceed the 512-byte buffer, so output is written before the explicit flush as
    // well as by it.
    terminal_put_string(std::string(600, 'x').c_str());
    EXPECT_NO_THROW(flush_terminal());
    EXPECT_EQ(test::console().take_output(), std::string(600, 'x'));
    test::console().report_nothing_written = false;
    // Free the slot without closing handle 1, which stays the terminal's.
    checked_free(terminal_stream->name);
    *terminal_stream = Stream{};
    terminal_stream = saved;
    output_check_interval = 1;
}

TEST_F(Streams, ShortWriteRaisesTheIoError) {
    // On Linux /dev/full opens normally but fails each write with ENOSPC, which is error 28. Eight
    // bytes against a buffer of 4 make the failure come up inside stream_write.
    Stream* s = stream_open("/dev/full", stream_flag_write, nullptr, 4);
    ASSERT_NE(s, nullptr);
    int code = 0;
    try {
        stream_write("abcdefgh", 8, s);
    } catch (const Unwind& u) {
        code = u.code;
    }
    EXPECT_EQ(code, unwind_error);
    // rfind with position 0 tests for a prefix; the handle number after it varies from run to run.
    EXPECT_EQ(std::string(message_buffer).rfind("[I/O error(28); file = /dev/full, fd = ", 0), 0u)
        << message_buffer;
    EXPECT_TRUE(s->flags & stream_flag_error);
    // Once failed, the stream refuses further writes without raising again,
    // and closing it frees the slot.
    EXPECT_EQ(stream_putc('x', s), -1);
    close_all_streams();
    EXPECT_EQ(s->flags, 0u);
}

TEST_F(Streams, FailedFlushStillFreesTheSlot) {
    Stream* s = stream_open("/dev/full", stream_flag_write, nullptr, 64);
    ASSERT_NE(s, nullptr);
    // Three bytes fit the 64-byte buffer, so this call succeeds and the error first appears when
    // closing flushes them.
    stream_write("abc", 3, s);
    close_all_streams();  // the flush fails inside; the catcher must go on
    EXPECT_EQ(s->flags, 0u);
}

}  // namespace
}  // namespace wenx
