// Tags: the lookup in small and large tag files (every tag of a file found,
// the binary search's threshold, prefixes taken by the scan, a last line
// longer than half the file, a last line without a line end), the split of a
// candidate line and its failures, and find-tag and find-tag-at-point
// visiting the definition.
#include "files/buffer_files.h"
#include "search/tags.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "edit/char_class.h"
#include "files/paths.h"
#include "store/buffer.h"
#include "store/text.h"
#include "support/search_fixture.h"
#include "support/temp_dir.h"

namespace wenx {
namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string tag, file, pattern;
};

// A tag-file line.
std::string tag_line(const Entry& e) {
    return e.tag + "\t" + e.file + "\t/" + e.pattern + "/\n";
}

class Tags : public test::SearchTest {
  protected:
    void SetUp() override {
        SearchTest::SetUp();
        saved_cwd = fs::current_path();
        test::enter_directory(dir.path());
        copy_string_n(tag_file, "tags", static_cast<int>(path_storage_size) - 1);
    }
    void TearDown() override {
        fs::current_path(saved_cwd);
        get_cwd();
        copy_string_n(tag_file, "tags", static_cast<int>(path_storage_size) - 1);
        SearchTest::TearDown();
    }

    // "file|pattern" of a lookup, or "!" and the message when it fails (with
    // "!!" for a complaint).
    std::string lookup(const std::string& tag, const char* file = "tags") {
        char pattern[tag_pattern_size];
        char name[path_storage_size];
        message_buffer[0] = '\0';
        int found = 0;
        int code = test::unwind_code([&] { found = lookup_tag(pattern, name, tag.c_str(), file); });
        if (code) return "!!" + test::message_text();
        if (!found) return "!" + test::message_text();
        return std::string(name) + "|" + pattern;
    }

    test::TempDir dir;
    fs::path saved_cwd;
};

// Sorted entries t000, t001, ... with files and patterns of their own.
std::vector<Entry> numbered(int n) {
    std::vector<Entry> out;
    for (int i = 0; i < n; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "t%04d", i);
        out.push_back({tag, std::string(tag) + ".c", "^int " + std::string(tag) + "("});
    }
    return out;
}

TEST_F(Tags, EveryTagOfAFileIsFound) {
    for (int n : {1, 5, 30, 200, 2000}) {
        std::vector<Entry> entries = numbered(n);
        std::string text;
        for (const Entry& e : entries) text += tag_line(e);
        dir.write("tags", text);
        for (const Entry& e : entries)
            ASSERT_EQ(lookup(e.tag), e.file + "|" + e.pattern) << n << " entries, " << e.tag;
        // Between two tags, before the first and after the last.
        EXPECT_EQ(lookup("t00005x"), "!Can't find tag \"t00005x\".") << n;
        EXPECT_EQ(lookup("a"), "!Can't find tag \"a\".") << n;
        EXPECT_EQ(lookup("u"), "!Can't find tag \"u\".") << n;
    }
}

TEST_F(Tags, TheBinarySearchStartsAt512Bytes) {
    // The first line sorts last: a scan from the start stops at it, while the
    // binary search's first probe (at byte 256) lands on the line for "t".
    std::string first = "zz\tz.c\t/" + std::string(247, 'z') + "/\n";
    ASSERT_EQ(first.size(), 257u);
    std::string target = "t\tt.c\t/t/\n";
    for (int size : {511, 512}) {
        std::string rest = "u\tu.c\t/" + std::string(size - 257 - 10 - 9, 'u') + "/\n";
        std::string text = first + target + rest;
        ASSERT_EQ(text.size(), static_cast<std::size_t>(size));
        dir.write("tags", text);
        EXPECT_EQ(lookup("t"), size == 512 ? "t.c|t" : "!Can't find tag \"t\".") << size;
    }
}

TEST_F(Tags, TheScanTakesATagThatOnlyBeginsWithTheOneSought) {
    dir.write("tags", "fo\tfo.c\t/fo/\nfoo\tfoo.c\t/foo/\nfoobar\tfoobar.c\t/foobar/\n");
    EXPECT_EQ(lookup("foo"), "foo.c|foo");
    dir.write("tags", "fo\tfo.c\t/fo/\nfoobar\tfoobar.c\t/foobar/\n");
    EXPECT_EQ(lookup("foo"), "foobar.c|foobar");
    // The first line of a file is examined like any other.
    EXPECT_EQ(lookup("fo"), "fo.c|fo");
}

TEST_F(Tags, TheLinesOfTheFormat) {
    struct Case {
        const char* line;
        const char* found;
    };
    const Case cases[] = {
        {"main\tmain.c\t?^int main?\n", "main.c|^int main"},
        {"main\t\tmain.c\t\t/^int main(/;\"\tf\n", "main.c|^int main("},
        {"main\tmain.c\t/^main$/\r\n", "main.c|^main$"},
        // The tag's field may run on past the tag.
        {"main_x\tm.c\t/x/\n", "m.c|x"},
        // A blank ends the tag for the exact test, not for the pattern.
        {"main y\tm.c\t/y/\n", "m.c|y"},
        {"main\tmain.c\tno pattern here\n", "!!I thought I saw it!"},
        {"main\n", "!!I thought I saw it!"},
    };
    for (const Case& c : cases) {
        dir.write("tags", c.line);
        EXPECT_EQ(lookup("main"), c.found) << c.line;
    }
}

TEST_F(Tags, FieldsAndTagsThatDoNotFitAreRefused) {
    dir.write("tags",
              "a\ta.c\t/" + std::string(99, 'p') + "/\nb\tb.c\t/" + std::string(100, 'p') + "/\n");
    EXPECT_EQ(lookup("a"), "a.c|" + std::string(99, 'p'));
    EXPECT_EQ(lookup("b"), "!![line too long]");
    EXPECT_EQ(lookup(std::string(128, 'a')), "!![Tag too long]");
    // The message line cuts the message; the lookup itself runs.
    EXPECT_EQ(lookup(std::string(127, 'a')).rfind("!Can't find tag \"aaaa", 0), 0u);
}

TEST_F(Tags, ALastLineLongerThanHalfTheFileHidesNothing) {
    // A probe in the last line narrows the range instead of ending the
    // lookup, so the tags before it are found.
    const std::string long_name(490, 'c');
    std::string text = "a\ta.c\t/a/\nb\tb.c\t/b/\nc\t" + long_name + "\t/c/\n";
    dir.write("tags", text);
    ASSERT_GE(text.size(), 512u);
    EXPECT_EQ(lookup("a"), "a.c|a");
    EXPECT_EQ(lookup("b"), "b.c|b");
    EXPECT_EQ(lookup("c"), long_name + "|c");
    // And a last line without a line end.
    text.pop_back();
    dir.write("tags", text);
    EXPECT_EQ(lookup("c"), long_name + "|c");
    EXPECT_EQ(lookup("a"), "a.c|a");
    dir.write("tags", "a\ta.c\t/a/\nb\tb.c\t/b/");
    EXPECT_EQ(lookup("b"), "b.c|b");
    EXPECT_EQ(test::message_text(), "") << "nothing about the tag file's last line";
}

TEST_F(Tags, ATagFileThatCannotBeRead) {
    EXPECT_EQ(lookup("x"), "!Couldn't open \"tags\".");
    fs::create_directory(dir.file("tags"));
    EXPECT_EQ(lookup("x"), "!Couldn't open \"tags\".");
    fs::remove(dir.file("tags"));
    ASSERT_EQ(mkfifo(dir.file("tags").c_str(), 0600), 0);
    EXPECT_EQ(lookup("x"), "!Couldn't open \"tags\".") << "a FIFO is not waited on";
}

// --- find-tag and find-tag-at-point.

class FindTag : public Tags {
  protected:
    void SetUp() override {
        Tags::SetUp();
        dir.write("defs.c", "int get_line(void)\r\n{\r\n}\r\nint get(void);\r\nint line;\r\n");
        dir.write("tags",
                  "get\tdefs.c\t/^int get(/\nget_line\tdefs.c\t/^int get_line(/\n"
                  "gone\tdefs.c\t/^int gone(/\nline\tdefs.c\t/^int line;$/\n"
                  "missing\tnofile.c\t/^x/\n");
        set_text("one\ntwo th|ree");
        origin = current_buffer;
    }
    std::string point() const {
        return std::string(current_buffer->name) + " " + std::to_string(current_line_number()) +
               ":" + std::to_string(current_buffer->char_index);
    }
    static std::string expanded(const char* name) {
        char out[path_storage_size];
        expand_file_name(name, out);
        return out;
    }
    Buffer* origin = nullptr;
};

TEST_F(FindTag, VisitsTheDefinitionAndPushesThePoint) {
    EXPECT_EQ(command("find-tag", "get_line\r"), 0);
    EXPECT_EQ(point(), "defs.c 1:13") << "a forward search ends at the match's end";
    EXPECT_EQ(previous_buffer, origin);
    switch_to_buffer(origin);
    EXPECT_EQ(ring(), std::vector<std::string>{"1:6"});
    // In a buffer that has the file already, the backward search comes first.
    Buffer* defs = find_buffer_by_name("defs.c");
    ASSERT_NE(defs, nullptr);
    switch_to_buffer(defs);
    go_to_buffer_end();
    EXPECT_EQ(command("find-tag", "get\r"), 0);
    EXPECT_EQ(point(), "defs.c 4:0") << "a backward search ends at the match's start";
}

TEST_F(FindTag, WhatIsNotFound) {
    EXPECT_EQ(command("find-tag", "xyz\r"), 0);
    EXPECT_EQ(test::message_text(), "Can't find tag \"xyz\".");
    EXPECT_EQ(current_buffer, origin);
    EXPECT_EQ(text(), "one\ntwo th|ree");
    EXPECT_TRUE(ring().empty());
    // The file holds no definition any more: it is shown all the same.
    EXPECT_EQ(command("find-tag", "gone\r"), 0);
    EXPECT_EQ(test::message_text(), "Well, I found the file, but the tag is missing.");
    EXPECT_EQ(point(), "defs.c 1:0");
    switch_to_buffer(origin);
    EXPECT_EQ(command("find-tag", "\r"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[No default]");
    EXPECT_EQ(command("find-tag", std::string(128, 'g') + "\r"), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[Tag too long]");
}

TEST_F(FindTag, ANumericArgumentAsksForTheTagFile) {
    dir.write("other", "get\tdefs.c\t/^int line/\n");
    EXPECT_EQ(command("find-tag", "get\rother\r", 4), 0);
    EXPECT_EQ(point(), "defs.c 5:8");
    switch_to_buffer(origin);
    // The default is tag-file.
    EXPECT_EQ(command("find-tag", "line\r\r", 4), 0);
    EXPECT_EQ(point(), "defs.c 5:0");
    EXPECT_STREQ(tag_file, "tags");
    switch_to_buffer(origin);
    EXPECT_EQ(command("find-tag", "get\rnone\r", 4), 0);
    EXPECT_EQ(test::message_text(), "Couldn't open \"" + expanded("none") + "\".");
    EXPECT_EQ(current_buffer, origin);
}

TEST_F(FindTag, TheWordAtThePoint) {
    struct Case {
        const char* text;
        int mode;
        const char* found;  // "buffer line:index", or "!" and the complaint
    };
    const Case cases[] = {
        {"x get_l|ine y", mode_c, "defs.c 1:13"},
        {"|get_line", mode_c, "defs.c 1:13"},
        {"get_lin|e", mode_c, "defs.c 1:13"},
        {"x get_l|ine y", mode_fundamental, "defs.c 5:9"},
        {"x ge|t_line y", mode_fundamental, "defs.c 4:8"},
        {"x |get", mode_text, "defs.c 4:8"},
        {"x get| y", mode_c, "!Not a tag!"},
        {"x get|", mode_c, "!Not a tag!"},
    };
    for (const Case& c : cases) {
        // Each lookup starts with the file's buffer at its start.
        if (Buffer* defs = find_buffer_by_name("defs.c")) {
            switch_to_buffer(defs);
            go_to_buffer_start();
        }
        switch_to_buffer(origin);
        set_text(c.text);
        origin->major_mode = c.mode;
        int code = command("find-tag-at-point");
        std::string got = code ? "!" + test::message_text() : point();
        EXPECT_EQ(got, c.found) << c.text;
    }
}

}  // namespace
}  // namespace wenx
