// The side-by-side benchmark's pieces: the conversions TlxConvert and
// TlxConvertRvo can do (from the converter table and the engine's road
// table), frames laid out as other libraries see them, and the references
// (copies, and other libraries where installed) timed beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tlx::bench {

// Memory mapped for a frame and unmapped with it, page-aligned, every page
// touched before it is handed out (zeroed), so no timed call pays for
// faulting in a frame. The frames stay out of the heap, so the allocations
// the library makes while it converts find the heap as a host's would, and
// rings of past cases are given back.
class MappedBytes {
public:
    explicit MappedBytes(size_t n);
    ~MappedBytes();
    MappedBytes(MappedBytes&& other) noexcept;
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;
    uint8_t* get() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// A picture's pixel allocator over MappedBytes (the context is not read).
void* mapPictureBlock(void* context, uint32_t size, uint32_t addressAlignment,
                      uint32_t pitchAlignment);
void unmapPictureBlock(void* context, void* block);

// Pixel layouts other libraries share with ours, byte for byte.
enum class RefFormat {
    kNone,
    kI420,       // Y, Cb, Cr planes, chroma halved both ways
    kI411,       // chroma a quarter of the width
    kI422,       // chroma halved across
    kI422Alpha,  // kI422 and an alpha plane
    kYuy2,       // Y0 Cb Y1 Cr
    kUyvy,       // Cb Y0 Cr Y1
    kBgra,       // B, G, R, A (libyuv's "ARGB")
    kBgr24,      // B, G, R (libyuv's "RGB24")
    kRgb565,     // little-endian words, blue in the low bits
    kRgb555,
};

const char* refFormatName(RefFormat f);
bool isYuv(RefFormat f);

// One side of a conversion as a reference reads or writes it.
struct Image {
    RefFormat format = RefFormat::kNone;
    int32_t bt709 = 0;  // YUV matrix: 0 BT.601, 1 BT.709 (studio range either way)
    int32_t width = 0, height = 0;
    uint8_t* planes[4] = {};
    int32_t pitches[4] = {};
};

// Bytes per line and lines of each plane of a format (0 for planes it lacks).
struct PlaneExtent {
    int32_t rowBytes, rows;
};
int32_t planeCountOf(RefFormat f);
PlaneExtent planeExtent(RefFormat f, int32_t plane, int32_t width, int32_t height);

// Ordinary content: gentle ramps and a little noise, every byte inside the
// studio range, so both libraries' results are unclipped and comparable.
void fillOrdinary(uint8_t* data, int32_t rowBytes, int32_t rows, ptrdiff_t pitch, uint32_t seed);

// Chroma samples per pixel across and down (1, 1 for RGB).
struct ChromaGrid {
    int32_t across, down;
};
ChromaGrid chromaGridOf(RefFormat f);

// The largest difference between two images of one format over the bytes
// it defines: colour components (a 16-bit pixel's in steps of its own bits)
// and alpha apart; alpha -1 where the format has none.
struct Difference {
    int32_t colour = 0, alpha = -1;
};
Difference largestDifference(const Image& a, const Image& b);

// One source and destination frame of a conversion, allocated and filled.
class FramePair {
public:
    virtual ~FramePair() = default;
    // Our conversion: its result code (negative or, for TlxConvertRvo,
    // non-zero is a failure).
    virtual int32_t convert() = 0;
    virtual void clearDestination() = 0;
    Image source, destination;  // format kNone where no reference shares the layout
    size_t sourceBytes = 0, destinationBytes = 0;
};

struct Conversion {
    std::string name;  // "TlxConvert i420>bgra", "TlxConvertRvo Uyvy>Rgb32"
    std::string api;   // "TlxConvert" or "TlxConvertRvo"
    std::string from, to;
    int32_t quality = 0;
    // "copy" (same layout), "repack" (no colour arithmetic), "colour".
    std::string kind;
    // TlxConvertRvo: "engine" when the engine converts, "classic" when it
    // declines and the classic converter does; TlxConvert: "classic".
    std::string road;
    RefFormat sourceRef = RefFormat::kNone, destinationRef = RefFormat::kNone;
    int32_t sourceBt709 = 0, destinationBt709 = 0;
    // A frame pair of this size filled from `seed`.
    std::unique_ptr<FramePair> (*make)(const Conversion& c, int32_t w, int32_t h,
                                       uint32_t seed) = nullptr;
    int32_t sourceCode = 0, destinationCode = 0;  // FormatIndex or EngineFormat
    // Frame sizes it answers an error at (pictures laid out for one size may
    // not suit the classic table at another).
    std::vector<std::pair<int32_t, int32_t>> failsAt;
};

// What the tables hold that is not timed, and why.
struct Unlisted {
    std::string name, why;
};

struct Catalogue {
    std::vector<Conversion> conversions;
    std::vector<Unlisted> notTimed;
};

// Every cell of the converter table that TlxConvert reaches, each quality
// class whose converter differs; every pair TlxConvertRvo's engine road
// lists, and the pairs it hands to the classic table.
Catalogue catalogue(bool everyClassicRvoPair);

// Tries each conversion once at each size: those that fail at every size
// move to notTimed, those that fail at some note where (failsAt, and a line
// in notTimed).
void dropFailures(Catalogue& c, const std::vector<std::pair<int32_t, int32_t>>& sizes);

// A reference conversion of one pair at one size.
class Prepared {
public:
    virtual ~Prepared() = default;
    virtual void begin() {}  // before a batch of calls (processor-feature masks)
    virtual void end() {}
    virtual void run(const Image& source, const Image& destination) = 0;
};

class Reference {
public:
    virtual ~Reference() = default;
    virtual std::string name() const = 0;
    // Order in the report.
    virtual int32_t rank() const = 0;
    // Null when it has no conversion between these layouts.
    virtual std::unique_ptr<Prepared> prepare(const Image& source,
                                              const Image& destination) const = 0;
    // Its version, for the report.
    virtual std::string version() const = 0;
};

// The references built into this program, in rank order.
std::vector<const Reference*> references();
struct ReferenceRegistration {
    explicit ReferenceRegistration(const Reference* r);
};

// A copy of the same bytes, through memcpy or with non-temporal stores.
void copyBytes(uint8_t* to, const uint8_t* from, size_t n);
void streamBytes(uint8_t* to, const uint8_t* from, size_t n);

}  // namespace tlx::bench
