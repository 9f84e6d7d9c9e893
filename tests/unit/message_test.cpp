// The message line and its flags.
#include <gtest/gtest.h>

#include <string>

#include "command/init_file.h"
#include "display/message.h"
#include "store/errors.h"

namespace wenx {
namespace {

// Checks the text and the flags left behind by the functions that write the message line and by
// those that raise an unwind. All of them share global state, so SetUp clears the buffer, the
// three flags and the init file depth, and TearDown resets the depth so that later tests are not
// silenced.
class MessageLine : public ::testing::Test {
protected:
    void SetUp() override {
        message_buffer[0] = '\0';
        message_dirty = message_sticky = bell_pending = 0;
        init_file_depth = 0;
    }
    void TearDown() override { init_file_depth = 0; }
};

TEST_F(MessageLine, LongTextsAreCutAt127) {
    std::string text(200, 'm');
    message("%s", text);
    EXPECT_EQ(std::string(message_buffer), std::string(127, 'm'));
    // The line is already full, so the append adds nothing.
    message_append(" [Unique]");
    EXPECT_EQ(std::string(message_buffer), std::string(127, 'm'));
    set_message(text.c_str());
    EXPECT_EQ(std::string(message_buffer).size(), 127u);
}

TEST_F(MessageLine, AppendStaysWithinTheLine) {
    message("%s", std::string(120, 'a'));
    message_append(" [Line too long]");
    // After 120 characters only 7 more fit within 127, which cuts the addition behind "[Line ".
    EXPECT_EQ(std::string(message_buffer), std::string(120, 'a') + " [Line ");
}

TEST_F(MessageLine, SetMessageOfItselfOnlySetsTheFlags) {
    std::snprintf(message_buffer, sizeof message_buffer, "kept");
    message_sticky = 1;
    // Source and destination are the same memory here; the text must survive while the line
    // becomes dirty and loses its sticky flag.
    set_message(message_buffer);
    EXPECT_STREQ(message_buffer, "kept");
    EXPECT_EQ(message_dirty, 1);
    EXPECT_EQ(message_sticky, 0);
}

TEST_F(MessageLine, SilentWhileAnInitFileIsRead) {
    std::snprintf(message_buffer, sizeof message_buffer, "before");
    init_file_depth = 1;
    message("new");
    message_append(" more");
    set_message("other");
    EXPECT_STREQ(message_buffer, "before");
    EXPECT_EQ(message_dirty, 0);
    // Unlike the three calls above, this one and a complaint write even at a nonzero depth.
    message_now("progress %d", 3);
    EXPECT_STREQ(message_buffer, "progress 3");
    EXPECT_EQ(message_dirty, 1);
    try {
        complain("[No match]");
    } catch (const Unwind&) {
    }
    EXPECT_STREQ(message_buffer, "[No match]");
}

TEST_F(MessageLine, BellRequestsCollapse) {
    request_bell();
    request_bell();
    // The request is a flag, not a count.
    EXPECT_EQ(bell_pending, 1);
}

TEST_F(MessageLine, ErrorEntryPoints) {
    struct Case {
        void (*raise)();
        int code;
        const char* text;
        bool dirty;
    };
    const Case cases[] = {
        {[] { error("[Out of %s] ", "lines"); }, unwind_error, "[Out of lines] ", true},
        {[] { complain("%d%%", 5); }, unwind_complaint, "5%", true},
        {[] { complain(); }, unwind_complaint, "previous", false},
        {[] { exit_wenx_unwind(); }, unwind_leave, "previous", false},
    };
    for (const Case& c : cases) {
        // The fixture runs once per test, so each case resets the flags itself. The old text is
        // then written directly, which leaves the dirty flag at 0.
        SetUp();
        std::snprintf(message_buffer, sizeof message_buffer, "previous");
        int code = 0;
        try {
            c.raise();
        } catch (const Unwind& u) {
            code = u.code;
        }
        EXPECT_EQ(code, c.code);
        EXPECT_STREQ(message_buffer, c.text);
        EXPECT_EQ(message_dirty != 0, c.dirty) << c.text;
        // Leaving is the one unwind here that asks for no bell.
        EXPECT_EQ(bell_pending, c.code == unwind_leave ? 0 : 1) << c.text;
    }
}

}  // namespace
}  // namespace wenx
