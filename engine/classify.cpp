/*
 * Maps a picture's format properties to an engine format code, and separately adjusts a pair of
 * such codes to suit the source's extra plane. classifyPicture chooses a rule table by sample
 * size, and firstRule walks it from the top, asking ruleHolds about each row until one fits.
 * ruleHolds leaves the level ranges to levelsHold as its last step. matchExtraPlaneCodes does not
 * classify anything: it takes codes the caller already has, looks the pair up in a second table
 * and changes at most one side. The tables are constant and nothing is kept between calls.
 */
#include "engine/classify.h"

#include "engine/engine_format.h"

namespace tlx {
namespace {

// Lets matches accept whatever the picture reports, which also means that no rule can ask for the
// value -1 itself.
constexpr int8_t kAny = -1;

// Mode 2 satisfies neither kOrdinary nor kLumaOnly. An 8-bit picture with model 1, sampling 2 and
// order 1 in that mode therefore fits no rule and ends as kFmtUnknown.
enum class Chroma : uint8_t { kAny, kOrdinary /* 0 or 1 */, kLumaOnly /* 3 */ };
// Asked for only by rules that want premultiplied alpha. A premultiplied 32-bit RGB picture that
// passes kTTTT but has component usage fits neither kFmtRgb32 nor kFmtRgb32Premul, so its code is
// kFmtUnknown.
enum class Usage : uint8_t { kAny, kNotComponent /* not 1 */ };
enum class Fields : uint8_t { kAny, kProgressive, kInterlaced };
// The levels a rule asks for: studio levels on the YUV planes, or the truth
// values of the four range tests over planes 0 and 1 (level lows 0, level
// highs 1, clip lows 0, clip highs 1).
enum class Levels : uint8_t { kAny, kStudio, kTTTT, kTTFF, kFFFF, kFFTT };

// One table row. All its conditions must hold together; code is the result and is not compared
// with anything.
struct Rule {
    int8_t code;
    int8_t model;
    int8_t sampling;
    int8_t order;
    int8_t planar;
    // Often the only difference between two rows: kFmtUyvy wants 0 here and kFmtUyvy709 wants 1,
    // with the other conditions equal.
    int8_t standard;
    int8_t premultiplied;
    Chroma chroma;
    Usage usage;
    // For 10-bit samples each one takes 1.25 bytes, so two per pixel give 2.5 and three give 3.75.
    // A new value must also be exact in binary, or the comparison in ruleHolds can miss.
    double bytesPerPixel;  // compared exactly: the sums are exact in binary
    Fields fields;
    Levels levels;
};

using C = Chroma;
using U = Usage;
using F = Fields;
using L = Levels;

// In the order they are tried; the first that holds gives the code.
constexpr Rule k8BitRules[] = {
    {kFmtRgb32, 0, 0, 0, 0, kAny, 0, C::kAny, U::kAny, 4.0, F::kAny, L::kTTTT},
    {kFmtYuva32, 1, 0, 1, 0, 0, 0, C::kAny, U::kAny, 4.0, F::kAny, L::kStudio},
    {kFmtUyvy, 1, 2, 1, 0, 0, kAny, C::kOrdinary, U::kAny, 2.0, F::kAny, L::kStudio},
    {kFmtRgb32Clip, 0, 0, 0, 0, kAny, kAny, C::kAny, U::kAny, 4.0, F::kAny, L::kTTFF},
    {kFmtRgb32StudioClip, 0, 0, 0, 0, kAny, kAny, C::kAny, U::kAny, 4.0, F::kAny, L::kFFFF},
    {kFmtRgb32Studio, 0, 0, 0, 0, kAny, kAny, C::kAny, U::kAny, 4.0, F::kAny, L::kFFTT},
    {kFmtPlanar420, 1, 4, 3, 1, kAny, kAny, C::kAny, U::kAny, 1.5, F::kProgressive, L::kStudio},
    {kFmtPlanar422, 1, 2, 3, 1, kAny, kAny, C::kAny, U::kAny, 2.0, F::kAny, L::kStudio},
    {kFmtPlanar420Interlaced, 1, 4, 3, 1, kAny, kAny, C::kAny, U::kAny, 1.5, F::kInterlaced,
     L::kStudio},
    {kFmtPlanar411, 1, 5, 3, 1, kAny, kAny, C::kAny, U::kAny, 1.5, F::kAny, L::kStudio},
    {kFmtRgb24, 0, 1, 0, 0, kAny, kAny, C::kAny, U::kAny, 3.0, F::kAny, L::kTTTT},
    {kFmtYuy2, 1, 2, 2, 0, kAny, kAny, C::kAny, U::kAny, 2.0, F::kAny, L::kStudio},
    {kFmtBlock422, 1, 2, 4, 1, kAny, kAny, C::kAny, U::kAny, 2.0, F::kAny, L::kStudio},
    {kFmtYuva32Luma, 1, 0, 5, 0, kAny, 0, C::kAny, U::kAny, 4.0, F::kAny, L::kAny},
    {kFmtRgb32Premul, 0, 0, 0, 0, kAny, 1, C::kAny, U::kNotComponent, 4.0, F::kAny, L::kTTTT},
    {kFmtYuva32Premul, 1, 0, 1, 0, kAny, 1, C::kAny, U::kNotComponent, 4.0, F::kAny, L::kStudio},
    {kFmtUyvyAlphaPremul, 1, 3, 1, 0, 0, 1, C::kOrdinary, U::kNotComponent, 3.0, F::kAny,
     L::kStudio},
    {kFmtUyvyAlpha, 1, 3, 1, 0, 0, 0, C::kOrdinary, U::kAny, 3.0, F::kAny, L::kStudio},
    {kFmtUyvyGrey, 1, 2, 1, 0, 0, kAny, C::kLumaOnly, U::kAny, 2.0, F::kAny, L::kStudio},
    {kFmtUyvyAlphaGrey, 1, 3, 1, 0, 0, 0, C::kLumaOnly, U::kAny, 3.0, F::kAny, L::kStudio},
    {kFmtYuv24, 1, 1, 1, 0, kAny, 0, C::kAny, U::kAny, 3.0, F::kAny, L::kStudio},
    {kFmtUyvyAlphaGreyPremul, 1, 3, 1, 0, 0, 1, C::kLumaOnly, U::kNotComponent, 3.0, F::kAny,
     L::kStudio},
    {kFmtYuva32LumaPremul, 1, 0, 5, 0, kAny, 1, C::kAny, U::kAny, 4.0, F::kAny, L::kStudio},
    {kFmtYuv24Luma, 1, 1, 5, 0, kAny, kAny, C::kAny, U::kAny, 3.0, F::kAny, L::kStudio},
    {kFmtAlphaOnly, 3, kAny, kAny, kAny, kAny, kAny, C::kAny, U::kAny, 1.0, F::kAny, L::kAny},
    {kFmtUyvy709, 1, 2, 1, 0, 1, kAny, C::kOrdinary, U::kAny, 2.0, F::kAny, L::kStudio},
    {kFmtUyvyAlpha709, 1, 3, 1, 0, 1, 0, C::kOrdinary, U::kAny, 3.0, F::kAny, L::kStudio},
    {kFmtUyvyAlphaPremul709, 1, 3, 1, 0, 1, 1, C::kOrdinary, U::kNotComponent, 3.0, F::kAny,
     L::kStudio},
    {kFmtUyvyGrey709, 1, 2, 1, 0, 1, kAny, C::kLumaOnly, U::kAny, 2.0, F::kAny, L::kStudio},
    {kFmtUyvyAlphaGrey709, 1, 3, 1, 0, 1, 0, C::kLumaOnly, U::kAny, 3.0, F::kAny, L::kStudio},
    {kFmtYuva32_709, 1, 0, 1, 0, 1, 0, C::kAny, U::kAny, 4.0, F::kAny, L::kStudio},
    {kFmtUyvyAlphaGreyPremul709, 1, 3, 1, 0, 1, 1, C::kLumaOnly, U::kNotComponent, 3.0, F::kAny,
     L::kStudio},
};

// Far fewer layouts are accepted than with 8 bits. Alpha is taken only with standard 1 and not
// premultiplied, and there are no rows for RGB, planar or luma-only pictures; those become
// kFmtUnknown.
constexpr Rule k10BitRules[] = {
    {kFmtUyvy10, 1, 2, 1, 0, 1, kAny, C::kOrdinary, U::kAny, 2.5, F::kAny, L::kStudio},
    {kFmtUyvy10Alpha, 1, 3, 1, 0, 1, 0, C::kOrdinary, U::kAny, 3.75, F::kAny, L::kStudio},
    {kFmtUyvy10_601, 1, 2, 1, 0, 0, kAny, C::kOrdinary, U::kAny, 2.5, F::kAny, L::kStudio},
};

bool matches(int8_t want, int32_t value) { return want == kAny || want == value; }

bool levelsHold(Levels want, const Picture& p) {
    if (want == Levels::kAny) return true;
    if (want == Levels::kStudio) return p.hasStudioLevels();
    // Range tests over planes 0 and 1, as the rules state them.
    const bool levels = p.levelLowsAreZero(0, 2) && p.levelHighsAreOne(0, 2);
    // This is not the plain opposite of levels, since both tests must fail. A picture whose lows
    // are zero but whose highs are not one makes both flags false, and none of the four range
    // levels holds for it.
    const bool levelsFalse = !p.levelLowsAreZero(0, 2) && !p.levelHighsAreOne(0, 2);
    const bool clips = p.clipLowsAreZero(0, 2) && p.clipHighsAreOne(0, 2);
    const bool clipsFalse = !p.clipLowsAreZero(0, 2) && !p.clipHighsAreOne(0, 2);
    switch (want) {
    case Levels::kTTTT: return levels && clips;
    case Levels::kTTFF: return levels && clipsFalse;
    case Levels::kFFFF: return levelsFalse && clipsFalse;
    case Levels::kFFTT: return levelsFalse && clips;
    // kAny and kStudio have returned above, so no present level gets here. A new level without its
    // own case would make its rules fail.
    default: return false;
    }
}

bool ruleHolds(const Rule& r, const Picture& p) {
    if (!matches(r.model, p.colourModel()) || !matches(r.sampling, p.sampling()) ||
        !matches(r.order, p.componentOrder()) || !matches(r.standard, p.matrixStandard()) ||
        !matches(r.planar, p.planar()))
        return false;
    const int32_t chroma = p.chromaMode();
    // kAny passes both chroma tests, because each one rejects only for the setting it names.
    if (r.chroma == Chroma::kOrdinary && chroma != 0 && chroma != 1) return false;
    if (r.chroma == Chroma::kLumaOnly && chroma != 3) return false;
    if (!matches(r.premultiplied, p.alphaPremultiplied())) return false;
    if (r.usage == Usage::kNotComponent && p.extraPlaneUsage() == kUsageComponent) return false;
    if (p.bytesPerPixel() != r.bytesPerPixel) return false;
    // Field order 0 counts as progressive and any other value as interlaced. This alone separates
    // kFmtPlanar420 from kFmtPlanar420Interlaced.
    if (r.fields == Fields::kProgressive && p.fieldOrder() != 0) return false;
    if (r.fields == Fields::kInterlaced && p.fieldOrder() == 0) return false;
    return levelsHold(r.levels, p);
}

// The first fitting row wins, so a broad rule placed above a narrower one would take its pictures.
// N comes from the array itself, so adding a row needs no count to be updated.
template <size_t N>
int32_t firstRule(const Rule (&rules)[N], const Picture& p) {
    for (const Rule& r : rules)
        if (ruleHolds(r, p)) return r.code;
    return kFmtUnknown;
}

// One rewrite of the pair: the side `rewriteSource` names becomes `to`.
struct ExtraPlaneCase {
    // src, usage, chromaMode and dst are the conditions, and the last two fields say what to
    // change.
    int8_t src;
    int8_t usage;
    int8_t chromaMode;
    int8_t dst;
    bool rewriteSource;
    int8_t to;
};

// Each row pairs a premultiplied code with a plain one and turns the premultiplied side into its
// plain counterpart. For usage 3 a premultiplied source is rewritten in any chroma mode, but a
// premultiplied destination only in mode 1. No two rows share source, usage and destination, so
// their order does not matter.
constexpr ExtraPlaneCase kExtraPlaneCases[] = {
    {kFmtUyvyAlphaPremul, 2, kAny, kFmtRgb32, true, kFmtUyvyAlpha},
    {kFmtUyvyAlpha, 2, kAny, kFmtRgb32Premul, false, kFmtRgb32},
    {kFmtUyvyAlphaPremul, 2, kAny, kFmtUyvyAlpha, true, kFmtUyvyAlpha},
    {kFmtUyvyAlpha, 2, kAny, kFmtUyvyAlphaPremul, false, kFmtUyvyAlpha},
    {kFmtRgb32Premul, 2, kAny, kFmtRgb32, true, kFmtRgb32},
    {kFmtRgb32, 2, kAny, kFmtRgb32Premul, false, kFmtRgb32},
    {kFmtRgb32Premul, 2, kAny, kFmtUyvyAlpha, true, kFmtRgb32},
    {kFmtRgb32, 2, kAny, kFmtUyvyAlphaPremul, false, kFmtUyvyAlpha},
    {kFmtUyvyAlphaPremul, 3, kAny, kFmtRgb32, true, kFmtUyvyAlpha},
    {kFmtRgb32Premul, 3, kAny, kFmtUyvyAlpha, true, kFmtRgb32},
    {kFmtUyvyAlphaPremul, 3, kAny, kFmtUyvyAlpha, true, kFmtUyvyAlpha},
    {kFmtRgb32Premul, 3, kAny, kFmtRgb32, true, kFmtRgb32},
    {kFmtUyvyAlpha, 3, 1, kFmtRgb32Premul, false, kFmtRgb32},
    {kFmtRgb32, 3, 1, kFmtUyvyAlphaPremul, false, kFmtUyvyAlpha},
    {kFmtUyvyAlpha, 3, 1, kFmtUyvyAlphaPremul, false, kFmtUyvyAlpha},
    {kFmtRgb32, 3, 1, kFmtRgb32Premul, false, kFmtRgb32},
};

}  // namespace

int32_t classifyPicture(const Picture* picture) {
    // Both checks come before any property is read from the picture.
    if (picture == nullptr || picture->getFormat() == nullptr) return kFmtUnknown;
    switch (picture->sampleSize()) {
    case kSample8: return firstRule(k8BitRules, *picture);
    // A 10-bit picture with sampling 2 and standard 0 fails the first row on the standard and the
    // second on the sampling, then can get kFmtUyvy10_601 from the third.
    case kSample10: return firstRule(k10BitRules, *picture);
    default: return kFmtUnknown;
    }
}

void matchExtraPlaneCodes(const PictureView* sourceView, int32_t& srcFormat, int32_t& dstFormat) {
    const Picture* picture = sourceView != nullptr ? sourceView->getPicture() : nullptr;
    // Without a source picture there is no usage to look up, so both codes stay as the caller
    // passed them.
    if (picture == nullptr) return;
    const int32_t usage = picture->extraPlaneUsage();
    const int32_t chromaMode = picture->chromaMode();
    for (const ExtraPlaneCase& c : kExtraPlaneCases) {
        // With usage 3, source kFmtRgb32 and destination kFmtRgb32Premul, chroma mode 1 turns the
        // destination into kFmtRgb32, while mode 0 finds no row and leaves the pair alone.
        if (c.src == srcFormat && c.dst == dstFormat && c.usage == usage &&
            matches(c.chromaMode, chromaMode)) {
            (c.rewriteSource ? srcFormat : dstFormat) = c.to;
            // Both codes are now plain ones, a pair that no row lists, so calling again with the
            // result changes nothing.
            return;
        }
    }
}

}  // namespace tlx
