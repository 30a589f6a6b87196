// libswscale as a reference: one context per pair and size, made before the
// timing, bilinear (at equal sizes it takes its unscaled converters where it
// has them), BT.601 or BT.709 studio-range YUV as the YUV side states.
extern "C" {
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "side_by_side.h"

namespace tlx::bench {
namespace {

// kNone, the one layout with no counterpart here, falls out of the switch to AV_PIX_FMT_NONE,
// which prepare() takes as its cue to decline the pair.
AVPixelFormat pixelFormatOf(RefFormat f) {
    switch (f) {
    case RefFormat::kI420: return AV_PIX_FMT_YUV420P;
    case RefFormat::kI411: return AV_PIX_FMT_YUV411P;
    case RefFormat::kI422: return AV_PIX_FMT_YUV422P;
    case RefFormat::kI422Alpha: return AV_PIX_FMT_YUVA422P;
    case RefFormat::kYuy2: return AV_PIX_FMT_YUYV422;
    case RefFormat::kUyvy: return AV_PIX_FMT_UYVY422;
    case RefFormat::kBgra: return AV_PIX_FMT_BGRA;
    case RefFormat::kBgr24: return AV_PIX_FMT_BGR24;
    case RefFormat::kRgb565: return AV_PIX_FMT_RGB565LE;
    case RefFormat::kRgb555: return AV_PIX_FMT_RGB555LE;
    case RefFormat::kNone: break;
    }
    return AV_PIX_FMT_NONE;
}

// Owns the context and frees it with the run. Size, formats and colour matrix are fixed in the
// context, so one run serves a whole ring of frames, provided each matches the images given to
// prepare().
class SwscaleRun : public Prepared {
public:
    explicit SwscaleRun(SwsContext* c) : context_(c) {}
    ~SwscaleRun() override { sws_freeContext(context_); }
    void run(const Image& s, const Image& d) override {
        // Row 0 and the full source height pass the frame as a single slice, so each call converts
        // a complete picture.
        sws_scale(context_, s.planes, s.pitches, 0, s.height, d.planes, d.pitches);
    }

private:
    SwsContext* context_;
};

class Swscale : public Reference {
public:
    Swscale() { av_log_set_level(AV_LOG_ERROR); }  // no notes on unaligned pitches
    std::string name() const override { return "swscale"; }
    int32_t rank() const override { return 20; }
    std::unique_ptr<Prepared> prepare(const Image& s, const Image& d) const override {
        const AVPixelFormat from = pixelFormatOf(s.format), to = pixelFormatOf(d.format);
        if (from == AV_PIX_FMT_NONE || to == AV_PIX_FMT_NONE) return nullptr;
        // It has no conversion between YUV matrices.
        if (isYuv(s.format) && isYuv(d.format) && s.bt709 != d.bt709) return nullptr;
        SwsContext* c = sws_getContext(s.width, s.height, from, d.width, d.height, to, SWS_BILINEAR,
                                       nullptr, nullptr, nullptr);
        if (c == nullptr) return nullptr;
        // With YUV on both sides the matrices are already known to be equal, so the source's
        // stands for both; from RGB, the destination's decides.
        const int32_t bt709 = isYuv(s.format) ? s.bt709 : d.bt709;
        const int* table = sws_getCoefficients(bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
        // Range flag 0 is studio range, for YUV, and 1 is full range, for RGB. Brightness 0 and 1
        // << 16 (1.0 in 16.16 fixed point) for contrast and saturation leave the picture
        // unadjusted.
        sws_setColorspaceDetails(c, table, isYuv(s.format) ? 0 : 1, table, isYuv(d.format) ? 0 : 1,
                                 0, 1 << 16, 1 << 16);
        return std::make_unique<SwscaleRun>(c);
    }
    std::string version() const override {
        const unsigned v = swscale_version();
        // Major, minor and micro are packed as 16.8.8 bits, and the shift binds before the mask:
        // 524644 reads as 8.1.100.
        return std::to_string(v >> 16) + "." + std::to_string(v >> 8 & 255) + "." +
               std::to_string(v & 255);
    }
};

// Must stay above kRegister: objects in one source file are constructed in order, so the reference
// exists before its address is registered.
const Swscale kSwscale;
const ReferenceRegistration kRegister(&kSwscale);

}  // namespace
}  // namespace tlx::bench
