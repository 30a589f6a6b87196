/*
 * Builds source and destination frames in guarded memory, runs converters on them and compares the
 * outcome with what an oracle predicts. A format and a size give up to four plane shapes, and the
 * frame's constructor turns these into slots that the descriptor, copying, filling and comparing
 * code all walk. The list builders pick sizes and placements, and the looping checkers feed them
 * one at a time to checkConversion, which does the real work. A random generator is passed through
 * by reference, so the order of the draws decides the contents and placements of a run.
 */
#include "classic_frame.h"

#include <cstring>

#include "classic/converter_table.h"

namespace tlx::test {
namespace {

// One plane's size as the format dictates it, before any placement. A default-made entry keeps
// rowBytes at -1, which marks a slot without a plane; 0 is a real plane of an empty picture.
struct SlotShape {
    int32_t rowBytes = -1;
    int32_t lines = 0;
    int32_t pitchDivisor = 1;  // the slot's pitch is the frame pitch divided by this
};

// Gives the four slots their sizes, leaving unused ones at the -1 default. Chroma sizes round
// down: a 5x3 frame in 4:2:0 gets chroma planes of 2 bytes by 1 line.
std::array<SlotShape, 4> shapesOf(const Format& f, int32_t w, int32_t h) {
    std::array<SlotShape, 4> s{};
    switch (f.colourSpace) {
    case TLX_CS_YUV420: s = {{{w, h, 1}, {w / 2, h / 2, 2}, {w / 2, h / 2, 2}, {}}}; break;
    case TLX_CS_YUV411: s = {{{w, h, 1}, {w / 4, h, 4}, {w / 4, h, 4}, {}}}; break;
    case TLX_CS_YUV422:
        // The alpha layout is matched before the range test below it, because that branch would
        // leave the fourth slot empty.
        if (f.layout == TLX_LAYOUT_PLANAR_ALPHA)
            s = {{{w, h, 1}, {w / 2, h, 2}, {w / 2, h, 2}, {w, h, 1}}};
        else if (f.layout >= TLX_LAYOUT_PLANAR)
            s = {{{w, h, 1}, {w / 2, h, 2}, {w / 2, h, 2}, {}}};
        else if (f.layout == TLX_LAYOUT_UYVY_ALPHA)
            s = {{{2 * w, h, 1}, {w, h, 2}, {}, {}}};
        else
            s = {{{2 * w, h, 1}, {}, {}, {}}};
        break;
    case TLX_CS_BLOCK422: s = {{{w, h, 1}, {w, h, 1}, {}, {}}}; break;
    case TLX_CS_RGB24: s = {{{3 * w, h, 1}, {}, {}, {}}}; break;
    default:  // Bgra32, Yuva
        s = {{{4 * w, h, 1}, {}, {}, {}}};
        break;
    }
    return s;
}

}  // namespace

// Names the placement that was asked for. The constructor may still change it: a layout 4 frame
// becomes contiguous and top-down, and a gap below 4 is raised to 4.
std::string FrameCase::describe() const {
    return std::to_string(width) + "x" + std::to_string(height) +
           (bottomUp ? ", bottom-up" : ", top-down") +
           (anchor == Anchor::End ? ", ends at a guard page" : ", starts at a guard page") +
           (storage == Storage::kContiguous ? ", planes in one block"
                                            : ", planes apart, gap " + std::to_string(gap));
}

ClassicFrame::ClassicFrame(const char* name, const Format& format, int32_t width, int32_t height,
                           const FrameCase& placement, Rng& rng)
    : name_(name), format_(format), width_(width), height_(height) {
    const std::array<SlotShape, 4> shapes = shapesOf(format, width, height);
    // The alpha plane of layout 4 lies where the descriptor rule puts it, so
    // its planes share one block, top-down.
    const bool layout4 = format.layout == TLX_LAYOUT_PLANAR_ALPHA;
    contiguous_ = placement.storage == Storage::kContiguous || layout4;
    const bool bottomUp = placement.bottomUp && !layout4;
    // At least 4 spare bytes on a luma line leave at least one on a chroma line even at a quarter
    // of the pitch: width 5 in 4:1:1 gives stride 9, chroma pitch 9 / 4 = 2 and 1 byte of pixels.
    const int32_t gap = contiguous_ ? 0 : std::max(placement.gap, 4);
    const int32_t stride = shapes[0].rowBytes + gap;
    pitch_ = bottomUp ? -stride : stride;

    if (contiguous_) {
        size_t offsets[4] = {};
        size_t total = 0;
        for (int i = 0; i < 4; ++i) {
            if (shapes[i].rowBytes < 0) continue;
            // Planes follow each other without padding, except that alpha starts at twice the luma
            // size. For 5x2, luma takes bytes 0 to 9, the chroma planes start at 10 and 14 and end
            // at 18, and alpha starts at 20, which makes the total 30.
            offsets[i] = (layout4 && i == 3) ? 2 * size_t(height) * size_t(stride) : total;
            total = offsets[i] + size_t(shapes[i].lines) * size_t(stride / shapes[i].pitchDivisor);
        }
        Placement p;
        p.anchor = placement.anchor;
        p.misalign = rng.below(64);
        p.gap = 16;
        owned_.push_back(std::make_unique<GuardedPlane>(int32_t(total), 1, 1, p, rng));
        uint8_t* block = owned_.back()->origin();
        for (int i = 0; i < 4; ++i) {
            if (shapes[i].rowBytes < 0) continue;
            const int32_t s = stride / shapes[i].pitchDivisor;
            Slot& slot = slots_[i];
            slot.rowBytes = shapes[i].rowBytes;
            slot.lines = shapes[i].lines;
            slot.pitch = bottomUp ? -s : s;
            // A bottom-up slot's origin is its last line in memory, so the negative pitch walks
            // back to the start: 4 lines of 8 bytes put it 24 bytes in. The test for lines keeps
            // an empty plane from computing line -1.
            slot.origin =
                block + offsets[i] + (bottomUp && slot.lines > 0 ? size_t(slot.lines - 1) * s : 0);
        }
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (shapes[i].rowBytes < 0) continue;
        Placement p;
        p.bottomUp = bottomUp;
        // Only the first plane follows the case's anchor; the others draw their own, so the guard
        // ends also vary within one frame.
        p.anchor = i == 0 ? placement.anchor : (rng.coin() ? Anchor::End : Anchor::Start);
        p.misalign = rng.below(64);
        // Chosen so that the chroma pitch is exactly the frame pitch over the divisor, as a
        // converter works it out from the one pitch in the descriptor.
        p.gap = stride / shapes[i].pitchDivisor - shapes[i].rowBytes;
        owned_.push_back(
            std::make_unique<GuardedPlane>(shapes[i].rowBytes, shapes[i].lines, 1, p, rng));
        slots_[i] = {owned_.back()->origin(), owned_.back()->pitch(), shapes[i].rowBytes,
                     shapes[i].lines};
    }
}

FrameDesc ClassicFrame::desc(uintptr_t alphaWord) const {
    FrameDesc f{};
    f.width = width_;
    f.height = height_;
    f.pitch = pitch_;
    f.plane0 = slots_[0].origin;
    f.colourSpace = format_.colourSpace;
    f.layout = format_.layout;
    // Slot 3 has no field here; a frame with an alpha plane is always contiguous, so its place
    // follows from plane0, the pitch and the height.
    if (!contiguous_) {
        f.plane1 = slots_[1].origin;
        f.plane2 = slots_[2].origin;
    }
    // Runs for contiguous frames too, so alphaWord reaches formats without a third plane in either
    // storage.
    if (slots_[2].rowBytes < 0) f.plane2 = reinterpret_cast<uint8_t*>(alphaWord);
    return f;
}

// Copies the pixels out top line first whatever the pitch's sign, so images of top-down and
// bottom-up frames compare directly. Bytes between lines are left out; intact() covers those.
Planes ClassicFrame::images() const {
    Planes out;
    for (int i = 0; i < 4; ++i) {
        const Slot& s = slots_[i];
        if (s.rowBytes < 0) continue;
        out[i] = Image(s.rowBytes, s.lines);
        for (int32_t y = 0; y < s.lines && s.rowBytes > 0; ++y)
            std::memcpy(&out[i].at(0, y), s.origin + ptrdiff_t(y) * s.pitch, size_t(s.rowBytes));
    }
    return out;
}

// The inverse of images(): each plane must hold this frame's rowBytes and lines, packed without
// gaps.
void ClassicFrame::load(const Planes& planes) {
    for (int i = 0; i < 4; ++i) {
        const Slot& s = slots_[i];
        if (s.rowBytes <= 0) continue;
        for (int32_t y = 0; y < s.lines; ++y)
            std::memcpy(s.origin + ptrdiff_t(y) * s.pitch, &planes[i].bytes[size_t(y) * s.rowBytes],
                        size_t(s.rowBytes));
    }
}

// Fills pixels only, as writing between the lines would destroy the pattern that intact() checks.
void ClassicFrame::randomize(Rng& rng) {
    for (const Slot& s : slots_) {
        if (s.rowBytes <= 0) continue;
        for (int32_t y = 0; y < s.lines; ++y)
            rng.fill(s.origin + ptrdiff_t(y) * s.pitch, size_t(s.rowBytes));
    }
}

::testing::AssertionResult ClassicFrame::intact() const {
    for (const auto& plane : owned_) {
        ::testing::AssertionResult r = plane->intact(name_.c_str());
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ClassicFrame::matches(const Planes& expected) const {
    const Planes actual = images();
    for (int i = 0; i < 4; ++i) {
        if (slots_[i].rowBytes < 0) continue;
        ::testing::AssertionResult r =
            sameImage(expected[i], actual[i], name_ + " plane " + std::to_string(i));
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

// The run from 0 to 40 meets every remainder modulo 16 at least twice.
std::vector<int32_t> defaultWidths() {
    std::vector<int32_t> w;
    for (int32_t i = 0; i <= 40; ++i) w.push_back(i);
    for (int32_t i : {44, 46, 47, 48, 63, 64, 72, 95}) w.push_back(i);
    return w;
}

std::vector<FrameCase> frameCases(Rng& rng, const std::vector<int32_t>& widths) {
    std::vector<FrameCase> cases;
    for (int32_t w : widths) {
        for (int32_t h = 0; h <= 6; ++h) {
            FrameCase c;
            c.width = w;
            c.height = h;
            // Halving and thirding the width before taking parity makes the three choices vary
            // independently: any twelve consecutive widths meet all eight combinations at a given
            // height. Width 5, height 2 gives bottom-up, Anchor::End and contiguous.
            c.bottomUp = ((w + h) & 1) != 0;
            c.anchor = ((w / 2 + h) & 1) != 0 ? Anchor::Start : Anchor::End;
            c.storage = ((w / 3 + h) & 1) != 0 ? Storage::kContiguous : Storage::kSeparate;
            c.gap = 4 + int32_t(rng.below(8));
            cases.push_back(c);
        }
    }
    return cases;
}

void checkConversion(const Conversion& c, const FrameCase& fc, Rng& rng, const Oracle& oracle,
                     int32_t dw, int32_t dh) {
    if (dw < 0) dw = fc.width;
    if (dh < 0) dh = fc.height;
    FrameCase other = fc;
    other.anchor = fc.anchor == Anchor::End ? Anchor::Start : Anchor::End;
    // Bit 1 of the width decides whether the directions differ: width 6 converts between opposite
    // directions, width 5 between equal ones.
    other.bottomUp = fc.bottomUp != ((fc.width & 2) != 0);
    // Pitches always differ between separate frames: an equal-pitch copy may
    // move the bytes between lines, which are guard bytes here.
    other.gap = fc.gap + 1 + int32_t(rng.below(7));

    std::vector<int32_t> runs;  // -1: the converter itself
    if (c.converter != nullptr) runs.push_back(-1);
    runs.insert(runs.end(), c.qualities.begin(), c.qualities.end());
    for (int32_t quality : runs) {
        SCOPED_TRACE(quality < 0 ? std::string("direct call")
                                 : "TlxConvert quality " + std::to_string(quality));
        ClassicFrame src("source", c.source, fc.width, fc.height, fc, rng);
        ClassicFrame dst("destination", c.destination, dw, dh, other, rng);
        src.randomize(rng);
        dst.randomize(rng);
        const Planes in = src.images();
        // The expectation starts as the destination's random contents, so a byte the oracle leaves
        // alone must also be left alone by the converter.
        Planes expected = dst.images();
        int32_t expectedResult =
            oracle(in, expected,
                   RunInfo{fc.width, fc.height, dw, dh, quality < 0 ? -1 : qualityClass(quality)});
        // TlxConvert answers a frame whose lines hold no pixel at once.
        if (quality >= 0 && (fc.width <= 0 || dw <= 0)) {
            // The oracle may already have edited the expectation, so it is taken again from the
            // destination, which no converter has touched yet. Height 0 with a positive width
            // stays with the oracle.
            expected = dst.images();
            expectedResult = E_NOTIMPL;
        }
        FrameDesc s = src.desc();
        FrameDesc d = dst.desc(c.alphaWord);
        const CpuState before = captureCpuState();
        const int32_t r = quality < 0 ? c.converter(&s, &d) : TlxConvert(&s, &d, quality);
        // Checked straight after the call, before the comparisons below run other code.
        EXPECT_TRUE(cpuStateClean(before));
        EXPECT_EQ(r, expectedResult);
        EXPECT_TRUE(src.intact());
        EXPECT_TRUE(dst.intact());
        EXPECT_TRUE(src.matches(in));
        EXPECT_TRUE(dst.matches(expected));
    }
}

void checkConversionCases(const Conversion& c, const std::vector<FrameCase>& cases, Rng& rng,
                          const Oracle& oracle) {
    SCOPED_TRACE(std::string(c.source.name) + " to " + c.destination.name + ", " + rng.describe());
    for (const FrameCase& fc : cases) {
        SCOPED_TRACE(fc.describe());
        checkConversion(c, fc, rng, oracle);
        // HasFailure covers the whole running test, so a failure from before this call also ends
        // the loop after its first case.
        if (::testing::Test::HasFailure()) return;
    }
}

void checkResizes(const Conversion& c, const std::vector<SizePair>& sizes, Rng& rng,
                  const Oracle& oracle, bool randomGap) {
    SCOPED_TRACE(std::string(c.source.name) + " to " + c.destination.name + ", " + rng.describe());
    int n = 0;
    for (const SizePair& p : sizes) {
        for (int variant = 0; variant < 4; ++variant, ++n) {
            FrameCase fc;
            fc.width = p.sw;
            fc.height = p.sh;
            fc.bottomUp = (variant & 1) != 0;
            fc.anchor = (variant & 2) != 0 ? Anchor::Start : Anchor::End;
            // n runs on across sizes, and as 4 and 3 share no factor, the contiguous block moves
            // through the variants: 0 and 3 for the first size, 2 for the second, 1 for the third.
            fc.storage = n % 3 == 0 ? Storage::kContiguous : Storage::kSeparate;
            if (randomGap) fc.gap = 4 + int32_t(rng.below(8));
            SCOPED_TRACE(fc.describe() + " into " + std::to_string(p.dw) + "x" +
                         std::to_string(p.dh));
            checkConversion(c, fc, rng, oracle, p.dw, p.dh);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Unlike the two loops above, this one carries on after a failure, so one run reports every
// conversion that breaks.
void checkEachConversion(const std::vector<Conversion>& conversions, const FrameCase& fc, Rng& rng,
                         const Oracle& oracle, const std::vector<DestinationSize>& sizes) {
    for (const Conversion& c : conversions) {
        SCOPED_TRACE(std::string(c.source.name) + " to " + c.destination.name);
        for (const DestinationSize& size : sizes)
            checkConversion(c, fc, rng, oracle, size.width, size.height);
    }
}

int32_t copyAll(const Planes& in, Planes& out, const RunInfo&) {
    // Replaces the expected images whole, dimensions included, so it suits only pairs whose planes
    // have the same shapes.
    out = in;
    return 0;
}

// Leaving the expectation untouched is itself a demand: the destination must keep its random
// contents.
int32_t notImplemented(const Planes&, Planes&, const RunInfo&) { return E_NOTIMPL; }
int32_t failure(const Planes&, Planes&, const RunInfo&) { return E_FAIL; }

}  // namespace tlx::test
