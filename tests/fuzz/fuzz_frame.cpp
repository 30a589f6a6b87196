// The single-frame exports on frames laid out exactly as large as their
// descriptors say: TlxFrameSize (whose answer sizes every block), TlxFillFrame
// (only the pixels may change), TlxCropFrame (the cropped descriptor must
// address a rectangle inside the frame, and a fill through it may change only
// that rectangle, also after a second crop), and the single-colour exports
// over bytes and matrices that end at guard pages.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/frame_cases.h"
#include "fuzz/target_setup.h"

using namespace tlx::fuzz;

namespace {

void fillChecked(FuzzInput& in, GuardedFrame& frame, FrameDesc d, const FrameRect& rect,
                 bool nullPlane) {
    const int32_t c1 = in.flag() ? in.byte() : in.i32(), c2 = in.byte(), c3 = in.byte();
    frame.snapshot();
    frame.allowRect(rect.x0, rect.y0, rect.x1, rect.y1);
    const int32_t r = TlxFillFrame(&d, c1, c2, c3);
    noteCase("TlxFillFrame (%d, %d, %d) -> %d", c1, c2, c3, r);
    frame.check("TlxFillFrame");
    if (nullPlane && frame.hasPixels() && r >= 0)
        fail("TlxFillFrame answered %d for a null first plane", r);
}

void frameCase(FuzzInput& in) {
    const FrameDesc shape = frameShape(in, 200, 40);
    GuardedFrame frame = guardedFrame(in, shape, in.u32());
    if (frame.skipped()) return;
    noteCase("frame %s", frame.describe());
    FrameDesc d = frame.desc();
    const bool nullPlane = in.oneIn(24);
    if (nullPlane) {
        d.plane0 = nullptr;
        noteCase("plane0 null");
        fillChecked(in, frame, d, wholeFrame(frame), true);
        frame.snapshot();
        frame.allowNothing();
        const int32_t x = in.extent(80), y = in.extent(40), w = in.extent(80), h = in.extent(40);
        const int32_t r = TlxCropFrame(&d, x, y, w, h);
        noteCase("TlxCropFrame -> %d", r);
        frame.check("TlxCropFrame");
        return;
    }
    // The whole frame, a crop of it, or a crop of that crop.
    FrameRect rect = wholeFrame(frame);
    for (uint8_t crops = in.byte() % 3; crops > 0; --crops) rect = cropChecked(in, frame, &d, rect);
    fillChecked(in, frame, d, rect, false);
}

void sizeCase(FuzzInput& in) {
    // Any descriptor at all: only the pitch and the size may be written.
    FrameDesc f{};
    f.width = in.flag() ? in.i32() : in.extent(1000);
    f.height = in.flag() ? in.i32() : in.extent(1000);
    f.pitch = in.flag() ? 0 : in.i32();
    f.colourSpace = in.flag() ? in.byte() % 20 : in.i32();
    f.layout = in.flag() ? int32_t(in.byte() % 8) - 3 : in.i32();
    f.fieldOrder = in.flag() ? in.byte() % 8 : in.i32();
    FrameDesc before = f;
    GuardedBlock size(sizeof(uint32_t), 5, GuardSide::kAfter);
    size.allow(size.data(), sizeof(uint32_t));
    const bool withSize = in.byte() != 0;
    const int32_t r =
        TlxFrameSize(&f, withSize ? reinterpret_cast<uint32_t*>(size.data()) : nullptr);
    noteCase("TlxFrameSize (%d/%d %dx%d p %d fo %d) -> %d, pitch %d", before.colourSpace,
             before.layout, before.width, before.height, before.pitch, before.fieldOrder, r,
             f.pitch);
    size.check("TlxFrameSize");
    before.pitch = f.pitch;
    if (std::memcmp(&before, &f, sizeof f) != 0) fail("TlxFrameSize changed more than the pitch");
    if (TlxFrameSize(nullptr, nullptr) != E_POINTER) fail("TlxFrameSize took a null frame");
}

void colourCase(FuzzInput& in) {
    // Three bytes at the end of a block, in an order the input picks.
    GuardedBlock bytes(3, 9, in.flag() ? GuardSide::kBefore : GuardSide::kAfter);
    uint8_t* b = bytes.data();
    for (int i = 0; i < 3; ++i) b[i] = in.byte();
    bytes.snapshot();
    bytes.allow(b, 3);
    uint8_t* p[3] = {b, b + 1, b + 2};
    const uint8_t nulls = in.byte();
    for (int i = 0; i < 3; ++i)
        if (nulls >> (5 + i) & 1 && nulls % 3 == 0) p[i] = nullptr;
    const bool anyNull = p[0] == nullptr || p[1] == nullptr || p[2] == nullptr;
    const int32_t r = in.flag() ? Tlx_RGB_YUV(p[0], p[1], p[2]) : Tlx_YUV_RGB(p[0], p[1], p[2]);
    noteCase("single colour -> %d", r);
    bytes.check("a single-colour export");
    if (anyNull && r != E_POINTER) fail("a single-colour export answered %d for a null byte", r);

    GuardedBlock matrix(16 * sizeof(double), 11, GuardSide::kAfter);
    matrix.allow(matrix.data(), 16 * sizeof(double));
    double* m = in.oneIn(8) ? nullptr : reinterpret_cast<double*>(matrix.data());
    const int32_t rm = in.flag() ? Tlx_ReadCoef_RGBYUV(m) : Tlx_ReadCoef_YUVRGB(m);
    matrix.check("a coefficient read-out");
    if (m == nullptr && rm != E_POINTER) fail("a coefficient read-out answered %d for null", rm);
    if (TlxInitialize() != 0 || TlxGetECS() != E_FAIL || TlxSwitchECS() != E_FAIL)
        fail("an entry point without work answered otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    clearCaseNotes();
    librarySwitches(in);
    switch (in.byte() % 4) {
    case 0: sizeCase(in); break;
    case 3: colourCase(in); break;
    default: frameCase(in); break;
    }
    return 0;
}
