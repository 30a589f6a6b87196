/*
 * Builds pictures from templates with library memory, caller memory and caller allocators, then
 * checks the resulting geometry, pitches, buffer sharing and failures. A constructor returns no
 * code, so the tests read failure from a null getFormat(), while create, addPlane and removePlane
 * answer with integers. The layout table follows a template through normalisation, the split into
 * planes, and the rounding of row bytes up to a pitch. Where memory comes from AllocatorRecorder,
 * its requests and frees are compared to show that refused, replaced and destroyed pictures give
 * their blocks back. The processor class cap is shared by the process, so the test that changes it
 * puts it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/cpu_info.h"
#include "picture/picture.h"
#include "tests/picture/allocator_recorder.h"

namespace {

// One expected plane: geometry, the buffer it lives in (its index among the
// picture's buffers), that buffer's pitch, and levels L(uma), C(hroma), F(ull).
struct PlaneWant {
    // In the table, subsampling 0 is full size, 1 halves the width, 2 quarters it and 3 halves
    // both width and height. Kind 1 marks the extra plane and 0 a colour component.
    int32_t width, height, subsampling, bits, kind;
    // Buffers are numbered in the order in which planes first use them. Planes with the same
    // number must hold the same buffer object.
    int buffer;
    // The pitch belongs to the buffer and not to the component, so the planes of a packed picture
    // all repeat the full row size.
    uint32_t pitch;
    char levels;
};

// tmpl and pitchAlignment are the request. The fields from width to planar are what the picture
// must report after it has adjusted that request, so they can differ from the template.
struct LayoutCase {
    const char* name;
    PictureFormat tmpl;
    uint32_t pitchAlignment;
    int32_t width, height, sampling, order, planar;
    std::vector<PlaneWant> planes;
};

// Packed rows count all components before aligning: 720 pixels of 4:2:2 take 720 * 2 = 1440 bytes,
// and a 64-byte alignment raises that to 1472. At 10 bits the same row is 720 * 2 * 10 / 8 = 1800
// bytes. Separate chroma buffers are aligned on their own, so with alignment 32 luma goes from 720
// to 736 and chroma from 360 to 384. An extra plane alone at 10 bits fills 32-bit words: 10
// samples are 100 bits, hence 4 words or 16 bytes.
std::vector<LayoutCase> layoutCases() {
    // With X the requested sampling, order and planar flag do not survive: both such rows come
    // back as 4:4:4:4, no order, not planar.
    const int32_t Y = kColourYuv, R = kColourRgb, X = kColourExtraOnly;
    return {
        {"planar 4:2:0 odd sizes raised",
         makeTemplate(719, 575, Y, kSampling420, kOrderPlanarYuv, 1),
         1,
         720,
         576,
         kSampling420,
         kOrderPlanarYuv,
         1,
         {{720, 576, 0, 8, 0, 0, 720, 'L'},
          {360, 288, 3, 8, 0, 1, 360, 'C'},
          {360, 288, 3, 8, 0, 2, 360, 'C'}}},
        {"planar 4:2:0 pitch aligned",
         makeTemplate(720, 576, Y, kSampling420, kOrderPlanarYuv, 1),
         32,
         720,
         576,
         kSampling420,
         kOrderPlanarYuv,
         1,
         {{720, 576, 0, 8, 0, 0, 736, 'L'},
          {360, 288, 3, 8, 0, 1, 384, 'C'},
          {360, 288, 3, 8, 0, 2, 384, 'C'}}},
        {"planar 4:2:0 ignores sample size",
         makeTemplate(64, 2, Y, kSampling420, kOrderPlanarYuv, 1, kSample16),
         1,
         64,
         2,
         kSampling420,
         kOrderPlanarYuv,
         1,
         {{64, 2, 0, 8, 0, 0, 64, 'L'}, {32, 1, 3, 8, 0, 1, 0, 'C'}, {32, 1, 3, 8, 0, 2, 0, 'C'}}},
        {"planar 4:1:1 width not a multiple of 4",
         makeTemplate(718, 4, Y, kSampling411, kOrderPlanarYuv, 1),
         1,
         0,
         4,
         kSampling411,
         kOrderPlanarYuv,
         1,
         {{0, 4, 0, 8, 0, 0, 0, 'L'}, {0, 4, 2, 8, 0, 1, 0, 'C'}, {0, 4, 2, 8, 0, 2, 0, 'C'}}},
        {"planar 4:1:1",
         makeTemplate(720, 4, Y, kSampling411, kOrderPlanarYuv, 1),
         16,
         720,
         4,
         kSampling411,
         kOrderPlanarYuv,
         1,
         {{720, 4, 0, 8, 0, 0, 720, 'L'},
          {180, 4, 2, 8, 0, 1, 192, 'C'},
          {180, 4, 2, 8, 0, 2, 192, 'C'}}},
        {"planar 4:2:2 odd width",
         makeTemplate(7, 2, Y, kSampling422, kOrderPlanarYuv, 1),
         1,
         8,
         2,
         kSampling422,
         kOrderPlanarYuv,
         1,
         {{8, 2, 0, 8, 0, 0, 8, 'L'}, {4, 2, 1, 8, 0, 1, 4, 'C'}, {4, 2, 1, 8, 0, 2, 4, 'C'}}},
        {"planar block 4:2:2: chroma planes share a full-width buffer",
         makeTemplate(16, 2, Y, kSampling422, kOrderPlanarBlock, 1),
         1,
         16,
         2,
         kSampling422,
         kOrderPlanarBlock,
         1,
         {{16, 2, 0, 8, 0, 0, 16, 'L'}, {8, 2, 1, 8, 0, 1, 16, 'C'}, {8, 2, 1, 8, 0, 1, 16, 'C'}}},
        {"packed 4:2:2 chroma first, odd width",
         makeTemplate(7, 2, Y, kSampling422, kOrderChromaFirst, 0),
         1,
         8,
         2,
         kSampling422,
         kOrderChromaFirst,
         0,
         {{4, 2, 1, 8, 0, 0, 16, 'C'}, {8, 2, 0, 8, 0, 0, 16, 'L'}, {4, 2, 1, 8, 0, 0, 16, 'C'}}},
        {"packed 4:2:2 luma first, 64-byte pitch",
         makeTemplate(720, 2, Y, kSampling422, kOrderLumaFirst422, 0),
         64,
         720,
         2,
         kSampling422,
         kOrderLumaFirst422,
         0,
         {{720, 2, 0, 8, 0, 0, 1472, 'L'},
          {360, 2, 1, 8, 0, 0, 1472, 'C'},
          {360, 2, 1, 8, 0, 0, 1472, 'C'}}},
        {"packed 10-bit 4:2:2",
         makeTemplate(720, 2, Y, kSampling422, kOrderChromaFirst, 0, kSample10),
         1,
         720,
         2,
         kSampling422,
         kOrderChromaFirst,
         0,
         {{360, 2, 1, 10, 0, 0, 1800, 'C'},
          {720, 2, 0, 10, 0, 0, 1800, 'L'},
          {360, 2, 1, 10, 0, 0, 1800, 'C'}}},
        {"packed 4:4:4:4 chroma first",
         makeTemplate(10, 2, Y, kSampling4444, kOrderChromaFirst, 0),
         1,
         10,
         2,
         kSampling4444,
         kOrderChromaFirst,
         0,
         {{10, 2, 0, 8, 0, 0, 40, 'C'},
          {10, 2, 0, 8, 0, 0, 40, 'L'},
          {10, 2, 0, 8, 0, 0, 40, 'C'},
          {10, 2, 0, 8, 1, 0, 40, 'F'}}},
        {"packed 10-bit 4:4:4:4",
         makeTemplate(10, 2, Y, kSampling4444, kOrderLumaFirst444, 0, kSample10),
         1,
         10,
         2,
         kSampling4444,
         kOrderLumaFirst444,
         0,
         {{10, 2, 0, 10, 0, 0, 50, 'L'},
          {10, 2, 0, 10, 0, 0, 50, 'C'},
          {10, 2, 0, 10, 0, 0, 50, 'C'},
          {10, 2, 0, 10, 1, 0, 50, 'F'}}},
        {"packed 16-bit 4:4:4 luma first",
         makeTemplate(10, 2, Y, kSampling444, kOrderLumaFirst444, 0, kSample16),
         1,
         10,
         2,
         kSampling444,
         kOrderLumaFirst444,
         0,
         {{10, 2, 0, 16, 0, 0, 60, 'L'},
          {10, 2, 0, 16, 0, 0, 60, 'C'},
          {10, 2, 0, 16, 0, 0, 60, 'C'}}},
        {"packed 4:2:2 plus extra plane in its own buffer",
         makeTemplate(7, 2, Y, kSampling422Extra, kOrderChromaFirst, 0),
         1,
         8,
         2,
         kSampling422Extra,
         kOrderChromaFirst,
         0,
         {{4, 2, 1, 8, 0, 0, 16, 'C'},
          {8, 2, 0, 8, 0, 0, 16, 'L'},
          {4, 2, 1, 8, 0, 0, 16, 'C'},
          {8, 2, 0, 8, 1, 1, 8, 'F'}}},
        {"RGB 4:4:4:4 of 32-bit samples, order forced to none",
         makeTemplate(10, 2, R, kSampling4444, kOrderLumaFirst444, 0, kSample32),
         1,
         10,
         2,
         kSampling4444,
         kOrderNone,
         0,
         {{10, 2, 0, 32, 0, 0, 160, 'F'},
          {10, 2, 0, 32, 0, 0, 160, 'F'},
          {10, 2, 0, 32, 0, 0, 160, 'F'},
          {10, 2, 0, 32, 1, 0, 160, 'F'}}},
        {"RGB 4:4:4",
         makeTemplate(10, 2, R, kSampling444, kOrderNone, 0),
         4,
         10,
         2,
         kSampling444,
         kOrderNone,
         0,
         {{10, 2, 0, 8, 0, 0, 32, 'F'},
          {10, 2, 0, 8, 0, 0, 32, 'F'},
          {10, 2, 0, 8, 0, 0, 32, 'F'}}},
        {"10-bit extra plane only: whole words",
         makeTemplate(10, 2, X, kSampling420, kOrderPlanarYuv, 1, kSample10),
         1,
         10,
         2,
         kSampling4444,
         kOrderNone,
         0,
         {{10, 2, 0, 10, 1, 0, 16, 'F'}}},
        {"16-bit extra plane only",
         makeTemplate(10, 2, X, kSampling422, kOrderNone, 0, kSample16),
         1,
         10,
         2,
         kSampling4444,
         kOrderNone,
         0,
         {{10, 2, 0, 16, 1, 0, 20, 'F'}}},
    };
}

TEST(PictureCreate, TemplateToGeometry) {
    for (const LayoutCase& c : layoutCases()) {
        SCOPED_TRACE(c.name);
        // The start alignment has to be a multiple of the pitch alignment, or creation fails.
        // Using at least 16 also supports the address check at the end of the plane loop: a pitch
        // alignment of 4 gives 16, and 64 gives 64.
        const uint32_t addressAlignment = c.pitchAlignment > 16 ? c.pitchAlignment : 16;
        Picture picture(&c.tmpl, addressAlignment, c.pitchAlignment);
        ASSERT_NE(picture.getFormat(), nullptr);
        EXPECT_EQ(picture.width(), c.width);
        EXPECT_EQ(picture.height(), c.height);
        EXPECT_EQ(picture.sampling(), c.sampling);
        EXPECT_EQ(picture.componentOrder(), c.order);
        EXPECT_EQ(picture.planar(), c.planar);
        EXPECT_EQ(picture.reservedFloat(), 0.0f);
        // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
        ASSERT_EQ(picture.planeCount(), c.planes.size());
        // Raw pointers, so collecting the buffers adds no holder to the reference counts compared
        // below.
        std::vector<PixelBuffer*> buffers;
        for (uint32_t i = 0; i < c.planes.size(); ++i) {
            SCOPED_TRACE(i);
            const PlaneWant& want = c.planes[i];
            const PlaneDesc& got = *picture.plane(i);
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.height, want.height);
            EXPECT_EQ(got.subsampling, want.subsampling);
            EXPECT_EQ(got.bitsPerSample, want.bits);
            EXPECT_EQ(got.kind, want.kind);
            // Usage and the reserved word both follow from the kind: an extra plane differs from a
            // component in each.
            EXPECT_EQ(got.usage, want.kind == kPlaneExtra ? kUsageExtra : kUsageComponent);
            EXPECT_EQ(got.reservedWord, want.kind == kPlaneExtra ? 0 : 1);
            EXPECT_EQ(got.reservedFloat, 0.0f);
            EXPECT_EQ(got.clipLow, 0.0f);
            EXPECT_EQ(got.clipHigh, 1.0f);
            // Levels are fractions of 255 at each sample size, so the 10-bit and 16-bit YUV rows
            // expect the same numbers as the 8-bit ones. Luma spans 16 to 235 and chroma 16 to
            // 240, while RGB and extra planes use 0 to 1.
            const float low = want.levels == 'F' ? 0.0f : 16.0f / 255.0f;
            const float high = want.levels == 'F'   ? 1.0f
                               : want.levels == 'L' ? 235.0f / 255.0f
                                                    : 240.0f / 255.0f;
            EXPECT_EQ(got.levelLow, low);
            EXPECT_EQ(got.levelHigh, high);
            EXPECT_EQ(picture.planePitch(i), int32_t(want.pitch));
            ASSERT_NE(picture.planeData(i), nullptr);
            // An index equal to the number collected so far announces a new buffer. For indices 0,
            // 1, 1 the second plane adds buffer 1 and the third is compared with it.
            if (want.buffer == int(buffers.size())) buffers.push_back(got.buffer.get());
            // Guards the indexing on the next line against a table row that skips a buffer number.
            ASSERT_LT(want.buffer, int(buffers.size()));
            EXPECT_EQ(got.buffer.get(), buffers[want.buffer]);
            // Components of a packed picture pass this as well, so planeData gives the start of
            // the shared buffer and not the byte where the component begins.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(picture.planeData(i)) % 16, 0u);
        }
        // Each buffer is held once per plane that uses it, and by nothing else.
        for (PixelBuffer* b : buffers) {
            // Counts the planes that point at this buffer. A packed 4:2:2 buffer must show 3
            // references, while each buffer of a planar 4:2:0 picture shows 1.
            int holders = 0;
            for (uint32_t i = 0; i < picture.planeCount(); ++i)
                holders += picture.planeBuffer(i) == b;
            EXPECT_EQ(b->refCount, holders);
        }
    }
}

TEST(PictureCreate, FieldOrderAndVariantReachEveryPlane) {
    // The 1 after the field order is the layout variant. This sampling gives three components and
    // an extra plane, so both kinds of plane record are checked for the two values.
    PictureFormat tmpl(16, 4, kColourYuv, kSampling422Extra, kOrderChromaFirst, 0, kFieldsFirstOdd,
                       1, 0, 1.0f, 0);
    Picture picture(&tmpl, 1, 1);
    ASSERT_EQ(picture.planeCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(picture.plane(i)->fieldOrder, kFieldsFirstOdd);
        EXPECT_EQ(picture.plane(i)->layoutVariant, 1);
    }
    EXPECT_EQ(tmpl.planes.count(), 0u);  // the template is never changed
}

TEST(PictureCreate, LayoutsWithoutPlanesSucceed) {
    // A combination with no plane layout is still a success: the format is there, but it has no
    // planes. A caller that needs pixels therefore has to look at planeCount() as well as
    // getFormat().
    const PictureFormat templates[] = {
        makeTemplate(16, 2, kColourRgb, kSampling444, kOrderNone, 1),
        makeTemplate(16, 2, kColourRgb, kSampling422, kOrderNone, 0),
        makeTemplate(16, 2, 2, kSampling444, kOrderNone, 0),
        makeTemplate(16, 2, -1, kSampling444, kOrderNone, 0),
        makeTemplate(16, 2, kColourYuv, kSampling444, kOrderPlanarYuv, 1),
        makeTemplate(16, 2, kColourYuv, kSampling420, kOrderChromaFirst, 0),
        makeTemplate(16, 2, kColourYuv, 9, kOrderPlanarYuv, 1),
        makeTemplate(-16, 2, kColourRgb, kSampling444, kOrderNone,
                     1),  // no buffer, so no size to fail
    };
    for (const PictureFormat& tmpl : templates) {
        Picture picture(&tmpl, 1, 1);
        ASSERT_NE(picture.getFormat(), nullptr);
        EXPECT_EQ(picture.planeCount(), 0u);
        // The width comes back as given, even -16. A negative size fails only when a buffer has to
        // be sized from it, as FailsWhenAPlaneWouldHaveNoMemory shows.
        EXPECT_EQ(picture.width(), tmpl.width);
    }
}

TEST(PictureCreate, PackedOrderWithoutPlaneOrderGivesDefaultRecords) {
    AllocatorRecorder recorder;
    struct Case {
        PictureFormat tmpl;
        // The number of records follows the sampling alone: three for 4:2:2, four once there is a
        // fourth component or an extra plane.
        uint32_t planes;
    } cases[] = {
        {makeTemplate(16, 2, kColourYuv, kSampling422, kOrderPlanarYuv, 0), 3},
        {makeTemplate(16, 2, kColourYuv, kSampling4444, kOrderLumaFirst422, 0), 4},
        {makeTemplate(16, 2, kColourYuv, kSampling422Extra, kOrderLumaFirst422, 0), 4},
    };
    for (const Case& c : cases) {
        Picture picture(&recorder, &AllocatorRecorder::allocate, &AllocatorRecorder::release,
                        &c.tmpl, 1, 1);
        ASSERT_NE(picture.getFormat(), nullptr);
        ASSERT_EQ(picture.planeCount(), c.planes);
        for (uint32_t i = 0; i < c.planes; ++i) {
            // -1 identifies a record still in its default state; a plane that was set up reads 0
            // here, as TemplateToGeometry checks.
            EXPECT_EQ(picture.plane(i)->reservedFloat, -1.0f);
            EXPECT_EQ(picture.planeBuffer(i), nullptr);
        }
    }
    // The buffers the layout made were not kept, and none leaked.
    EXPECT_EQ(recorder.frees.load(), int(recorder.calls.size()));
}

TEST(PictureCreate, ClassChosenPitchAlignment) {
    const int32_t saved = tlx::cpuClassCapForTests();
    const PictureFormat tmpl = makeTemplate(80, 2, kColourExtraOnly, 0, 0, 0);
    // Read before the cap is lowered, so it tells what class was in force when the test began.
    const bool sse2 = tlx::pictureCpuInfo().getCpuClass() == tlx::kCpuSse2;
    tlx::setCpuClassCapForTests(tlx::kCpuSse);
    {
        // This form takes a start alignment only, and the processor class decides the pitch
        // alignment. In this class the 80-byte row goes to 96, the next multiple of 32.
        Picture picture(&tmpl, 64);
        EXPECT_EQ(picture.planePitch(0), 96);
        PlaneDesc extra;
        extra.initExtraPlane(0.0f, 80, 2, 0, 0, 8);
        // addPlane without a pitch alignment also chooses by class, and a start alignment of 32 is
        // enough for it here.
        ASSERT_EQ(picture.addPlane(extra, 32), 1);
        EXPECT_EQ(picture.planePitch(1), 96);
        // A start alignment below the chosen pitch alignment cannot be met.
        EXPECT_EQ(Picture(&tmpl, 16).getFormat(), nullptr);
    }
    tlx::setCpuClassCapForTests(tlx::kCpuSse2);
    // The larger values are expected only if the processor class found at the start was already
    // this one.
    if (sse2) {
        Picture picture(&tmpl, 64);
        // The row of 80 bytes now goes to 128. The start alignment of 64 is accepted, so the pitch
        // alignment is one that divides 64.
        EXPECT_EQ(picture.planePitch(0), 128);
        PlaneDesc extra;
        extra.initExtraPlane(0.0f, 80, 2, 0, 0, 8);
        ASSERT_EQ(picture.addPlane(extra, 128), 1);
        EXPECT_EQ(picture.planePitch(1), 128);
        extra.initExtraPlane(0.0f, 130, 2, 0, 0, 8);
        ASSERT_EQ(picture.addPlane(extra, 128), 2);
        // Separates two possible alignments: a row of 130 bytes would become 192 at 64 but becomes
        // 256 at 128. The 80-byte plane before it gives 128 either way.
        EXPECT_EQ(picture.planePitch(2), 256);
    }
    // Later tests in the same process would otherwise run under the SSE2 cap.
    tlx::setCpuClassCapForTests(saved);
}

TEST(PictureCreate, OneCallerBuffer) {
    // Aligning the array to 64 fixes the alignment of block + 8 at exactly 8, on which the
    // expected values below depend.
    alignas(64) static uint8_t block[64 * 4 + 8];
    const PictureFormat packed =
        makeTemplate(16, 4, kColourYuv, kSampling422, kOrderChromaFirst, 0);
    {
        // The caller's address and pitch stand, whatever alignment was asked.
        Picture picture(block + 8, 40, &packed, 64, 64);
        ASSERT_NE(picture.getFormat(), nullptr);
        EXPECT_EQ(picture.planeData(0), block + 8);
        EXPECT_EQ(picture.planePitch(0), 40);
        // The alignment is worked out from what the caller gave. Both the address block + 8 and
        // the pitch of 40 are multiples of 8 but not of 16, so 8 is reported instead of the 64
        // that was asked for.
        EXPECT_EQ(picture.planeAddressAlignment(0), 8u);
        EXPECT_EQ(picture.planePitchAlignment(0), 8u);
        // Counts whole lines at the given pitch, 40 * 4 = 160, although a row of pixels takes only
        // 32 bytes.
        EXPECT_EQ(picture.planeImageSize(0), 160u);
    }
    // A zero pitch, a null address, a negative pitch and a missing template each fail the picture.
    // Unlike an alignment, these are not replaced by a computed value.
    EXPECT_EQ(Picture(block, 0, &packed, 1, 1).getFormat(), nullptr);
    EXPECT_EQ(Picture(nullptr, 40, &packed, 1, 1).getFormat(), nullptr);
    EXPECT_EQ(Picture(block, -40, &packed, 1, 1).getFormat(), nullptr);
    EXPECT_EQ(Picture(block, 40, nullptr, 1, 1).getFormat(), nullptr);
    // A layout of three buffers has no second and third start address.
    const PictureFormat planar = makeTemplate(16, 4, kColourYuv, kSampling420, kOrderPlanarYuv, 1);
    EXPECT_EQ(Picture(block, 16, &planar, 1, 1).getFormat(), nullptr);
}

TEST(PictureCreate, CallerPlanes) {
    // 4:2:0 chroma has half the width and half the lines, so each chroma array holds 360 * 2 = 720
    // bytes, the image size checked for plane 1.
    static uint8_t y[720 * 4], cb[360 * 2], cr[360 * 2];
    uint8_t* planes[3] = {y, cb, cr};
    int32_t pitches[3] = {720, 360, 360};
    const PictureFormat tmpl = makeTemplate(720, 4, kColourYuv, kSampling420, kOrderPlanarYuv, 1);
    {
        // Entry i of both arrays describes buffer i. The planes must then point at the caller's
        // own memory, not at a copy.
        Picture picture(planes, pitches, &tmpl, 1, 1);
        ASSERT_NE(picture.getFormat(), nullptr);
        EXPECT_EQ(picture.planeData(0), y);
        EXPECT_EQ(picture.planeData(1), cb);
        EXPECT_EQ(picture.planeData(2), cr);
        EXPECT_EQ(picture.planePitch(1), 360);
        EXPECT_EQ(picture.planeImageSize(1), 720u);
    }
    // The casts give the null arguments a type, so that the form with plane and pitch arrays is
    // the one selected and tested.
    EXPECT_EQ(Picture(static_cast<uint8_t**>(nullptr), pitches, &tmpl, 1, 1).getFormat(), nullptr);
    EXPECT_EQ(Picture(planes, static_cast<int32_t*>(nullptr), &tmpl, 1, 1).getFormat(), nullptr);
    // One missing plane or one negative pitch among three is enough to fail the whole picture.
    uint8_t* missing[3] = {y, cb, nullptr};
    EXPECT_EQ(Picture(missing, pitches, &tmpl, 1, 1).getFormat(), nullptr);
    int32_t negative[3] = {720, -360, 360};
    EXPECT_EQ(Picture(planes, negative, &tmpl, 1, 1).getFormat(), nullptr);
    // Planar 4:2:2 needs order 3 or 4.
    const PictureFormat badOrder =
        makeTemplate(720, 4, kColourYuv, kSampling422, kOrderChromaFirst, 1);
    EXPECT_EQ(Picture(planes, pitches, &badOrder, 1, 1).getFormat(), nullptr);
}

TEST(PictureCreate, CallerAllocatorForms) {
    const PictureFormat tmpl = makeTemplate(720, 4, kColourYuv, kSampling420, kOrderPlanarYuv, 1);
    AllocatorRecorder recorder;
    auto alloc = &AllocatorRecorder::allocate;
    auto release = &AllocatorRecorder::release;
    {
        // With no pitches given, each buffer's pitch is its row size raised to the alignment: 720
        // stays, and 360 becomes 368.
        Picture computed(&recorder, alloc, release, &tmpl, 16, 16);
        ASSERT_NE(computed.getFormat(), nullptr);
        ASSERT_EQ(recorder.calls.size(), 3u);
        // The 15 extra bytes leave room to move the start up to a multiple of 16 wherever the
        // allocator's block begins. Luma asks for 720 * 4 + 15 = 2895 bytes and chroma for 368 * 2
        // + 15 = 751.
        EXPECT_EQ(recorder.calls[0].size, 720u * 4 + 15);
        EXPECT_EQ(recorder.calls[1].size, 368u * 2 + 15);
        EXPECT_EQ(recorder.calls[2].addressAlignment, 16u);
        EXPECT_EQ(computed.planePitch(1), 368);

        // Pitches from the caller replace the computed ones buffer by buffer, so the two chroma
        // planes may differ.
        const int32_t pitches[3] = {800, 400, 384};
        Picture given(&recorder, alloc, release, pitches, &tmpl, 16, 16);
        ASSERT_NE(given.getFormat(), nullptr);
        EXPECT_EQ(given.planePitch(0), 800);
        EXPECT_EQ(given.planePitch(1), 400);
        EXPECT_EQ(given.planePitch(2), 384);

        // One pitch: the later buffers take their computed row bytes.
        Picture one(&recorder, alloc, release, 1024, &tmpl, 16, 16);
        ASSERT_NE(one.getFormat(), nullptr);
        EXPECT_EQ(one.planePitch(0), 1024);
        EXPECT_EQ(one.planePitch(1), 368);
        EXPECT_EQ(one.planePitch(2), 368);
        // Three pictures are alive with three blocks each. Nothing may be freed until the scope
        // ends, and then all nine blocks go back.
        EXPECT_EQ(recorder.frees.load(), 0);
    }
    EXPECT_EQ(recorder.frees.load(), 9);
    // Every allocator argument must be there.
    EXPECT_EQ(Picture(nullptr, alloc, release, &tmpl, 1, 1).getFormat(), nullptr);
    EXPECT_EQ(Picture(&recorder, nullptr, release, &tmpl, 1, 1).getFormat(), nullptr);
    EXPECT_EQ(Picture(&recorder, alloc, nullptr, 720, &tmpl, 1, 1).getFormat(), nullptr);
    // Still nine requests, so an incomplete set of arguments is refused before the allocator is
    // called.
    EXPECT_EQ(recorder.calls.size(), 9u);
    // A failed allocation fails the picture, and what was made goes back.
    recorder.fail = true;
    EXPECT_EQ(Picture(&recorder, alloc, release, &tmpl, 1, 1).getFormat(), nullptr);
    // The recorder refuses the very first request, so there is no block to give back. The
    // unchanged count shows that release is not called for a null block.
    EXPECT_EQ(recorder.frees.load(), 9);
}

// Buffers that cannot exist fail the picture instead of leaving planes
// without memory behind a success.
TEST(PictureCreate, FailsWhenAPlaneWouldHaveNoMemory) {
    AllocatorRecorder recorder;
    auto alloc = &AllocatorRecorder::allocate;
    auto release = &AllocatorRecorder::release;
    const PictureFormat planar = makeTemplate(64, 4, kColourYuv, kSampling420, kOrderPlanarYuv, 1);
    // The size cases sit at or beyond the 32-bit limits. 0x10000000 pixels * 2 samples * 4 bytes
    // is exactly 2^31 for one row, and 0x8000 * 4 bytes * 0x10000 lines is 2^33 for the image.
    // INT32_MAX is odd, so raising it to an even size would need 2^31, which int32_t cannot hold.
    struct Case {
        const char* name;
        PictureFormat tmpl;
        uint32_t addressAlignment, pitchAlignment;
    } cases[] = {
        {"address alignment not a multiple of the pitch alignment", planar, 8, 16},
        {"negative width", makeTemplate(-64, 4, kColourYuv, kSampling420, kOrderPlanarYuv, 1), 1,
         1},
        {"negative height", makeTemplate(64, -4, kColourRgb, kSampling444, kOrderNone, 0), 1, 1},
        {"row bytes past 2^31",
         makeTemplate(0x10000000, 1, kColourYuv, kSampling422, kOrderChromaFirst, 0, kSample32), 1,
         1},
        {"image past 2^31", makeTemplate(0x8000, 0x10000, kColourRgb, kSampling4444, kOrderNone, 0),
         1, 1},
        {"raised odd width past 2^31 - 1",
         makeTemplate(INT32_MAX, 1, kColourYuv, kSampling422, kOrderChromaFirst, 0), 1, 1},
        {"raised odd height past 2^31 - 1",
         makeTemplate(2, INT32_MAX, kColourYuv, kSampling420, kOrderPlanarYuv, 1), 1, 1},
    };
    for (const Case& c : cases) {
        // Each case runs once with the library's own memory and once with a caller allocator,
        // since both ways must refuse it.
        EXPECT_EQ(Picture(&c.tmpl, c.addressAlignment, c.pitchAlignment).getFormat(), nullptr)
            << c.name;
        EXPECT_EQ(Picture(&recorder, alloc, release, &c.tmpl, c.addressAlignment, c.pitchAlignment)
                      .getFormat(),
                  nullptr)
            << c.name;
    }
    // Holds whether a case failed before its first request or after some buffers were made: each
    // block handed out has come back.
    EXPECT_EQ(recorder.frees.load(), int(recorder.calls.size()));
}

TEST(PictureCreate, CreateAgainReplacesAndReleaseEmpties) {
    AllocatorRecorder recorder;
    PictureFormat tmpl = makeTemplate(16, 4, kColourYuv, kSampling420, kOrderPlanarYuv, 1);
    Picture picture(&recorder, &AllocatorRecorder::allocate, &AllocatorRecorder::release, &tmpl, 1,
                    1);
    ASSERT_EQ(picture.planeCount(), 3u);
    // Rebuilt from its own description: the old buffers go, none leaks.
    EXPECT_EQ(
        picture.create(nullptr, nullptr, nullptr, nullptr, nullptr, picture.getFormat(), 1, 1), 0);
    // The second create was given no allocator, yet the three old blocks still went back through
    // the recorder. A buffer therefore keeps the release function it was made with.
    EXPECT_EQ(recorder.frees.load(), 3);
    EXPECT_EQ(picture.planeCount(), 3u);
    EXPECT_EQ(picture.width(), 16);
    // A failed create does not leave the earlier picture in place: after -1 the object is empty.
    EXPECT_EQ(picture.create(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1), -1);
    EXPECT_EQ(picture.getFormat(), nullptr);
    // Releasing a picture that is already empty is allowed and changes nothing.
    picture.release();
    EXPECT_EQ(picture.getFormat(), nullptr);
}

TEST(PictureAddPlane, ExtraPlaneAddAndRemove) {
    const PictureFormat tmpl = makeTemplate(720, 4, kColourYuv, kSampling422, kOrderChromaFirst, 0);
    Picture picture(&tmpl, 16, 16);
    PlaneDesc extra;
    extra.initExtraPlane(0.0f, 720, 4, 0, 0, 8);
    // The result is the index of the new plane. Packed 4:2:2 already has planes 0 to 2, so the
    // extra one is 3.
    EXPECT_EQ(picture.addPlane(extra, 16, 16), 3);
    // Adding the extra plane changes the picture's sampling, and removing it changes it back, so
    // code that reads the sampling must read it again after either call.
    EXPECT_EQ(picture.sampling(), kSampling422Extra);
    EXPECT_EQ(picture.planeCount(), 4u);
    EXPECT_EQ(picture.planePitch(3), 720);
    EXPECT_EQ(picture.planeBuffer(3)->refCount, 1);
    EXPECT_EQ(picture.extraPlaneUsage(), kUsageExtra);
    // removePlane returns 0 whether or not it removed something. Only planeCount() tells the cases
    // apart, which is why each call here is followed by a count.
    EXPECT_EQ(picture.removePlane(0), 0);  // a colour component stays
    EXPECT_EQ(picture.planeCount(), 4u);
    EXPECT_EQ(picture.removePlane(9), 0);
    EXPECT_EQ(picture.planeCount(), 4u);
    EXPECT_EQ(picture.removePlane(3), 0);
    EXPECT_EQ(picture.planeCount(), 3u);
    EXPECT_EQ(picture.sampling(), kSampling422);

    PlaneDesc component;
    component.initComponent(0.0f, PixelBufferRef(), 720, 4, 0, 0, 8, 0, 1, 0.0f, 1.0f, 0.0f, 1.0f);
    // -1 means that the record is not an extra plane. The memory and argument failures tested in
    // CallerMemoryAndFailures give -2 instead.
    EXPECT_EQ(picture.addPlane(component, 16, 16), -1);
    EXPECT_EQ(picture.planeCount(), 3u);
}

TEST(PictureAddPlane, RowBytesBySampleSize) {
    const PictureFormat tmpl = makeTemplate(8, 2, kColourRgb, kSampling444, kOrderNone, 0);
    struct Case {
        // addPlane rounds each sample up to whole bytes: 10 bits take 2 bytes, so 7 samples need
        // 14, and 1 bit takes a full byte. That differs from an extra plane made by the
        // constructor, where 10-bit samples are packed into words. Zero bits give a pitch of 0 and
        // the plane is still added.
        int32_t width, bits;
        int32_t pitch;
    } cases[] = {{7, 8, 7}, {7, 16, 14}, {7, 10, 14}, {7, 1, 7}, {7, 0, 0}, {7, 32, 28}};
    for (const Case& c : cases) {
        Picture picture(&tmpl, 1, 1);
        PlaneDesc extra;
        extra.initExtraPlane(0.0f, c.width, 2, 0, 0, c.bits);
        ASSERT_EQ(picture.addPlane(extra, 1, 1), 3) << c.bits;
        EXPECT_EQ(picture.planePitch(3), c.pitch) << c.bits;
        EXPECT_EQ(picture.sampling(), kSampling444);  // only 4:2:2 turns into 4:2:2 plus extra
    }
}

TEST(PictureAddPlane, CallerMemoryAndFailures) {
    const PictureFormat tmpl = makeTemplate(16, 2, kColourRgb, kSampling444, kOrderNone, 0);
    Picture picture(&tmpl, 1, 1);
    PlaneDesc extra;
    extra.initExtraPlane(0.0f, 16, 2, 0, 0, 8);
    static uint8_t block[64];
    // The odd address and the pitch of 20 are kept although 16 was asked for both, as with a
    // picture built on caller memory.
    EXPECT_EQ(picture.addPlane(block + 1, 20, extra, 16, 16), 3);
    EXPECT_EQ(picture.planeData(3), block + 1);
    EXPECT_EQ(picture.planePitch(3), 20);

    AllocatorRecorder recorder;
    auto alloc = &AllocatorRecorder::allocate;
    auto release = &AllocatorRecorder::release;
    // This form returns the new index too, and makes exactly one request for the one buffer it
    // needs.
    EXPECT_EQ(picture.addPlane(&recorder, alloc, release, extra, 1, 1), 4);
    EXPECT_EQ(recorder.calls.size(), 1u);
    // Removing plane 3 moves plane 4 down with its own buffer.
    PixelBuffer* moved = picture.planeBuffer(4);
    picture.removePlane(3);
    EXPECT_EQ(picture.planeBuffer(3), moved);
    // A count of 1 shows that shifting the record down left no second reference behind in the old
    // slot.
    EXPECT_EQ(moved->refCount, 1);

    // Taken before the run of failing calls. The comparison after them shows that a refused plane
    // leaves no record in the list.
    const uint32_t count = picture.planeCount();
    EXPECT_EQ(picture.addPlane(nullptr, 20, extra, 1, 1), -2);
    EXPECT_EQ(picture.addPlane(block, -20, extra, 1, 1), -2);
    EXPECT_EQ(picture.addPlane(nullptr, alloc, release, extra, 1, 1), -2);
    EXPECT_EQ(picture.addPlane(&recorder, alloc, nullptr, extra, 1, 1), -2);
    EXPECT_EQ(picture.addPlane(extra, 8, 16), -2);  // the buffer would be empty
    // The arguments of the next call are the ones that succeeded above, so its failure comes from
    // the allocator alone.
    recorder.fail = true;
    EXPECT_EQ(picture.addPlane(&recorder, alloc, release, extra, 1, 1), -2);
    PlaneDesc negative;
    negative.initExtraPlane(0.0f, -16, 2, 0, 0, 8);
    EXPECT_EQ(picture.addPlane(negative, 1, 1), -2);
    EXPECT_EQ(picture.planeCount(), count);
    // A picture that was never created has no description to extend, so addPlane gives -2, while
    // removePlane answers 0 as usual.
    Picture empty;
    EXPECT_EQ(empty.addPlane(extra, 1, 1), -2);
    EXPECT_EQ(empty.removePlane(0), 0);
}

}  // namespace
