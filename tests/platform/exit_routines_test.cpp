/*
 * Checks that a list of exit routines runs newest first, runs each entry once and refuses null or
 * excess entries. The routines append to a shared trace string, whose order the tests compare.
 */
#include "platform/exit_routines.h"

#include <gtest/gtest.h>

#include <string>

namespace tlx::platform {
namespace {

std::string g_trace;
// The routines take no arguments, so one that adds to the list must find it through this pointer,
// which SetUp renews for each test.
ExitList* g_list = nullptr;

void first() { g_trace += "1"; }
void second() { g_trace += "2"; }
void third() { g_trace += "3"; }
void addsAnother() {
    g_trace += "a";
    g_list->add(&first);
}

class ExitRoutines : public ::testing::Test {
protected:
    void SetUp() override {
        g_trace.clear();
        g_list = &list_;
    }
    ExitList list_;
};

TEST_F(ExitRoutines, RunLastRegisteredFirstAndOnlyOnce) {
    ASSERT_TRUE(list_.add(&first));
    ASSERT_TRUE(list_.add(&second));
    ASSERT_TRUE(list_.add(&third));
    list_.runAll();
    EXPECT_EQ(g_trace, "321");
    EXPECT_EQ(list_.size(), 0);
    list_.runAll();
    EXPECT_EQ(g_trace, "321");
}

TEST_F(ExitRoutines, RoutineAddedWhileRunningRunsInTheSamePass) {
    list_.add(&second);
    list_.add(&addsAnother);
    list_.runAll();
    // The newest routine runs first and adds another, which is then the newest and so runs before
    // the older one.
    EXPECT_EQ(g_trace, "a12");
}

TEST_F(ExitRoutines, RefusesNullAndAFullList) {
    EXPECT_FALSE(list_.add(nullptr));
    for (int i = 0; i < ExitList::kCapacity; ++i) ASSERT_TRUE(list_.add(&first));
    EXPECT_FALSE(list_.add(&second));
    list_.runAll();
    EXPECT_EQ(g_trace, std::string(ExitList::kCapacity, '1'));
}

}  // namespace
}  // namespace tlx::platform
