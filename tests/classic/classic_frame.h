// Classic frames for converter tests, built on the kernel harness's guarded
// planes: every plane ends (or starts) at an inaccessible page and every byte
// between its lines holds a pattern, so a read past a plane faults and a
// write outside the picture is seen.
//
//   ClassicFrame    the planes of one FrameDesc in slot order (Y or the packed
//                   plane; Cb, the Block422 chroma or the UyvyAlpha alpha
//                   plane; Cr; the Planar422Alpha alpha plane), separately
//                   guarded with a pitch of the format's own rule (chroma =
//                   pitch / 2 or / 4), or in one tight block in the order the
//                   descriptor derives them (plane1 and plane2 left null).
//   frameCases()    sizes with a placement each: widths that exercise every
//                   step and tail, heights 0..6, bottom-up, both guard ends.
//   checkConversion builds source and destination with random contents, lets
//                   the oracle edit the expected destination images, runs the
//                   converter directly and through TlxConvert in each quality
//                   class given, and requires the expected bytes, an unchanged
//                   source, intact guards and a clean processor state.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classic/converters.h"
#include "support/kernel_harness.h"
#include "tlxconv.h"

namespace tlx::test {

struct Format {
    int32_t colourSpace;
    int32_t layout;
    const char* name;
};

inline constexpr Format kPlanar420{TLX_CS_YUV420, TLX_LAYOUT_PLANAR3, "planar 4:2:0"};
inline constexpr Format kPlanar411{TLX_CS_YUV411, TLX_LAYOUT_PLANAR3, "planar 4:1:1"};
inline constexpr Format kPlanar422{TLX_CS_YUV422, TLX_LAYOUT_PLANAR3, "planar 4:2:2"};
inline constexpr Format kYuy2{TLX_CS_YUV422, TLX_LAYOUT_PACKED, "Yuy2"};
inline constexpr Format kUyvy{TLX_CS_YUV422, TLX_LAYOUT_UYVY, "Uyvy"};
inline constexpr Format kUyvyAlpha{TLX_CS_YUV422, TLX_LAYOUT_UYVY_ALPHA, "UyvyAlpha"};
inline constexpr Format kPlanar422Alpha{TLX_CS_YUV422, TLX_LAYOUT_PLANAR_ALPHA, "Planar422Alpha"};
inline constexpr Format kBlock422{TLX_CS_BLOCK422, TLX_LAYOUT_PACKED, "Block422"};
inline constexpr Format kBgra{TLX_CS_RGB32, TLX_LAYOUT_PACKED, "Bgra32"};
inline constexpr Format kBgr24{TLX_CS_RGB24, TLX_LAYOUT_PACKED, "Bgr24"};
inline constexpr Format kYuva{TLX_CS_YUVA444, TLX_LAYOUT_PACKED, "Yuva"};

enum class Storage { kSeparate, kContiguous };

struct FrameCase {
    int32_t width = 0;
    int32_t height = 0;
    bool bottomUp = false;
    Anchor anchor = Anchor::End;
    Storage storage = Storage::kSeparate;
    int32_t gap = 4;  // bytes past a luma line's pixels (separate storage)
    std::string describe() const;
};

// The images a test reads and writes: one per slot.
using Planes = std::array<Image, 4>;

class ClassicFrame {
public:
    ClassicFrame(const char* name, const Format& format, int32_t width, int32_t height,
                 const FrameCase& placement, Rng& rng);
    ClassicFrame(const ClassicFrame&) = delete;
    ClassicFrame& operator=(const ClassicFrame&) = delete;

    // A fresh descriptor: contiguous frames leave plane1 and plane2 to be
    // derived; alphaWord goes into plane2 of formats without a third plane.
    FrameDesc desc(uintptr_t alphaWord = 0) const;
    int32_t pitch() const { return pitch_; }

    Planes images() const;
    void load(const Planes& planes);
    void randomize(Rng& rng);
    ::testing::AssertionResult intact() const;
    ::testing::AssertionResult matches(const Planes& expected) const;

private:
    struct Slot {
        uint8_t* origin = nullptr;
        int32_t pitch = 0;
        int32_t rowBytes = -1;  // -1: no plane in this slot
        int32_t lines = 0;
    };

    std::string name_;
    Format format_;
    int32_t width_;
    int32_t height_;
    int32_t pitch_ = 0;
    bool contiguous_ = false;
    std::array<Slot, 4> slots_{};
    std::vector<std::unique_ptr<GuardedPlane>> owned_;
};

// Sizes by placement for a family: every width in `widths` with heights 0..6.
std::vector<FrameCase> frameCases(Rng& rng, const std::vector<int32_t>& widths);
// Widths 0..48 and a few wider ones past two groups of 16.
std::vector<int32_t> defaultWidths();

// What an oracle knows of a run: both sizes and the quality class (-1 for
// the direct call).
struct RunInfo {
    int32_t sourceWidth;
    int32_t sourceHeight;
    int32_t width;
    int32_t height;
    int32_t qualityClass;
};

// Edits the expected destination and returns the expected result code.
using Oracle = std::function<int32_t(const Planes& source, Planes& expected, const RunInfo& run)>;

struct Conversion {
    Format source;
    Format destination;
    ConverterFn converter;           // called directly; may be null
    std::vector<int32_t> qualities;  // TlxConvert runs, one per quality
    uintptr_t alphaWord = 0;         // the destination's plane2 word where it has no third plane
};

// Equal sizes unless a destination size is given.
void checkConversion(const Conversion& c, const FrameCase& fc, Rng& rng, const Oracle& oracle,
                     int32_t destinationWidth = -1, int32_t destinationHeight = -1);

// Every case of `cases`, stopping at the first failure.
void checkConversionCases(const Conversion& c, const std::vector<FrameCase>& cases, Rng& rng,
                          const Oracle& oracle);

// A resize: the source's size, then the destination's.
struct SizePair {
    int32_t sw, sh, dw, dh;
};

// Each resize in four placements (top-down or bottom-up, at either guard
// end), every third case in one contiguous block; with `randomGap` each
// case draws its luma lines' gap. Stops at the first failure.
void checkResizes(const Conversion& c, const std::vector<SizePair>& sizes, Rng& rng,
                  const Oracle& oracle, bool randomGap);

// A destination size for checkConversion; {-1, -1}: the source's.
struct DestinationSize {
    int32_t width;
    int32_t height;
};

// Each conversion in turn, named in the trace, into each destination size.
void checkEachConversion(const std::vector<Conversion>& conversions, const FrameCase& fc, Rng& rng,
                         const Oracle& oracle,
                         const std::vector<DestinationSize>& sizes = {{-1, -1}});

// Oracles of converters that copy every byte, or that answer E_NOTIMPL or
// E_FAIL and write nothing.
int32_t copyAll(const Planes& in, Planes& out, const RunInfo&);
int32_t notImplemented(const Planes&, Planes&, const RunInfo&);
int32_t failure(const Planes&, Planes&, const RunInfo&);

// The three quality classes.
inline const std::vector<int32_t> kAllClasses{0, 5000, 10000};

}  // namespace tlx::test
