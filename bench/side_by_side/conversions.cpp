// The conversions, read from the library's own tables: the classic converter
// table (what TlxConvert reaches through formatIndexOf) and the engine's SIMD
// road table (what TlxConvertRvo's engine converts), with the pairs the
// engine hands to the classic table.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "classic/converter_table.h"
#include "classic/engine_bridge.h"
#include "engine/classify.h"
#include "engine/engine_context.h"
#include "engine/engine_format.h"
#include "engine/simd_road_table.h"
#include "frame/frame.h"
#include "side_by_side.h"
#include "tlxconv.h"
#include "tlxconv_picture.h"

namespace tlx::bench {
namespace {

// ---- Frames: the formats TlxConvert tells apart ----

// The tlxconvert names of the converter table's rows, with the descriptor
// codes that reach each.
struct FrameFormat {
    // The row or column in the converter table. Lookups search for this value, so the order of the
    // entries below carries no meaning.
    int32_t index;
    const char* name;
    int32_t colourSpace, layout;
    // The layout other libraries know this format by; kNone where there is none to compare with.
    RefFormat ref;
};

constexpr FrameFormat kFrameFormats[] = {
    {kIndexPlanar420, "i420", TLX_CS_YUV420, TLX_LAYOUT_PLANAR3, RefFormat::kI420},
    {kIndexPlanar411, "planar411", TLX_CS_YUV411, TLX_LAYOUT_PLANAR3, RefFormat::kI411},
    {kIndexPlanar422, "planar422", TLX_CS_YUV422, TLX_LAYOUT_PLANAR3, RefFormat::kI422},
    // 4:2:0 and 4:1:1 with the packed layout code: their converters read planes.
    {kIndexYuv420Layout1, "i420-packed-code", TLX_CS_YUV420, TLX_LAYOUT_PACKED, RefFormat::kI420},
    {kIndexYuv411Layout1, "planar411-packed-code", TLX_CS_YUV411, TLX_LAYOUT_PACKED,
     RefFormat::kNone},
    {kIndexYuy2, "yuy2", TLX_CS_YUV422, TLX_LAYOUT_PACKED, RefFormat::kYuy2},
    {kIndexBgra32, "bgra", TLX_CS_RGB32, TLX_LAYOUT_PACKED, RefFormat::kBgra},
    {kIndexUyvy, "uyvy", TLX_CS_YUV422, TLX_LAYOUT_UYVY, RefFormat::kUyvy},
    {kIndexBgr24, "bgr24", TLX_CS_RGB24, TLX_LAYOUT_PACKED, RefFormat::kBgr24},
    {kIndexRgb555, "rgb555", TLX_CS_RGB555, TLX_LAYOUT_PACKED, RefFormat::kRgb555},
    {kIndexRgb565, "rgb565", TLX_CS_RGB565, TLX_LAYOUT_PACKED, RefFormat::kRgb565},
    {kIndexBlock422, "block422", TLX_CS_BLOCK422, TLX_LAYOUT_PACKED, RefFormat::kNone},
    {kIndexPlanar422Alpha, "planar422-alpha", TLX_CS_YUV422, TLX_LAYOUT_PLANAR_ALPHA,
     RefFormat::kI422Alpha},
    {kIndexUyvyAlpha, "uyvy-alpha", TLX_CS_YUV422, TLX_LAYOUT_UYVY_ALPHA, RefFormat::kNone},
    {kIndexYuva, "yuva", TLX_CS_YUVA444, TLX_LAYOUT_PACKED, RefFormat::kNone},
};

// Returns null for an index without an entry, which catalogue() uses to tell that no descriptor
// can reach a cell.
const FrameFormat* frameFormatOf(int32_t index) {
    for (const FrameFormat& f : kFrameFormats)
        if (f.index == index) return &f;
    return nullptr;
}

// Rows no descriptor reaches are named by their index.
std::string indexName(int32_t index) {
    if (index == kIndexPlanar420Twin) return "i420-twin-row";
    const FrameFormat* f = frameFormatOf(index);
    return f != nullptr ? f->name : "row" + std::to_string(index);
}

// Used to sort conversions: one with RGB on exactly one side counts as a colour conversion,
// otherwise as a copy or repack.
bool isRgbIndex(int32_t index) {
    return index == kIndexBgra32 || index == kIndexBgr24 || index == kIndexRgb555 ||
           index == kIndexRgb565;
}

// A frame in memory of its own, 64-byte aligned; `desc` is what each call
// starts from (converters may change the copy they are handed).
struct OwnFrame {
    // Static, so that it can run in the initialiser list before the frame has storage. The pitch
    // is left at zero for the library to settle.
    static uint32_t sizeOf(const FrameFormat& f, int32_t w, int32_t h) {
        FrameDesc d{w, h, 0, nullptr, nullptr, nullptr, f.colourSpace, f.layout, 0};
        uint32_t size = 0;
        TlxFrameSize(&d, &size);
        return size;
    }

    // Must stay declared before `storage`, which is allocated from it during construction.
    size_t bytes;
    MappedBytes storage;
    FrameDesc desc{};

    OwnFrame(const FrameFormat& f, int32_t w, int32_t h, bool destination)
        : bytes(sizeOf(f, w, h)), storage(bytes) {
        desc = FrameDesc{w, h, 0, storage.get(), nullptr, nullptr, f.colourSpace, f.layout, 0};
        // Fills in the zero pitch now, because ClassicPair divides by it and image() derives the
        // plane addresses from it.
        completePitch(&desc);
        // Destinations of one plane take opaque alpha, as other libraries write it.
        if (destination && f.layout != TLX_LAYOUT_PLANAR3 && f.layout != TLX_LAYOUT_PLANAR_ALPHA)
            desc.plane2 = reinterpret_cast<uint8_t*>(uintptr_t(255));
    }

    // Describes the frame to the other libraries. It works on a copy of the descriptor, so the one
    // that conversions start from keeps its plane fields as they were set.
    Image image(const FrameFormat& f) const {
        Image im;
        im.format = f.ref;
        im.width = desc.width;
        im.height = desc.height;
        FrameDesc full = desc;
        // For these layouts plane2 may hold the alpha value 255 rather than an address, so it is
        // cleared before the planes are worked out.
        if (full.layout != TLX_LAYOUT_PLANAR3 && full.layout != TLX_LAYOUT_PLANAR_ALPHA)
            full.plane2 = nullptr;
        completePlanes(&full);
        // Taken from the reference format and not from the layout code, because i420-packed-code
        // has a packed code but three planes. The chroma pitch is then asked for as if the layout
        // were planar.
        const bool planar = planeCountOf(f.ref) >= 3;
        const int32_t layout = planar ? TLX_LAYOUT_PLANAR3 : full.layout;
        const int32_t cp = chromaPitch(full.colourSpace, layout, full.pitch);
        im.planes[0] = full.plane0;
        im.pitches[0] = full.pitch;
        if (planar) {
            im.planes[1] = full.plane1;
            im.planes[2] = full.plane2;
            im.pitches[1] = im.pitches[2] = cp;
        }
        if (f.ref == RefFormat::kI422Alpha) {
            // Luma takes height x pitch bytes and the two half-width chroma planes together as
            // many again, so alpha starts at twice that: with a pitch of 720 and 576 lines, at
            // byte 829,440. The cast widens the product before it can overflow.
            im.planes[3] = full.plane0 + 2 * ptrdiff_t(full.height) * full.pitch;
            im.pitches[3] = full.pitch;
        }
        return im;
    }
};

class ClassicPair : public FramePair {
public:
    ClassicPair(const FrameFormat& s, const FrameFormat& d, int32_t w, int32_t h, int32_t q,
                uint32_t seed)
        : src(s, w, h, false), dst(d, w, h, true), quality(q) {
        // Line by line of plane 0's pitch, then each plane that other
        // libraries read on its own lines, so that chroma lines follow each
        // other as luma lines do.
        const int32_t pitch = src.desc.pitch;
        // Covers the whole block first, including formats whose planes are not described. With a
        // pitch of 720, a 4:2:0 frame of 622,080 bytes is filled as 864 lines. The plane pass has
        // to come second, or this would overwrite it.
        fillOrdinary(src.desc.plane0, pitch, int32_t(src.bytes / size_t(pitch)), pitch, seed);
        source = src.image(s);
        for (int32_t p = 0; p < planeCountOf(source.format); ++p) {
            const PlaneExtent e = planeExtent(source.format, p, w, h);
            // The seed moves with the plane number, so the planes do not get the same content.
            fillOrdinary(source.planes[p], source.pitches[p], e.rows, source.pitches[p],
                         seed + uint32_t(p));
        }
        destination = dst.image(d);
        sourceBytes = src.bytes;
        destinationBytes = dst.bytes;
    }
    int32_t convert() override {
        // Passes copies, so repeated calls start from the same descriptors even if a converter
        // completes or changes them.
        FrameDesc s = src.desc, d = dst.desc;
        return TlxConvert(&s, &d, quality);
    }
    void clearDestination() override { std::memset(dst.storage.get(), 0, dst.storage.size()); }

private:
    OwnFrame src, dst;
    int32_t quality;
};

std::unique_ptr<FramePair> makeClassicPair(const Conversion& c, int32_t w, int32_t h,
                                           uint32_t seed) {
    // Both lookups are dereferenced unchecked: the codes must have entries in kFrameFormats, which
    // catalogue() makes sure of before it adds a conversion.
    return std::make_unique<ClassicPair>(*frameFormatOf(c.sourceCode),
                                         *frameFormatOf(c.destinationCode), w, h, c.quality, seed);
}

// ---- Pictures: the formats the engine tells apart ----

const char* engineFormatName(int32_t code) {
    // The names become part of the conversion names in the report, so a code added to the engine
    // needs a case here, or it shows up as Unknown.
    switch (code) {
    case kFmtRgb32: return "Rgb32";
    case kFmtYuva32: return "Yuva32";
    case kFmtUyvy: return "Uyvy";
    case kFmtRgb32Clip: return "Rgb32Clip";
    case kFmtRgb32StudioClip: return "Rgb32StudioClip";
    case kFmtRgb32Studio: return "Rgb32Studio";
    case kFmtPlanar420: return "Planar420";
    case kFmtPlanar422: return "Planar422";
    case kFmtPlanar420Interlaced: return "Planar420Interlaced";
    case kFmtPlanar411: return "Planar411";
    case kFmtRgb24: return "Rgb24";
    case kFmtYuy2: return "Yuy2";
    case kFmtBlock422: return "Block422";
    case kFmtYuva32Luma: return "Yuva32Luma";
    case kFmtRgb32Premul: return "Rgb32Premul";
    case kFmtYuva32Premul: return "Yuva32Premul";
    case kFmtUyvyAlphaPremul: return "UyvyAlphaPremul";
    case kFmtUyvyAlpha: return "UyvyAlpha";
    case kFmtUyvyGrey: return "UyvyGrey";
    case kFmtUyvyAlphaGrey: return "UyvyAlphaGrey";
    case kFmtRgb32PremulUsage2: return "Rgb32PremulUsage2";
    case kFmtYuv24: return "Yuv24";
    case kFmtUyvyAlphaGreyPremul: return "UyvyAlphaGreyPremul";
    case kFmtYuva32LumaPremul: return "Yuva32LumaPremul";
    case kFmtYuv24Luma: return "Yuv24Luma";
    case kFmtAlphaOnly: return "AlphaOnly";
    case kFmtUyvy709: return "Uyvy709";
    case kFmtUyvyAlpha709: return "UyvyAlpha709";
    case kFmtUyvyAlphaPremul709: return "UyvyAlphaPremul709";
    case kFmtUyvyGrey709: return "UyvyGrey709";
    case kFmtUyvyAlphaGrey709: return "UyvyAlphaGrey709";
    case kFmtYuva32_709: return "Yuva32_709";
    case kFmtUyvyAlphaGreyPremul709: return "UyvyAlphaGreyPremul709";
    case kFmtUyvy10: return "Uyvy10";
    case kFmtUyvy10Alpha: return "Uyvy10Alpha";
    case kFmtUyvy10_601: return "Uyvy10_601";
    default: return "Unknown";
    }
}

// The layouts other libraries share with an engine format.
RefFormat refOfEngineFormat(int32_t code) {
    switch (code) {
    case kFmtRgb32: return RefFormat::kBgra;
    case kFmtRgb24: return RefFormat::kBgr24;
    // Both have the same byte layout and differ only in matrix; the Image carries that separately
    // in its bt709 field.
    case kFmtUyvy:
    case kFmtUyvy709: return RefFormat::kUyvy;
    case kFmtYuy2: return RefFormat::kYuy2;
    case kFmtPlanar420: return RefFormat::kI420;
    case kFmtPlanar422: return RefFormat::kI422;
    case kFmtPlanar411: return RefFormat::kI411;
    default: return RefFormat::kNone;
    }
}

// RGB levels and clip ranges on planes 0 and 1, which tell the RGB codes apart.
enum class Levels { kFull, kStudio, kClip, kStudioClip };

// A picture header the classifier reads; found by search, so every code the
// classifier gives has one without a hand-kept list.
struct Recipe {
    // Fields stand in the order in which recipes() lists its candidate values and fills `v`; all
    // three places have to change together.
    int32_t sampleSize, premultiplied, fields, chromaMode, standard;
    Levels levels;
    int32_t model, sampling, order, planar;
};

// The picture allocator wants a context, though ours needs none.
int kAllocatorContext = 0;

// Builds a picture from a recipe, or returns null when the picture ends up without a format, which
// the search in recipes() treats as a combination to skip.
std::unique_ptr<Picture> makePicture(const Recipe& r, int32_t w, int32_t h) {
    PictureFormat f(w, h, r.model, r.sampling, r.order, r.planar, r.fields, 0, 0, r.sampleSize,
                    1.0f, r.premultiplied);
    f.matrixStandard = r.standard;
    f.chromaMode = r.chromaMode;
    auto p = std::make_unique<Picture>(&kAllocatorContext, mapPictureBlock, unmapPictureBlock, &f,
                                       64u, 64u);
    if (p->getFormat() == nullptr) return nullptr;
    // kStudioClip sets both flags, so such a picture gets the levels and the clip range.
    const bool studio = r.levels == Levels::kStudio || r.levels == Levels::kStudioClip;
    const bool clip = r.levels == Levels::kClip || r.levels == Levels::kStudioClip;
    for (uint32_t i = 0; i < 2; ++i) {
        if (studio) p->setPlaneLevels(16.0f / 255, 235.0f / 255, i);
        if (clip) p->setPlaneClip(0.1f, 0.9f, i);
    }
    return p;
}

// The first recipe of each code. The header fields are tried as the digits
// of one counter, the first field turning slowest and each field's plainest
// value first, so a code's recipe is the plainest header that gives it.
const std::map<int32_t, Recipe>& recipes() {
    // The search runs once, on the first call, and later calls share the map. References into it
    // stay valid, since nothing changes it afterwards.
    static const std::map<int32_t, Recipe> found = [] {
        const std::vector<std::vector<int32_t>> fields = {
            {kSample8, kSample10},
            {0, 1},  // premultiplied
            {kFieldsProgressive, kFieldsFirstEven},
            {kChromaOrdinary, kChromaLumaOnly},
            {kMatrixBt601, kMatrixBt709},
            {int32_t(Levels::kFull), int32_t(Levels::kStudio), int32_t(Levels::kClip),
             int32_t(Levels::kStudioClip)},
            {kColourRgb, kColourYuv, kColourExtraOnly},
            {kSampling4444, kSampling444, kSampling422, kSampling422Extra, kSampling420,
             kSampling411},
            {kOrderNone, kOrderChromaFirst, kOrderLumaFirst422, kOrderPlanarYuv, kOrderPlanarBlock,
             kOrderLumaFirst444},
            {0, 1},  // planar
        };
        // The product of the list lengths, 2 x 2 x 2 x 2 x 2 x 4 x 3 x 6 x 6 x 2 = 27,648 headers
        // to try.
        size_t count = 1;
        for (const auto& f : fields) count *= f.size();
        std::map<int32_t, Recipe> out;
        for (size_t n = 0; n < count; ++n) {
            int32_t v[10];
            size_t rest = n;
            // Peels digits off from the last field to the first. For n = 13, planar takes 13 % 2 =
            // 1 and leaves 6; order takes 6 % 6 = 0, kOrderNone, and leaves 1; sampling takes 1,
            // kSampling444, and leaves 0. The remaining fields keep their first values.
            for (size_t k = fields.size(); k-- > 0;) {
                v[k] = fields[k][rest % fields[k].size()];
                rest /= fields[k].size();
            }
            const Recipe r{v[0], v[1], v[2], v[3], v[4], Levels(v[5]), v[6], v[7], v[8], v[9]};
            // A real picture is built for every header and freed at the end of the pass, so the
            // size is kept small.
            const auto p = makePicture(r, 16, 16);
            if (!p) continue;
            const int32_t code = classifyPicture(p.get());
            // emplace leaves an existing entry alone, which is what makes the first and plainest
            // header win.
            if (code != kFmtUnknown) out.emplace(code, r);
        }
        return out;
    }();
    return found;
}

class RvoPair : public FramePair {
public:
    // Needs a recipe for both codes: at() throws for a code that has none, so catalogue() filters
    // those pairs out first.
    RvoPair(int32_t s, int32_t d, int32_t w, int32_t h, uint32_t seed)
        : src(makePicture(recipes().at(s), w, h)),
          dst(makePicture(recipes().at(d), w, h)),
          srcView(src.get()),
          dstView(dst.get()) {
        forEachBuffer(*src, [&](PixelBuffer& b) {
            fillOrdinary(b.data, int32_t(b.imageSize / b.rows), int32_t(b.rows), b.pitch, seed);
            // Steps the seed after each buffer, so separate planes get different content.
            seed = seed * 747796405u + 1u;
        });
        source = image(*src, s);
        destination = image(*dst, d);
        sourceBytes = size_t(src->bytesPerPixel() * w * h);
        destinationBytes = size_t(dst->bytesPerPixel() * w * h);
    }
    int32_t convert() override { return TlxConvertRvo(&srcView, &dstView, nullptr, nullptr, 0); }
    void clearDestination() override {
        forEachBuffer(*dst, [](PixelBuffer& b) { std::fill(b.data, b.data + b.imageSize, 0); });
    }
    // Whether the engine itself converts the pair (else the classic table does).
    bool engineConverts() {
        // Performs a full conversion on a context of its own to find out, overwriting the
        // destination, so it belongs in the preparation and not in a timed loop.
        EngineContext context;
        return context.convert(&srcView, &dstView, kLibraryConversionPath, nullptr, nullptr) == 0;
    }
    int32_t frames(FrameDesc* s, FrameDesc* d) const {
        // A negative answer for the source is returned at once and leaves `d` unfilled, so callers
        // must check the result before reading either frame.
        const int32_t r = frameFromPictureView(&srcView, s);
        return r < 0 ? r : frameFromPictureView(&dstView, d);
    }

private:
    template <typename Fn>
    static void forEachBuffer(const Picture& p, Fn fn) {
        // Several planes can share one buffer. Remembering those visited keeps a shared buffer
        // from being filled again with another seed, and skipping buffers without rows protects
        // the division by rows in the constructor.
        std::set<PixelBuffer*> seen;
        for (uint32_t i = 0; i < p.planeCount(); ++i) {
            PixelBuffer* b = p.planeBuffer(i);
            if (b != nullptr && b->data != nullptr && b->rows > 0 && seen.insert(b).second) fn(*b);
        }
    }
    static Image image(const Picture& p, int32_t code) {
        Image im;
        im.format = refOfEngineFormat(code);
        im.bt709 = p.matrixStandard() == kMatrixBt709 ? 1 : 0;
        im.width = p.width();
        im.height = p.height();
        for (int32_t i = 0; i < planeCountOf(im.format); ++i) {
            im.planes[i] = p.planeData(uint32_t(i));
            im.pitches[i] = p.planePitch(uint32_t(i));
        }
        return im;
    }

    // The views are built from these pictures, so the pictures are declared first: they are
    // constructed before the views and destroyed after them.
    std::unique_ptr<Picture> src, dst;
    PictureView srcView, dstView;
};

std::unique_ptr<FramePair> makeRvoPair(const Conversion& c, int32_t w, int32_t h, uint32_t seed) {
    // The quality in `c` plays no part here, because TlxConvertRvo takes none.
    return std::make_unique<RvoPair>(c.sourceCode, c.destinationCode, w, h, seed);
}

std::string hex(int32_t r) {
    char text[16];
    // The cast prints a negative result as its 32-bit pattern, -1 as 0xFFFFFFFF. The text needs 11
    // bytes with its terminator, so 16 suffice.
    std::snprintf(text, sizeof text, "0x%08X", unsigned(r));
    return text;
}

std::string rvoKind(int32_t s, int32_t d) {
    if (s == d) return "copy";
    const Recipe &a = recipes().at(s), &b = recipes().at(d);
    // Compares the headers behind the codes. The matrix standard counts only between two YUV
    // formats; a difference only in sample size, fields, sampling, order or planes leaves the pair
    // a repack.
    const bool colour =
        a.model != b.model || a.premultiplied != b.premultiplied || a.levels != b.levels ||
        a.chromaMode != b.chromaMode ||
        (a.model == kColourYuv && b.model == kColourYuv && a.standard != b.standard);
    return colour ? "colour" : "repack";
}

Conversion rvoConversion(int32_t s, int32_t d) {
    Conversion c;
    c.api = "TlxConvertRvo";
    c.from = engineFormatName(s);
    c.to = engineFormatName(d);
    c.name = c.api + " " + c.from + ">" + c.to;
    c.kind = rvoKind(s, d);
    // A first value only: catalogue() changes it for the pairs it takes from the classic table,
    // and dropFailures() sets it again from what the engine really did.
    c.road = "engine";
    c.sourceRef = refOfEngineFormat(s);
    c.destinationRef = refOfEngineFormat(d);
    c.sourceBt709 = recipes().at(s).standard == kMatrixBt709 ? 1 : 0;
    c.destinationBt709 = recipes().at(d).standard == kMatrixBt709 ? 1 : 0;
    // The maker and the two codes are stored instead of a finished pair, so frames can be built
    // later for whatever size is wanted.
    c.make = makeRvoPair;
    c.sourceCode = s;
    c.destinationCode = d;
    return c;
}

}  // namespace

// Gathers candidates in three passes: the classic table, the engine's table, then picture pairs
// that only the classic table converts. Only small probe pictures are built here and no conversion
// is run, so dropFailures() has to follow to remove what does not work.
Catalogue catalogue(bool everyClassicRvoPair) {
    Catalogue out;
    for (const FrameFormat& f : kFrameFormats) {
        // A stale entry would time one converter under another's name, so a mismatch ends the
        // program before anything is listed.
        if (formatIndexOf(f.colourSpace, f.layout) != f.index) {
            std::fprintf(stderr, "%s no longer reaches row %d of the converter table\n", f.name,
                         int(f.index));
            std::exit(2);
        }
    }

    // TlxConvert: each reachable cell, once per quality class whose converter
    // differs from the class below it.
    const int32_t kQualityOfClass[kQualityClassCount] = {0, 5000, 10000};
    for (int32_t s = 0; s < kFormatIndexCount; ++s)
        for (int32_t d = 0; d < kFormatIndexCount; ++d) {
            std::vector<int32_t> classes;
            for (int32_t q = 0; q < kQualityClassCount; ++q) {
                const ConverterFn fn = converterFor(q, s, d);
                if (fn == notImplementedConverter) continue;
                // If the classes hold converters A, A, B, the list becomes 0 and 2, timed at
                // qualities 0 and 10000. The comparison is with the class just below only, so A,
                // not implemented, A gives two entries.
                if (q == 0 || fn != converterFor(q - 1, s, d)) classes.push_back(q);
            }
            if (classes.empty()) continue;
            const FrameFormat *from = frameFormatOf(s), *to = frameFormatOf(d);
            if (from == nullptr || to == nullptr) {
                out.notTimed.push_back({"TlxConvert " + indexName(s) + ">" + indexName(d),
                                        "no descriptor codes reach the cell"});
                continue;
            }
            for (int32_t q : classes) {
                Conversion c;
                c.api = "TlxConvert";
                c.from = from->name;
                c.to = to->name;
                c.quality = kQualityOfClass[q];
                c.name = c.api + " " + c.from + ">" + c.to;
                // The quality is added only where a cell has several entries, which keeps their
                // names distinct and the others short.
                if (classes.size() > 1) c.name += " q" + std::to_string(c.quality);
                c.kind = s == d ? "copy" : isRgbIndex(s) != isRgbIndex(d) ? "colour" : "repack";
                c.road = "classic";
                c.sourceRef = from->ref;
                c.destinationRef = to->ref;
                c.make = makeClassicPair;
                c.sourceCode = s;
                c.destinationCode = d;
                out.conversions.push_back(c);
            }
        }

    // TlxConvertRvo: every pair of the engine's table that a picture can be
    // built for.
    const auto& found = recipes();
    // Holds every pair the engine's table names, including those that cannot be timed, so that the
    // classic pass below leaves them all alone.
    std::set<std::pair<int32_t, int32_t>> engine;
    for (size_t i = 0; i < simdRowCount(); ++i) {
        const SimdRow& row = simdRows()[i];
        for (uint8_t k = 0; k < row.pairCount; ++k) {
            const int32_t s = row.pairs[k].src, d = row.pairs[k].dst;
            // A pair may stand in more than one row; only its first appearance counts.
            if (!engine.insert({s, d}).second) continue;
            if (!found.count(s) || !found.count(d)) {
                out.notTimed.push_back({std::string("TlxConvertRvo ") + engineFormatName(s) + ">" +
                                            engineFormatName(d),
                                        "no picture classifies as " +
                                            std::string(engineFormatName(found.count(s) ? d : s))});
                continue;
            }
            out.conversions.push_back(rvoConversion(s, d));
        }
    }
    // The pairs the engine has no row for that the classic table converts
    // from the pictures' frames; pairs that reach one cell run one converter,
    // so one of them is timed unless every pair is asked for.
    std::map<std::pair<int32_t, int32_t>, std::string> cells;
    for (const auto& [s, rs] : found)
        for (const auto& [d, rd] : found) {
            if (engine.count({s, d})) continue;
            // Pictures have to exist before their frames can be read, so a small pair is built
            // just to learn which cell it reaches.
            RvoPair probe(s, d, 16, 16, 1);
            FrameDesc fs{}, fd{};
            if (probe.frames(&fs, &fd) < 0) continue;
            const int32_t si = formatIndexOf(fs), di = formatIndexOf(fd);
            if (converterFor(0, si, di) == notImplementedConverter) continue;
            Conversion c = rvoConversion(s, d);
            c.road = "classic";
            // When the cell is already taken, emplace changes nothing and `at` points to the
            // earlier entry, whose name then explains why this pair is left out.
            const auto [at, first] = cells.emplace(std::make_pair(si, di), c.name);
            if (!first && !everyClassicRvoPair) {
                out.notTimed.push_back({c.name, "the classic converter of " + at->second});
                continue;
            }
            out.conversions.push_back(c);
        }
    return out;
}

// Runs each conversion once at each size. One that fails everywhere moves to notTimed; one that
// fails at some sizes is kept, with those sizes in failsAt and a note in notTimed.
void dropFailures(Catalogue& c, const std::vector<std::pair<int32_t, int32_t>>& sizes) {
    std::vector<Conversion> kept;
    for (Conversion& conv : c.conversions) {
        std::vector<std::string> answers;
        bool engine = false;
        for (const auto& [w, h] : sizes) {
            auto pair = conv.make(conv, w, h, 1);
            const int32_t r = pair->convert();
            // The two calls report success differently: TlxConvert fails only with a negative
            // result, while for TlxConvertRvo anything but 0 is a failure.
            if (conv.api == "TlxConvert" ? r < 0 : r != 0) {
                conv.failsAt.push_back({w, h});
                answers.push_back(std::to_string(w) + "x" + std::to_string(h) + " " + hex(r));
                continue;
            }
            // Asked only after a successful conversion. The answer from the last size that worked
            // is the one kept.
            if (auto* rvo = dynamic_cast<RvoPair*>(pair.get())) engine = rvo->engineConverts();
        }
        std::string why = "answers";
        // "answers" has 7 letters, so a longer text means an answer is already there: the first is
        // joined with a space, later ones with a comma.
        for (const std::string& a : answers) why += (why.size() > 7 ? ", " : " ") + a;
        // With an empty size list both counts are 0, so every conversion would be dropped.
        if (conv.failsAt.size() == sizes.size()) {
            c.notTimed.push_back({conv.name, why});
            continue;
        }
        if (!answers.empty()) c.notTimed.push_back({conv.name, why + " (timed at the others)"});
        if (conv.api == "TlxConvertRvo") conv.road = engine ? "engine" : "classic";
        kept.push_back(std::move(conv));
    }
    // The kept entries were moved out of the old list, so it is replaced as a whole once the loop
    // over it has ended.
    c.conversions = std::move(kept);
}

}  // namespace tlx::bench
