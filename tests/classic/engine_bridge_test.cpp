// The engine bridge: frames described as pictures and converted by the
// engine, pictures described as frames, and the picture-view export.
#include "classic/engine_bridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "colour/coef_set.h"
#include "picture/picture.h"
#include "support/fake_kernels.h"
#include "support/frame_desc.h"
#include "support/guarded_frame.h"

namespace tlx {
namespace {

using test::FakeSimdKernels;
using testing::makeFrameDesc;

// The tests drive the bridge in both directions: frame descriptors become pictures, pictures seen
// through a view become descriptors again, and whole conversions run through the engine or through
// the exported TlxConvertRvo. Where a kernel choice matters, FakeSimdKernels stands in for the
// kernels and records each call, so a test can check the name, words and coefficients the engine
// picked without looking at pixels. Other tests use real or guarded memory and check the bytes,
// above all those that must not change. The CPU class cap and the bridge switch are set through
// free functions and are not tied to a test object, so a test that depends on either sets it
// first.
uint8_t* fake(uintptr_t a) { return reinterpret_cast<uint8_t*>(a); }

// pictureFromFrame hands back a raw pointer that the caller must delete. unique_ptr does not call
// the deleter for null, so a refused frame needs no special handling.
struct PictureDeleter {
    void operator()(Picture* p) const { delete p; }
};
using PicturePtr = std::unique_ptr<Picture, PictureDeleter>;

// A refusal stays visible as a null PicturePtr, which the tests compare with nullptr before they
// use the picture.
PicturePtr fromFrame(const FrameDesc& f) { return PicturePtr(pictureFromFrame(&f)); }

// With a negative pitch the frame's pointers name the top line, which has the highest address,
// while the picture wants the lowest address of each plane. Luma moves back 575 * 720 = 414000
// bytes. Chroma has 288 lines of 360 bytes and moves back 287 * 360 = 103320.
TEST(PictureFromFrame, BottomUpFramesStartAtTheirLowestLines) {
    FrameDesc f =
        makeFrameDesc(TLX_CS_YUV420, TLX_LAYOUT_PLANAR3, 720, 576, -720, fake(0x40000000));
    // These addresses belong to no buffer, so building the picture may calculate with them but
    // must not read through them.
    f.plane1 = fake(0x50000000);
    f.plane2 = fake(0x60000000);
    PicturePtr p = fromFrame(f);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->getFormat(), nullptr);
    EXPECT_EQ(p->bottomUp(), 1);
    // The picture's pitch is positive although the frame's was -720; the direction is kept apart,
    // in bottomUp().
    EXPECT_EQ(p->planePitch(0), 720);
    EXPECT_EQ(p->planePitch(1), 360);
    EXPECT_EQ(p->planePitch(2), 360);
    EXPECT_EQ(p->planeData(0), fake(0x40000000 - 575 * 720));
    EXPECT_EQ(p->planeData(1), fake(0x50000000 - 287 * 360));
    EXPECT_EQ(p->planeData(2), fake(0x60000000 - 287 * 360));
    // 720 / 576 would be 1.25, so the aspect ratio expected here is not simply width over height.
    EXPECT_EQ(p->aspectRatio(), 4.0f / 3.0f);
    EXPECT_EQ(p->alphaPremultiplied(), 0);
}

TEST(PictureFromFrame, FieldOrders) {
    // Indexed by the frame's field order code: 0 is progressive, 3 and 6 start with the odd field,
    // and 1, 2, 4 and 5 with the even one. Several codes share a picture value, so the code cannot
    // be recovered from the picture.
    const int32_t want[] = {kFieldsProgressive, kFieldsFirstEven, kFieldsFirstEven, kFieldsFirstOdd,
                            kFieldsFirstEven,   kFieldsFirstEven, kFieldsFirstOdd};
    for (int32_t order = 0; order <= 6; ++order) {
        FrameDesc f = makeFrameDesc(TLX_CS_RGB32, TLX_LAYOUT_PACKED, 8, 4, 32, fake(0x1000), order);
        PicturePtr p = fromFrame(f);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->fieldOrder(), want[order]) << order;
    }
    // The values just outside 0 to 6 give no picture at all, rather than one that passes for
    // progressive.
    for (int32_t order : {7, -1}) {
        FrameDesc f = makeFrameDesc(TLX_CS_RGB32, TLX_LAYOUT_PACKED, 8, 4, 32, fake(0x1000), order);
        EXPECT_EQ(fromFrame(f), nullptr) << order;
    }
}

TEST(PictureFromFrame, LayoutOfEachColourSpace) {
    // The layout code alone does not decide the result: layout 2 is planar for 4:1:1 but packed
    // with no component order for 4:2:2, and layouts -1 and -2 both mean chroma first for 4:2:2.
    // Each case is 16 by 4 with a luma pitch of 64.
    struct Case {
        int32_t cs, layout;
        int32_t model, sampling, order, planar, variant;
        // From a luma pitch of 64, planar 4:2:0 gets 32 and planar 4:1:1 gets 16, while the block
        // forms get twice that, 64 and 32. A zero leaves out the pitch and address checks for the
        // case.
        int32_t chromaPitch;  // of plane 1, where the picture has its own
    } cases[] = {
        {TLX_CS_YUV420, 3, kColourYuv, kSampling420, kOrderPlanarYuv, 1, 0, 32},
        {TLX_CS_YUV411, 2, kColourYuv, kSampling411, kOrderPlanarYuv, 1, 0, 16},
        {TLX_CS_YUV422, -2, kColourYuv, kSampling422, kOrderChromaFirst, 0, 0, 0},
        {TLX_CS_YUV422, -1, kColourYuv, kSampling422, kOrderChromaFirst, 0, 0, 0},
        {TLX_CS_YUV422, 1, kColourYuv, kSampling422, kOrderLumaFirst422, 0, 0, 0},
        {TLX_CS_YUV422, 3, kColourYuv, kSampling422, kOrderPlanarYuv, 1, 0, 32},
        {TLX_CS_YUV422, 2, kColourYuv, kSampling422, kOrderNone, 0, 0, 0},
        {TLX_CS_RGB24, 1, kColourRgb, kSampling444, kOrderNone, 0, 0, 0},
        {TLX_CS_RGB565, 1, kColourRgb, kSampling444, kOrderNone, 0, 0, 0},
        {TLX_CS_YUV444, 1, kColourYuv, kSampling444, kOrderLumaFirst422, 0, 0, 0},
        {TLX_CS_YUV444, 3, kColourYuv, kSampling444, kOrderPlanarYuv, 1, 0, 0},
        {TLX_CS_BLOCK420, 1, kColourYuv, kSampling420, kOrderPlanarBlock, 1, 1, 64},
        {TLX_CS_BLOCK411, 1, kColourYuv, kSampling411, kOrderPlanarBlock, 1, 1, 32},
        {TLX_CS_BLOCK422, 1, kColourYuv, kSampling422, kOrderPlanarBlock, 1, 1, 64},
        {TLX_CS_RGB32, 1, kColourRgb, kSampling4444, kOrderNone, 0, 0, 0},
        {TLX_CS_YUVA444, 1, kColourRgb, kSampling4444, kOrderNone, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FrameDesc f = makeFrameDesc(c.cs, c.layout, 16, 4, 64, fake(0x10000));
        f.plane1 = fake(0x20000);
        f.plane2 = fake(0x30000);
        PicturePtr p = fromFrame(f);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->getFormat(), nullptr) << c.cs << "/" << c.layout;
        SCOPED_TRACE(::testing::Message() << "colour space " << c.cs << " layout " << c.layout);
        EXPECT_EQ(p->colourModel(), c.model);
        EXPECT_EQ(p->sampling(), c.sampling);
        EXPECT_EQ(p->componentOrder(), c.order);
        EXPECT_EQ(p->planar(), c.planar);
        EXPECT_EQ(p->layoutVariant(), c.variant);
        EXPECT_EQ(p->width(), 16);
        if (c.chromaPitch != 0) {
            EXPECT_EQ(p->planePitch(0), 64);
            EXPECT_EQ(p->planePitch(1), c.chromaPitch);
            EXPECT_EQ(p->planeData(1), fake(0x20000));
        }
    }
}

// Frames over real memory for conversions through the bridge.
struct FrameMemory {
    // Descriptors hold raw pointers into this vector, so it must outlive them and must not be
    // resized while they are in use.
    std::vector<uint8_t> bytes;
    explicit FrameMemory(size_t n, uint8_t fill = 0) : bytes(n, fill) {}
    uint8_t* data() { return bytes.data(); }
};

class ConvertViaEngine : public ::testing::Test {
protected:
    // The cap makes the kernel choice the same on a newer processor; the expected kernel names end
    // in Mmx because of it.
    void SetUp() override { setCpuClassCapForTests(kCpuMmx); }
    // GoogleTest builds a new fixture object for each test, so every test here has its own fakes
    // object.
    FakeSimdKernels fakes;
};

// A bad field order on either side is an invalid description and gives E_UNSUPPORTED_PICTURE. That
// is a different answer from E_FAIL, which the tests below expect when the bridge declines a
// conversion.
TEST_F(ConvertViaEngine, RefusesFieldOrdersOutsideTheCodes) {
    FrameMemory a(64 * 4), b(32 * 4);
    FrameDesc s = makeFrameDesc(TLX_CS_RGB32, 1, 16, 4, 64, a.data(), 7);
    FrameDesc d = makeFrameDesc(TLX_CS_YUV422, -1, 16, 4, 32, b.data());
    EXPECT_EQ(convertViaEngine(&s, &d, nullptr, nullptr), E_UNSUPPORTED_PICTURE);
    // The source is made valid again first, so the second refusal can come only from the
    // destination.
    s.fieldOrder = 0;
    d.fieldOrder = 7;
    EXPECT_EQ(convertViaEngine(&s, &d, nullptr, nullptr), E_UNSUPPORTED_PICTURE);
    // This has to be checked before the valid conversion below, which adds a call to the record.
    EXPECT_TRUE(fakes.calls().empty());
    d.fieldOrder = 0;
    EXPECT_EQ(convertViaEngine(&s, &d, nullptr, nullptr), 0);
    EXPECT_EQ(fakes.names(), std::vector<std::string>{"kernRgb32ToUyvyMmx"});
}

// A packed RGB32 frame has no use for plane2 as an address, so the word carries the alpha fill:
// 0x80 arrives at the kernel as 128 and 0x1FF as 255. With layout 3 the word is not taken as a
// fill, and the kernel gets 255.
TEST_F(ConvertViaEngine, AlphaFillFromTheDestinationsThirdPlaneWord) {
    FrameMemory a(32 * 4), b(64 * 4 * 3);
    struct Case {
        int32_t layout;
        uintptr_t plane2;
        intptr_t fill;
    } cases[] = {{1, 0x80, 128}, {1, 0, 0}, {1, 0x1FF, 255}, {3, 0, 255}};
    for (const Case& c : cases) {
        FrameDesc s = makeFrameDesc(TLX_CS_YUV422, 1, 16, 4, 32, a.data());
        FrameDesc d = makeFrameDesc(TLX_CS_RGB32, c.layout, 16, 4, 64, b.data());
        if (c.layout == 1) d.plane2 = fake(c.plane2);
        // Without this, calls()[0] would remain the first case's call and the later cases would be
        // compared with the wrong words.
        fakes.clear();
        ASSERT_EQ(yuvToRgbViaEngine(&s, &d), 0) << c.layout;
        ASSERT_EQ(fakes.names(), std::vector<std::string>{"kernYuy2ToRgb32Mmx"});
        // P + K + F + X: the fill, then useMmxExt.
        const std::vector<intptr_t>& w = fakes.calls()[0].words;
        EXPECT_EQ(w[w.size() - 2], c.fill) << c.layout << " " << c.plane2;
    }
    // The thread's coefficients are the caller matrix; the pair's offsets are used.
    CoefSet set;
    ASSERT_EQ(getThreadCoefSet(&set), 0);
    const CoefMatrix m = yuvToRgbMatrix(set);
    // The record was cleared before each case, so this is the call made by the last one.
    const KernelCoefs& k = fakes.calls()[0].coefs;
    EXPECT_EQ(k.matrix[0][0], m.m[0][0]);
    EXPECT_EQ(k.matrix[2][2], m.m[2][2]);
    EXPECT_EQ(k.offsets[0][1], -16.0);
}

// Subsampled chroma needs whole groups of pixels: 4:2:0 an even width and height, 4:2:2 an even
// width, 4:1:1 a width divisible by 4. So 7x6, 8x5 and 18x4 are declined rather than converted at
// a size the caller did not ask for.
TEST_F(ConvertViaEngine, DeclinesSizesThePictureBuilderWouldChange) {
    FrameMemory a(64 * 8 * 2), b(64 * 8 * 2);
    struct Case {
        int32_t cs, layout, w, h;
    } cases[] = {
        {TLX_CS_YUV420, 3, 7, 6},  {TLX_CS_YUV420, 3, 8, 5}, {TLX_CS_YUV411, 3, 18, 4},
        {TLX_CS_YUV422, -1, 7, 4}, {TLX_CS_YUV422, 3, 9, 4},
    };
    for (const Case& c : cases) {
        FrameDesc s = makeFrameDesc(c.cs, c.layout, c.w, c.h, 64, a.data());
        FrameDesc d = makeFrameDesc(TLX_CS_RGB32, 1, c.w, c.h, 64, b.data());
        EXPECT_EQ(convertViaEngine(&s, &d, nullptr, nullptr), E_FAIL) << c.cs << " " << c.w;
        // The odd size is declined on the destination side as well.
        EXPECT_EQ(convertViaEngine(&d, &s, nullptr, nullptr), E_FAIL) << c.cs << " " << c.w;
    }
    EXPECT_TRUE(fakes.calls().empty());
    // The same 4:1:1 pair at width 16, a multiple of 4, converts. This shows that the refusals
    // above come from the size and not from the pair.
    FrameDesc s = makeFrameDesc(TLX_CS_YUV411, 3, 16, 4, 64, a.data());
    FrameDesc d = makeFrameDesc(TLX_CS_RGB32, 1, 16, 4, 64, b.data());
    EXPECT_EQ(convertViaEngine(&s, &d, nullptr, nullptr), 0);
}

TEST_F(ConvertViaEngine, DeclinesWhenTheEngineDoesOrIsSwitchedOff) {
    FrameMemory a(64 * 4), b(64 * 4);
    FrameDesc s = makeFrameDesc(TLX_CS_YUV422, 3, 16, 4, 64, a.data());  // planar 4:2:2
    FrameDesc d = makeFrameDesc(TLX_CS_YUV411, 3, 16, 4, 64, b.data());
    EXPECT_EQ(convertViaEngine(&s, &d, nullptr, nullptr), E_FAIL);  // no 7>9

    FrameDesc rgb = makeFrameDesc(TLX_CS_RGB32, 1, 16, 4, 64, a.data());
    FrameDesc uyvy = makeFrameDesc(TLX_CS_YUV422, -1, 16, 4, 64, b.data());
    // The switch holds until it is set again, so it must be turned back on before the last check
    // here and for the tests that follow.
    setEngineBridgeEnabledForTests(false);
    EXPECT_EQ(convertViaEngine(&rgb, &uyvy, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(rgbToYuvViaEngine(&rgb, &uyvy), E_FAIL);
    setEngineBridgeEnabledForTests(true);
    EXPECT_TRUE(fakes.calls().empty());
    // The same frames convert once the bridge is on again, so the two E_FAIL answers came from the
    // switch.
    EXPECT_EQ(rgbToYuvViaEngine(&rgb, &uyvy), 0);
}

TEST_F(ConvertViaEngine, ConvertsWithALandedKernel) {
    // Planar 4:2:0 into UYVY: the scalar kernel of classes 1 to 3. The source
    // is bottom-up, so its top line is the last in memory.
    fakes.useRealKernel(SimdKernel::kernPlanar420ToUyvy);
    // The size is small enough for each sample to have a value that tells its row, column and
    // component, and none exceeds 255: luma runs from 16 to 53, Cb from 100 to 113 and Cr from 200
    // to 213.
    constexpr int W = 8, H = 4;
    uint8_t y[H][W], cb[H / 2][W / 2], cr[H / 2][W / 2];
    // Picture row r is stored at H - 1 - r, so the top row, with values 16 to 23, lies in y[3].
    for (int r = 0; r < H; ++r)
        for (int x = 0; x < W; ++x) y[H - 1 - r][x] = uint8_t(16 + 10 * r + x);
    for (int r = 0; r < H / 2; ++r)
        for (int x = 0; x < W / 2; ++x) {
            cb[H / 2 - 1 - r][x] = uint8_t(100 + 10 * r + x);
            cr[H / 2 - 1 - r][x] = uint8_t(200 + 10 * r + x);
        }
    // The pointer names the last row in memory and the pitch is -W, so stepping by the pitch walks
    // down the picture. The chroma pointers below follow the same rule.
    FrameDesc s = makeFrameDesc(TLX_CS_YUV420, 3, W, H, -W, y[H - 1]);
    s.plane1 = cb[H / 2 - 1];
    s.plane2 = cr[H / 2 - 1];
    // 0xEE is 238, which no expected sample reaches, so a byte left unwritten by the first
    // conversion cannot pass for a result.
    FrameMemory out(2 * W * H, 0xEE);
    FrameDesc d = makeFrameDesc(TLX_CS_YUV422, -1, W, H, 2 * W, out.data());

    for (int32_t cpuClass : {kCpuMmx, kCpuSse}) {
        setCpuClassCapForTests(cpuClass);
        ASSERT_EQ(convertViaEngine(&s, &d, nullptr, nullptr), 0);
        for (int r = 0; r < H; ++r)
            for (int x = 0; x < W; x += 2) {
                const uint8_t* u = out.data() + r * 2 * W + 2 * x;
                // Each chroma row serves two output lines unchanged, without blending. At r = 3, x
                // = 6 the four bytes are 113, 52, 213 and 53.
                EXPECT_EQ(u[0], 100 + 10 * (r / 2) + x / 2) << r << "," << x;
                EXPECT_EQ(u[1], 16 + 10 * r + x);
                EXPECT_EQ(u[2], 200 + 10 * (r / 2) + x / 2);
                EXPECT_EQ(u[3], 16 + 10 * r + x + 1);
            }
    }
    // Class 4 takes the SSE2 kernel, which has not landed here.
    fakes.remove(SimdKernel::kernPlanar420ToUyvySse2);
    setCpuClassCapForTests(kCpuSse2);
    // Setting the cap does not prove that the processor has the class, so the refusal is expected
    // only where SSE2 is really reported.
    if (engineCpuInfo().getCpuClass() == kCpuSse2) {
        EXPECT_EQ(convertViaEngine(&s, &d, nullptr, nullptr), E_FAIL);
    }
}

// Pictures the builder makes, for the reverse mapping.
struct Built {
    // The format must stay declared before the picture: members are built in this order, and the
    // picture's constructor is given the format's address.
    PictureFormat format;
    Picture picture;
    Built(int32_t model, int32_t sampling, int32_t order, int32_t planar, int32_t fields = 0)
        : format(16, 4, model, sampling, order, planar, fields, 0, 0, 1.0f, 0),
          picture(&format, 1, 1) {}
};

TEST(FrameFromPictureView, ColourSpaceAndLayout) {
    // The mapping back is not an exact inverse of pictureFromFrame: block 4:2:2 is described with
    // layout 3 here, while the forward test builds such a picture from layout 1.
    struct Case {
        const char* what;
        int32_t model, sampling, order, planar;
        int32_t colourSpace, layout;
    } cases[] = {
        {"rgb32", kColourRgb, kSampling4444, kOrderNone, 0, TLX_CS_RGB32, 1},
        {"rgb24", kColourRgb, kSampling444, kOrderNone, 0, TLX_CS_RGB24, 1},
        {"uyvy", kColourYuv, kSampling422, kOrderChromaFirst, 0, TLX_CS_YUV422, -1},
        {"yuy2", kColourYuv, kSampling422, kOrderLumaFirst422, 0, TLX_CS_YUV422, 1},
        {"planar 4:2:0", kColourYuv, kSampling420, kOrderPlanarYuv, 1, TLX_CS_YUV420, 3},
        {"planar 4:1:1", kColourYuv, kSampling411, kOrderPlanarYuv, 1, TLX_CS_YUV411, 3},
        {"planar 4:2:2", kColourYuv, kSampling422, kOrderPlanarYuv, 1, TLX_CS_YUV422, 3},
        {"block 4:2:2", kColourYuv, kSampling422, kOrderPlanarBlock, 1, TLX_CS_BLOCK422, 3},
    };
    for (const Case& c : cases) {
        Built b(c.model, c.sampling, c.order, c.planar);
        const PictureView view(&b.picture);
        FrameDesc f{};
        ASSERT_EQ(frameFromPictureView(&view, &f), 0) << c.what;
        EXPECT_EQ(f.colourSpace, c.colourSpace) << c.what;
        EXPECT_EQ(f.layout, c.layout) << c.what;
        EXPECT_EQ(f.width, 16);
        EXPECT_EQ(f.height, 4);
        EXPECT_EQ(f.pitch, b.picture.planePitch(0));
        EXPECT_EQ(f.plane0, b.picture.planeData(0));
        // Components that share plane 0's buffer are not frame planes.
        const bool planar = c.layout == 3;
        EXPECT_EQ(f.plane1, planar ? b.picture.planeData(1) : nullptr) << c.what;
        EXPECT_EQ(f.plane2, planar ? b.picture.planeData(2) : nullptr) << c.what;
        EXPECT_EQ(f.fieldOrder, 0);
    }
}

TEST(FrameFromPictureView, SingleUyvyPlaneAndSixteenBitRgb) {
    Built uyvy(kColourYuv, kSampling422, kOrderChromaFirst, 0);
    // The higher index goes first, so the second removal cannot be affected by a shift from the
    // first. The picture is left with a single plane, from which packed UYVY must still be
    // recognised.
    uyvy.picture.getFormat()->planes.erase(2);
    uyvy.picture.getFormat()->planes.erase(1);
    ASSERT_EQ(uyvy.picture.planeCount(), 1u);
    PictureView view(&uyvy.picture);
    FrameDesc f{};
    ASSERT_EQ(frameFromPictureView(&view, &f), 0);
    EXPECT_EQ(f.colourSpace, TLX_CS_YUV422);
    EXPECT_EQ(f.layout, -1);

    for (int32_t greenBits : {5, 6}) {
        Built rgb(kColourRgb, kSampling444, kOrderNone, 0);
        PlaneList& planes = rgb.picture.getFormat()->planes;
        planes.at(0)->bitsPerSample = 5;
        planes.at(1)->bitsPerSample = greenBits;
        // The bits add up to 16 either way, as 5 + 6 + 5 or 5 + 5 + 6, so the total cannot tell
        // the two colour spaces apart; the counts of the single components must.
        planes.at(2)->bitsPerSample = 16 - 5 - greenBits;
        PictureView v(&rgb.picture);
        ASSERT_EQ(frameFromPictureView(&v, &f), 0);
        EXPECT_EQ(f.colourSpace, greenBits == 6 ? TLX_CS_RGB565 : TLX_CS_RGB555);
    }
}

TEST(FrameFromPictureView, FieldOrders) {
    struct Case {
        int32_t order, fields, want;
    } cases[] = {
        {kOrderPlanarYuv, kFieldsFirstEven, TLX_FIELDS_TOP_FIRST},
        {kOrderPlanarYuv, kFieldsFirstOdd, TLX_FIELDS_BOTTOM_FIRST},
        // Block chroma has its fields on alternate lines as well.
        {kOrderPlanarBlock, kFieldsFirstEven, TLX_FIELDS_TOP_FIRST},
        {kOrderPlanarBlock, kFieldsFirstOdd, TLX_FIELDS_BOTTOM_FIRST},
    };
    for (const Case& c : cases) {
        Built b(kColourYuv, kSampling422, c.order, 1, c.fields);
        PictureView view(&b.picture);
        FrameDesc f{};
        ASSERT_EQ(frameFromPictureView(&view, &f), 0);
        EXPECT_EQ(f.fieldOrder, c.want);
    }
    // A field value with no counterpart among the frame codes is refused instead of being passed
    // on as progressive.
    Built b(kColourYuv, kSampling422, kOrderPlanarYuv, 1, 3);
    PictureView view(&b.picture);
    FrameDesc f{};
    EXPECT_EQ(frameFromPictureView(&view, &f), E_UNSUPPORTED_PICTURE);
}

TEST(FrameFromPictureView, WhatTheFrameCodesCannotExpress) {
    Built yuva(kColourYuv, kSampling4444, kOrderChromaFirst, 0);
    // Nearly the UYVY picture that maps without trouble elsewhere; the extra component in the
    // sampling is what makes it inexpressible.
    Built uyvyAlpha(kColourYuv, kSampling422Extra, kOrderChromaFirst, 0);
    Built alphaOnly(kColourExtraOnly, kSampling4444, kOrderNone, 0);
    for (Picture* p : {&yuva.picture, &uyvyAlpha.picture, &alphaOnly.picture}) {
        PictureView view(p);
        FrameDesc f{};
        EXPECT_EQ(frameFromPictureView(&view, &f), E_UNSUPPORTED_PICTURE);
    }
    // RGB with a plane of its own for alpha has no frame layout.
    for (int32_t sampling : {kSampling444, kSampling4444}) {
        Built rgb(kColourRgb, sampling, kOrderNone, 0);
        PlaneDesc alpha;
        alpha.initExtraPlane(0.0f, 16, 4, 0, 0, 8);
        // The result matters: had the plane not been added, the picture would be plain RGB, which
        // a frame can describe, and the refusal below would be tested on the wrong input.
        ASSERT_GE(rgb.picture.addPlane(alpha, 1, 1), 0);
        PictureView view(&rgb.picture);
        FrameDesc f{};
        EXPECT_EQ(frameFromPictureView(&view, &f), E_UNSUPPORTED_PICTURE) << sampling;
    }
    // A default-built view has no picture behind it. It is answered like a null view here, whereas
    // TlxConvertRvo returns E_POINTER for a null view.
    PictureView empty;
    FrameDesc f{};
    EXPECT_EQ(frameFromPictureView(&empty, &f), E_UNSUPPORTED_PICTURE);
    EXPECT_EQ(frameFromPictureView(nullptr, &f), E_UNSUPPORTED_PICTURE);
}

TEST(FrameFromPictureView, ChromaPitchesAFrameCannotDerive) {
    // Chroma rows padded to 16 bytes: a frame would read them at half the luma pitch.
    PictureFormat format(16, 4, kColourYuv, kSampling420, kOrderPlanarYuv, 1, 0, 0, 0, 1.0f, 0);
    // A 4:2:0 chroma row of this picture needs 8 bytes but takes 16 here, the same as luma.
    // FrameDesc has a single pitch, from which 16 / 2 = 8 would be derived, so every chroma line
    // after the first would be read from the wrong place.
    Picture padded(&format, 16, 16);
    ASSERT_EQ(padded.planePitch(0), 16);
    ASSERT_EQ(padded.planePitch(1), 16);
    PictureView view(&padded);
    FrameDesc f{};
    EXPECT_EQ(frameFromPictureView(&view, &f), E_UNSUPPORTED_PICTURE);
    // Into planar 4:1:1, which the engine declines: the classic road is refused too.
    Built planar411(kColourYuv, kSampling411, kOrderPlanarYuv, 1);
    const PictureView d(&planar411.picture);
    EXPECT_EQ(TlxConvertRvo(&view, &d, nullptr, nullptr, 0), E_UNSUPPORTED_PICTURE);
}

// A buffer of one row reports pitch 0; the frame's pitch is the row its
// image holds, not a zero that the classic road would complete with a
// default pitch wider than the row.
TEST(FrameFromPictureView, OneRowPicturesKeepTheirRow) {
    PictureFormat format(63, 1, kColourRgb, kSampling444, kOrderNone, 0, 0, 0, 0, 1.0f, 0);
    Picture rgb(&format, 1, 1);
    ASSERT_EQ(rgb.planePitch(0), 0);
    PictureFormat planarFormat(64, 1, kColourYuv, kSampling422, kOrderPlanarYuv, 1, 0, 0, 0, 1.0f,
                               0);
    Picture planar(&planarFormat, 1, 1);
    for (Picture* p : {&rgb, &planar}) {
        PictureView view(p);
        FrameDesc f{};
        ASSERT_EQ(frameFromPictureView(&view, &f), 0);
        // With one row the size of the image is the length of that row, so it gives the expected
        // pitch: 63 * 3 = 189 bytes for the RGB24 picture.
        EXPECT_EQ(f.pitch, int32_t(p->planeImageSize(0)));
        EXPECT_EQ(f.height, 1);
    }
}

// A round trip for both line directions. With pitch -720 the picture holds the lowest address,
// 414000 bytes before plane0, and the way back must add this again and restore the sign. With 720
// nothing moves.
TEST(FrameFromPictureView, BottomUpPicturesBecomeBottomUpFrames) {
    for (int32_t pitch : {-720, 720}) {
        FrameDesc frame = makeFrameDesc(TLX_CS_YUV420, 3, 720, 576, pitch, fake(0x40000000));
        frame.plane1 = fake(0x50000000);
        frame.plane2 = fake(0x60000000);
        PicturePtr p = fromFrame(frame);
        ASSERT_NE(p, nullptr);
        PictureView view(p.get());
        FrameDesc back{};
        ASSERT_EQ(frameFromPictureView(&view, &back), 0);
        EXPECT_EQ(back.pitch, pitch);
        EXPECT_EQ(back.plane0, frame.plane0);
        EXPECT_EQ(back.plane1, frame.plane1);
        EXPECT_EQ(back.plane2, frame.plane2);
        EXPECT_EQ(back.colourSpace, TLX_CS_YUV420);
        EXPECT_EQ(back.layout, 3);
    }
}

class ConvertRvo : public ::testing::Test {
protected:
    void SetUp() override { setCpuClassCapForTests(kCpuMmx); }

    FakeSimdKernels fakes;
    Built planar422{kColourYuv, kSampling422, kOrderPlanarYuv, 1};
    Built planar411{kColourYuv, kSampling411, kOrderPlanarYuv, 1};
    Built rgb{kColourRgb, kSampling4444, kOrderNone, 0};
    Built uyvy{kColourYuv, kSampling422, kOrderChromaFirst, 0};
    // Not the same as passing nullptr: any matrix marks a caller's transform, and when the engine
    // cannot serve such a call the answer is E_NOTIMPL instead of the classic road's.
    const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

TEST_F(ConvertRvo, NullViews) {
    const PictureView v(&rgb.picture);
    EXPECT_EQ(TlxConvertRvo(nullptr, &v, nullptr, nullptr, 0), E_POINTER);
    EXPECT_EQ(TlxConvertRvo(&v, nullptr, nullptr, nullptr, 0), E_POINTER);
}

// The identity transform leads to the same kernel as this pair gets without a transform.
TEST_F(ConvertRvo, TheEngineConverts) {
    const PictureView s(&rgb.picture), d(&uyvy.picture);
    EXPECT_EQ(TlxConvertRvo(&s, &d, identity, nullptr, 0), 0);
    EXPECT_EQ(fakes.names(), std::vector<std::string>{"kernRgb32ToUyvyMmx"});
}

TEST_F(ConvertRvo, HostViewsTheEngineCannotRead) {
    PictureView noPicture;
    const PictureView d(&uyvy.picture);
    EXPECT_EQ(TlxConvertRvo(&noPicture, &d, nullptr, nullptr, 0), E_UNSUPPORTED_PICTURE);
    // Only the transform differs from the call above, and it alone turns E_UNSUPPORTED_PICTURE
    // into E_NOTIMPL.
    EXPECT_EQ(TlxConvertRvo(&noPicture, &d, identity, nullptr, 0), E_NOTIMPL);
    PictureView badField(&planar422.picture);
    badField.field = 9;
    const PictureView d411(&planar411.picture);
    EXPECT_EQ(TlxConvertRvo(&badField, &d411, identity, nullptr, 0), E_NOTIMPL);
    EXPECT_TRUE(fakes.calls().empty());
}

TEST_F(ConvertRvo, DeclinedCallerTransform) {
    const PictureView s(&rgb.picture), d(&uyvy.picture);
    // Only the first factor, 5, differs from the identity that is accepted for the same pair. The
    // call fails rather than converting with the transform left out.
    const double huge[4][4] = {{5, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_EQ(TlxConvertRvo(&s, &d, huge, nullptr, 0), E_NOTIMPL);
    EXPECT_TRUE(fakes.calls().empty());
}

// A kernel that throws must end in a result code, as callers of the exported function are not
// expected to handle C++ exceptions.
TEST_F(ConvertRvo, NoExceptionLeaves) {
    const PictureView s(&rgb.picture), d(&uyvy.picture);
    fakes.throwFromKernels(true);
    EXPECT_EQ(TlxConvertRvo(&s, &d, nullptr, nullptr, 0), E_FAIL);
}

// Host pictures that the classic road takes over when the engine declines:
// each answered soundly, nothing written outside the destination's buffers.
TEST(ConvertRvoGuarded, HostPicturesTheClassicRoadTakesOver) {
    struct Case {
        const char* name;
        PictureFormat source, destination;
        bool destinationAlpha;
        // The exact code is part of the check, so a picture that is refused for another reason
        // than before fails the test.
        int32_t result;
    } cases[] = {
        {"Bgra into RGB24 with an alpha plane",
         testing::pictureFormat(12, 9, kColourRgb, kSampling4444, kOrderNone, 0),
         testing::pictureFormat(12, 9, kColourRgb, kSampling444, kOrderNone, 0), true,
         E_UNSUPPORTED_PICTURE},
        {"one-row planar 4:2:2 into one-row RGB24",
         testing::pictureFormat(64, 1, kColourYuv, kSampling422, kOrderPlanarYuv, 1),
         testing::pictureFormat(63, 1, kColourRgb, kSampling444, kOrderNone, 0), false, 0},
        {"interlaced planar 4:2:2 into interlaced Block422",
         testing::pictureFormat(46, 32, kColourYuv, kSampling422, kOrderPlanarYuv, 1,
                                kFieldsFirstEven),
         testing::pictureFormat(46, 32, kColourYuv, kSampling422, kOrderPlanarBlock, 1,
                                kFieldsFirstEven),
         false, 0},
        {"packed picture with a planar component order",
         testing::pictureFormat(16, 4, kColourYuv, kSampling422, kOrderPlanarYuv, 0),
         testing::pictureFormat(16, 4, kColourRgb, kSampling4444, kOrderNone, 0), false, E_POINTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::GuardedPicture source(c.source), destination(c.destination);
        if (c.destinationAlpha) destination.addAlphaPlane();
        const PictureView s(source.picture()), d(destination.picture());
        // Taken after the alpha plane is added and before the conversion, so that the comparison
        // covers the buffers the call is given. It is made for refused conversions too, which must
        // not write outside either.
        destination.snapshot();
        EXPECT_EQ(TlxConvertRvo(&s, &d, nullptr, nullptr, 10000), c.result);
        EXPECT_TRUE(destination.nothingWrittenOutside());
    }
}

// 32-bit RGB lines and packed 4:2:2 lines at a pitch of no whole units are
// each read and written at their own pitch on every processor class; the
// bytes between them stay.
TEST(ConvertRvoGuarded, RgbLinesOffTheWordGridKeepTheirPitch) {
    // The pitch is 21, so the lines start at bytes 0, 21 and 42 and only the first lies on a
    // 4-byte boundary relative to the buffer.
    constexpr int32_t kWidth = 5, kLines = 3, kPitch = 4 * kWidth + 1;
    // The two formats differ only in the premultiplied flag, so the conversion has to undo the
    // premultiplication instead of merely moving pixels.
    const PictureFormat premultiplied(kWidth, kLines, kColourRgb, kSampling4444, kOrderNone, 0, 0,
                                      0, 0, 1.0f, 1);
    const PictureFormat straight(kWidth, kLines, kColourRgb, kSampling4444, kOrderNone, 0, 0, 0, 0,
                                 1.0f, 0);
    for (int32_t cpuClass = kCpuMmx; cpuClass <= kCpuSse2; ++cpuClass) {
        SCOPED_TRACE(::testing::Message() << "class " << cpuClass);
        setCpuClassCapForTests(cpuClass);
        // Opaque white, which un-premultiplies to itself; 7 between lines.
        std::vector<uint8_t> in(size_t(kLines) * kPitch), out(in.size(), 0xA5);
        // Bytes 20, 41 and 62 lie between or after lines and get 7. The destination's gaps hold
        // 0xA5, so copying whole pitches would show up as a 7 there.
        for (size_t i = 0; i < in.size(); ++i) in[i] = i % kPitch < 4 * kWidth ? 255 : 7;
        Picture source(in.data(), kPitch, &premultiplied, 1, 1);
        Picture destination(out.data(), kPitch, &straight, 1, 1);
        ASSERT_NE(source.format, nullptr);
        ASSERT_NE(destination.format, nullptr);
        const PictureView s(&source), d(&destination);
        ASSERT_EQ(TlxConvertRvo(&s, &d, nullptr, nullptr, 0), 0);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], i % kPitch < 4 * kWidth ? 255 : 0xA5) << "byte " << i;

        // Packed 4:2:2 pairs are 32-bit units as well.
        testing::GuardedPicture planar(
            testing::pictureFormat(6, kLines, kColourYuv, kSampling420, kOrderPlanarYuv, 1));
        const PictureFormat uyvyFormat =
            testing::pictureFormat(6, kLines, kColourYuv, kSampling422, kOrderChromaFirst, 0);
        // A line has 12 bytes of pixels and one spare, so bytes 12, 25 and 38 must keep their
        // pattern.
        constexpr int32_t kUyvyPitch = 2 * 6 + 1;
        std::vector<uint8_t> uyvyLines(size_t(kLines) * kUyvyPitch, 0xA5);
        Picture uyvy(uyvyLines.data(), kUyvyPitch, &uyvyFormat, 1, 1);
        ASSERT_NE(uyvy.format, nullptr);
        const PictureView ps(planar.picture()), pd(&uyvy);
        ASSERT_EQ(TlxConvertRvo(&ps, &pd, nullptr, nullptr, 0), 0);
        // Only the spare bytes are compared; the source's samples are not set here, so there are
        // no pixel values to expect.
        for (size_t i = 0; i < uyvyLines.size(); ++i)
            if (i % kUyvyPitch >= 2 * 6) {
                ASSERT_EQ(uyvyLines[i], 0xA5) << "byte " << i;
            }
    }
    setCpuClassCapForTests(kCpuSse2);
}

// An extra plane smaller than its picture is declined on both roads, which
// would walk it over the picture's pixels and lines.
TEST(ConvertRvoGuarded, ExtraPlanesSmallerThanThePictureAreDeclined) {
    const PictureFormat uyvy =
        testing::pictureFormat(16, 4, kColourYuv, kSampling422, kOrderChromaFirst, 0);
    // Too few lines, too narrow, and too small both ways, against a picture of 16 by 4.
    const int32_t sizes[][2] = {{16, 2}, {8, 4}, {1, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size[0] << "x" << size[1]);
        testing::GuardedPicture source(uyvy), destination(uyvy);
        destination.addAlphaPlane(size[0], size[1]);
        const PictureView s(source.picture()), d(destination.picture());
        destination.snapshot();
        EXPECT_EQ(TlxConvertRvo(&s, &d, nullptr, nullptr, 0), E_UNSUPPORTED_PICTURE);
        // The undersized plane is refused on the source side as well, where it would be read
        // rather than written.
        EXPECT_EQ(TlxConvertRvo(&d, &s, nullptr, nullptr, 0), E_UNSUPPORTED_PICTURE);
        EXPECT_TRUE(destination.nothingWrittenOutside());
    }
}

// The classic road's descriptors are the library's own: a converter that
// rounds the width up could not tell the host, so rows with room for the
// rounded-up width still get the picture's width only.
TEST(ConvertRvoGuarded, RowsGetThePicturesWidthOnly) {
    testing::GuardedPicture source(
        testing::pictureFormat(12, 2, kColourYuv, kSampling411, kOrderPlanarYuv, 1));
    const PictureFormat format =
        testing::pictureFormat(12, 2, kColourRgb, kSampling444, kOrderNone, 0);
    // Twelve RGB24 pixels take 36 bytes. Rounded up to 16 pixels they would take 48, which still
    // fits in 64, so the pitch alone would not stop the extra pixels; bytes 36 to 63 must stay
    // untouched.
    constexpr int32_t kPitch = 64;
    std::vector<uint8_t> rows(2 * kPitch, 0xA5);
    Picture destination(rows.data(), kPitch, &format, 1, 1);
    ASSERT_NE(destination.format, nullptr);
    const PictureView s(source.picture()), d(&destination);
    ASSERT_EQ(TlxConvertRvo(&s, &d, nullptr, nullptr, 0), 0);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 12 * 3; x < kPitch; ++x)
            EXPECT_EQ(rows[size_t(y * kPitch + x)], 0xA5) << "row " << y << " byte " << x;
}

}  // namespace
}  // namespace tlx
