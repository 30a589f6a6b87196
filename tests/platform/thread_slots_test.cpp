/*
 * Checks per-thread slots and the destructor that runs when a thread exits with a value set. The
 * fixture allocates one slot with countingDestructor, which records its calls in two globals;
 * tests start a thread, join it and then read those globals. The join matters, because the
 * destructor has finished by the time it returns. The remaining tests cover kNoSlot and a slot
 * without a destructor.
 */
#include "platform/thread_slots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tlx::platform {
namespace {

std::atomic<int> g_destructorCalls{0};
std::atomic<void*> g_destructedValue{nullptr};

// Receives nothing but the slot's value, so the results have to go into globals, which SetUp
// resets for each test.
void countingDestructor(void* value) {
    g_destructorCalls.fetch_add(1);
    g_destructedValue.store(value);
}

class ThreadSlots : public ::testing::Test {
protected:
    void SetUp() override {
        g_destructorCalls = 0;
        g_destructedValue = nullptr;
        slot_ = slotAlloc(&countingDestructor);
        ASSERT_NE(slot_, kNoSlot);
    }
    void TearDown() override {
        if (slot_ != kNoSlot) slotFree(slot_);
    }
    SlotIndex slot_ = kNoSlot;
};

int g_marker;

TEST_F(ThreadSlots, ValueSetOnAThreadRunsTheDestructorOnceWhenItExits) {
    std::thread([this] { ASSERT_TRUE(slotSet(slot_, &g_marker)); }).join();
    EXPECT_EQ(g_destructorCalls.load(), 1);
    EXPECT_EQ(g_destructedValue.load(), &g_marker);
}

TEST_F(ThreadSlots, ThreadsWithoutAValueCauseNoDestructorCall) {
    std::thread([] {}).join();
    std::thread([this] {
        slotSet(slot_, &g_marker);
        slotSet(slot_, nullptr);  // cleared before exit: nothing left to release
    }).join();
    EXPECT_EQ(g_destructorCalls.load(), 0);
}

TEST_F(ThreadSlots, EachThreadSeesOnlyItsOwnValue) {
    int mine = 0, theirs = 0;
    ASSERT_TRUE(slotSet(slot_, &mine));
    // Starts as a non-null address, so the null check below proves that the worker really read an
    // empty slot.
    void* seenThere = &mine;
    std::thread([&] {
        seenThere = slotGet(slot_);
        slotSet(slot_, &theirs);
    }).join();
    EXPECT_EQ(seenThere, nullptr);
    EXPECT_EQ(slotGet(slot_), &mine);
    // Clears the main thread's value, which points at a local variable about to go out of scope.
    ASSERT_TRUE(slotSet(slot_, nullptr));
}

// Unload frees the slots while other threads may still hold values; their
// later exit must not call into code that is gone.
TEST_F(ThreadSlots, FreedSlotRunsNoDestructorForThreadsExitingLater) {
    // Two flags fix the order: the worker sets its value, the main thread frees the slot, and only
    // then may the worker exit.
    std::atomic<bool> valueSet{false}, slotFreed{false};
    std::thread worker([&] {
        slotSet(slot_, &g_marker);
        valueSet = true;
        while (!slotFreed) std::this_thread::yield();
    });
    while (!valueSet) std::this_thread::yield();
    EXPECT_TRUE(slotFree(slot_));
    // Tells TearDown that the slot is already freed; its index could meanwhile belong to someone
    // else.
    slot_ = kNoSlot;
    slotFreed = true;
    worker.join();
    EXPECT_EQ(g_destructorCalls.load(), 0);
}

TEST(ThreadSlotsNoSlot, ReadsNullAndRefusesWritesAndFrees) {
    int value = 0;
    EXPECT_EQ(slotGet(kNoSlot), nullptr);
    EXPECT_FALSE(slotSet(kNoSlot, &value));
    EXPECT_FALSE(slotFree(kNoSlot));
}

TEST(ThreadSlotsNoSlot, SlotWithoutDestructorHoldsValues) {
    SlotIndex slot = slotAlloc(nullptr);
    ASSERT_NE(slot, kNoSlot);
    int value = 0;
    EXPECT_TRUE(slotSet(slot, &value));
    EXPECT_EQ(slotGet(slot), &value);
    std::thread([slot, &value] { slotSet(slot, &value); }).join();  // exits without a destructor
    EXPECT_TRUE(slotFree(slot));
}

}  // namespace
}  // namespace tlx::platform
