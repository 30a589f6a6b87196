// EngineContext::convertRaw: what it stores, the road of each path, the
// single-buffer layouts of the planar sides (against the same road on
// separate planes, on every processor class), and the buffers it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "cpu/cpu_info.h"
#include "engine/colour_matrix.h"
#include "engine/engine_context.h"
#include "engine/engine_format.h"
#include "engine/roads.h"
#include "support/engine_planes.h"
#include "support/fake_kernels.h"
#include "support/kernel_harness.h"

namespace tlx {
namespace {

using test::Image;
using test::PlaneGeometry;
using test::Rng;
using test::TestPicture;

// The formats that convertRaw lays out as three planes in one buffer. For the others the tests
// below use plane 0 with its own pitch.
bool planar(int32_t f) {
    return f == kFmtPlanar420 || f == kFmtPlanar420Interlaced || f == kFmtPlanar422 ||
           f == kFmtPlanar411;
}

// Luma, then Cb, then Cr, each plane's rows back to back.
int32_t chromaWidth(int32_t f, int32_t w) { return f == kFmtPlanar411 ? w / 4 : w / 2; }
// Only the two 4:2:0 formats halve the lines; 4:2:2 and 4:1:1 have chroma on each line.
int32_t chromaLines(int32_t f, int32_t l) {
    return f == kFmtPlanar420 || f == kFmtPlanar420Interlaced ? l / 2 : l;
}
// For 16 x 2 this gives 32 + 2 * 8 * 1 = 48 bytes in 4:2:0, 32 + 2 * 8 * 2 = 64 in 4:2:2 and 32 +
// 2 * 4 * 2 = 48 in 4:1:1. Odd sizes would be rounded down by the divisions, so callers pass sizes
// that divide evenly.
int32_t bufferBytes(int32_t f, int32_t w, int32_t l) {
    return w * l + 2 * chromaWidth(f, w) * chromaLines(f, l);
}

// The planes of a planar picture cut out of its single buffer.
std::array<Image, 4> splitBuffer(int32_t f, int32_t w, int32_t l, const Image& buffer) {
    // The fourth image stays empty, as these formats have no alpha plane; the array has four
    // entries to match TestPicture::images().
    std::array<Image, 4> out;
    const int32_t cw = chromaWidth(f, w), cl = chromaLines(f, l);
    out[0] = Image(w, l);
    out[1] = Image(cw, cl);
    out[2] = Image(cw, cl);
    const uint8_t* p = buffer.bytes.data();
    std::memcpy(out[0].bytes.data(), p, size_t(w) * l);
    // In 4:2:0 at 16 x 2, Cb starts at byte 32 and Cr at byte 40.
    std::memcpy(out[1].bytes.data(), p + size_t(w) * l, size_t(cw) * cl);
    std::memcpy(out[2].bytes.data(), p + size_t(w) * l + size_t(cw) * cl, size_t(cw) * cl);
    return out;
}

Image joinPlanes(int32_t f, int32_t w, int32_t l, const std::array<Image, 4>& planes) {
    // One row as long as the whole buffer, so no pitch or padding can come between the planes.
    // This is the inverse of splitBuffer().
    Image out(bufferBytes(f, w, l), 1);
    size_t at = 0;
    // Relies on the images holding their rows without padding; their sizes then add up to
    // bufferBytes().
    for (int i = 0; i < 3; ++i) {
        std::memcpy(out.bytes.data() + at, planes[i].bytes.data(), planes[i].bytes.size());
        at += planes[i].bytes.size();
    }
    return out;
}

// The ten pairs that take a single-buffer kernel on both roads.
const std::pair<int32_t, int32_t> kFlatPairs[] = {
    {kFmtPlanar420, kFmtRgb32},
    {kFmtPlanar420, kFmtRgb32Studio},
    {kFmtPlanar420Interlaced, kFmtRgb32},
    {kFmtPlanar420Interlaced, kFmtRgb32Studio},
    {kFmtRgb32, kFmtPlanar420},
    {kFmtRgb32, kFmtPlanar420Interlaced},
    {kFmtRgb32, kFmtPlanar411},
    {kFmtRgb32Studio, kFmtPlanar411},
    {kFmtUyvy, kFmtPlanar420},
    {kFmtUyvy, kFmtPlanar422},
};

// A path together with the processor class it runs under, since the class decides which SIMD
// kernel is taken.
struct Road {
    int32_t path;
    int32_t cap;
};

std::vector<Road> roads() {
    // The scalar road is listed once, under the highest cap. The SIMD road follows once for each
    // class up to the processor's own, because the real kernels run and cannot go beyond it.
    std::vector<Road> out = {{kPathScalar, kCpuSse2}};
    for (int32_t cap = kCpuMmx; cap <= CpuInfo().getCpuClass(); ++cap)
        out.push_back({kPathSimd, cap});
    return out;
}

class RawEntry : public ::testing::Test {
protected:
    // The roads lower the cap for the process, so each test gives it back, also after an early
    // return from an ASSERT.
    void TearDown() override { setCpuClassCapForTests(kCpuSse2); }
};

// Each pair on each road: the single buffer holds exactly what the road
// writes into (or reads from) separate planes, and nothing outside it.
TEST_F(RawEntry, SingleBuffersHoldThePlanesBackToBack) {
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    // Widths are multiples of 4 and line counts even, as 4:1:1 and 4:2:0 need. Width 36 is not a
    // multiple of 8, so loops that take wider blocks have columns left over.
    const int32_t sizes[][2] = {{16, 2}, {36, 4}, {64, 6}};
    for (const auto& [s, d] : kFlatPairs)
        for (const Road& road : roads())
            for (const auto& size : sizes) {
                const int32_t w = size[0], l = size[1];
                SCOPED_TRACE(testing::Message() << s << ">" << d << " path " << road.path
                                                << " class " << road.cap << " " << w << "x" << l);
                // Set before either form runs, so that both are converted under the same class and
                // can be compared byte for byte.
                setCpuClassCapForTests(road.cap);
                // Separate planes through EngineContext's fields.
                auto src = test::enginePicture("source", s, w, l, {}, rng);
                auto dst = test::enginePicture("destination", d, w, l, {}, rng);
                EngineContext planes = test::contextOn(*src, *dst, s, d, w, l);
                // The random contents of the destination before the conversion. The single buffer
                // is loaded with them later, so a byte that neither form writes still compares
                // equal.
                const std::array<Image, 4> before = dst->images();
                // The road is called directly, without convertRaw, and serves as the reference for
                // pixels and result code.
                const int32_t separate = roadForPath(road.path)(planes);

                // The same pictures as single buffers, ending at guard pages.
                const auto side = [&](int32_t f, const TestPicture& p) {
                    // A planar side becomes one row of bufferBytes() bytes, so its end is the end
                    // of the Cr plane and an overrun leaves the buffer at once. A packed side
                    // keeps the geometry of its first plane.
                    const std::vector<PlaneGeometry> geometry =
                        planar(f) ? std::vector<PlaneGeometry>{PlaneGeometry::bytes(
                                        bufferBytes(f, w, l), 1)}
                                  : std::vector<PlaneGeometry>{test::enginePlanes(f, w, l)[0]};
                    auto out =
                        std::make_unique<TestPicture>("buffer", geometry, test::Placement{}, rng);
                    out->load(0, planar(f) ? joinPlanes(f, w, l, p.images()) : p.images()[0]);
                    return out;
                };
                auto flatSrc = side(s, *src);
                // The destination starts as the separate planes did.
                auto flatDst = test::enginePicture("flat destination", d, w, l, {}, rng);
                // Planes that the format does not have come as empty images and are skipped.
                for (int i = 0; i < 4; ++i)
                    if (!before[i].bytes.empty()) flatDst->load(i, before[i]);
                // side() reads the old picture while it builds the new one; the assignment
                // releases the old one only afterwards.
                flatDst = side(d, *flatDst);
                // A single planar buffer is described by its luma width alone, so the pitch must
                // equal w. A packed side may have a wider pitch and passes its own.
                const int32_t srcPitch = planar(s) ? w : flatSrc->pitch(0);
                const int32_t dstPitch = planar(d) ? w : flatDst->pitch(0);
                EngineContext c;
                int32_t r = -1;
                // Both pictures are handed over so that the call is checked against their bounds.
                // An ASSERT, because the comparisons below mean nothing if the call itself went
                // wrong.
                ASSERT_TRUE(test::checkedCall(
                    [&] {
                        r = c.convertRaw(flatSrc->plane(0), flatDst->plane(0), w, l, srcPitch,
                                         dstPitch, s, d, road.path, nullptr, nullptr);
                    },
                    {flatSrc.get(), flatDst.get()}));
                // A kernel that has not landed declines both forms.
                ASSERT_EQ(r, separate);
                // Reached only when the separate planes were declined too, since the codes were
                // just found equal. There are no converted pixels to compare.
                if (r == kEngineUnsupportedPair) continue;
                ASSERT_EQ(r, kEngineDone);
                const Image got = flatDst->images()[0];
                if (planar(d)) {
                    // Cutting the buffer at the expected offsets also tests the layout: a Cb plane
                    // written one row late would show up as a wrong plane 1.
                    const std::array<Image, 4> split = splitBuffer(d, w, l, got);
                    for (int i = 0; i < 3; ++i)
                        EXPECT_TRUE(test::sameImage(dst->images()[i], split[i],
                                                    "plane " + std::to_string(i)));
                } else {
                    EXPECT_TRUE(test::sameImage(dst->images()[0], got, "destination"));
                }
            }
}

TEST_F(RawEntry, Planar420LayoutOfAFullFrame) {
    // 640 x 480 from Rgb32: Cb at byte 307200, Cr at 384000, 240 rows of 320.
    const int32_t w = 640, l = 480;
    std::vector<uint8_t> rgb(size_t(4) * w * l);
    // 2560 is the length of a row in bytes. Since 2560 * 7 is a multiple of 256, the first term
    // alone would make the rows identical; the second adds 1 for each row, so a road that reads
    // the wrong line gives other values.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 + i / 2560);
    for (const Road& road : roads()) {
        setCpuClassCapForTests(road.cap);
        // 460800 bytes, one and a half times the luma. The same filler in both forms makes a byte
        // that only one of them writes visible.
        std::vector<uint8_t> flat(size_t(w) * l * 3 / 2, 0xEE);
        std::vector<uint8_t> y(size_t(w) * l, 0xEE), cb(size_t(w) * l / 4, 0xEE),
            cr(size_t(w) * l / 4, 0xEE);
        EngineContext c;
        // The entry receives only the start of the buffer; it has to find Cb and Cr from the width
        // and lines.
        ASSERT_EQ(c.convertRaw(rgb.data(), flat.data(), w, l, 4 * w, w, kFmtRgb32, kFmtPlanar420,
                               road.path, nullptr, nullptr),
                  kEngineDone);
        EngineContext p;
        p.srcPlanes[0] = rgb.data();
        p.srcPitches[0] = 4 * w;
        p.dstPlanes[0] = y.data();
        p.dstPlanes[1] = cb.data();
        p.dstPlanes[2] = cr.data();
        p.dstPitches[0] = w;
        // Half the luma pitch, 320 bytes, as in the single buffer.
        p.dstPitches[1] = p.dstPitches[2] = w / 2;
        p.width = w;
        p.lines = l;
        p.srcFormat = kFmtRgb32;
        p.dstFormat = kFmtPlanar420;
        ASSERT_EQ(roadForPath(road.path)(p), kEngineDone);
        EXPECT_TRUE(std::equal(y.begin(), y.end(), flat.begin()));
        // 640 * 480 = 307200, and the 320 * 240 = 76800 bytes of Cb bring the next plane to
        // 384000. Written as numbers so that the test does not repeat the arithmetic it checks.
        EXPECT_TRUE(std::equal(cb.begin(), cb.end(), flat.begin() + 307200));
        EXPECT_TRUE(std::equal(cr.begin(), cr.end(), flat.begin() + 384000));
    }
}

// What the entry stores, and what it keeps.
TEST_F(RawEntry, FillsTheContext) {
    test::FakeSimdKernels fakes;
    uint8_t src[64] = {}, dst[64] = {}, alpha[8] = {};
    EngineContext c;
    // These fields are set first because convertRaw has no parameters for them. They must still
    // hold the caller's values after the call.
    c.srcPlanes[3] = alpha;
    c.srcPitches[3] = 8;
    c.alphaFill = 9;
    c.alphaMode = 3;
    c.disableMmxExt = 1;
    const double offsets[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // Four pixels a line: 16 bytes of Rgb32 and 8 bytes of UYVY. The matrix argument is null while
    // the offsets are given, so the two are seen to be handled separately.
    ASSERT_EQ(c.convertRaw(src, dst, 4, 2, 16, 8, kFmtRgb32, kFmtUyvy, kPathSimd, nullptr, offsets),
              kEngineDone);
    EXPECT_EQ(c.srcPlanes[0], src);
    EXPECT_EQ(c.dstPlanes[0], dst);
    EXPECT_EQ(c.width, 4);
    EXPECT_EQ(c.lines, 2);
    EXPECT_EQ(c.srcPitches[0], 16);
    EXPECT_EQ(c.dstPitches[0], 8);
    EXPECT_EQ(c.srcFormat, kFmtRgb32);
    EXPECT_EQ(c.dstFormat, kFmtUyvy);
    EXPECT_EQ(c.path, kPathSimd);
    // Set although neither side is planar here: the flag marks the entry that was used, not the
    // layout.
    EXPECT_EQ(c.singleBuffer, 1);
    EXPECT_EQ(c.srcPlanes[3], alpha);
    EXPECT_EQ(c.srcPitches[3], 8);
    EXPECT_EQ(c.alphaFill, 9);
    EXPECT_EQ(c.alphaMode, 3);
    EXPECT_EQ(c.disableMmxExt, 1);
    // No matrix, caller offsets: the road stored the pair's matrix and kept the offsets.
    EXPECT_EQ(c.hasUserMatrix, 0);
    EXPECT_EQ(c.hasUserOffsets, 1);
    ColourMatrix m = {};
    ColourOffsets o = {};
    // Yields the matrix for comparison. The offsets it builds are not compared, since the context
    // is expected to keep the caller's instead.
    buildMatrixForFormats(m, o, kFmtRgb32, kFmtUyvy);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(c.matrix[r][k], m[r][k]);
    // The last of the eight values; a table replaced by the pair's own or copied only in part
    // would not end in 8.
    EXPECT_EQ(c.offsets[1][3], 8.0);
    EXPECT_EQ(fakes.names().size(), 1u);

    // Path values without a road of this entry: 100 with the context filled
    // and nothing run.
    for (const int32_t path : {4, 5, 6, 7, -1}) {
        // The conversion above left its call in the log.
        fakes.clear();
        // A new context for each path, so that the stored path and flag cannot be left over from
        // an earlier call.
        EngineContext d;
        EXPECT_EQ(d.convertRaw(src, dst, 4, 2, 16, 8, kFmtRgb32, kFmtUyvy, path, nullptr, nullptr),
                  kEngineBadRawPath)
            << path;
        EXPECT_EQ(d.path, path);
        EXPECT_EQ(d.singleBuffer, 1);
        EXPECT_TRUE(fakes.calls().empty());
    }
    // The same buffer also went through the first conversion, so this shows that neither the faked
    // kernel nor the refused paths wrote to it.
    for (const uint8_t b : dst) EXPECT_EQ(b, 0);

    // A later convert clears the flag again.
    PictureFormat f(4, 2, kColourRgb, kSampling4444, kOrderNone, 0, 0, 0, 0, 1.0f, 0);
    Picture a(&f, 16, 16), b(&f, 16, 16);
    const PictureView va(&a), vb(&b);
    // Uses the context that convertRaw left with singleBuffer at 1. If the flag stayed, a planar
    // conversion through separate planes would be taken for a single buffer.
    ASSERT_EQ(c.convert(&va, &vb, kPathSimd, nullptr, nullptr), kEngineDone);
    EXPECT_EQ(c.singleBuffer, 0);
}

TEST_F(RawEntry, RoadsOfEachPath) {
    uint8_t src[64], dst[64] = {};
    // Values 40 to 103, no two alike, so a copy that takes a wrong offset is noticed.
    for (int i = 0; i < 64; ++i) src[i] = uint8_t(40 + i);
    // The plain road and the floating-point road answer as they do.
    EngineContext c;
    // Only the destination pitch differs from the next call: 18 is not a whole number of four-byte
    // pixels, 16 is.
    EXPECT_EQ(
        c.convertRaw(src, dst, 4, 2, 16, 18, kFmtRgb32, kFmtYuva32, kPathPlain, nullptr, nullptr),
        kEngineBadPitch);
    EXPECT_EQ(
        c.convertRaw(src, dst, 4, 2, 16, 16, kFmtRgb32, kFmtYuva32, kPathPlain, nullptr, nullptr),
        kEngineDone);
    // This road runs real SSE code, so it is called for a result only where the processor has it.
    if (CpuInfo().hasSse()) {
        EXPECT_EQ(c.convertRaw(src, dst, 4, 2, 16, 16, kFmtRgb32, kFmtYuva32, kPathSseFloat,
                               nullptr, nullptr),
                  kEngineDone);
        EXPECT_EQ(c.convertRaw(src, dst, 4, 2, 16, 18, kFmtRgb32, kFmtYuva32, kPathSseFloat,
                               nullptr, nullptr),
                  kEngineBadPitch);
    }
    // The call below has pitches that were accepted above, so the lowered class is what it is
    // refused for. The cap stays for the copies that follow.
    setCpuClassCapForTests(kCpuMmxExt);
    EXPECT_EQ(c.convertRaw(src, dst, 4, 2, 16, 16, kFmtRgb32, kFmtYuva32, kPathSseFloat, nullptr,
                           nullptr),
              kEngineBadSetting);
    // Same formats on both sides: the copies, whatever the flag.
    for (const int32_t path : {kPathScalar, kPathSimd}) {
        uint8_t copy[64] = {};
        EXPECT_EQ(
            c.convertRaw(src, copy, 4, 2, 16, 16, kFmtRgb32, kFmtRgb32, path, nullptr, nullptr),
            kEngineDone);
        // Two lines of 16 bytes. The UYVY copy below has two lines of 8 and compares 16.
        EXPECT_EQ(std::memcmp(copy, src, 32), 0) << path;
        uint8_t pairs[64] = {};
        EXPECT_EQ(c.convertRaw(src, pairs, 4, 2, 8, 8, kFmtUyvy, kFmtUyvy, path, nullptr, nullptr),
                  kEngineDone);
        EXPECT_EQ(std::memcmp(pairs, src, 16), 0) << path;
    }
}

// A planar pair without a single-buffer kernel reads its chroma planes from
// the context's slots, which the caller stores first; without them it
// answers as a missing plane.
TEST_F(RawEntry, PlanarPairsWithoutASingleBufferKernel) {
    const int32_t w = 16, l = 2;
    // In 4:1:1 four luma columns share a chroma sample, so each chroma plane has 4 bytes a line
    // here, 8 in all. The constant planes differ from each other, so Cb and Cr taken in the wrong
    // order would change the colour.
    std::vector<uint8_t> y(w * l, 120), cb(w / 4 * l, 90), cr(w / 4 * l, 200);
    for (const Road& road : roads()) {
        setCpuClassCapForTests(road.cap);
        std::vector<uint8_t> rgb(4 * w * l, 0xEE), reference(4 * w * l, 0xEE);
        EngineContext c;
        // Must be the answer on each road, including those whose kernel is declined later: the
        // missing planes are noticed first.
        EXPECT_EQ(c.convertRaw(y.data(), rgb.data(), w, l, w, 4 * w, kFmtPlanar411, kFmtRgb32,
                               road.path, nullptr, nullptr),
                  kEngineMissingPlane);
        // Stored in the same context before the second call. convertRaw writes slot 0 from its
        // arguments and leaves slots 1 and 2 to the caller.
        c.srcPlanes[1] = cb.data();
        c.srcPlanes[2] = cr.data();
        c.srcPitches[1] = c.srcPitches[2] = w / 4;
        const int32_t r = c.convertRaw(y.data(), rgb.data(), w, l, w, 4 * w, kFmtPlanar411,
                                       kFmtRgb32, road.path, nullptr, nullptr);
        if (r == kEngineUnsupportedPair) continue;  // the SIMD kernel has not landed
        ASSERT_EQ(r, kEngineDone);
        // The reference: the same planes given directly to the road, with no call to convertRaw.
        EngineContext p;
        p.srcPlanes[0] = y.data();
        p.srcPlanes[1] = cb.data();
        p.srcPlanes[2] = cr.data();
        p.srcPitches[0] = w;
        p.srcPitches[1] = p.srcPitches[2] = w / 4;
        p.dstPlanes[0] = reference.data();
        p.dstPitches[0] = 4 * w;
        p.width = w;
        p.lines = l;
        p.srcFormat = kFmtPlanar411;
        p.dstFormat = kFmtRgb32;
        ASSERT_EQ(roadForPath(road.path)(p), kEngineDone);
        // Both buffers began with the same filler, so the whole vectors can be compared.
        EXPECT_EQ(rgb, reference);
    }
}

// Single buffers the layout does not describe are refused (2) before any
// kernel runs; the road's own answers come first.
TEST_F(RawEntry, RefusesBuffersTheLayoutDoesNotDescribe) {
    test::FakeSimdKernels fakes;
    std::vector<uint8_t> src(4096, 1), dst(4096, 0xEE);
    struct Case {
        const char* what;
        // Source and destination format, size and pitches in the order the call needs them, apart
        // from the formats, which convertRaw takes after the pitches.
        int32_t s, d, width, lines, srcPitch, dstPitch;
        int32_t result;
    };
    // The planar pitch has to equal the width exactly, so 20 for width 16 fails. Width 18 in 4:1:1
    // fails because 18 / 4 leaves two columns without chroma. The negative width comes with a bad
    // pitch as well, to show which answer wins. The last row pads the packed source, 68 bytes
    // instead of 64, and is accepted.
    const Case cases[] = {
        {"pitch wider than the width", kFmtRgb32, kFmtPlanar420, 16, 2, 64, 20, kEngineBadPitch},
        {"bottom-up", kFmtRgb32, kFmtPlanar420, 16, 2, 64, -16, kEngineBadPitch},
        {"source pitch", kFmtPlanar420, kFmtRgb32, 16, 2, 32, 64, kEngineBadPitch},
        {"odd width of 4:2:0", kFmtRgb32, kFmtPlanar420, 15, 2, 60, 15, kEngineBadPitch},
        {"odd lines of 4:2:0", kFmtPlanar420Interlaced, kFmtRgb32, 16, 3, 16, 64, kEngineBadPitch},
        {"odd width of 4:2:2", kFmtUyvy, kFmtPlanar422, 15, 2, 32, 15, kEngineBadPitch},
        {"4:1:1 width off the groups", kFmtRgb32, kFmtPlanar411, 18, 2, 72, 18, kEngineBadPitch},
        {"zero width and pitch", kFmtRgb32, kFmtPlanar420, 0, 2, 0, 0, kEngineBadPitch},
        {"negative width first", kFmtRgb32, kFmtPlanar420, -16, 2, 64, 20, kEngineNegativeWidth},
        {"the packed side is not a single buffer", kFmtRgb32, kFmtPlanar420, 16, 2, 68, 16,
         kEngineDone},
    };
    for (const Case& k : cases)
        for (const int32_t path : {kPathScalar, kPathSimd}) {
            fakes.clear();
            EngineContext c;
            // Pointers into the middle of the buffers leave room on both sides, which the
            // bottom-up case with its pitch of -16 needs.
            EXPECT_EQ(c.convertRaw(src.data() + 2048, dst.data() + 2048, k.width, k.lines,
                                   k.srcPitch, k.dstPitch, k.s, k.d, path, nullptr, nullptr),
                      k.result)
                << k.what << " path " << path;
            // The accepted case is left out, since on the SIMD path it is expected to run a
            // kernel.
            if (k.result != kEngineDone) {
                EXPECT_TRUE(fakes.calls().empty()) << k.what;
            }
        }
    EngineContext c;
    // The pitch of 20 would be refused too; the missing source must be reported before it.
    EXPECT_EQ(c.convertRaw(nullptr, dst.data(), 16, 2, 64, 20, kFmtRgb32, kFmtPlanar420, kPathSimd,
                           nullptr, nullptr),
              kEngineMissingPlane);
    // A buffer that the address space cannot hold.
    if (sizeof(void*) == 4) {
        // The luma plane alone would have 65536 * 65536 = 2^32 bytes, which a 32-bit size wraps to
        // 0. The vectors hold only 4096 bytes, so the refusal has to come before any pixel is
        // read; with 64-bit pointers the size is representable and the call is not made.
        EXPECT_EQ(c.convertRaw(src.data(), dst.data(), 65536, 65536, 262144, 65536, kFmtRgb32,
                               kFmtPlanar420, kPathScalar, nullptr, nullptr),
                  kEngineBadPitch);
    }
}

}  // namespace
}  // namespace tlx
