/*
 * Turns input bytes into frame descriptors, frame storage and library settings, and checks the
 * crops the library makes. A target sets the switches first, draws a shape, builds a GuardedFrame
 * from it, and may then pass a descriptor of that frame through cropChecked, whose result serves
 * as `current` for a further crop. The thresholds on a byte set how often a choice comes up. Bytes
 * are consumed in order, so adding, dropping or moving a read gives stored inputs a different
 * meaning from there on.
 */
#include "fuzz/frame_cases.h"

#include "classic/engine_bridge.h"
#include "cpu/cpu_info.h"

namespace tlx::fuzz {
namespace {

struct FormatWord {
    int32_t colourSpace;
    int32_t layout;
};

// The library's formats, with both planar layout codes and the layout-1
// forms of 4:2:0 and 4:1:1.
constexpr FormatWord kFormats[] = {
    {TLX_CS_YUV420, TLX_LAYOUT_PLANAR3},    {TLX_CS_YUV420, TLX_LAYOUT_PLANAR},
    {TLX_CS_YUV411, TLX_LAYOUT_PLANAR3},    {TLX_CS_YUV422, TLX_LAYOUT_PLANAR3},
    {TLX_CS_YUV422, TLX_LAYOUT_PLANAR},     {TLX_CS_YUV420, TLX_LAYOUT_PACKED},
    {TLX_CS_YUV411, TLX_LAYOUT_PACKED},     {TLX_CS_YUV422, TLX_LAYOUT_PACKED},
    {TLX_CS_RGB32, TLX_LAYOUT_PACKED},      {TLX_CS_YUV422, TLX_LAYOUT_UYVY},
    {TLX_CS_RGB24, TLX_LAYOUT_PACKED},      {TLX_CS_RGB555, TLX_LAYOUT_PACKED},
    {TLX_CS_RGB565, TLX_LAYOUT_PACKED},     {TLX_CS_BLOCK422, TLX_LAYOUT_PACKED},
    {TLX_CS_BLOCK422, TLX_LAYOUT_PLANAR3},  {TLX_CS_YUV422, TLX_LAYOUT_PLANAR_ALPHA},
    {TLX_CS_YUV422, TLX_LAYOUT_UYVY_ALPHA}, {TLX_CS_YUVA444, TLX_LAYOUT_PACKED},
};
constexpr uint32_t kFormatCount = sizeof kFormats / sizeof kFormats[0];

// Works on a copy: a pitch of 0 asks TlxFrameSize to fill in the default one. A shape it refuses
// gives 0.
int32_t defaultPitchOf(FrameDesc shape) {
    shape.pitch = 0;
    return TlxFrameSize(&shape, nullptr) == 0 ? shape.pitch : 0;
}

// Rounds down for a positive b, where / rounds towards zero: floorDiv(-188, 100) is -((188 + 99) /
// 100) = -2, not -1.
int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Subtracts addresses as integers, since a wrong plane pointer may lie outside the frame's block,
// where subtracting pointers is undefined.
int64_t distance(const uint8_t* from, const uint8_t* to) {
    return int64_t(intptr_t(reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from)));
}

}  // namespace

FrameDesc frameShape(FuzzInput& in, int32_t maxWidth, int32_t maxHeight) {
    FrameDesc f{};
    const uint8_t format = in.byte();
    // 240 of the 256 byte values take a listed format, 10 take small codes (colour space 0 to 20,
    // layout -3 to 5), and 6 take any 32-bit codes.
    if (format < 240) {
        f.colourSpace = kFormats[format % kFormatCount].colourSpace;
        f.layout = kFormats[format % kFormatCount].layout;
    } else {
        f.colourSpace = format < 250 ? int32_t(in.byte() % 21) : in.i32();
        f.layout = format < 250 ? int32_t(in.byte() % 9) - 3 : in.i32();
    }
    const uint8_t fields = in.byte();
    // The braced list is built before pick reads its own byte, so in.i32() uses up four bytes even
    // when 7 or -1 is picked.
    f.fieldOrder = fields < 128   ? 0
                   : fields < 250 ? fields % 7
                                  : in.pick<int32_t>({7, -1, in.i32()});
    f.width = in.extent(maxWidth);
    f.height = in.extent(maxHeight);
    const uint8_t pitch = in.byte() % 8;
    const int32_t padding = in.byte() % 40 == 0 ? in.byte() : in.byte() % 9;
    // 64 bits, so that a default pitch near INT32_MAX plus the padding does not overflow before it
    // is clamped below.
    const int64_t given = int64_t(defaultPitchOf(f)) + padding;
    if (pitch < 2) {
        f.pitch = 0;  // for the library to complete
    } else if (pitch < 5) {
        f.pitch = int32_t(given > INT32_MAX ? INT32_MAX : given);
    } else if (pitch < 7) {
        f.pitch = int32_t(given > INT32_MAX ? -INT32_MAX : -given);
    } else {
        const int64_t any = in.extent(maxWidth * 4);
        f.pitch = in.flag() ? in.i32() : int32_t(in.flag() && any > INT32_MIN ? -any : any);
    }
    // The third plane word of layouts without a third plane: the alpha value.
    f.plane2 = reinterpret_cast<uint8_t*>(uintptr_t(in.flag() ? in.byte() : in.u32()));
    return f;
}

GuardedFrame guardedFrame(FuzzInput& in, const FrameDesc& shape, uint32_t seed) {
    const uint8_t how = in.byte();
    return GuardedFrame(shape, how & 1 ? Storage::kOwnBlocks : Storage::kOneBlock,
                        how & 2 ? GuardSide::kBefore : GuardSide::kAfter, seed);
}

void librarySwitches(FuzzInput& in) {
    const int32_t cap = in.pick<int32_t>({kCpuSse2, kCpuSse2, kCpuSse, kCpuMmxExt, kCpuMmx});
    setCpuClassCapForTests(cap);
    const bool bridge = !in.oneIn(4);
    setEngineBridgeEnabledForTests(bridge);
    const uint8_t k = in.byte();
    const int32_t selector = k < 250 ? k % 3 : in.i32();
    const int32_t r = TlxSwitchCSCoef(selector);
    noteCase("class %d, engine bridge %s, coefficients %d (%d)", cap, bridge ? "on" : "off",
             selector, r);
}

// A negative height counts by its size, widened first so that INT32_MIN becomes 2147483648 instead
// of overflowing.
FrameRect wholeFrame(const GuardedFrame& frame) {
    return {0, 0, frame.desc().width,
            frame.desc().height < 0 ? -int64_t(frame.desc().height) : frame.desc().height};
}

FrameRect cropChecked(FuzzInput& in, GuardedFrame& frame, FrameDesc* d, const FrameRect& current) {
    const int32_t x = in.flag() ? in.i32() : in.extent(80),
                  y = in.flag() ? in.i32() : in.extent(40);
    const int32_t w = in.flag() ? in.i32() : in.extent(80),
                  h = in.flag() ? in.i32() : in.extent(40);
    const FrameDesc before = *d;
    frame.setReadOnly(true);
    const int32_t r = TlxCropFrame(d, x, y, w, h);
    frame.setReadOnly(false);
    noteCase("TlxCropFrame (%d, %d, %d, %d) -> %d: %dx%d", x, y, w, h, r, d->width, d->height);
    if (r == S_CROP_EMPTY) {
        if (d->width != 0 || d->height != 0)
            fail("S_CROP_EMPTY left the frame %dx%d", d->width, d->height);
        return {0, 0, 0, 0};
    }
    // Any other nonzero answer must leave the size and plane 0 as they were, so the old rectangle
    // still holds.
    if (r != 0) {
        if (d->width != before.width || d->height != before.height || d->plane0 != before.plane0)
            fail("TlxCropFrame answered %d and still changed the descriptor", r);
        return current;
    }
    if (d->width == before.width && d->height == before.height && d->plane0 == before.plane0)
        return current;
    if (frame.rule() != PixelRule::kStated) fail("TlxCropFrame cropped a frame it has no crop for");
    if (d->pitch != frame.pitch()) fail("TlxCropFrame changed the pitch to %d", d->pitch);

    // The line and column plane 0 now starts at.
    const int64_t p = frame.pitch(), bpp = frame.plane0BytesPerPixel();
    const int64_t moved = distance(frame.desc().plane0, d->plane0);
    const int64_t stride = p < 0 ? -p : p;
    const int64_t line = p > 0 ? floorDiv(moved, p) : -floorDiv(moved, stride);
    const int64_t columnBytes = moved - line * p;
    if (stride == 0 || columnBytes < 0 || columnBytes >= stride || columnBytes % bpp != 0)
        fail("TlxCropFrame moved plane 0 by %lld bytes, to no pixel of the frame",
             (long long)moved);
    FrameRect rect = {columnBytes / bpp, line, columnBytes / bpp + d->width, line + d->height};
    // Separately stored fields: plane 0's line k is the frame's line 2k.
    if (separateFields(frame.desc().fieldOrder))
        rect = {rect.x0, 2 * line, rect.x1, 2 * line + d->height};
    // Measured against `current` and not the whole frame, so that a second crop cannot reach back
    // outside the first.
    if (rect.x0 < current.x0 || rect.y0 < current.y0 || d->width < 0 || d->height < 0 ||
        rect.x1 > current.x1 || rect.y1 > current.y1)
        fail(
            "TlxCropFrame gave the rectangle (%lld, %lld)-(%lld, %lld) of the rectangle "
            "(%lld, %lld)-(%lld, %lld)",
            (long long)rect.x0, (long long)rect.y0, (long long)rect.x1, (long long)rect.y1,
            (long long)current.x0, (long long)current.y0, (long long)current.x1,
            (long long)current.y1);

    // Each chroma plane moves to the crop's first chroma sample.
    if (!separateFields(frame.desc().fieldOrder)) {
        // Indexed by slot number; entry 0 only keeps the numbering, as plane 0 was already the
        // base for `rect`.
        uint8_t* const planes[3] = {d->plane0, d->plane1, d->plane2};
        for (size_t i = 1; i < frame.regions().size(); ++i) {
            const PlaneRegion& region = frame.regions()[i];
            // (A plane without lines has no sample to point at.)
            if ((region.slot != 1 && region.slot != 2) || region.rows <= 0) continue;
            // The chroma step takes the sign of the frame's pitch.
            const int64_t step = p < 0 ? -region.stride : region.stride;
            const uint8_t* expected = frame.regionTop(i) + rect.y0 / region.lineDivisor * step +
                                      rect.x0 / region.groupPixels * region.groupBytes;
            if (planes[region.slot] != expected)
                fail("TlxCropFrame put plane %d %lld bytes from the crop's first sample",
                     region.slot, (long long)distance(expected, planes[region.slot]));
        }
    }
    return rect;
}

}  // namespace tlx::fuzz
