// Saving, appending, writing regions, backups, macro and abbreviation files,
// inserting and reading files, and the line store, with the system failing
// one call at a time: each open, read, write, rename, link, fsync and close an
// operation makes fails in turn with ENOSPC, EIO and EFBIG.  A write either
// ends in its error with nothing changed on disk (the old file byte for byte,
// no file left that was not there, the buffer still modified) or succeeds
// whole.  A read keeps what it read, says so, and leaves the buffer not read
// whole.  The store's file failing (no room for it, a full disk, unreadable,
// cut short from outside) gives the store's messages, and no save writes
// anything but the buffer's text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "command/command_table.h"
#include "command/executor.h"
#include "command/init_file.h"
#include "command/macros.h"
#include "display/message.h"
#include "edit/abbrev.h"
#include "files/buffer_files.h"
#include "files/file_io.h"
#include "files/paths.h"
#include "platform/faults.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/build.h"
#include "store/marks.h"
#include "store/memory.h"
#include "store/point.h"
#include "store/stream.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/store_check.h"
#include "support/temp_dir.h"

namespace wenx {
namespace {

namespace fs = std::filesystem;
using platform::FileCall;
using Files = std::map<std::string, std::string>;

const char* call_name(FileCall call) {
    switch (call) {
        case FileCall::open:
            return "open";
        case FileCall::read:
            return "read";
        case FileCall::write:
            return "write";
        case FileCall::rename:
            return "rename";
        case FileCall::link:
            return "link";
        case FileCall::fsync:
            return "fsync";
        case FileCall::close:
            return "close";
    }
    return "?";
}
constexpr FileCall every_call[] = {FileCall::open,   FileCall::read, FileCall::write,
                                   FileCall::rename, FileCall::link, FileCall::fsync,
                                   FileCall::close};

// The old file: long enough to be read in several reads.
std::string old_text() {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "old line " + std::to_string(100 + i) + " of the file\n";
    return text;
}
// The old file as the editor writes it back with its first line edited.
std::string edited_text() {
    std::string text = old_text();
    text.replace(0, text.find('\n'), "edited");
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
}

class FileFaults : public ::testing::Test {
  public:
    void SetUp() override {
        saved_cwd = fs::current_path();
        fs::create_directories(work());
        fs::create_directories(tmp());
        fresh();
    }
    void TearDown() override {
        platform::clear_file_faults();
        forget_macros_and_abbrevs();
        make_backup_files = 0;
        fs::current_path(saved_cwd);
        get_cwd();
        test::console().reset();
        test::reset_store();
    }

    std::string work() const { return dir.file("work"); }
    std::string tmp() const { return dir.file("tmp"); }
    std::string name_of(const std::string& relative) const {
        std::string s = "c:" + work() + "/" + relative;
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    // The editor as at start, in the work directory, its line store in tmp,
    // and the work directory holding only the old file.
    void fresh() {
        platform::clear_file_faults();
        forget_macros_and_abbrevs();
        make_backup_files = 0;
        test::start_editor();
        test::enter_directory(work());
        std::strcpy(tmp_file_pathname, tmp().c_str());
        for (const auto& e : fs::directory_iterator(work())) fs::remove_all(e.path());
        for (const auto& e : fs::directory_iterator(tmp())) fs::remove_all(e.path());
        write("a.txt", old_text());
    }
    void write(const std::string& relative, const std::string& bytes) const {
        std::ofstream(work() + "/" + relative, std::ios::binary) << bytes;
    }
    // Every file of the work and tmp directories with its bytes.
    Files files() const {
        Files all;
        for (const std::string& top : {work(), tmp()})
            for (const auto& e : fs::recursive_directory_iterator(top)) {
                if (!e.is_regular_file()) continue;
                std::ifstream in(e.path(), std::ios::binary);
                all[e.path().string().substr(dir.path().size() + 1)] =
                    std::string(std::istreambuf_iterator<char>(in), {});
            }
        return all;
    }

    // Visits the file in the current buffer, as visit-file does.
    void visit(const std::string& relative) {
        Buffer* b = current_buffer;
        clear_buffer_text(b);
        std::string name = name_of(relative);
        set_buffer_file_name(b, name.data());
        read_file(b->file_name, 0);
    }
    // Edits the point line in the working line.
    static void edit_point_line(const char* text) {
        std::strcpy(line_buffer, text);
        mark_modified();
    }
    // Runs a command with its answers typed; the unwind code.
    static int command(const char* name, const std::string& answers = "") {
        test::console().type(answers);
        int code = test::unwind_code([&] { execute_command(find_command_by_name(name)); });
        test::console().reset();
        return code;
    }

    static void forget_macros_and_abbrevs() {
        while (kbd_macro.next) delete_macro_record(kbd_macro.next);
        test::clear_abbrev_tables();
    }

    test::TempDir dir;
    fs::path saved_cwd;
};

// ---------------------------------------------------------------------------
// Writing under faults.

// A write of some text over one target file.
struct Writer {
    const char* what;
    // Sets the buffer and the other files up; no fault is armed yet.
    void (*prepare)(FileFaults&);
    // The operation, with its answers; its unwind code.
    int (*act)(FileFaults&);
    const char* target;  // the file the operation writes, in work/
    // What a whole write leaves in the target.
    std::string (*written)();
    // The other files a whole write changes: a second link, a backup (whose
    // failures are ignored, so that it may be missing).
    Files (*also)();
};

class FileWriteFaults : public FileFaults, public ::testing::WithParamInterface<Writer> {};

std::string region_text() {
    return "old line 101 of the file\r\nold line 1";
}

const Writer writers[] = {
    {"save-file",
     [](FileFaults& f) {
         f.visit("a.txt");
         f.edit_point_line("edited");
     },
     [](FileFaults&) { return FileFaults::command("save-file"); }, "a.txt", edited_text,
     [] { return Files{}; }},
    {"save-file with backups",
     [](FileFaults& f) {
         make_backup_files = 1;
         f.visit("a.txt");
         f.edit_point_line("edited");
     },
     [](FileFaults&) { return FileFaults::command("save-file"); }, "a.txt", edited_text,
     [] {
         return Files{{"work/a.bak", old_text()}};
     }},
    {"save-file of a file with two links",
     [](FileFaults& f) {
         fs::create_hard_link(f.work() + "/a.txt", f.work() + "/same.txt");
         f.visit("a.txt");
         f.edit_point_line("edited");
     },
     [](FileFaults&) { return FileFaults::command("save-file"); }, "a.txt", edited_text,
     [] {
         return Files{{"work/same.txt", edited_text()}};
     }},
    {"save-file of a file with two links, with backups",
     [](FileFaults& f) {
         make_backup_files = 1;
         fs::create_hard_link(f.work() + "/a.txt", f.work() + "/same.txt");
         f.visit("a.txt");
         f.edit_point_line("edited");
     },
     [](FileFaults&) { return FileFaults::command("save-file"); }, "a.txt", edited_text,
     [] {
         return Files{{"work/same.txt", edited_text()}, {"work/a.bak", old_text()}};
     }},
    {"write-file to a new name",
     [](FileFaults& f) {
         f.visit("a.txt");
         f.edit_point_line("edited");
     },
     [](FileFaults&) { return FileFaults::command("write-file", "new.txt\r"); }, "new.txt",
     edited_text, [] { return Files{}; }},
    {"write-region over another file",
     [](FileFaults& f) {
         f.write("other.txt", "other\n");
         f.visit("a.txt");
         set_point(test::nth_line(current_buffer, 1), 0);
         push_mark_at_point();
         set_point(test::nth_line(current_buffer, 2), 10);
     },
     [](FileFaults&) { return FileFaults::command("write-region", "other.txt\ry\r"); }, "other.txt",
     region_text, [] { return Files{}; }},
    {"write-region to a new file",
     [](FileFaults& f) {
         f.visit("a.txt");
         set_point(test::nth_line(current_buffer, 1), 0);
         push_mark_at_point();
         set_point(test::nth_line(current_buffer, 2), 10);
     },
     [](FileFaults&) { return FileFaults::command("write-region", "r.txt\r"); }, "r.txt",
     region_text, [] { return Files{}; }},
    {"append-region to a file",
     [](FileFaults& f) {
         f.write("log", "log\n");
         f.visit("a.txt");
         set_point(test::nth_line(current_buffer, 1), 0);
         push_mark_at_point();
         set_point(test::nth_line(current_buffer, 2), 10);
     },
     [](FileFaults&) { return FileFaults::command("append-region", "log\r"); }, "log",
     [] { return "log\n" + region_text(); }, [] { return Files{}; }},
    {"append-region to a new file",
     [](FileFaults& f) {
         f.visit("a.txt");
         set_point(test::nth_line(current_buffer, 1), 0);
         push_mark_at_point();
         set_point(test::nth_line(current_buffer, 2), 10);
     },
     [](FileFaults&) { return FileFaults::command("append-region", "new-log\r"); }, "new-log",
     region_text, [] { return Files{}; }},
    {"write-macros-to-file over a macro file",
     [](FileFaults& f) {
         f.write("m.wm", "define-macro old x\n");
         ASSERT_EQ(test::run_init_line("define-macro m abc"), 0);
         find_macro("m")->flags |= macro_unsaved;
     },
     [](FileFaults&) { return FileFaults::command("write-macros-to-file", "m.wm\r"); }, "m.wm",
     [] { return std::string("define-macro m abc\n"); }, [] { return Files{}; }},
    {"write-word-abbrev-file over an abbreviation file",
     [](FileFaults& f) {
         f.write("ab.txt", "old\n");
         define_abbrev(4, "wx", "wenx");
     },
     [](FileFaults&) { return FileFaults::command("write-word-abbrev-file", "ab.txt\r"); },
     "ab.txt",
     [] {
         return std::string(
             "------Fundamental Mode abbrevs------\n"
             "------Text Mode abbrevs------\n"
             "------C Mode abbrevs------\n"
             "------Lisp Mode abbrevs------\n"
             "------Global abbrevs------\n"
             "wx:wenx\n");
     },
     [] { return Files{}; }},
};

// Whether the message is one a failed write of the target gives: the file
// cannot be created, the I/O error with the error number, or the new file
// cannot be given the target's name.
bool is_failure_message(const std::string& message, const std::string& name,
                        const std::string& target, int error) {
    const std::string full = "\"" + name + "\".";
    if (message == "Couldn't create " + full || message == "Couldn't write " + full) return true;
    const std::string io =
        "[I/O error(" + std::to_string(error) + "); file = " + target + ", fd = ";
    return message.rfind(io, 0) == 0 && message.back() == ']';
}

TEST_P(FileWriteFaults, EveryFailingCallLeavesTheOldFileOrAWholeWrite) {
    const Writer& w = GetParam();
    // How many calls of each kind the operation makes when nothing fails.
    w.prepare(*this);
    int counters[std::size(every_call)];
    for (std::size_t k = 0; k < std::size(every_call); ++k)
        counters[k] = platform::inject_file_fault({every_call[k], 0, 0, false, ""});
    ASSERT_EQ(w.act(*this), 0) << w.what << ": " << test::message_text();
    int calls[std::size(every_call)];
    for (std::size_t k = 0; k < std::size(every_call); ++k)
        calls[k] = platform::file_fault_seen(counters[k]);
    const std::string target = std::string("work/") + w.target;
    ASSERT_EQ(files()[target], w.written()) << w.what;

    for (std::size_t k = 0; k < std::size(every_call); ++k) {
        for (int n = 1; n <= calls[k]; ++n) {
            for (int error : {ENOSPC, EIO, EFBIG}) {
                const std::string which = std::string(w.what) + ": " + call_name(every_call[k]) +
                                          " " + std::to_string(n) + " fails with " +
                                          std::to_string(error);
                fresh();
                w.prepare(*this);
                const Files before = files();
                const int modified = current_buffer->modified;
                platform::inject_file_fault({every_call[k], n, error, false, ""});
                int code = w.act(*this);
                platform::clear_file_faults();
                const std::string message = test::message_text();
                if (code != 0) {
                    // A backup made stays made; it holds the old bytes.
                    Files after = files();
                    for (const auto& [name, bytes] : w.also())
                        if (name.find(".bak") != std::string::npos && after.count(name) &&
                            !before.count(name)) {
                            EXPECT_EQ(after[name], bytes) << which;
                            after.erase(name);
                        }
                    EXPECT_EQ(after, before) << which << ": " << message;
                    EXPECT_EQ(current_buffer->modified, modified) << which;
                    EXPECT_TRUE(is_failure_message(message, name_of(w.target), w.target, error))
                        << which << ": " << message;
                } else {
                    Files after = files();
                    EXPECT_EQ(after[target], w.written()) << which << ": " << message;
                    Files expected = before;
                    expected[target] = w.written();
                    for (const auto& [name, bytes] : w.also()) {
                        // A backup's failures are ignored: it may be missing.
                        if (name.find(".bak") != std::string::npos && !after.count(name)) continue;
                        expected[name] = bytes;
                    }
                    EXPECT_EQ(after, expected) << which << ": " << message;
                }
                EXPECT_STORE_SOUND() << which;
                for (const Stream& s : stream_table) EXPECT_EQ(s.flags, 0u) << which;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, FileWriteFaults, ::testing::ValuesIn(writers),
                         [](const ::testing::TestParamInfo<Writer>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// ---------------------------------------------------------------------------
// Reading under faults.

// Visiting and inserting the old file with each open and read failing: what
// was read stays, the terminal shows the read error and so does the message
// line after the counts; a visited buffer is not read whole, so a save asks
// before it writes over the file.
TEST_F(FileFaults, AReadThatFailsKeepsWhatWasReadAndASaveAsks) {
    const std::vector<std::string> old_lines = [] {
        std::vector<std::string> lines;
        std::string text = old_text();
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos;
             at = end + 1)
            lines.push_back(text.substr(at, end - at));
        lines.push_back("");
        return lines;
    }();
    // The reads a visit makes: the file's blocks and the end of the file.
    int reads = platform::inject_file_fault({FileCall::read, 0, 0, false, ""});
    visit("a.txt");
    const int calls = platform::file_fault_seen(reads);
    ASSERT_GE(calls, 3);
    ASSERT_EQ(test::buffer_texts(current_buffer), old_lines);

    struct Case {
        FileCall call;
        int nth;
    };
    std::vector<Case> cases = {{FileCall::open, 1}};
    for (int n = 1; n <= calls; ++n) cases.push_back({FileCall::read, n});
    for (bool insert : {false, true}) {
        for (const Case& c : cases) {
            for (int error : {EIO, ENOSPC, EFBIG}) {
                const std::string which = std::string(insert ? "insert " : "visit ") +
                                          call_name(c.call) + " " + std::to_string(c.nth) +
                                          " fails with " + std::to_string(error);
                fresh();
                Buffer* b = current_buffer;
                if (insert) b = test::make_buffer("text", {"hello world"});
                set_point(b->first_line, 5);
                test::console().take_output();
                platform::inject_file_fault({c.call, c.nth, error, false, ""});
                if (insert)
                    read_file(name_of("a.txt").c_str(), 1);
                else
                    visit("a.txt");
                platform::clear_file_faults();
                flush_terminal();
                const std::string message = test::message_text();
                const std::vector<std::string> lines = test::buffer_texts(b);
                if (c.call == FileCall::open) {
                    EXPECT_EQ(message, "Couldn't open \"" + name_of("a.txt") + "\".") << which;
                    EXPECT_EQ(lines, insert ? std::vector<std::string>{"hello world"}
                                            : std::vector<std::string>{""})
                        << which;
                    EXPECT_EQ(b->modified, 0) << which;
                } else {
                    const std::string read_error = "[Read error " + std::to_string(error) + "]";
                    // (wenx-pc shows it through its video BIOS.)
                    if (!pc_build) {
                        EXPECT_NE(test::console().output().find(read_error), std::string::npos)
                            << which << ": shown on the terminal";
                    }
                    EXPECT_EQ(message.substr(message.size() - read_error.size() - 1),
                              " " + read_error)
                        << which << ": and kept on the message line: " << message;
                    // What was read is the file's first lines, the last one
                    // perhaps cut.
                    std::size_t got = lines.size();
                    ASSERT_GE(got, 1u) << which;
                    if (!insert) {
                        for (std::size_t i = 0; i + 1 < got; ++i)
                            EXPECT_EQ(lines[i], old_lines[i]) << which;
                        EXPECT_EQ(old_lines[got - 1].rfind(lines[got - 1], 0), 0u) << which;
                    }
                    EXPECT_EQ(b->modified, insert && c.nth > 1 ? 1 : 0) << which;
                }
                EXPECT_STORE_SOUND() << which;
                for (const Stream& s : stream_table) EXPECT_EQ(s.flags, 0u) << which;
                if (insert) continue;
                EXPECT_EQ(b->not_read_whole, 1) << which;
                // The save asks; refused, it writes nothing.
                edit_point_line("edited");
                EXPECT_EQ(command("save-file", "n\r"), unwind_complaint) << which;
                EXPECT_EQ(test::message_text(), "\"a.txt\" was not read whole; write it anyway? n")
                    << which;
                EXPECT_EQ(files(), (Files{{"work/a.txt", old_text()}})) << which;
                EXPECT_EQ(b->modified, 1) << which;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The line store under faults of its temporary file.

// A file of 240 blocks of text: reading it makes the store create its file
// and send most of the text there.
std::string big_text() {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "line " + std::to_string(1000 + i) + " " + std::string(390, 'a' + i % 26) + "\n";
    return text;
}

struct StoreCase {
    const char* what;
    bool linked;  // the file has a second link: a save writes it in place
    // Armed before the file is read, and after it has been read whole.
    void (*before_read)(FileFaults&);
    void (*after_read)(FileFaults&);
    const char* read_message;  // what the visit ends with ("" for no failure)
    const char* save_message;
};

void fail_tmp(FileFaults& f, FileCall call, int nth, int error) {
    platform::inject_file_fault({call, nth, error, true, f.tmp()});
}

// Cuts the store's file to nothing, as something outside the editor might,
// and stores more text, so that the store writes blocks past the cut and the
// file has zeros where the lost blocks were.
void cut_tmp_file(FileFaults&) {
    ASSERT_EQ(truncate(tmp_file_name, 0), 0);
    for (int i = 0; i < 200; ++i) put_line(std::string(400, 'z').c_str());
    ASSERT_GT(fs::file_size(tmp_file_name), 100u * cache_block_size);
}

const StoreCase store_cases[] = {
    {"the directory cannot take the temporary file", false,
     [](FileFaults& f) { fail_tmp(f, FileCall::open, 1, ENOSPC); }, [](FileFaults&) {},
     "Warning: cannot create tmp file!", ""},
    {"the temporary file's disk fills up", false,
     [](FileFaults& f) { fail_tmp(f, FileCall::write, 70, ENOSPC); }, [](FileFaults&) {},
     "[Tmp file WRITE error; to continue editing would be dangerous]", ""},
    {"the temporary file cannot be read", false, [](FileFaults&) {},
     [](FileFaults& f) { fail_tmp(f, FileCall::read, 1, EIO); }, "",
     "[Tmp file READ error; to continue editing would be dangerous]"},
    {"the temporary file cannot be read, the file saved in place", true, [](FileFaults&) {},
     [](FileFaults& f) { fail_tmp(f, FileCall::read, 1, EIO); }, "",
     "[Tmp file READ error; to continue editing would be dangerous]"},
    {"the temporary file cut short from outside", false, [](FileFaults&) {}, cut_tmp_file, "",
     "[Tmp file READ error; to continue editing would be dangerous]"},
    {"the temporary file cut short from outside, the file saved in place", true, [](FileFaults&) {},
     cut_tmp_file, "", "[Tmp file READ error; to continue editing would be dangerous]"},
};

class LineStoreFaults : public FileFaults, public ::testing::WithParamInterface<StoreCase> {};

// Whatever the store's file does, the store says so in its own words, what it
// holds reads back as it was stored, and no save writes anything but the
// buffer's text: a save that cannot have it fails and leaves the file as it
// was.
TEST_P(LineStoreFaults, TheStoreSaysSoAndNoFileGetsWhatItLost) {
    const StoreCase& c = GetParam();
    write("a.txt", big_text());
    if (c.linked) fs::create_hard_link(work() + "/a.txt", work() + "/same.txt");
    c.before_read(*this);
    int code = test::unwind_code([this] { visit("a.txt"); });
    Buffer* b = current_buffer;
    const std::vector<std::string> held = test::buffer_texts(b);
    if (*c.read_message) {
        EXPECT_NE(code, 0);
        EXPECT_EQ(test::message_text(), c.read_message);
        EXPECT_EQ(b->not_read_whole, 1);
    } else {
        ASSERT_EQ(code, 0) << test::message_text();
        ASSERT_NE(tmp_file_handle, -1);
        ASSERT_EQ(held.size(), 301u);
    }
    // What was read is the file's first lines, each one whole.
    std::string text = big_text();
    for (std::size_t i = 0; i + 1 < held.size(); ++i)
        ASSERT_EQ(held[i] + "\n", text.substr(i * 401, 401)) << i;
    c.after_read(*this);

    // Editing goes on at the end of the buffer; then the save.
    set_point(b->last_line, 0);
    edit_point_line("the end");
    int saved = command("save-file", "y\r");
    platform::clear_file_faults();
    if (*c.save_message) {
        EXPECT_NE(saved, 0);
        EXPECT_EQ(test::message_text(), c.save_message);
        EXPECT_EQ(b->modified, 1);
        Files expected{{"work/a.txt", big_text()}};
        if (c.linked) expected["work/same.txt"] = big_text();
        Files after = files();
        for (auto it = after.begin(); it != after.end();)
            it = it->first.rfind("tmp/", 0) == 0 ? after.erase(it) : std::next(it);
        EXPECT_EQ(after, expected) << "the file as it was, and nothing beside it";
    } else {
        // What the store holds is written, all of it.
        EXPECT_EQ(saved, 0) << test::message_text();
        EXPECT_EQ(test::message_text(), "\"a.txt\" " + std::to_string(held.size()) + " lines, " +
                                            std::to_string((held.size() - 1) * 401 + 8) +
                                            " characters.");
        std::string written = dir.read("work/a.txt");
        std::string expected;
        for (std::size_t i = 0; i + 1 < held.size(); ++i) expected += held[i] + "\r\n";
        expected += "the end\r\n";
        EXPECT_EQ(written, expected);
    }
    EXPECT_STORE_SOUND();
}

INSTANTIATE_TEST_SUITE_P(Store, LineStoreFaults, ::testing::ValuesIn(store_cases),
                         [](const ::testing::TestParamInfo<StoreCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
}  // namespace wenx
