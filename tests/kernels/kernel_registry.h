// Every kernel version the tests and the benchmark know, registered once per
// family (one conversion: its scalar twin, each loop copy, each instruction
// set). A family's file under tests/kernels/ states its pictures, the format
// pairs whose coefficient blocks it is run with and its oracles, then lists
// its versions, one line per kernel:
//
//   const RegisterKernels kUyvyToRgb32{uyvyToRgb32Family(), {
//       scalarTwin(TLX_KERNEL(kernUyvyToRgb32), refUyvyToRgb32Twin),
//       loopCopies(TLX_KERNEL(kernUyvyToRgb32Mmx), refUyvyToRgb32Mmx),
//       simdVersion(TLX_KERNEL(kernUyvyToRgb32Sse2), kCpuSse2, refUyvyToRgb32Sse2),
//   }};
//
// The generic test (registry_test.cpp) runs every version against its
// oracle through the kernel harness; the benchmark times every version
// beside its family's scalar twin and a memcpy of the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cpu/cpu_info.h"
#include "engine/road_kernel.h"
#include "kernels/kernel_coefs.h"
#include "kernels/oracle.h"

namespace tlx::test {

using Images = std::array<Image, 4>;

// What one run hands a kernel besides its pictures, and what its oracle is
// told.
struct KernelRun {
    int32_t width = 0;
    int32_t lines = 0;
    // The pair the block was built for (-1 where the family names none).
    int32_t srcFormat = -1;
    int32_t dstFormat = -1;
    // Scalar kernels take its matrix and offsets by address.
    KernelCoefs coefs{};
    // The trailing byte arguments, in order (alphaFill, loop-copy flags).
    uint8_t bytes[2] = {0, 0};
    // The AlphaMode argument: the family's, unless its draw picks another.
    int32_t alphaMode = 0;
};

// Edits `expected`, the destination's images before the call, into what the
// version must leave; `in` are the source's images.
using Oracle = std::function<void(const Images& in, Images& expected, const KernelRun& run)>;

// The planes of both sides for a picture of width x lines (slots Y, Cb, Cr,
// alpha; a packed side uses slot 0, its alpha plane slot 3).
struct Sides {
    std::vector<PlaneGeometry> src;
    std::vector<PlaneGeometry> dst;
};
using SidesFn = Sides (*)(int32_t width, int32_t lines);
// One plane of 32-bit words on each side.
Sides wordSides(int32_t width, int32_t lines);

struct FormatPair {
    int32_t src;
    int32_t dst;
};

// The line counts an interlaced family runs to: two groups of four lines
// (both fields' chroma lines) and up to three lines after them.
inline constexpr int32_t kInterlacedLines = 11;

struct KernelFamily {
    const char* name;  // the conversion, e.g. "UyvyToRgb32"
    SidesFn sides;
    // Every run takes the block of one of these pairs, with the pair's own
    // transform or a random one; none: random transforms only.
    std::vector<FormatPair> pairs;
    // The kernels write an alpha byte of their own: their first byte
    // argument is alphaFill (random, 255 half the time).
    bool alphaFill = false;
    // The AlphaMode handed to the kernels that take one as an argument (the
    // scalar alpha-mode transform); the SIMD kernels of a mode have it fixed.
    int32_t alphaMode = 0;
    // Line counts run from 0 to this (interlaced layouts need two groups of
    // four lines and the lines after them).
    int32_t maxLines = 5;
    // Widths run from 0 to this (a loop of 64-pixel steps needs several).
    int32_t maxWidth = 70;
    // Draws what else a run hands the kernel (the source format, another
    // alpha mode), after the block and the bytes.
    void (*draw)(KernelRun& run, Rng& rng) = nullptr;
};

// A byte argument's value in a run; kAnyByte: a random byte, 255 half the
// time.
inline constexpr int16_t kAnyByte = -1;
struct ByteArgs {
    int16_t value[2] = {0, 0};
};

// How far each destination byte may lie below or above the oracle's.
struct Tolerance {
    int below = 0;
    int above = 0;
};

// How the pictures are handed over: as planes, or one side as a single
// buffer of planar YUV (luma, then Cb and Cr, the pitch the width; the
// layouts of oracle.h's flat420, flat422 and flat411, defined only where the
// chroma planes tile the buffer: even sizes for 4:2:0, even widths for
// 4:2:2, widths of whole groups of 4 for 4:1:1).
enum class Flat { kNone, k420, k422, k411 };
struct Handover {
    Flat source = Flat::kNone;
    Flat destination = Flat::kNone;
    // The destination's planes on both sides.
    bool inPlace = false;
    // No destination alpha plane: a null pointer and pitch 0.
    bool noDestinationAlpha = false;
};

struct KernelVersion {
    const KernelFamily* family = nullptr;
    std::string kernel;  // the function's name
    // The loop copy the flag bytes pick ("plainMmxCopy", "integerSseCopy",
    // "sseCopy"); empty for a kernel with one loop.
    std::string copy;
    RoadKernel fn;
    int32_t cpuClass = kCpuMmx;  // the lowest class it may run on
    bool scalarTwin = false;
    std::vector<ByteArgs> bytes;  // one run per entry
    Oracle oracle;
    Tolerance tolerance;
    Handover handover;
    // Pitches that are not whole units of its layout are stepped exactly;
    // false for kernels held to whole-unit pitches.
    bool anyPitch = true;

    // The kernel's name, its loop copy and how it is handed its pictures.
    std::string label() const;
};

struct NamedKernel {
    const char* name;
    RoadKernel fn;
};
// The kernel and its name from one token, so the two cannot differ.
#define TLX_KERNEL(fn) \
    ::tlx::test::NamedKernel { #fn, ::tlx::RoadKernel(fn) }

using Versions = std::vector<KernelVersion>;

// The family's scalar twin: the reference its SIMD versions finish lines
// with and are timed against.
Versions scalarTwin(NamedKernel k, Oracle oracle);
// Another scalar kernel of the family (a single-buffer form, say).
Versions scalarForm(NamedKernel k, Oracle oracle);
// A kernel with a plain-MMX loop copy (flag 0, class 1) and a second copy
// picked by any non-zero flag (1 and 0x80): integer SSE (class 2) or SSE
// (class 3). The flag follows alphaFill where the family has one.
Versions loopCopies(NamedKernel k, Oracle oracle, int32_t flaggedClass = kCpuMmxExt);
// A kernel without a plain-MMX loop: with flag 0 it hands the picture to the
// family's scalar twin ("twinHandOver", class 1), with any non-zero flag
// (1 and 0x80) it runs its integer-SSE loop (class 2) or SSE loop (class 3).
Versions handOverOrLoop(NamedKernel k, Oracle oracle, int32_t flaggedClass = kCpuMmxExt);
// A kernel with one loop, for processors of cpuClass and up.
Versions simdVersion(NamedKernel k, int32_t cpuClass, Oracle oracle);
// Any other set of byte arguments: one run per entry.
Versions simdVersion(NamedKernel k, int32_t cpuClass, std::string copy, std::vector<ByteArgs> bytes,
                     Oracle oracle);

// Modifiers of the versions above.
Versions withTolerance(Versions v, Tolerance t);
// The single-buffer form of a planar side; the oracle is the one of the
// plane-array form.
Versions flatSource(Versions v, Flat layout);
Versions flatDestination(Versions v, Flat layout);
// The kernel working in place, and without a destination alpha plane.
Versions inPlace(Versions v);
Versions withoutDestinationAlpha(Versions v);

// Registers a family's versions; one static object per family file.
struct RegisterKernels {
    RegisterKernels(KernelFamily family, std::initializer_list<Versions> versions);
};

// Test names print a version by its family and label.
void PrintTo(const KernelVersion* version, std::ostream* os);

// Every registered version, families in registration order.
const std::vector<const KernelVersion*>& registeredVersions();
// The family's scalar twin, or null.
const KernelVersion* twinOf(const KernelFamily& family);

// ---------------------------------------------------------------------------
// Running a version.

// A run of `version` for a picture of width x lines with a block and bytes
// drawn from rng; `bytes` indexes version.bytes.
KernelRun drawRun(const KernelVersion& version, size_t bytes, int32_t width, int32_t lines,
                  Rng& rng);

// Whether the version is defined for a picture of width x lines (a single
// buffer only where its planes tile it).
bool runsAt(const KernelVersion& version, int32_t width, int32_t lines);

// The planes of both sides (a single-buffer side as its one buffer, one line
// of its bytes).
Sides sidesOf(const KernelVersion& version, int32_t width, int32_t lines);

// A side's planes and pitches by slot, as a kernel takes them.
struct PlaneSet {
    uint8_t* planes[4] = {};
    int32_t pitches[4] = {};
};
PlaneSet planeSetOf(const TestPicture& picture);

// The kernel's arguments for pictures of sidesOf's shapes (in place: src is
// not read); they point into the plane sets, which must outlive them.
KernelArgs argsOf(const KernelVersion& version, const PlaneSet& src, const PlaneSet& dst,
                  const KernelRun& run);

// The version's oracle on images of sidesOf's shapes.
void expectOf(const KernelVersion& version, const Images& in, Images& expected,
              const KernelRun& run);

}  // namespace tlx::test
