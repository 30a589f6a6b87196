// The per-pixel converter: each code's layout, matrix kinds and steps in one
// table of the 33 8-bit codes; every pixel is fetched, carried through the
// source matrix into a full-range RGB intermediate of floats, through the
// destination matrix out of it, and stored.
#include <cmath>
#include <cstddef>

#include "engine/engine_format.h"
#include "engine/per_pixel.h"
#include "engine/roads.h"

namespace tlx {
namespace {

// How a code's samples lie in the plane slots. fetchPixel and storePixel switch on it, so a new
// layout needs a case in both, and in usesChromaPlanes if it addresses slots 1 and 2.
enum class Layout : uint8_t {
    kNone,  // reads give the presets, writes write nothing
    kPacked32,
    kPacked24,
    kPacked422,
    kPlanar420,
    kPlanar422,
    kPlanar411,
    kBlock422,
};

// Byte order of the packed layouts, from the lowest address.
enum class Order : uint8_t {
    kBgr,    // B G R (A)
    kCbYCr,  // Cb Y Cr (A)
    kYCbCr,  // Y Cb Cr (A)
    kUyvy,   // Cb Y0 Cr Y1
    kYuy2,   // Y0 Cb Y1 Cr
};

// What happens to the components beside the matrix. The two RGB steps feed it B, G, R and the
// others Cb, Y, Cr; the premultiplied ones divide alpha out on the source side and multiply it in
// on the destination side; the grey ones leave Cb and Cr at 128 when written.
enum class Step : uint8_t { kRgb, kYcbcr, kGrey, kPremulRgb, kPremulYcbcr, kPremulGrey };

struct CodeTraits {
    Layout layout = Layout::kNone;
    Order order = Order::kBgr;
    bool alphaPlane = false;  // one alpha byte per pixel in slot 3
    Step srcStep = Step::kRgb;
    // The source kind leads into full-range RGB and the destination kind leads out of it, so one
    // code carries two different matrices unless both are the identity.
    int8_t srcKind = kMatrixIdentity;
    Step dstStep = Step::kRgb;
    int8_t dstKind = kMatrixIdentity;
};

constexpr int32_t kCodeCount = 33;

constexpr CodeTraits packed(Layout layout, Order order, Step src, int8_t srcKind, Step dst,
                            int8_t dstKind, bool alphaPlane = false) {
    return CodeTraits{layout, order, alphaPlane, src, srcKind, dst, dstKind};
}

constexpr CodeTraits kRgbTraits = packed(Layout::kPacked32, Order::kBgr, Step::kRgb,
                                         kMatrixIdentity, Step::kRgb, kMatrixIdentity);

// YCbCr of the layout with the BT.601 or BT.709 kinds.
constexpr CodeTraits ycbcr(Layout layout, Order order, bool bt709 = false, bool alphaPlane = false,
                           Step src = Step::kYcbcr, Step dst = Step::kYcbcr) {
    // One flag picks both directions, so a code enters and leaves the intermediate by the same
    // standard.
    return packed(layout, order, src, bt709 ? kMatrixYcbcrToFullRgb709 : kMatrixYcbcrToFullRgb601,
                  dst, bt709 ? kMatrixFullRgbToYcbcr709 : kMatrixFullRgbToYcbcr601, alphaPlane);
}
constexpr CodeTraits uyvy(bool bt709, bool alphaPlane, Step src = Step::kYcbcr,
                          Step dst = Step::kYcbcr) {
    return ycbcr(Layout::kPacked422, Order::kUyvy, bt709, alphaPlane, src, dst);
}

using Traits = CodeTraits[kCodeCount];

// A function cannot return a bare array, so the struct carries it out of makeTraits.
struct TraitTable {
    Traits traits;
};

constexpr TraitTable makeTraits() {
    TraitTable t{};
    // Since the table is a compile-time constant, a code outside the array stops the build. The
    // planar and block entries pass Order::kBgr just to fill the argument: byte order is read for
    // the packed layouts alone.
    const auto set = [&t](int32_t code, CodeTraits c) { t.traits[code] = c; };
    set(kFmtRgb32, kRgbTraits);
    set(kFmtRgb32Clip, kRgbTraits);
    set(kFmtRgb32StudioClip, kRgbTraits);
    set(kFmtRgb32Studio, packed(Layout::kPacked32, Order::kBgr, Step::kRgb, kMatrixStudioToFullRgb,
                                Step::kRgb, kMatrixFullToStudioRgb));
    set(kFmtYuva32, ycbcr(Layout::kPacked32, Order::kCbYCr));
    set(kFmtUyvy, uyvy(false, false));
    set(kFmtPlanar420, ycbcr(Layout::kPlanar420, Order::kBgr));
    set(kFmtPlanar422, ycbcr(Layout::kPlanar422, Order::kBgr));
    // Interlaced 4:2:0 has no layout here: it reads as the presets.
    set(kFmtPlanar420Interlaced, ycbcr(Layout::kNone, Order::kBgr));
    set(kFmtPlanar411, ycbcr(Layout::kPlanar411, Order::kBgr));
    set(kFmtRgb24, packed(Layout::kPacked24, Order::kBgr, Step::kRgb, kMatrixIdentity, Step::kRgb,
                          kMatrixIdentity));
    set(kFmtYuy2, ycbcr(Layout::kPacked422, Order::kYuy2));
    set(kFmtBlock422, ycbcr(Layout::kBlock422, Order::kBgr));
    set(kFmtYuva32Luma, ycbcr(Layout::kPacked32, Order::kYCbCr));
    set(kFmtRgb32Premul, packed(Layout::kPacked32, Order::kBgr, Step::kPremulRgb, kMatrixIdentity,
                                Step::kPremulRgb, kMatrixIdentity));
    set(kFmtYuva32Premul, ycbcr(Layout::kPacked32, Order::kCbYCr, false, false, Step::kPremulYcbcr,
                                Step::kPremulYcbcr));
    set(kFmtUyvyAlphaPremul, uyvy(false, true, Step::kPremulYcbcr, Step::kPremulYcbcr));
    set(kFmtUyvyAlpha, uyvy(false, true));
    set(kFmtUyvyGrey, uyvy(false, false, Step::kYcbcr, Step::kGrey));
    set(kFmtUyvyAlphaGrey, uyvy(false, true, Step::kYcbcr, Step::kGrey));
    // Premultiplied by an extra plane whose two forms coincide: its bytes are
    // straight RGB.
    set(kFmtRgb32PremulUsage2, kRgbTraits);
    set(kFmtYuv24, ycbcr(Layout::kPacked24, Order::kCbYCr));
    set(kFmtUyvyAlphaGreyPremul, uyvy(false, true, Step::kPremulYcbcr, Step::kPremulGrey));
    set(kFmtYuva32LumaPremul, ycbcr(Layout::kPacked32, Order::kYCbCr, false, false,
                                    Step::kPremulYcbcr, Step::kPremulYcbcr));
    set(kFmtYuv24Luma, ycbcr(Layout::kPacked24, Order::kYCbCr));
    set(kFmtAlphaOnly, CodeTraits{});
    set(kFmtUyvy709, uyvy(true, false));
    set(kFmtUyvyAlpha709, uyvy(true, true));
    set(kFmtUyvyAlphaPremul709, uyvy(true, true, Step::kPremulYcbcr, Step::kPremulYcbcr));
    set(kFmtUyvyGrey709, uyvy(true, false, Step::kYcbcr, Step::kGrey));
    set(kFmtUyvyAlphaGrey709, uyvy(true, true, Step::kYcbcr, Step::kGrey));
    set(kFmtYuva32_709, ycbcr(Layout::kPacked32, Order::kCbYCr, true));
    set(kFmtUyvyAlphaGreyPremul709, uyvy(true, true, Step::kPremulYcbcr, Step::kPremulGrey));
    return t;
}

constexpr TraitTable kTraits = makeTraits();
constexpr CodeTraits kNoLayout{};

static_assert(kTraits.traits[kFmtUyvyAlphaGreyPremul709].layout == Layout::kPacked422);
// Ties the table's length to the highest code, so the range test in traitsOf matches the codes
// that have entries.
static_assert(kCodeCount == kFmtUyvyAlphaGreyPremul709 + 1);

const CodeTraits& traitsOf(int32_t code) {
    // The unsigned compare covers both ends at once: -1 becomes 4294967295 and gets kNoLayout, as
    // 33 does.
    return uint32_t(code) < uint32_t(kCodeCount) ? kTraits.traits[code] : kNoLayout;
}

// The bytes of a packed 32- or 24-bit pixel in address order.
using Field = uint8_t PixelComponents::*;
// Pointers to members let the fetch and store loops share one table, so reading and writing cannot
// disagree on byte order. The 24-bit layouts stop after three entries and leave alpha alone.
struct ByteOrder {
    Field bytes[4];
};
constexpr ByteOrder kBgra{
    {&PixelComponents::b, &PixelComponents::g, &PixelComponents::r, &PixelComponents::a}};
constexpr ByteOrder kCbYCrA{
    {&PixelComponents::cb, &PixelComponents::y, &PixelComponents::cr, &PixelComponents::a}};
constexpr ByteOrder kYCbCrA{
    {&PixelComponents::y, &PixelComponents::cb, &PixelComponents::cr, &PixelComponents::a}};

const ByteOrder& byteOrder(Order order) {
    return order == Order::kCbYCr ? kCbYCrA : order == Order::kYCbCr ? kYCbCrA : kBgra;
}

// Line y of a plane: its origin plus pitch x y, formed in 64 bits.
template <class Byte>
Byte* lineOf(Byte* plane, int32_t pitch, uint32_t y) {
    return plane + ptrdiff_t(int64_t(pitch) * int64_t(y));
}

// Within a line the offset is unsigned: a pixel of a picture in memory never
// wraps it.
template <class Byte>
Byte* at(Byte* line, uint32_t offset) {
    return line + size_t(offset);
}

// Byte offsets of a 4:2:2 pair word: Y of the even and odd pixel, Cb, Cr.
struct PairBytes {
    uint32_t y0, y1, cb, cr;
};
// The values follow the members y0, y1, cb, cr and not the address order: in UYVY the Y bytes are
// at 1 and 3, Cb at 0 and Cr at 2.
constexpr PairBytes kUyvyBytes{1, 3, 0, 2};
constexpr PairBytes kYuy2Bytes{0, 2, 1, 3};

// Chroma position of a planar pixel.
struct ChromaAt {
    uint32_t x, y;
    bool stored;  // the pixel that writes this chroma sample
};

// Several pixels share one chroma sample, and the first of them, top left in 4:2:0, is the one
// that writes it. In 4:2:0 pixels (4, 2) and (5, 3) both map to sample (2, 1), but only (4, 2)
// stores it.
ChromaAt planarChroma(Layout layout, uint32_t x, uint32_t y) {
    switch (layout) {
    case Layout::kPlanar420: return {x / 2, y / 2, x % 2 == 0 && y % 2 == 0};
    case Layout::kPlanar422: return {x / 2, y, x % 2 == 0};
    default: return {x / 4, y, x % 4 == 0};  // 4:1:1
    }
}

// The block layout's Cb byte: 8 Cb, then 8 Cr, per group of 16 pixels. A
// chroma line is as long as the luma line, so the Cr of a group cut by the
// line's end may lie past it: that byte counts as outside the picture.
uint32_t blockChroma(uint32_t x) { return (x & ~15u) + (x % 16) / 2; }

bool usesChromaPlanes(Layout layout) {
    return layout == Layout::kPlanar420 || layout == Layout::kPlanar422 ||
           layout == Layout::kPlanar411 || layout == Layout::kBlock422;
}

// Every slot the code's layout reads or writes has a plane.
bool layoutPlanesPresent(int32_t code, uint8_t* const planes[4]) {
    const CodeTraits& t = traitsOf(code);
    // A code without a layout touches no memory, so its slots may be null.
    if (t.layout == Layout::kNone) return true;
    if (usesChromaPlanes(t.layout) && (planes[1] == nullptr || planes[2] == nullptr)) return false;
    return !t.alphaPlane || planes[3] != nullptr;
}

bool isRgbStep(Step s) { return s == Step::kRgb || s == Step::kPremulRgb; }

int32_t roundHalfAway(double v) {
    // Negative values are mirrored before the floor, so -2.5 gives -3 as 2.5 gives 3; a plain
    // floor(v + 0.5) would give -2 and shift chroma below its base.
    return int32_t(v < 0.0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

int32_t limit(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

// Limited to 0..255, then truncated.
uint8_t toByte(double v) {
    // The negated test also sends NaN to 0, for which the conversion to a byte would be undefined.
    // Rounding is the caller's part: 99.6 becomes 99 unless the half step is already in v.
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return uint8_t(v);
}

// Straight colour from a premultiplied RGB component.
uint8_t unpremultiplyRgb(uint8_t c, uint8_t alpha) {
    // Alpha 0 holds no colour to recover and would divide by zero.
    if (alpha == 0) return 0;
    // 64 at alpha 128 gives 127.5, plus the half 128. A component larger than its alpha passes 255
    // and is cut on the next line.
    const double v = double(c) * 255.0 / double(alpha) + 0.5;
    return v >= 255.0 ? 255 : uint8_t(v);
}

// Straight colour from a premultiplied YCbCr component about its base.
uint8_t unpremultiplyYcbcr(uint8_t c, uint8_t alpha, int32_t base) {
    int32_t d = int32_t(c) - base;
    // 72 at alpha 128 about base 16 has distance 56, which grows to 111.5625, rounds to 112 and
    // returns 128. At alpha 0 the distance is left unscaled.
    if (alpha != 0) d = limit(roundHalfAway(double(d * 255) / double(alpha)), -255, 255);
    // These bounds keep base + d within 0..255, so the narrowing below cannot wrap: 16 - 16 = 0
    // and 16 + 239 = 255, or 128 - 128 = 0 and 128 + 127 = 255.
    d = base == 16 ? limit(d, -16, 239) : limit(d, -128, 127);
    return uint8_t(base + d);
}

uint8_t premultiplyRgb(uint8_t c, uint8_t alpha) {
    const uint32_t t = uint32_t(c) * alpha;
    // Divides by 255 with rounding, using shifts instead of a division. For 200 at alpha 128, t is
    // 25600, the sum is 25600 + 100 + 0 + 128 = 25828, and the shift gives 100. For 255 at alpha
    // 255 the sum is 65408, which gives 255.
    return uint8_t((t + (t >> 8) + (t >> 15) + 128) >> 8);
}

uint8_t premultiplyYcbcr(uint8_t c, uint8_t alpha, int32_t base) {
    // The distance from the base is scaled, not the byte itself, so alpha 0 yields the base: black
    // for Y, neutral for chroma. 128 at alpha 128 about 16 gives 112 x 128 / 255 = 56.2, stored as
    // 72. The result lies between base and c, so it fits a byte.
    const double scaled = double(int32_t(c) - base) * double(alpha) * (1.0 / 255.0);
    return uint8_t(base + roundHalfAway(scaled));
}

}  // namespace

void buildSourceMatrix(int32_t code, ColourMatrix& m, ColourOffsets& off) {
    // The built post-offsets carry the half step, which the loop below takes off all four, alpha
    // included. Left in, it would be added at both ends: 100 would become 100.5, then 101.
    buildMatrixForKind(m, off, traitsOf(code).srcKind, false, 12);
    // The destination rounds; the intermediate stays where the input lies.
    for (double& v : off[1]) v -= 0.5;
}

void buildDestMatrix(int32_t code, ColourMatrix& m, ColourOffsets& off) {
    // The half step stays in here because toByte truncates.
    buildMatrixForKind(m, off, traitsOf(code).dstKind, false, 12);
}

void fetchPixel(int32_t code, const uint8_t* const planes[4], uint32_t width, uint32_t lines,
                const int32_t pitches[4], uint32_t x, uint32_t y, PixelComponents& out) {
    // A component the layout lacks keeps its preset, so a source without alpha comes out opaque.
    out = PixelComponents{};
    const CodeTraits& t = traitsOf(code);
    const bool inside = x < width && y < lines;
    switch (t.layout) {
    case Layout::kNone: return;
    case Layout::kPacked32:
    case Layout::kPacked24: {
        const ByteOrder& order = byteOrder(t.order);
        const int bytes = t.layout == Layout::kPacked32 ? 4 : 3;
        // No address is formed for a pixel outside. The null pointer makes the loop store zeros,
        // so alpha becomes 0 with 4 bytes but keeps its preset 255 with 3.
        const uint8_t* p =
            inside ? at(lineOf(planes[0], pitches[0], y), uint32_t(bytes) * x) : nullptr;
        for (int i = 0; i < bytes; ++i) out.*order.bytes[i] = p != nullptr ? p[i] : 0;
        return;
    }
    case Layout::kPacked422: {
        // Alpha is settled before the outside test, since an outside pixel has alpha 0 while its
        // colour keeps the presets.
        if (t.alphaPlane) out.a = inside ? *at(lineOf(planes[3], pitches[3], y), x) : 0;
        if (!inside) return;
        const PairBytes& b = t.order == Order::kYuy2 ? kYuy2Bytes : kUyvyBytes;
        // Two pixels share a four-byte word: x 6 and 7 both use the one at byte 12. With an odd
        // width the line must still hold the whole last word, as pixel 4 of a YUY2 line of 5 reads
        // bytes 8, 9 and 11.
        const uint8_t* word = at(lineOf(planes[0], pitches[0], y), 4 * (x / 2));
        out.y = word[x % 2 == 0 ? b.y0 : b.y1];
        out.cb = word[b.cb];
        out.cr = word[b.cr];
        return;
    }
    case Layout::kBlock422: {
        if (!inside) return;
        out.y = *at(lineOf(planes[0], pitches[0], y), x);
        // For x = 21 the group starts at 16 and the Cb byte is 16 + 5 / 2 = 18, with Cr eight
        // further at 26.
        const uint32_t c = blockChroma(x);
        out.cb = *at(lineOf(planes[1], pitches[1], y), c);
        // With width 20, pixel 16 would need Cr byte 24, past the line, so Cr keeps 128. The 8 is
        // added to slot 2's line, so that slot must address the start of the interleaved line, not
        // its first Cr byte.
        if (c + 8 < width) out.cr = *at(lineOf(planes[2], pitches[2], y), c + 8);
        return;
    }
    case Layout::kPlanar420:
    case Layout::kPlanar422:
    case Layout::kPlanar411: {
        if (!inside) return;
        out.y = *at(lineOf(planes[0], pitches[0], y), x);
        const ChromaAt c = planarChroma(t.layout, x, y);
        // Chroma is repeated, not interpolated: the pixels sharing a sample get equal Cb and Cr.
        out.cb = *at(lineOf(planes[1], pitches[1], c.y), c.x);
        out.cr = *at(lineOf(planes[2], pitches[2], c.y), c.x);
        return;
    }
    }
}

void storePixel(int32_t code, uint8_t* const planes[4], uint32_t width, uint32_t lines,
                const int32_t pitches[4], uint32_t x, uint32_t y, const PixelComponents& in) {
    const CodeTraits& t = traitsOf(code);
    // This test precedes any address arithmetic, so the cases below may assume a pixel inside the
    // picture.
    if (x >= width || y >= lines) return;
    switch (t.layout) {
    case Layout::kNone: return;
    case Layout::kPacked32:
    case Layout::kPacked24: {
        const ByteOrder& order = byteOrder(t.order);
        const int bytes = t.layout == Layout::kPacked32 ? 4 : 3;
        uint8_t* p = at(lineOf(planes[0], pitches[0], y), uint32_t(bytes) * x);
        for (int i = 0; i < bytes; ++i) p[i] = in.*order.bytes[i];
        return;
    }
    case Layout::kPacked422: {
        // Alpha has full resolution, so it is written for odd pixels too, unlike chroma.
        if (t.alphaPlane) *at(lineOf(planes[3], pitches[3], y), x) = in.a;
        const PairBytes& b = t.order == Order::kYuy2 ? kYuy2Bytes : kUyvyBytes;
        uint8_t* word = at(lineOf(planes[0], pitches[0], y), 4 * (x / 2));
        // The even pixel gives the pair its chroma.
        if (x % 2 == 0) {
            word[b.y0] = in.y;
            word[b.cb] = in.cb;
            word[b.cr] = in.cr;
        } else {
            // The odd pixel's own chroma is dropped, not averaged in. After an odd width the last
            // word's second Y keeps its old byte.
            word[b.y1] = in.y;
        }
        return;
    }
    case Layout::kBlock422: {
        *at(lineOf(planes[0], pitches[0], y), x) = in.y;
        // Pixels x and x + 1 map to the same chroma byte, so without this the odd one would
        // overwrite it.
        if (x % 2 != 0) return;
        const uint32_t c = blockChroma(x);
        *at(lineOf(planes[1], pitches[1], y), c) = in.cb;
        // A Cr byte past the line's end is left unwritten, matching what fetchPixel refuses to
        // read.
        if (c + 8 < width) *at(lineOf(planes[2], pitches[2], y), c + 8) = in.cr;
        return;
    }
    case Layout::kPlanar420:
    case Layout::kPlanar422:
    case Layout::kPlanar411: {
        *at(lineOf(planes[0], pitches[0], y), x) = in.y;
        const ChromaAt c = planarChroma(t.layout, x, y);
        if (!c.stored) return;
        *at(lineOf(planes[1], pitches[1], c.y), c.x) = in.cb;
        *at(lineOf(planes[2], pitches[2], c.y), c.x) = in.cr;
        return;
    }
    }
}

void transformPixelToVector(int32_t code, const PixelComponents& in, const ColourMatrix& m,
                            const ColourOffsets& off, float out[4]) {
    const Step step = traitsOf(code).srcStep;
    uint8_t c0, c1, c2;
    if (isRgbStep(step)) {
        // B, G, R here and Cb, Y, Cr below are the column order of the matrices, so c0 to c2 must
        // keep it.
        c0 = in.b, c1 = in.g, c2 = in.r;
        if (step == Step::kPremulRgb) {
            c0 = unpremultiplyRgb(c0, in.a);
            c1 = unpremultiplyRgb(c1, in.a);
            c2 = unpremultiplyRgb(c2, in.a);
        }
    } else {
        c0 = in.cb, c1 = in.y, c2 = in.cr;
        if (step == Step::kPremulYcbcr || step == Step::kPremulGrey) {
            // Alpha comes out before the matrix, because the kinds expect straight colour; Y is
            // measured from 16 and chroma from 128, the bases premultiplyYcbcr uses.
            c0 = unpremultiplyYcbcr(c0, in.a, 128);
            c1 = unpremultiplyYcbcr(c1, in.a, 16);
            c2 = unpremultiplyYcbcr(c2, in.a, 128);
        }
    }
    // The pre-offsets shift the components before the matrix multiplies them; the post-offsets
    // follow in the product's own units.
    const double i0 = c0 + off[0][0], i1 = c1 + off[0][1], i2 = c2 + off[0][2];
    for (int r = 0; r < 3; ++r)
        out[r] = float(m[r][0] * i0 + m[r][1] * i1 + m[r][2] * i2 + off[1][r]);
    // Alpha bypasses the matrix and takes just its two offsets.
    out[3] = float(in.a + off[0][3] + off[1][3]);
}

void transformVectorToPixel(int32_t code, const float in[4], const ColourMatrix& m,
                            const ColourOffsets& off, PixelComponents& out) {
    // The reset also clears what the source pixel left in out, since the road passes the same
    // object for both steps.
    out = PixelComponents{};
    const Step step = traitsOf(code).dstStep;
    const double i0 = double(in[0]) + off[0][0], i1 = double(in[1]) + off[0][1],
                 i2 = double(in[2]) + off[0][2];
    uint8_t v[3];
    for (int r = 0; r < 3; ++r)
        v[r] = toByte(m[r][0] * i0 + m[r][1] * i1 + m[r][2] * i2 + off[1][r]);
    // Alpha must be a finished byte before the switch, as the premultiplied cases scale by the
    // value that will be stored.
    out.a = toByte(double(in[3]) + off[0][3] + off[1][3]);
    switch (step) {
    case Step::kPremulRgb:
        // Colour was already limited to 0..255, so it is clamped as straight colour first and
        // multiplied after.
        for (uint8_t& c : v) c = premultiplyRgb(c, out.a);
        [[fallthrough]];
    case Step::kRgb: out.b = v[0], out.g = v[1], out.r = v[2]; return;
    case Step::kPremulYcbcr:
        // Chroma is scaled here and Y in the case below, which the grey step enters directly
        // because it writes no chroma of its own.
        v[0] = premultiplyYcbcr(v[0], out.a, 128);
        v[2] = premultiplyYcbcr(v[2], out.a, 128);
        [[fallthrough]];
    case Step::kPremulGrey: v[1] = premultiplyYcbcr(v[1], out.a, 16); break;
    case Step::kYcbcr:
    case Step::kGrey: break;
    }
    out.y = v[1];
    if (step == Step::kGrey || step == Step::kPremulGrey) return;  // Cb and Cr stay 128
    out.cb = v[0];
    out.cr = v[2];
}

int32_t runPerPixelRoad(EngineContext& c) {
    if (const int32_t r = checkRoadBasics(c)) return r;
    // The layouts trust every slot they address; a side without one declines.
    if (!layoutPlanesPresent(c.srcFormat, c.srcPlanes) ||
        !layoutPlanesPresent(c.dstFormat, c.dstPlanes))
        return kEngineMissingPlane;

    // Both transforms depend on the codes alone, so they are built once, ahead of the pixel loop.
    ColourMatrix srcMatrix = {}, dstMatrix = {};
    ColourOffsets srcOffsets = {}, dstOffsets = {};
    buildSourceMatrix(c.srcFormat, srcMatrix, srcOffsets);
    buildDestMatrix(c.dstFormat, dstMatrix, dstOffsets);

    const uint32_t width = uint32_t(c.width), lines = uint32_t(c.lines);
    const uint8_t* const* src = c.srcPlanes;
    // Equal codes skip both matrices and the alpha steps, so components pass unchanged: a
    // premultiplied RGB pixel with alpha 0 keeps its colour, which unpremultiplyRgb would turn to
    // 0, and a grey code keeps its chroma.
    const bool same = c.srcFormat == c.dstFormat;
    for (uint32_t y = 0; y < lines; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            PixelComponents p;
            fetchPixel(c.srcFormat, src, width, lines, c.srcPitches, x, y, p);
            if (!same) {
                float v[4];
                transformPixelToVector(c.srcFormat, p, srcMatrix, srcOffsets, v);
                // p is overwritten with destination components here, which is possible because v
                // already holds all that is needed from the source.
                transformVectorToPixel(c.dstFormat, v, dstMatrix, dstOffsets, p);
            }
            storePixel(c.dstFormat, c.dstPlanes, width, lines, c.dstPitches, x, y, p);
        }
    return kEngineDone;
}

}  // namespace tlx
