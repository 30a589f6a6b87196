// libyuv as a reference: its best path (every processor feature it detects)
// and its SSSE3 path (the features above SSSE3 masked off for the batch).
// libyuv's "ARGB" is B, G, R, A in memory and its "RGB24" B, G, R.
#include <libyuv.h>

#include "side_by_side.h"

namespace tlx::bench {
namespace {

using F = RefFormat;
using Run = void (*)(const Image& s, const Image& d);

// One conversion libyuv can do: find() matches on the formats and the matrix, and run is the call
// itself. A captureless lambda converts to the plain function pointer, so the table holds no
// state.
struct Entry {
    F from, to;
    int32_t bt709;  // the YUV side's matrix; -1 where no matrix is involved
    Run run;
};

// Each of these expands to two or more call arguments, a plane with its pitch or the width with
// the height, in the order libyuv's functions expect. Packed formats live in plane 0, so they are
// passed with Y as well.
#define Y(im) (im).planes[0], (im).pitches[0]
#define U(im) (im).planes[1], (im).pitches[1]
#define V(im) (im).planes[2], (im).pitches[2]
#define A(im) (im).planes[3], (im).pitches[3]
#define WH(im) (im).width, (im).height

// Must be given the YUV image of the pair. It is read at each run, which is how one table entry
// serves both matrices.
const libyuv::YuvConstants* matrixOf(const Image& yuv) {
    return yuv.bt709 ? &libyuv::kYuvH709Constants : &libyuv::kYuvI601Constants;
}

// Serves the packed pairs whose two formats are equal, so the source's extents hold for both
// sides.
void copyPlanes(const Image& s, const Image& d) {
    for (int32_t p = 0; p < planeCountOf(s.format); ++p) {
        const PlaneExtent e = planeExtent(s.format, p, s.width, s.height);
        // CopyPlane counts its width in bytes, hence rowBytes: a YUY2 row of 640 pixels is copied
        // as 1280 bytes.
        libyuv::CopyPlane(s.planes[p], s.pitches[p], d.planes[p], d.pitches[p], e.rowBytes, e.rows);
    }
}

// YUV into RGB take the YUV side's matrix; the others are matrix-free or
// BT.601 only (bt709 0).
const Entry kEntries[] = {
    {F::kI420, F::kBgra, 0,
     [](const Image& s, const Image& d) {
         libyuv::I420ToARGBMatrix(Y(s), U(s), V(s), Y(d), matrixOf(s), WH(s));
     }},
    {F::kI420, F::kBgr24, 0,
     [](const Image& s, const Image& d) {
         libyuv::I420ToRGB24Matrix(Y(s), U(s), V(s), Y(d), matrixOf(s), WH(s));
     }},
    {F::kI420, F::kRgb565, 0,
     [](const Image& s, const Image& d) {
         libyuv::I420ToRGB565Matrix(Y(s), U(s), V(s), Y(d), matrixOf(s), WH(s));
     }},
    {F::kI420, F::kRgb555, 0,
     [](const Image& s, const Image& d) { libyuv::I420ToARGB1555(Y(s), U(s), V(s), Y(d), WH(s)); }},
    {F::kI420, F::kYuy2, -1,
     [](const Image& s, const Image& d) { libyuv::I420ToYUY2(Y(s), U(s), V(s), Y(d), WH(s)); }},
    {F::kI420, F::kUyvy, -1,
     [](const Image& s, const Image& d) { libyuv::I420ToUYVY(Y(s), U(s), V(s), Y(d), WH(s)); }},
    {F::kI420, F::kI422, -1,
     [](const Image& s, const Image& d) {
         libyuv::I420ToI422(Y(s), U(s), V(s), Y(d), U(d), V(d), WH(s));
     }},
    {F::kI420, F::kI420, -1,
     [](const Image& s, const Image& d) {
         libyuv::I420Copy(Y(s), U(s), V(s), Y(d), U(d), V(d), WH(s));
     }},
    {F::kI422, F::kBgra, 0,
     [](const Image& s, const Image& d) {
         libyuv::I422ToARGBMatrix(Y(s), U(s), V(s), Y(d), matrixOf(s), WH(s));
     }},
    {F::kI422, F::kBgr24, 0,
     [](const Image& s, const Image& d) {
         libyuv::I422ToRGB24Matrix(Y(s), U(s), V(s), Y(d), matrixOf(s), WH(s));
     }},
    {F::kI422, F::kRgb565, 0,
     [](const Image& s, const Image& d) {
         libyuv::I422ToRGB565Matrix(Y(s), U(s), V(s), Y(d), matrixOf(s), WH(s));
     }},
    {F::kI422, F::kYuy2, -1,
     [](const Image& s, const Image& d) { libyuv::I422ToYUY2(Y(s), U(s), V(s), Y(d), WH(s)); }},
    {F::kI422, F::kUyvy, -1,
     [](const Image& s, const Image& d) { libyuv::I422ToUYVY(Y(s), U(s), V(s), Y(d), WH(s)); }},
    {F::kI422, F::kI420, -1,
     [](const Image& s, const Image& d) {
         libyuv::I422ToI420(Y(s), U(s), V(s), Y(d), U(d), V(d), WH(s));
     }},
    {F::kI422, F::kI422, -1,
     [](const Image& s, const Image& d) {
         libyuv::I422Copy(Y(s), U(s), V(s), Y(d), U(d), V(d), WH(s));
     }},
    {F::kI422Alpha, F::kBgra, 0,
     [](const Image& s, const Image& d) {
         // The final 0 turns attenuation off, so the colours are not multiplied by alpha.
         libyuv::I422AlphaToARGBMatrix(Y(s), U(s), V(s), A(s), Y(d), matrixOf(s), WH(s), 0);
     }},
    {F::kYuy2, F::kBgra, 0,
     [](const Image& s, const Image& d) { libyuv::YUY2ToARGB(Y(s), Y(d), WH(s)); }},
    {F::kYuy2, F::kI420, -1,
     [](const Image& s, const Image& d) { libyuv::YUY2ToI420(Y(s), Y(d), U(d), V(d), WH(s)); }},
    {F::kYuy2, F::kI422, -1,
     [](const Image& s, const Image& d) { libyuv::YUY2ToI422(Y(s), Y(d), U(d), V(d), WH(s)); }},
    {F::kYuy2, F::kYuy2, -1, copyPlanes},
    {F::kUyvy, F::kBgra, 0,
     [](const Image& s, const Image& d) { libyuv::UYVYToARGB(Y(s), Y(d), WH(s)); }},
    {F::kUyvy, F::kI420, -1,
     [](const Image& s, const Image& d) { libyuv::UYVYToI420(Y(s), Y(d), U(d), V(d), WH(s)); }},
    {F::kUyvy, F::kI422, -1,
     [](const Image& s, const Image& d) { libyuv::UYVYToI422(Y(s), Y(d), U(d), V(d), WH(s)); }},
    {F::kUyvy, F::kUyvy, -1, copyPlanes},
    {F::kBgra, F::kI420, 0,
     [](const Image& s, const Image& d) { libyuv::ARGBToI420(Y(s), Y(d), U(d), V(d), WH(s)); }},
    {F::kBgra, F::kI422, 0,
     [](const Image& s, const Image& d) { libyuv::ARGBToI422(Y(s), Y(d), U(d), V(d), WH(s)); }},
    {F::kBgra, F::kYuy2, 0,
     [](const Image& s, const Image& d) { libyuv::ARGBToYUY2(Y(s), Y(d), WH(s)); }},
    {F::kBgra, F::kUyvy, 0,
     [](const Image& s, const Image& d) { libyuv::ARGBToUYVY(Y(s), Y(d), WH(s)); }},
    {F::kBgra, F::kBgr24, -1,
     [](const Image& s, const Image& d) { libyuv::ARGBToRGB24(Y(s), Y(d), WH(s)); }},
    {F::kBgra, F::kRgb565, -1,
     [](const Image& s, const Image& d) { libyuv::ARGBToRGB565(Y(s), Y(d), WH(s)); }},
    {F::kBgra, F::kRgb555, -1,
     [](const Image& s, const Image& d) { libyuv::ARGBToARGB1555(Y(s), Y(d), WH(s)); }},
    {F::kBgra, F::kBgra, -1,
     [](const Image& s, const Image& d) { libyuv::ARGBCopy(Y(s), Y(d), WH(s)); }},
    {F::kBgr24, F::kI420, 0,
     [](const Image& s, const Image& d) { libyuv::RGB24ToI420(Y(s), Y(d), U(d), V(d), WH(s)); }},
    {F::kBgr24, F::kBgra, -1,
     [](const Image& s, const Image& d) { libyuv::RGB24ToARGB(Y(s), Y(d), WH(s)); }},
    {F::kBgr24, F::kBgr24, -1, copyPlanes},
    {F::kRgb565, F::kBgra, -1,
     [](const Image& s, const Image& d) { libyuv::RGB565ToARGB(Y(s), Y(d), WH(s)); }},
    {F::kRgb565, F::kI420, 0,
     [](const Image& s, const Image& d) { libyuv::RGB565ToI420(Y(s), Y(d), U(d), V(d), WH(s)); }},
    {F::kRgb555, F::kBgra, -1,
     [](const Image& s, const Image& d) { libyuv::ARGB1555ToARGB(Y(s), Y(d), WH(s)); }},
    {F::kRgb555, F::kI420, 0,
     [](const Image& s, const Image& d) { libyuv::ARGB1555ToI420(Y(s), Y(d), U(d), V(d), WH(s)); }},
};

// The entries of matrix-taking functions (I420/I422 into RGB) take either
// matrix; the others only the one they are listed with.
bool takesEitherMatrix(const Entry& e) {
    // RGB555 is left out because I420ToARGB1555 has no matrix parameter. YUY2 and UYVY sources are
    // left out for the same reason: their calls into BGRA take none either.
    return (e.from == F::kI420 || e.from == F::kI422 || e.from == F::kI422Alpha) && !isYuv(e.to) &&
           e.to != F::kRgb555;
}

// Returns null when libyuv has no entry for the pair, as with I411, or none for its matrix. A
// format pair is listed at most once, so the first entry that fits is the only one.
const Entry* find(const Image& s, const Image& d) {
    const bool sy = isYuv(s.format), dy = isYuv(d.format);
    // YUV to YUV of another matrix is a colour change libyuv does not make.
    if (sy && dy && s.bt709 != d.bt709) return nullptr;
    // The matrix belongs to whichever side is YUV. Between two RGB formats it falls to 0, which
    // has no effect because those entries are listed with -1.
    const int32_t bt709 = sy ? s.bt709 : dy ? d.bt709 : 0;
    for (const Entry& e : kEntries) {
        if (e.from != s.format || e.to != d.format) continue;
        // With BT.709, I420 to BGRA is accepted although listed with 0, since its call is passed
        // the matrix. YUY2 to BGRA is refused, because its call would convert with BT.601.
        if (e.bt709 < 0 || e.bt709 == bt709 || takesEitherMatrix(e)) return &e;
    }
    return nullptr;
}

// Holds the chosen call and the processor mask, but not the images, so run() must be given images
// of the formats and matrix that prepare() accepted. Calls to run() belong between begin() and
// end(), otherwise a masked reference would be measured with the full feature set.
class LibyuvRun : public Prepared {
public:
    LibyuvRun(Run r, int32_t mask) : run_(r), mask_(mask) {}
    void begin() override {
        // The mask is global to libyuv and applies to every later call into it, not just to this
        // object. Setting it once per batch keeps its cost out of the individual runs.
        if (mask_ != -1) libyuv::MaskCpuFlags(mask_);
    }
    void end() override {
        // Passing -1 brings back all detected features. Without this, the unmasked reference,
        // which never sets the flags itself, would go on running with the SSSE3 limit.
        if (mask_ != -1) libyuv::MaskCpuFlags(-1);
    }
    void run(const Image& s, const Image& d) override { run_(s, d); }

private:
    Run run_;
    int32_t mask_;
};

class Libyuv : public Reference {
public:
    Libyuv(const char* name, int32_t rank, int32_t mask) : name_(name), rank_(rank), mask_(mask) {}
    std::string name() const override { return name_; }
    int32_t rank() const override { return rank_; }
    // A null result tells the caller that this pair is not supported. Only formats and matrices
    // are checked here, not sizes or pointers.
    std::unique_ptr<Prepared> prepare(const Image& s, const Image& d) const override {
        const Entry* e = find(s, d);
        if (e == nullptr) return nullptr;
        return std::make_unique<LibyuvRun>(e->run, mask_);
    }
    std::string version() const override { return std::to_string(LIBYUV_VERSION); }

private:
    // Not owned: the text must outlive the object, as the string literals below do.
    const char* name_;
    int32_t rank_;
    int32_t mask_;
};

// A mask of -1 makes begin() and end() do nothing, so libyuv picks its own best path.
const Libyuv kBest("libyuv", 10, -1);
// The mask is combined with the detected features, so it can only take some away: a processor
// without SSSE3 does not gain it here. Rank 11 sorts this after the unmasked path at 10.
const Libyuv kSsse3("libyuv-ssse3", 11,
                    libyuv::kCpuInitialized | libyuv::kCpuHasX86 | libyuv::kCpuHasSSE2 |
                        libyuv::kCpuHasSSSE3);
// The registry stores bare pointers, so both references have static storage. They are defined
// above this line, and are therefore constructed before being registered.
const ReferenceRegistration kRegisterBest(&kBest), kRegisterSsse3(&kSsse3);

}  // namespace
}  // namespace tlx::bench
