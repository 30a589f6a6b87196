// Interlaced planar 4:2:0 and planar 4:1:1 to RGB32: the arithmetic they
// share, the fields and chroma lines of the interlaced kernels and the
// chroma of each 4:1:1 group.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernels/simd/planar411_rgb32.h"
#include "kernels/simd/planar420_interlaced_rgb32.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {

namespace {

// A block of the words the kernels read: row c weights source component c
// (0 Cb, 1 Y, 2 Cr) in outputs B, G, R, A; the post words in 1/16.
KernelCoefs wordsOf(const int16_t cb[4], const int16_t y[4], const int16_t cr[4],
                    const int16_t post[4]) {
    KernelCoefs k{};
    for (int j = 0; j < 4; ++j) {
        k.coef[0][j] = cb[j];
        k.coef[1][j] = y[j];
        k.coef[2][j] = cr[j];
        k.postOffset[j] = post[j];
    }
    // Offsets the kernels do not read.
    k.offsets[0][1] = 37.0;
    k.offsets[0][0] = k.offsets[0][2] = -99.0;
    k.preOffset[1] = 1234;
    return k;
}

// A picture of `lines` lines of 16 pixels of one sample each, through both
// kernels and every flag value: the first pixel of line 0.
std::vector<Px> firstPixels(uint8_t y, uint8_t cb, uint8_t cr, const KernelCoefs& k) {
    std::vector<Px> got;
    std::vector<uint8_t> luma(16 * 4, y), chroma(8 * 4, cb), chromaR(8 * 4, cr);
    for (uint8_t flag : flagValues()) {
        std::vector<uint8_t> out(64 * 4);
        const uint8_t* planes[4] = {luma.data(), chroma.data(), chromaR.data(), nullptr};
        const int32_t interlaced[4] = {16, 8, 8, 0};
        kernPlanar420InterlacedToRgb32Mmx(planes, out.data(), 16, 4, interlaced, 64, k, flag);
        got.push_back({out[0], out[1], out[2], out[3]});
        const int32_t quarter[4] = {16, 4, 4, 0};
        kernPlanar411ToRgb32Mmx(planes, out.data(), 16, 4, quarter, 64, k, flag);
        got.push_back({out[0], out[1], out[2], out[3]});
    }
    return got;
}

TEST(SimdPlanarToRgb32, SharedArithmetic) {
    const int16_t none[4] = {0, 0, 0, 0};
    const int16_t lumaToRgb[4] = {8192, 8192, 8192, 0};
    const int16_t studio[4] = {264, 264, 264, 8}, full[4] = {8, 8, 8, 8};
    struct Case {
        const char* what;
        const int16_t *cb, *y, *cr, *post;
        uint8_t luma, cbByte, crByte;
        Px expected;
    };
    const int16_t cbOne[4] = {1, 0, 0, 0};
    const int16_t lumaOnlyB[4] = {8192, 0, 0, 0};
    const int16_t all[4] = {32767, 32767, 32767, 32767};
    const int16_t wrapPost[4] = {2000, 2000, 2000, 2000};
    const int16_t alphaFromY[4] = {0, 0, 0, 8192};
    const int16_t alphaPost[4] = {0, 0, 0, 8};
    const Case cases[] = {
        {"Y 0 with the post words 264", none, lumaToRgb, none, studio, 0, 128, 128, {0, 0, 0, 0}},
        {"Y 16", none, lumaToRgb, none, studio, 16, 128, 128, {16, 16, 16, 0}},
        {"Y 17", none, lumaToRgb, none, studio, 17, 128, 128, {17, 17, 17, 0}},
        {"Y 235", none, lumaToRgb, none, studio, 235, 128, 128, {235, 235, 235, 0}},
        {"Y 255", none, lumaToRgb, none, studio, 255, 128, 128, {255, 255, 255, 0}},
        {"Y 16 with the post words 8", none, lumaToRgb, none, full, 16, 128, 128, {0, 0, 0, 0}},
        {"Y 17 with 8", none, lumaToRgb, none, full, 17, 128, 128, {1, 1, 1, 0}},
        {"Y 235 with 8", none, lumaToRgb, none, full, 235, 128, 128, {219, 219, 219, 0}},
        // t = 16 + floor(-128 / 65536) = 15 gives 0; rounding the product
        // toward zero would give 16 and the byte 1.
        {"products floored", cbOne, lumaOnlyB, none, none, 17, 127, 128, {0, 0, 0, 0}},
        {"16-bit sums wrap", all, all, all, wrapPost, 255, 255, 255, {0, 0, 0, 0}},
        {"a fourth row on Y", none, alphaFromY, none, alphaPost, 235, 128, 128, {0, 0, 0, 219}},
        {"alpha 0 below Y 16", none, alphaFromY, none, alphaPost, 10, 128, 128, {0, 0, 0, 0}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        const KernelCoefs k = wordsOf(t.cb, t.y, t.cr, t.post);
        for (const Px& got : firstPixels(t.luma, t.cbByte, t.crByte, k)) EXPECT_EQ(got, t.expected);
    }
}

// Lines of 16 pixels, each luma line all its own value and each chroma line
// all its own Cb; the block takes B from Cb alone (B = Cb - 128 + 16 with
// the post words 264), G and R from Y.
struct FieldPicture {
    int32_t lines;
    std::vector<uint8_t> luma, cb, cr, out;
    int32_t chromaLines() const { return (lines + 1) / 2; }

    explicit FieldPicture(int32_t n)
        : lines(n),
          luma(size_t(16 * n)),
          cb(size_t(8 * ((n + 1) / 2))),
          cr(cb.size(), 128),
          out(size_t(64 * n), 0xA5) {
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < 16; ++x) luma[size_t(16 * y + x)] = uint8_t(40 + y);
        for (int32_t c = 0; c < chromaLines(); ++c)
            for (int32_t x = 0; x < 8; ++x) cb[size_t(8 * c + x)] = uint8_t(150 + 10 * c);
    }

    void convert(uint8_t flag) {
        const int16_t cbRow[4] = {8192, 0, 0, 0}, yRow[4] = {0, 8192, 8192, 0};
        const int16_t none[4] = {0, 0, 0, 0}, post[4] = {264, 264, 264, 8};
        const uint8_t* planes[4] = {luma.data(), cb.data(), cr.data(), nullptr};
        const int32_t pitches[4] = {16, 8, 8, 0};
        kernPlanar420InterlacedToRgb32Mmx(planes, out.data(), 16, lines, pitches, 64,
                                          wordsOf(cbRow, yRow, none, post), flag);
    }
    // B of line y (every pixel alike), G the line's luma.
    int blue(int32_t y) const { return out[size_t(64 * y)]; }
    int green(int32_t y) const { return out[size_t(64 * y + 1)]; }
};

// Each field's lines take their field's chroma lines: lines 4k and 4k + 2
// chroma line 2k, lines 4k + 1 and 4k + 3 chroma line 2k + 1. Line counts
// that are not multiples of 4 convert every line inside the picture, a line
// without a partner alone; the last line of 4k + 2, whose chroma line lies
// past the chroma planes, takes neutral chroma.
TEST(SimdPlanarToRgb32, InterlacedFieldsTakeTheirChromaLines) {
    for (int32_t lines = 1; lines <= 11; ++lines)
        for (uint8_t flag : flagValues()) {
            SCOPED_TRACE(std::to_string(lines) + " lines, useMmxExt " + std::to_string(flag));
            FieldPicture p(lines);
            p.convert(flag);
            for (int32_t y = 0; y < lines; ++y) {
                const int32_t cy = 2 * (y / 4) + y % 2;
                const int cbByte = cy < p.chromaLines() ? 150 + 10 * cy : 128;
                EXPECT_EQ(p.blue(y), cbByte - 128 + 16) << "line " << y;
                EXPECT_EQ(p.green(y), 40 + y) << "line " << y;
                for (size_t i = 0; i < 64; ++i)
                    ASSERT_NE(p.out[size_t(64 * y) + i], 0xA5) << "line " << y;
            }
        }
}

// The single buffer of width and pitch 32 and 4 lines: luma at bytes 0 to
// 127, Cb at 128 (chroma lines 0 and 1 at 128 and 144, pitch 16), Cr at 160.
TEST(SimdPlanarToRgb32, InterlacedSingleBufferPlaces) {
    std::vector<uint8_t> buffer(192);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = uint8_t(11 * i + 3);
    const int16_t cbRow[4] = {8192, 0, 0, 0}, yRow[4] = {0, 8192, 0, 0}, crRow[4] = {0, 0, 8192, 0},
                  post[4] = {264, 264, 264, 8};
    const KernelCoefs k = wordsOf(cbRow, yRow, crRow, post);
    for (uint8_t flag : flagValues()) {
        std::vector<uint8_t> flat(32 * 4 * 4), planar(flat.size());
        kernPlanar420InterlacedToRgb32FlatMmx(buffer.data(), flat.data(), 32, 4, 32, 128, k, flag);
        const uint8_t* planes[4] = {buffer.data(), buffer.data() + 128, buffer.data() + 160,
                                    nullptr};
        const int32_t pitches[4] = {32, 16, 16, 0};
        kernPlanar420InterlacedToRgb32Mmx(planes, planar.data(), 32, 4, pitches, 128, k, flag);
        EXPECT_EQ(flat, planar) << "useMmxExt " << int(flag);
        // Line 1 (second field) takes chroma line 1: Cb byte 144.
        EXPECT_EQ(flat[128], std::max(0, buffer[144] - 112));
    }
}

// Pixels 4k to 4k + 3 of a 4:1:1 line take chroma byte k of their own line.
TEST(SimdPlanarToRgb32, Planar411GroupsTakeTheirLinesChroma) {
    const int32_t width = 48, lines = 3;
    std::vector<uint8_t> luma(size_t(width * lines), 16), cb(size_t(width / 4 * lines)),
        cr(cb.size(), 128);
    for (size_t i = 0; i < cb.size(); ++i) cb[i] = uint8_t(128 + i);
    const int16_t cbRow[4] = {8192, 0, 0, 0}, none[4] = {0, 0, 0, 0}, post[4] = {8, 8, 8, 8};
    for (uint8_t flag : flagValues()) {
        std::vector<uint8_t> out(size_t(4 * width * lines));
        const uint8_t* planes[4] = {luma.data(), cb.data(), cr.data(), nullptr};
        const int32_t pitches[4] = {width, width / 4, width / 4, 0};
        kernPlanar411ToRgb32Mmx(planes, out.data(), width, lines, pitches, 4 * width,
                                wordsOf(cbRow, none, none, post), flag);
        for (int32_t y = 0; y < lines; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(out[size_t(4 * (width * y + x))], (width / 4) * y + x / 4)
                    << "pixel " << x << " of line " << y << ", useMmxExt " << int(flag);
    }
}

}  // namespace
}  // namespace tlx::test
