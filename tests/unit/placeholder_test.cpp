/*
 * Holds one empty test, which passes once the binary starts.
 */
#include <gtest/gtest.h>
TEST(Unit, Placeholder) {}
