// The error entry points.
#include "store/errors.h"

#include <gtest/gtest.h>

#include "display/message.h"

namespace wenx {
namespace {

// Checks that line_too_long throws a complaint for 2 and an error for 1, with the same message; a
// plain return leaves code 0 and fails.
TEST(LineTooLong, ComplaintOrError) {
    for (int how : {2, 1}) {
        int code = 0;
        try {
            line_too_long(how);
        } catch (const Unwind& u) {
            code = u.code;
        }
        EXPECT_EQ(code, how == 2 ? unwind_complaint : unwind_error);
        EXPECT_STREQ(message_buffer, "[line too long]");
    }
}

}  // namespace
}  // namespace wenx
