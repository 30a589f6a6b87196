/*
 * Pins the exported stubs' answers, the numeric result codes and the thread slots that exist
 * without any setup call in the test.
 */
#include <gtest/gtest.h>

#include "platform/library_slots.h"
#include "tlxconv.h"

namespace tlx {
namespace {

TEST(StubExports, AnswerWithoutDoingWork) {
    // Repeated calls must keep succeeding.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TlxInitialize(), 0);
    EXPECT_EQ(TlxGetECS(), E_FAIL);
    EXPECT_EQ(TlxSwitchECS(), E_FAIL);
    EXPECT_EQ(static_cast<uint32_t>(E_FAIL), 0x80004005u);
}

TEST(ResultCodes, HaveTheirInterfaceValues) {
    EXPECT_EQ(static_cast<uint32_t>(E_NOTIMPL), 0x80004001u);
    EXPECT_EQ(static_cast<uint32_t>(E_POINTER), 0x80004003u);
    EXPECT_EQ(static_cast<uint32_t>(S_CROP_EMPTY), 0x22008001u);
    EXPECT_EQ(static_cast<uint32_t>(S_CROP_WHOLE_FRAME), 0x22008003u);
    // The top bit is set, so this code is negative as a signed value, unlike the crop codes above.
    EXPECT_EQ(static_cast<uint32_t>(E_UNSUPPORTED_PICTURE), 0xA2008007u);
    EXPECT_GT(S_CROP_EMPTY, 0);  // successes for callers that test the sign
}

TEST(Load, AllocatesBothThreadSlots) {
    EXPECT_NE(platform::scalerStateSlot, platform::kNoSlot);
    EXPECT_NE(platform::coefSelectorSlot, platform::kNoSlot);
    // Sharing one slot would let the two states overwrite each other.
    EXPECT_NE(platform::scalerStateSlot, platform::coefSelectorSlot);
}

}  // namespace
}  // namespace tlx
