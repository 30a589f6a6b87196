// Pictures built the way a host builds them: only the public headers and the
// shared library, none of the library's own sources or switches.
#include <gtest/gtest.h>

#include "../picture/allocator_recorder.h"
#include "tlxconv.h"
#include "tlxconv_picture.h"

#ifdef TLX_BUILDING_LIBRARY
#error "the host test must see the headers as a host does"
#endif

namespace {

TEST(HostPicture, OwnMemoryPlanar) {
    PictureFormat tmpl(719, 575, kColourYuv, kSampling420, kOrderPlanarYuv, 1, kFieldsFirstEven, 0,
                       0, 4.0f / 3.0f, 0);
    Picture picture(&tmpl, 64);  // pitch alignment by the host's processor class
    ASSERT_NE(picture.getFormat(), nullptr);
    EXPECT_EQ(picture.width(), 720);
    EXPECT_EQ(picture.height(), 576);
    ASSERT_EQ(picture.planeCount(), 3u);
    __builtin_cpu_init();
    const int32_t pitchAlignment = __builtin_cpu_supports("sse2") ? 64 : 32;
    EXPECT_EQ(picture.planePitch(0) % pitchAlignment, 0);
    EXPECT_EQ(picture.planePitch(1), (360 + pitchAlignment - 1) / pitchAlignment * pitchAlignment);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(picture.planeData(0)) % 64, 0u);
    EXPECT_EQ(picture.bytesPerPixel(), 1.5);
    EXPECT_TRUE(picture.hasStudioLevels());

    PictureView view(&picture, ViewRect(16, 11, 64, 32), kViewFirstField);
    EXPECT_EQ(view.lineCount(), 16);
    EXPECT_EQ(view.planePitch(1), 2 * picture.planePitch(1));
    // Chroma row 11 / 2 = 5 is odd: the first field's first chroma row is 6.
    EXPECT_EQ(view.planeOrigin(1), picture.planeData(1) + 6 * picture.planePitch(1) + 8);
}

TEST(HostPicture, CallerMemoryPacked) {
    static uint8_t frame[1440 * 4];
    PictureFormat tmpl(720, 4, kColourYuv, kSampling422, kOrderChromaFirst, 0, 0, 0, 1, 1.0f, 0);
    Picture picture(frame, 1440, &tmpl, 1, 1);
    ASSERT_EQ(picture.planeCount(), 3u);
    EXPECT_EQ(picture.planeData(1), frame);
    EXPECT_EQ(picture.planeBuffer(0)->refCount, 3);
    PictureView view(&picture);
    EXPECT_EQ(view.planePitch(0), -1440);
    EXPECT_EQ(view.planeOrigin(0), frame + 3 * 1440);

    // A host-built PictureView is what the picture-view export receives.
    const PictureView* asExported = &view;
    EXPECT_EQ(asExported->picture->format->planes.first[1].buffer.ptr->data, frame);
}

TEST(HostPicture, AllocatorAndExtraPlane) {
    AllocatorRecorder recorder;
    {
        PictureFormat tmpl(64, 8, kColourYuv, kSampling422, kOrderLumaFirst422, 0, 0, 0, 0, 1.0f,
                           0);
        Picture picture(&recorder, &AllocatorRecorder::allocate, &AllocatorRecorder::release, &tmpl,
                        16, 16);
        ASSERT_EQ(picture.planeCount(), 3u);
        PlaneDesc alpha;
        alpha.initExtraPlane(0.0f, 64, 8, 0, 0, 8);
        EXPECT_EQ(picture.addPlane(&recorder, &AllocatorRecorder::allocate,
                                   &AllocatorRecorder::release, alpha, 16, 16),
                  3);
        EXPECT_EQ(picture.sampling(), kSampling422Extra);
        EXPECT_EQ(recorder.calls.size(), 2u);
        // The dormant rotation stays off in a host: no slack in the sizes.
        EXPECT_EQ(recorder.calls[0].size, 128u * 8 + 15);
    }
    EXPECT_EQ(recorder.frees.load(), 2);
}

}  // namespace
