/*
 * Calls TlxInitialize once, without setup, and expects 0 back.
 */
#include <gtest/gtest.h>

#include "tlxconv.h"

TEST(Smoke, InitializeAnswersSuccess) { EXPECT_EQ(TlxInitialize(), 0); }
