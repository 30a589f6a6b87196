// TlxConvertRvo's way to the classic road: only when the engine declines and
// the caller gave neither matrix nor offsets, with the views' pictures
// described as frames.
#include <gtest/gtest.h>

#include "classic/converter_table.h"
#include "cpu/cpu_info.h"
#include "picture/picture.h"
#include "tlxconv.h"

namespace tlx {
namespace {

FrameDesc gSeenSource, gSeenDestination;
int32_t gClassicCalls = 0;

int32_t recordingConverter(FrameDesc* s, FrameDesc* d) {
    gSeenSource = *s;
    gSeenDestination = *d;
    ++gClassicCalls;
    return 0x1234;
}

struct Built {
    PictureFormat format;
    Picture picture;
    Built(int32_t sampling, int32_t order, int32_t planar)
        : format(16, 4, kColourYuv, sampling, order, planar, 0, 0, 0, 1.0f, 0),
          picture(&format, 1, 1) {}
};

class PictureExport : public ::testing::Test {
protected:
    void SetUp() override {
        gClassicCalls = 0;
        saved_ = replaceConverterForTests(0, kIndexPlanar422, kIndexPlanar411, recordingConverter);
    }
    void TearDown() override {
        replaceConverterForTests(0, kIndexPlanar422, kIndexPlanar411, saved_);
        setCpuClassCapForTests(kCpuSse2);
    }

    ConverterFn saved_ = nullptr;
    // Planar 4:2:2 into planar 4:1:1: a pair the engine has no row for.
    Built planar422{kSampling422, kOrderPlanarYuv, 1};
    Built planar411{kSampling411, kOrderPlanarYuv, 1};
    const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const double zeros[2][4] = {};
};

TEST_F(PictureExport, FallsBackOnlyWithoutMatrixAndOffsets) {
    const PictureView s(&planar422.picture), d(&planar411.picture);
    EXPECT_EQ(TlxConvertRvo(&s, &d, identity, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(TlxConvertRvo(&s, &d, nullptr, zeros, 0), E_NOTIMPL);
    EXPECT_EQ(gClassicCalls, 0);

    EXPECT_EQ(TlxConvertRvo(&s, &d, nullptr, nullptr, 0), 0x1234);
    ASSERT_EQ(gClassicCalls, 1);
    EXPECT_EQ(gSeenSource.colourSpace, TLX_CS_YUV422);
    EXPECT_EQ(gSeenSource.layout, TLX_LAYOUT_PLANAR3);
    EXPECT_EQ(gSeenSource.plane0, planar422.picture.planeData(0));
    EXPECT_EQ(gSeenSource.plane2, planar422.picture.planeData(2));
    EXPECT_EQ(gSeenSource.pitch, planar422.picture.planePitch(0));
    EXPECT_EQ(gSeenDestination.colourSpace, TLX_CS_YUV411);
    EXPECT_EQ(gSeenDestination.width, 16);
    EXPECT_EQ(gSeenDestination.height, 4);
}

TEST_F(PictureExport, TheEngineFirst) {
    // Planar 4:2:0 into UYVY below class 4 runs the landed scalar kernel: the
    // classic road is not asked.
    Built planar420{kSampling420, kOrderPlanarYuv, 1};
    Built uyvy{kSampling422, kOrderChromaFirst, 0};
    const PictureView s(&planar420.picture), d(&uyvy.picture);
    setCpuClassCapForTests(kCpuSse);
    EXPECT_EQ(TlxConvertRvo(&s, &d, nullptr, nullptr, 0), 0);
    EXPECT_EQ(TlxConvertRvo(&s, &d, identity, zeros, 0), 0);
    EXPECT_EQ(gClassicCalls, 0);
}

}  // namespace
}  // namespace tlx
