// The unit tests' main: the platform is set up once, on the virtual clock.
#include <gtest/gtest.h>

#include "platform/terminal.h"
#include "support/scripted_console.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    wenx::test::console().reset();
    return RUN_ALL_TESTS();
}
