/*
 * A single test that passes once the test program builds and runs.
 */
#include <gtest/gtest.h>

#include "TestKit.h"

TEST(Ostvale, Builds) { SUCCEED(); }
