// A fixture of the whole editor on the scripted console, set up as start-up
// sets it up for each test; at the end no key may have been read that was
// never typed, and no init-file reading or input string is left behind.
#pragma once

#include <gtest/gtest.h>

#include "command/init_file.h"
#include "command/key_reader.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/store_check.h"

namespace wenx::test {

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override { start_editor(); }
    void TearDown() override {
        EXPECT_EQ(console().reads_without_keys(), 0) << "a key was read that was never typed";
        init_file_depth = 0;
        input_string = nullptr;
        console().reset();
        reset_store();
    }
};

}  // namespace wenx::test
