// Buffers and the buffer list: creation, names and numbers, visiting files,
// switching, emptying, the minor-mode toggle and killing buffers shown in
// windows.
#include "command/executor.h"
#include "files/buffer_files.h"
#include "store/buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "command/numeric_arg.h"
#include "command/prompt.h"
#include "display/message.h"
#include "display/redisplay.h"
#include "display/window.h"
#include "files/compile_errors.h"
#include "platform/memory.h"
#include "store/block_cache.h"
#include "store/marks.h"
#include "store/memory.h"
#include "store/point.h"
#include "support/probes.h"
#include "support/store_check.h"
#include "support/temp_dir.h"

namespace wenx {
namespace {

using test::window_buffers;
using test::window_count;

// Drives the buffer routines through the global state they share: buffer_list, current_buffer,
// previous_buffer, the window list and line_buffer, the working copy of the current line. A test
// builds buffers and windows with the helpers, calls the routine, then checks list order, what the
// windows show and which buffer is current. Because that state outlives a test, the fixture resets
// the store on both sides. EXPECT_STORE_SOUND after a change checks the structures as a whole. The
// last tests hook commands onto the naming of a buffer, so that buffers and windows vanish in the
// middle of a call.
class Buffers : public ::testing::Test {
  protected:
    void SetUp() override { test::reset_store(); }
    void TearDown() override {
        // Refusal is lifted first, in case a test ended between turning it on and off. The numeric
        // argument is cleared too: ToggleMinorMode leaves its last one set.
        platform::refuse_allocations(0);
        clear_arg();
        test::reset_store();
    }

    // The names come in list order, so comparing the result checks position as well as membership.
    // A null name needs the substitute because a std::string cannot be built from a null pointer.
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const Buffer* b = buffer_list; b; b = b->next)
            out.emplace_back(b->name ? b->name : "(null)");
        return out;
    }
    // Windows showing the buffers, top to bottom; the first is current and
    // its buffer is the current buffer.
    static void show(const std::vector<Buffer*>& shown) {
        // The windows must exist before the switch. The list must not be empty, since its front
        // element is read.
        test::make_windows(shown);
        switch_to_buffer(shown.front());
    }
    // new_buffer appends to the list, so the order of these calls also fixes the numbers by which
    // find_buffer_by_name counts.
    static Buffer* named(const char* name) {
        Buffer* b = new_buffer();
        set_buffer_name(b, name);
        return b;
    }
};

TEST_F(Buffers, ANewBufferHasOneEmptyLine) {
    Buffer* main = test::make_buffer("Main", {"text"});
    Buffer* b = new_buffer();
    // make_buffer left Main current; making another buffer adds it at the end of the list and does
    // not select it.
    EXPECT_EQ(current_buffer, main);
    EXPECT_EQ(buffer_list->next, b);
    EXPECT_EQ(b->next, nullptr);
    ASSERT_NE(b->first_line, nullptr);
    // With a single line, the first line, the last line and the line of point are one and the same
    // object.
    EXPECT_EQ(b->first_line, b->line);
    EXPECT_EQ(b->first_line, b->last_line);
    EXPECT_EQ(b->first_line->next, nullptr);
    // An empty line still has stored text of its own; address 0 would mean that none was allotted.
    EXPECT_NE(b->first_line->address, 0u);
    EXPECT_EQ(test::stored_text(b->first_line->address), "");
    EXPECT_EQ(b->char_index, 0);
    EXPECT_EQ(b->type, buffer_file);
    EXPECT_EQ(b->major_mode, 1);
    EXPECT_EQ(b->minor_modes, 0);
    EXPECT_EQ(b->modified, 0);
    EXPECT_EQ(b->not_read, 0);
    // This compares pointers: an unnamed buffer refers to the shared default string itself, not to
    // a copy. The next line checks the text.
    EXPECT_EQ(b->name, default_buffer_name);
    EXPECT_STREQ(b->name, "Sans un nom!");
    EXPECT_EQ(b->file_name, nullptr);
    EXPECT_EQ(b->marks, nullptr);
    EXPECT_STREQ(buffer_file_display_name(b), "[No file]");
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, FoundByNameAndByNumber) {
    Buffer* main = named("Main");
    Buffer* alpha = named("alpha");
    Buffer* beta = named("beta");
    struct Case {
        const char* name;
        Buffer* found;
    };
    // Numbers are read without wrapping: past the list, however far, is no
    // buffer; below it the first.
    const Case cases[] = {
        {"Main", main},     {"alpha", alpha},      {"beta", beta},
        {"2", alpha},       {"3", beta},           {"1", main},
        {"0", main},        {"-1", main},          {"", main},
        {"-", main},        {"4", nullptr},        {"main", nullptr},
        {"2x", nullptr},    {" 2", nullptr},       {"--2", nullptr},
        {"65537", nullptr}, {"65538", nullptr},    {"4294967298", nullptr},
        {"-65535", main},   {"-4294967295", main},
    };
    // An empty string and a lone "-" count as 0 and so give the first buffer, while "2x", " 2" and
    // "--2" are not numbers throughout and find nothing. "main" fails because names are matched
    // with their case. 65538 is 65536 + 2 and 4294967298 is 2^32 + 2: cut to 16 or 32 bits, either
    // would wrongly give alpha.
    for (const Case& c : cases) EXPECT_EQ(find_buffer_by_name(c.name), c.found) << c.name;
    // Null finds nothing, unlike the empty string above.
    EXPECT_EQ(find_buffer_by_name(nullptr), nullptr);
    // A buffer actually named 2 is found by its name first.
    Buffer* two = named("2");
    // The buffer named "2" stands fourth in the list. Its name wins over alpha's position, and it
    // also answers to "4", which found nothing before it was made.
    EXPECT_EQ(find_buffer_by_name("2"), two);
    EXPECT_EQ(find_buffer_by_name("4"), two);
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, Renaming) {
    Buffer* b = named("old");
    set_buffer_name(b, "new name");
    EXPECT_EQ(find_buffer_by_name("new name"), b);
    EXPECT_EQ(find_buffer_by_name("old"), nullptr);
    // A piece of its own name.
    set_buffer_name(b, b->name + 4);
    // The argument pointed into the very name being replaced ("new name" from offset 4), so
    // set_buffer_name has to take its copy before it gives up the old text.
    EXPECT_STREQ(b->name, "name");
    // Cleared by hand, so that the 1 seen below can only come from the renaming to null.
    mode_line_dirty = 0;
    set_buffer_name(b, nullptr);
    // A null name stays null; the default name is not put back.
    EXPECT_EQ(b->name, nullptr);
    EXPECT_EQ(mode_line_dirty, 1);
    EXPECT_EQ(find_buffer_by_name("name"), nullptr);
    // A nameless buffer still counts by number.
    EXPECT_EQ(find_buffer_by_name("1"), b);
    set_buffer_name(b, "back");
    EXPECT_STREQ(b->name, "back");
}

TEST_F(Buffers, VisitingFiles) {
    Buffer* main = test::make_buffer("Main", {""});
    // This buffer takes the plain name beforehand, so the two files called foo.c in different
    // directories have to become foo.c.1 and foo.c.2.
    named("foo.c");
    // A writable array is needed, because find_file_buffer lower-cases the text in place.
    char name1[] = "C:/A/Foo.C";
    Buffer* a = find_file_buffer(nullptr, name1, 0);
    EXPECT_STREQ(name1, "c:/a/foo.c");  // the caller's text is lower-cased
    EXPECT_STREQ(a->file_name, "c:/a/foo.c");
    EXPECT_STREQ(a->name, "foo.c.1");
    // With 0 as the last argument the buffer is only made and marked as still to be read.
    EXPECT_EQ(a->not_read, 1);
    EXPECT_EQ(current_buffer, main);
    char name2[] = "c:/b/foo.c";
    Buffer* b = find_file_buffer(nullptr, name2, 0);
    EXPECT_STREQ(b->name, "foo.c.2");
    // The same file again, spelled otherwise: the same buffer.
    char again[] = "c:/A/FOO.c";
    // The lookup goes by the lower-cased name, so "c:/A/FOO.c" meets the stored "c:/a/foo.c" and
    // no second buffer is made.
    EXPECT_EQ(find_file_buffer(nullptr, again, 0), a);
    char same[] = "c:/a/foo.c";
    EXPECT_EQ(find_buffer_by_file(same), a);
    EXPECT_EQ(find_buffer_by_file(nullptr), nullptr);
    // Read now: the file is read (as the switch does) and the current buffer
    // stays.
    char now[] = "c:/a/foo.c";
    EXPECT_EQ(find_file_buffer(nullptr, now, 1), a);
    EXPECT_EQ(a->not_read, 0);
    EXPECT_EQ(current_buffer, main);
    // Four visits to two files added just two buffers.
    EXPECT_EQ(names(), (std::vector<std::string>{"Main", "foo.c", "foo.c.1", "foo.c.2"}));
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, NamingFromTheFile) {
    Buffer* b = named("x");
    // unwind_code returns the code with which the call was abandoned, or 0 when it ran to its end.
    // A buffer without a file has nothing to be named after, so the call ends in a complaint.
    EXPECT_EQ(test::unwind_code([&] { set_buffer_name_from_file(b); }), unwind_complaint);
    EXPECT_EQ(test::message_text(), "[No file name]");
    char name[] = "c:/dir/notes.txt";
    set_buffer_file_name(b, name);
    set_buffer_name_from_file(b);
    EXPECT_STREQ(b->name, "notes.txt");
    // Its own name counts as taken.
    set_buffer_name_from_file(b);
    // The second call finds "notes.txt" in use, by this same buffer, and so adds a number.
    EXPECT_STREQ(b->name, "notes.txt.1");
    set_buffer_file_name(b, nullptr);
    EXPECT_EQ(b->file_name, nullptr);
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, FileStamp) {
    test::TempDir dir;
    std::string path = dir.write("f.txt", "x\n");
    Buffer* b = test::make_buffer("b", {""});
    // set_buffer_file_name takes a writable, null-terminated string, hence the copy with its
    // terminator added by hand.
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    set_buffer_file_name(b, name.data());
    // Giving a buffer its file name does not stamp it; record_file_stamp does that as a separate
    // step.
    EXPECT_EQ(b->file_mtime, 0);
    // The temporary directory's name may hold capitals: lower-cased, it still
    // names the file on the case-insensitive file system.
    record_file_stamp(b);
    EXPECT_NE(b->file_inode, 0u);
    EXPECT_NE(b->file_mtime, 0);
    // strcpy checks no size: the new path needs 14 bytes with its terminator, and the vector is as
    // long as the temporary path plus one.
    std::strcpy(name.data(), "/no/such/file");
    set_buffer_file_name(b, name.data());
    record_file_stamp(b);
    // When the file cannot be found the stamp goes back to zero, so that nothing of the earlier
    // file's stamp remains.
    EXPECT_EQ(b->file_device, 0u);
    EXPECT_EQ(b->file_inode, 0u);
    EXPECT_EQ(b->file_mtime, 0);
}

TEST_F(Buffers, FindOrCreate) {
    Buffer* main = test::make_buffer("Main", {"a"});
    // With a null window the buffer is made but shown nowhere, and Main stays current.
    Buffer* made = find_or_create_buffer(nullptr, "notes");
    EXPECT_STREQ(made->name, "notes");
    EXPECT_EQ(made->file_name, nullptr);
    EXPECT_EQ(find_or_create_buffer(nullptr, "notes"), made);
    EXPECT_EQ(current_buffer, main);
    show({main});
    // Given a window, the same routine also shows the buffer there.
    EXPECT_EQ(find_or_create_buffer(first_window, "other")->name, std::string("other"));
    EXPECT_STREQ(first_window->buffer->name, "other");
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, SwitchingStoresTheWorkingLine) {
    Buffer* a = test::make_buffer("a", {"one", "two"});
    Buffer* b = test::make_buffer("b", {"three"});
    switch_to_buffer(a);
    set_point(a->last_line, 1);
    // The edit exists only in the working copy. The stored line still reads "two" until the switch
    // to b writes it back.
    std::strcpy(line_buffer, "twice");
    mark_modified();
    switch_to_buffer(b);
    EXPECT_STREQ(line_buffer, "three");
    EXPECT_EQ(line_buffer_changed, 0);
    EXPECT_EQ(test::buffer_texts(a), (std::vector<std::string>{"one", "twice"}));
    switch_to_buffer(a);
    EXPECT_STREQ(line_buffer, "twice");
    // Each buffer keeps its own point, so coming back restores offset 1 in the last line.
    EXPECT_EQ(a->char_index, 1);
    EXPECT_EQ(previous_buffer, nullptr);  // switching leaves it alone

    // A Buffer on the stack is well formed but not in buffer_list, and that is enough for the
    // switch to refuse it.
    Buffer stranger;
    message_buffer[0] = '\0';
    EXPECT_EQ(test::unwind_code([&] { switch_to_buffer(&stranger); }), unwind_complaint);
    // rfind with position 0 tests for a prefix. The address between the two pieces differs from
    // run to run, so it is not compared.
    EXPECT_EQ(test::message_text().rfind("Internal error: (0x", 0), 0u);
    EXPECT_NE(test::message_text().find(") is not a valid buffer pointer!"), std::string::npos);
    EXPECT_EQ(current_buffer, a);
    // Null is ignored without a complaint, unlike a pointer that is not in the list.
    switch_to_buffer(nullptr);
    EXPECT_EQ(current_buffer, a);
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, ClearingLeavesOneEmptyLine) {
    Buffer* b = test::make_buffer("b", {"one", "two", "three"});
    // The mark sits at offset 3 of a line that the clearing removes, so it must be moved to the
    // remaining line, and its offset must drop to 0 to fit the empty text.
    Mark* m = make_mark(b->last_line, 3, 1);
    set_point(b->last_line, 2);
    std::strcpy(line_buffer, "edited");
    mark_modified();
    clear_buffer_text(b);
    EXPECT_EQ(test::buffer_texts(b), (std::vector<std::string>{""}));
    EXPECT_EQ(b->line, b->first_line);
    EXPECT_EQ(b->char_index, 0);
    EXPECT_EQ(m->line, b->first_line);
    EXPECT_EQ(m->char_index, 0);
    // The working copy has to be emptied and its changed flag dropped along with the stored lines;
    // otherwise "edited" would be written into the new empty line at the next switch.
    EXPECT_STREQ(line_buffer, "");
    EXPECT_EQ(line_buffer_changed, 0);
    EXPECT_EQ(b->modified, 1);  // left alone
    EXPECT_STORE_SOUND();
    // Leaving the line stores nothing of the old edits.
    Buffer* other = test::make_buffer("other", {"x"});
    // Making other switched away from b, which is the moment a leftover edit would have been
    // stored.
    EXPECT_EQ(test::buffer_texts(b), (std::vector<std::string>{""}));
    (void)other;
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, ClearingABufferShownInWindowsKeepsThemOnLiveLines) {
    std::vector<std::string> lines(60, "text");
    Buffer* b = test::make_buffer("b", lines);
    Buffer* other = test::make_buffer("other", {"o"});
    show({b, other, b});
    switch_to_buffer(b);
    // Point goes far down the sixty lines before the third window is given b again, so that
    // windows can refer to lines that the clearing removes.
    set_point(test::nth_line(b, 40), 0);
    set_window_buffer(first_window->next->next, b);
    clear_buffer_text(b);
    EXPECT_STORE_SOUND();
    EXPECT_EQ(first_window->top_line, b->first_line);
    EXPECT_EQ(first_window->next->buffer, other);
}

TEST_F(Buffers, ToggleMinorMode) {
    test::make_buffer("b", {""});
    struct Case {
        int start;
        int kind;  // 0: no argument
        int value;
        int after;
    };
    // Without an argument the bit is flipped. With one, 0 turns the mode off and any other value
    // turns it on, so -1 leaves a mode that is already on as it was. The value in the rows of kind
    // 0 is not used.
    const Case cases[] = {
        {0, 0, 1, minor_auto_fill},
        {minor_auto_fill, 0, 1, 0},
        {0, 1, 0, 0},
        {minor_auto_fill, 1, 0, 0},
        {0, 1, 5, minor_auto_fill},
        {minor_auto_fill, 1, -1, minor_auto_fill},
    };
    for (const Case& c : cases) {
        // A second mode is kept on throughout, to show that only the requested bit changes.
        current_buffer->minor_modes = c.start | minor_show_match;
        clear_arg();
        if (c.kind) set_arg_value(c.value);
        mode_line_dirty = 0;
        toggle_minor_mode(minor_auto_fill);
        EXPECT_EQ(current_buffer->minor_modes, c.after | minor_show_match)
            << c.start << c.kind << c.value;
        // The mode line is marked even in the rows where the mode ends as it began, such as start
        // 0 with argument 0.
        EXPECT_EQ(mode_line_dirty, 1);
    }
}

TEST_F(Buffers, ModifiedBuffersCountByType) {
    Buffer* scratch = named("s");
    Buffer* file = named("f");
    Buffer* process = named("p");
    // The buffer called f needs no assignment, since new_buffer already gives it the file type.
    scratch->type = buffer_scratch;
    process->type = buffer_process;
    struct Case {
        int s, f, p;
        int without_all, with_all;
    };
    // A modified scratch buffer never counts, a file buffer always does, and a process buffer
    // counts only when the argument is 1. The answer is a flag and not a tally: with all three
    // modified it is still 1.
    const Case cases[] = {
        {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 1, 1}, {0, 0, 1, 0, 1}, {1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        scratch->modified = static_cast<unsigned char>(c.s);
        file->modified = static_cast<unsigned char>(c.f);
        process->modified = static_cast<unsigned char>(c.p);
        EXPECT_EQ(modified_buffers_exist(0), c.without_all);
        EXPECT_EQ(modified_buffers_exist(1), c.with_all);
    }
    // The table is indexed by the type value, so its entries must stay in the order of those
    // values.
    EXPECT_STREQ(buffer_type_names[buffer_scratch], "Scratch");
    EXPECT_STREQ(buffer_type_names[buffer_file], "File");
    EXPECT_STREQ(buffer_type_names[buffer_process], "Process");
}

// --- Killing buffers. ---

TEST_F(Buffers, KillingTheLastBufferShownTwiceLeavesOneWindowOnMain) {
    Buffer* a = test::make_buffer("a", {"a1"});
    Buffer* k = test::make_buffer("k", {"k1", "k2"});
    show({k, k});
    // Kept from before the kill, to show that it is the first window that gets deleted and the
    // second that survives.
    Window* second = first_window->next;
    kill_buffer(k);
    EXPECT_EQ(window_count(), 1);
    EXPECT_EQ(first_window, second);
    // k was last in the list and previous_buffer was null, so there was neither a previous buffer
    // nor a successor to show. A fresh Main is then made, even though a still exists.
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "Main"}));
    EXPECT_STREQ(first_window->buffer->name, "Main");
    EXPECT_EQ(current_buffer, first_window->buffer);
    EXPECT_EQ(current_window, first_window);
    EXPECT_EQ(previous_buffer, nullptr);
    (void)a;
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, KillingWhileAnotherWindowRemainsDeletesTheKilledOnesWindows) {
    // Both arrangements: the other window last, and between the two.
    for (int between = 0; between < 2; ++between) {
        test::reset_store();
        Buffer* a = test::make_buffer("a", {"a1"});
        Buffer* k = test::make_buffer("k", {"k1"});
        // k has no replacement in either arrangement, so its windows are deleted as long as a
        // window on another buffer is left, and no Main is made.
        show(between ? std::vector<Buffer*>{k, a, k} : std::vector<Buffer*>{k, k, a});
        kill_buffer(k);
        EXPECT_EQ(window_count(), 1) << between;
        EXPECT_EQ(first_window->buffer, a);
        // The remaining window takes over the rows of the deleted ones.
        EXPECT_EQ(first_window->height, 24);
        EXPECT_EQ(names(), (std::vector<std::string>{"a"}));
        EXPECT_EQ(current_buffer, a);
        EXPECT_STORE_SOUND() << between;
    }
}

TEST_F(Buffers, KillingThePreviousBuffer) {
    Buffer* a = test::make_buffer("a", {"a1"});
    Buffer* k = test::make_buffer("k", {"k1"});
    Buffer* c = test::make_buffer("c", {"c1"});
    show({c, k});
    previous_buffer = k;
    kill_buffer(k);
    // previous_buffer must not go on pointing at a freed buffer.
    EXPECT_EQ(previous_buffer, c);  // the current buffer
    // The previous buffer was k itself and could not replace it, so its window shows the
    // successor, c, and is kept.
    EXPECT_EQ(window_buffers(), (std::vector<Buffer*>{c, c}));
    EXPECT_EQ(current_buffer, c);
    (void)a;
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, TheReplacementIsThePreviousBufferElseTheSuccessor) {
    Buffer* a = test::make_buffer("a", {"a1"});
    Buffer* k = test::make_buffer("k", {"k1"});
    Buffer* s = test::make_buffer("s", {"s1"});
    show({k, s});
    previous_buffer = a;
    kill_buffer(k);
    // Both candidates exist here: a as the previous buffer and s as the successor. The previous
    // one wins.
    EXPECT_EQ(window_buffers(), (std::vector<Buffer*>{a, s}));
    EXPECT_EQ(previous_buffer, a);
    EXPECT_EQ(current_buffer, a);
    EXPECT_STORE_SOUND();

    Buffer* k2 = test::make_buffer("k2", {"x"});
    Buffer* after = test::make_buffer("after", {"y"});
    // make_buffer left "after" current, so a is selected again before k2 goes into the second
    // window. The list is now a, s, k2, after.
    switch_to_buffer(a);
    set_window_buffer(first_window->next, k2);
    previous_buffer = nullptr;
    kill_buffer(k2);
    // With no previous buffer the choice falls to the one right after k2, not to the start of the
    // list.
    EXPECT_EQ(window_buffers(), (std::vector<Buffer*>{a, after}));
    EXPECT_EQ(current_buffer, a);
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, ASuccessorCalledMainIsShownLikeAnyOther) {
    Buffer* k = test::make_buffer("k", {"k1"});
    Buffer* main = test::make_buffer("Main", {"m"});
    show({k, k});
    kill_buffer(k);
    // Both windows stay, because this Main is an existing successor. Windows are cut down only
    // when a Main has to be made.
    EXPECT_EQ(window_buffers(), (std::vector<Buffer*>{main, main}));
    EXPECT_EQ(names(), (std::vector<std::string>{"Main"}));
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, KillingTheOnlyBufferMakesAFreshMain) {
    Buffer* main = test::make_buffer("Main", {"old text", "more"});
    show({main});
    // The mark, the moved point and the unstored edit all belong to the buffer about to go; none
    // may reach the new Main, which has the same name.
    make_mark(main->first_line, 2, 1);
    set_point(main->last_line, 2);
    std::strcpy(line_buffer, "edited");
    mark_modified();
    kill_buffer(main);
    ASSERT_NE(buffer_list, nullptr);
    EXPECT_EQ(buffer_list->next, nullptr);
    EXPECT_STREQ(buffer_list->name, "Main");
    EXPECT_EQ(test::buffer_texts(buffer_list), (std::vector<std::string>{""}));
    EXPECT_EQ(current_buffer, buffer_list);
    EXPECT_EQ(first_window->buffer, buffer_list);
    EXPECT_STREQ(line_buffer, "");
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, KillingTheCurrentBufferWhenItsWindowGoes) {
    // The current window shows the killed buffer and is deleted; the window
    // selected meanwhile shows it too.
    Buffer* x = test::make_buffer("x", {"x1"});
    Buffer* k = test::make_buffer("k", {"k1", "k2", "k3"});
    show({k, k, x});
    set_point(k->last_line, 1);
    // k is last and has no previous buffer, so both its windows go, one after the other, and the
    // selection has to end on x with x's line loaded.
    kill_buffer(k);
    EXPECT_EQ(window_count(), 1);
    EXPECT_EQ(first_window->buffer, x);
    EXPECT_EQ(current_window, first_window);
    EXPECT_EQ(current_buffer, x);
    EXPECT_STREQ(line_buffer, "x1");
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, KillingABufferNoWindowShows) {
    Buffer* a = test::make_buffer("a", {"a1"});
    Buffer* k = test::make_buffer("k", {"k1"});
    show({a});
    kill_buffer(k);
    EXPECT_EQ(names(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(current_buffer, a);
    EXPECT_STORE_SOUND();
    // With no windows at all, the current buffer goes to the replacement the
    // windows would have shown.
    test::reset_store();
    Buffer* b = test::make_buffer("b", {"b1"});
    Buffer* c = test::make_buffer("c", {"c1"});
    // c is current and b is the previous buffer, so b takes over. Killing b then leaves nothing,
    // and a Main is made even without windows.
    previous_buffer = b;
    kill_buffer(c);
    EXPECT_EQ(current_buffer, b);
    kill_buffer(b);
    EXPECT_STREQ(current_buffer->name, "Main");
    EXPECT_EQ(names(), (std::vector<std::string>{"Main"}));
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, AKillThatFailsLeavesTheBufferWhole) {
    Buffer* main = test::make_buffer("Main", {"text"});
    show({main});
    // The fresh "Main" cannot be made.
    platform::refuse_allocations(-1);
    // The replacement has to be made before anything of the old buffer is taken down. That order
    // is what leaves main listed, current and shown when memory runs out.
    int code = test::unwind_code([&] { kill_buffer(main); });
    // Lifted at once, because the second kill below needs memory for its fresh Main.
    platform::refuse_allocations(0);
    EXPECT_EQ(code, unwind_error);
    EXPECT_EQ(test::message_text(), "[Out of memory] ");
    EXPECT_EQ(find_buffer_by_name("Main"), main);
    EXPECT_EQ(current_buffer, main);
    EXPECT_EQ(first_window->buffer, main);
    EXPECT_STORE_SOUND();
    kill_buffer(main);
    // Only the addresses are compared, as main is freed by now. They must differ, since the new
    // buffer was made while the old one still existed.
    EXPECT_NE(buffer_list, main);
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, KillingARefusesStrangers) {
    test::make_buffer("a", {""});
    Buffer stranger;
    EXPECT_EQ(test::unwind_code([&] { kill_buffer(&stranger); }), unwind_complaint);
    kill_buffer(nullptr);
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, KillingABufferOfTheErrorListFreesTheList) {
    for (int killed_is_file = 0; killed_is_file < 2; ++killed_is_file) {
        test::reset_store();
        Buffer* errors = test::make_buffer("errors", {"foo.c:1: bad"});
        Buffer* file = test::make_buffer("foo.c", {"int x;"});
        // kill_buffer is expected to free this entry, so it comes from checked_alloc and the test
        // does not release it.
        ErrorEntry* e = new (checked_alloc(sizeof(ErrorEntry))) ErrorEntry;
        // One entry points into both buffers: the message's line in errors and the place in the
        // file. Killing either would leave a dangling pointer, so the whole list goes.
        e->file_buffer = file;
        e->error_line = errors->first_line;
        e->file_line = file->first_line;
        error_list_head = current_error = e;
        error_buffer = errors;
        kill_buffer(killed_is_file ? file : errors);
        EXPECT_EQ(error_list_head, nullptr);
        EXPECT_EQ(current_error, nullptr);
        // The note of which buffer holds the errors is dropped only when that buffer itself is
        // killed.
        EXPECT_EQ(error_buffer, killed_is_file ? errors : nullptr);
        EXPECT_STORE_SOUND();
    }
}

// --- The auto-execute entries of a naming run commands. ---

// The routines that make and name a buffer, running its auto-execute entries:
// a buffer of a name, or one for the file, read later or at once.
struct Maker {
    const char* what;
    // The lambdas below capture nothing and therefore convert to this plain function pointer.
    Buffer* (*make)(Window* window, const std::string& file);
};
const Maker makers[] = {
    {"find_or_create_buffer",
     [](Window* window, const std::string&) { return find_or_create_buffer(window, "fresh"); }},
    {"find_file_buffer",
     [](Window* window, const std::string& file) {
         // Each call works on its own copy, since find_file_buffer changes the text it is given.
         std::string name = file;
         return find_file_buffer(window, name.data(), 0);
     }},
    {"find_file_buffer, read now",
     [](Window* window, const std::string& file) {
         std::string name = file;
         return find_file_buffer(window, name.data(), 1);
     }},
};

// An entry may kill the buffer being named, or the one the naming comes back
// to; neither is used afterwards.
TEST_F(Buffers, ANamingWhoseBufferIsKilledIsRefused) {
    Buffer* main = test::make_buffer("Main", {"main text"});
    show({main});
    test::TempDir dir;
    std::string file = dir.write("f.txt", "file text");
    for (const Maker& m : makers) {
        // The buffer being named is current while the entries run.
        test::ProbeTargets targets({""});
        test::AutoExecuteFor entry(&test::kill_probe);
        // A maker returns the buffer it made, so when an entry kills that buffer it must complain
        // rather than return a dead pointer.
        EXPECT_EQ(test::unwind_code([&] { m.make(current_window, file); }), unwind_complaint)
            << m.what;
        EXPECT_EQ(test::message_text(), "[No such buffer]") << m.what;
        EXPECT_EQ(names(), (std::vector<std::string>{"Main"})) << m.what;
        EXPECT_EQ(current_buffer, main) << m.what;
        EXPECT_EQ(window_buffers(), (std::vector<Buffer*>{main})) << m.what;
        EXPECT_STORE_SOUND() << m.what;
    }
}

TEST_F(Buffers, ANamingComesBackToTheWindowsBufferWhenItsOwnIsKilled) {
    Buffer* main = test::make_buffer("Main", {"main text"});
    show({main});
    // doomed becomes current here while the window still shows Main, so the two differ when the
    // naming starts.
    test::make_buffer("doomed", {"doomed text"});
    Buffer* renamed = named("named");
    test::ProbeTargets targets({"doomed"});
    test::AutoExecuteFor entry(&test::kill_probe);
    std::string name = "x.txt";
    // The naming would go back to doomed, which the entry has killed, and so settles on the
    // window's buffer. The code 0 shows that this is no failure: the file name is set all the
    // same.
    EXPECT_EQ(test::unwind_code([&] { set_buffer_file_name(renamed, name.data()); }), 0)
        << test::message_text();
    EXPECT_EQ(names(), (std::vector<std::string>{"Main", "named"}));
    EXPECT_EQ(current_buffer, main);
    EXPECT_NE(renamed->file_name, nullptr);
    EXPECT_STORE_SOUND();
}

// Once a buffer has its file name it is found by it: however its making ends,
// the next visit reads the file into it rather than show it empty, for a save
// to write over the file.
TEST_F(Buffers, AMakingThatFailsLeavesTheBufferToReadItsFile) {
    Buffer* main = test::make_buffer("Main", {""});
    show({main});
    test::TempDir dir;
    std::string file = dir.write("f.txt", "file text");
    struct Failing {
        static void run() { complain("[failed]"); }
    };
    // The command complains whenever it runs, which cuts find_file_buffer short after the buffer
    // already has its file name.
    static const CommandEntry failing{{record_command, "failing"}, Failing::run};
    {
        test::AutoExecuteFor entry(&failing);
        std::string name = file;
        EXPECT_EQ(test::unwind_code([&] { find_file_buffer(nullptr, name.data(), 0); }),
                  unwind_complaint);
    }
    std::string name = file;
    // The entry ended with the block above. This visit finds the half-made buffer by its file
    // name, and the switch after it must bring in the text.
    Buffer* b = find_file_buffer(current_window, name.data(), 0);
    switch_to_buffer(b);
    EXPECT_EQ(test::buffer_texts(b), (std::vector<std::string>{"file text"}));
    EXPECT_EQ(b->modified, 0);
    EXPECT_STORE_SOUND();
}

// The windows an entry makes, deletes or selects while the fallback "Main" is
// made are all seen to: none is left on the killed buffer, none freed is used.
TEST_F(Buffers, AFallbackWhoseEntrySplitsTheWindowLeavesNoWindowOnTheKilledBuffer) {
    Buffer* first = test::make_buffer("first", {"f"});
    Buffer* k = test::make_buffer("k", {"k1", "k2"});
    show({k, k});
    // k has no previous buffer and no successor, so killing it makes a Main, and naming that Main
    // runs this split while windows still show k.
    test::AutoExecuteFor entry(test::command_named("split-current-window"));
    kill_buffer(k);
    EXPECT_EQ(names(), (std::vector<std::string>{"first", "Main"}));
    ASSERT_EQ(window_count(), 1);
    EXPECT_STREQ(first_window->buffer->name, "Main");
    EXPECT_EQ(current_buffer, first_window->buffer);
    (void)first;
    EXPECT_STORE_SOUND();
}

TEST_F(Buffers, AWindowDeletedByTheNamingIsNotShownIn) {
    test::TempDir dir;
    std::string file = dir.write("f.txt", "file text");
    for (const Maker& m : makers) {
        test::reset_store();
        Buffer* main = test::make_buffer("Main", {"m"});
        show({main, main});
        // Just an address to hand to the maker: the entry deletes this window during the call, so
        // the maker has to check that it still exists before showing the buffer there.
        Window* doomed = current_window;
        test::AutoExecuteFor entry(test::command_named("delete-current-window"));
        Buffer* made = nullptr;
        EXPECT_EQ(test::unwind_code([&] { made = m.make(doomed, file); }), 0) << m.what;
        ASSERT_NE(made, nullptr) << m.what;
        EXPECT_EQ(window_buffers(), (std::vector<Buffer*>{main})) << m.what;
        EXPECT_STORE_SOUND() << m.what;
    }
}

}  // namespace
}  // namespace wenx
