// Classification of pictures the picture builder makes, rule by rule, and the
// pair adjustment the source's extra plane allows.
#include "engine/classify.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_format.h"
#include "picture/picture.h"

namespace tlx {
namespace {

// The four fields go to the PictureFormat constructor in this same order, so a layout names just
// how samples are stored. Standard, premultiplication, chroma mode, fields and sample size are
// kept apart in PictureKind, which lets one layout serve many rows of the table.
struct Layout {
    int32_t model, sampling, order, planar;
};
constexpr Layout kRgb32{kColourRgb, kSampling4444, kOrderNone, 0};
constexpr Layout kRgb24{kColourRgb, kSampling444, kOrderNone, 0};
constexpr Layout kYuva32{kColourYuv, kSampling4444, kOrderChromaFirst, 0};
constexpr Layout kYuva32Luma{kColourYuv, kSampling4444, kOrderLumaFirst444, 0};
constexpr Layout kYuv24{kColourYuv, kSampling444, kOrderChromaFirst, 0};
constexpr Layout kYuv24Luma{kColourYuv, kSampling444, kOrderLumaFirst444, 0};
constexpr Layout kUyvy{kColourYuv, kSampling422, kOrderChromaFirst, 0};
constexpr Layout kYuy2{kColourYuv, kSampling422, kOrderLumaFirst422, 0};
constexpr Layout kUyvyAlpha{kColourYuv, kSampling422Extra, kOrderChromaFirst, 0};
constexpr Layout kPlanar420{kColourYuv, kSampling420, kOrderPlanarYuv, 1};
constexpr Layout kPlanar422{kColourYuv, kSampling422, kOrderPlanarYuv, 1};
constexpr Layout kPlanar411{kColourYuv, kSampling411, kOrderPlanarYuv, 1};
// Differs from kPlanar422 in the order field alone, so the two rows that use them show that
// sampling and the planar flag are not enough to pick a code.
constexpr Layout kBlock422{kColourYuv, kSampling422, kOrderPlanarBlock, 1};
constexpr Layout kAlphaOnly{kColourExtraOnly, kSampling4444, kOrderNone, 0};

// An aggregate filled by position, so the order of the fields is part of the table below: {kUyvy,
// kMatrixBt709, 0, 0, 0, kSample10} sets standard, premultiplied, chromaMode, fieldOrder and then
// sampleSize. A field added in the middle would silently shift those rows. A bare {kRgb32} takes
// the defaults: BT.601, straight, no chroma mode or field order, 8-bit samples.
struct PictureKind {
    Layout layout;
    int32_t standard = kMatrixBt601;
    int32_t premultiplied = 0;
    int32_t chromaMode = 0;
    int32_t fieldOrder = 0;
    int32_t sampleSize = kSample8;
    // Changes to the built picture's planes (levels, clip ranges, extra-plane usage).
    std::function<void(Picture&)> edit = nullptr;
};

// Builds a real picture of the given kind and returns its code. The format is declared before the
// picture, so it is still alive when the picture is destroyed.
int32_t classify(const PictureKind& s) {
    PictureFormat t(16, 4, s.layout.model, s.layout.sampling, s.layout.order, s.layout.planar,
                    s.fieldOrder, 0, 0, s.sampleSize, 1.0f, s.premultiplied);
    // Both fields are set before the picture is built from t, so the picture finds them whether it
    // reads the format at construction or later.
    t.matrixStandard = s.standard;
    t.chromaMode = s.chromaMode;
    Picture p(&t, 16, 16);
    EXPECT_NE(p.getFormat(), nullptr);
    // Plane edits need a built picture, so they come last before classification. The default edit
    // is an empty std::function, and calling that would throw, hence the test.
    if (s.edit) s.edit(p);
    return classifyPicture(&p);
}

// The modifiers take a copy, change one field and return it, so they nest inside a table row, as
// in premultiplied(with709({kUyvyAlpha})). Their order makes no difference because each one
// touches a field of its own.
PictureKind with709(PictureKind s) {
    s.standard = kMatrixBt709;
    return s;
}
PictureKind premultiplied(PictureKind s) {
    s.premultiplied = 1;
    return s;
}
PictureKind chroma(PictureKind s, int32_t mode) {
    s.chromaMode = mode;
    return s;
}
// Replaces any edit already held instead of adding to it. A row that needs two changes therefore
// calls both from one lambda.
PictureKind edited(PictureKind s, std::function<void(Picture&)> edit) {
    s.edit = std::move(edit);
    return s;
}

const float kStudioLow = 16.0f / 255, kStudioHigh = 235.0f / 255;

// Leaves plane 2 at the levels it was built with. A separate row sets plane 1 alone and expects
// the same studio code.
void studioRgbLevels(Picture& p) {
    for (uint32_t i = 0; i < 2; ++i) p.setPlaneLevels(kStudioLow, kStudioHigh, i);
}
void narrowRgbClip(Picture& p) {
    for (uint32_t i = 0; i < 2; ++i) p.setPlaneClip(0.1f, 0.9f, i);
}
// The caller names the plane because luma moves with the order: the chroma-first UYVY row passes
// 1, the luma-first and planar rows pass 0.
void fullRangeLuma(Picture& p, uint32_t lumaPlane) { p.setPlaneLevels(0.0f, 1.0f, lumaPlane); }

// Neighbouring rows change one property at a time, which shows what a code ignores as well as what
// it depends on. Premultiplied 4:4:4:4 YUV gets the same code for both standards, while 4:2:2 with
// alpha has a code for each. A narrow clip on RGB gives the clip code whether or not the picture
// is premultiplied.
TEST(ClassifyPicture, EveryRule) {
    struct Case {
        const char* what;
        PictureKind kind;
        int32_t code;
    } cases[] = {
        {"rgb32", {kRgb32}, kFmtRgb32},
        {"rgb32 premultiplied", premultiplied({kRgb32}), kFmtRgb32Premul},
        {"rgb32 premultiplied, extra plane usage 2",
         edited(premultiplied({kRgb32}), [](Picture& p) { p.setExtraPlaneUsage(2); }),
         kFmtRgb32Premul},
        {"rgb32 premultiplied, extra plane usage 1",
         edited(premultiplied({kRgb32}), [](Picture& p) { p.setExtraPlaneUsage(1); }), kFmtUnknown},
        {"rgb32 narrow clip", edited({kRgb32}, narrowRgbClip), kFmtRgb32Clip},
        {"rgb32 narrow clip premultiplied", edited(premultiplied({kRgb32}), narrowRgbClip),
         kFmtRgb32Clip},
        {"rgb32 studio levels, narrow clip",
         edited({kRgb32},
                [](Picture& p) {
                    // Levels and clip together have a code of their own, apart from the one for
                    // studio levels alone and the one for a narrow clip alone.
                    studioRgbLevels(p);
                    narrowRgbClip(p);
                }),
         kFmtRgb32StudioClip},
        {"rgb32 studio levels", edited({kRgb32}, studioRgbLevels), kFmtRgb32Studio},
        {"rgb32 studio levels on plane 1 only",
         edited({kRgb32}, [](Picture& p) { p.setPlaneLevels(kStudioLow, kStudioHigh, 1); }),
         kFmtRgb32Studio},
        {"rgb32 plane 1 levels 0 to 235",
         edited({kRgb32}, [](Picture& p) { p.setPlaneLevels(0.0f, kStudioHigh, 1); }), kFmtUnknown},
        {"rgb24", {kRgb24}, kFmtRgb24},
        {"yuva32", {kYuva32}, kFmtYuva32},
        {"yuva32 709", with709({kYuva32}), kFmtYuva32_709},
        {"yuva32 premultiplied", premultiplied({kYuva32}), kFmtYuva32Premul},
        {"yuva32 premultiplied 709", premultiplied(with709({kYuva32})), kFmtYuva32Premul},
        {"uyvy", {kUyvy}, kFmtUyvy},
        {"uyvy premultiplied", premultiplied({kUyvy}), kFmtUyvy},
        {"uyvy chroma mode 1", chroma({kUyvy}, 1), kFmtUyvy},
        {"uyvy 709", with709({kUyvy}), kFmtUyvy709},
        {"uyvy grey", chroma({kUyvy}, 3), kFmtUyvyGrey},
        {"uyvy grey 709", chroma(with709({kUyvy}), 3), kFmtUyvyGrey709},
        {"uyvy chroma mode 2", chroma({kUyvy}, 2), kFmtUnknown},
        {"uyvy full-range luma", edited({kUyvy}, [](Picture& p) { fullRangeLuma(p, 1); }),
         kFmtUnknown},
        {"yuy2", {kYuy2}, kFmtYuy2},
        {"uyvy alpha", {kUyvyAlpha}, kFmtUyvyAlpha},
        {"uyvy alpha 709", with709({kUyvyAlpha}), kFmtUyvyAlpha709},
        {"uyvy alpha premultiplied", premultiplied({kUyvyAlpha}), kFmtUyvyAlphaPremul},
        {"uyvy alpha premultiplied 709", premultiplied(with709({kUyvyAlpha})),
         kFmtUyvyAlphaPremul709},
        {"uyvy alpha grey", chroma({kUyvyAlpha}, 3), kFmtUyvyAlphaGrey},
        {"uyvy alpha grey 709", chroma(with709({kUyvyAlpha}), 3), kFmtUyvyAlphaGrey709},
        {"uyvy alpha grey premultiplied", chroma(premultiplied({kUyvyAlpha}), 3),
         kFmtUyvyAlphaGreyPremul},
        {"uyvy alpha grey premultiplied 709", chroma(premultiplied(with709({kUyvyAlpha})), 3),
         kFmtUyvyAlphaGreyPremul709},
        {"uyvy alpha premultiplied, extra plane usage 1",
         edited(premultiplied({kUyvyAlpha}), [](Picture& p) { p.setExtraPlaneUsage(1); }),
         kFmtUnknown},
        {"yuv24", {kYuv24}, kFmtYuv24},
        {"yuv24 premultiplied", premultiplied({kYuv24}), kFmtUnknown},
        {"yuv24 luma first", {kYuv24Luma}, kFmtYuv24Luma},
        {"yuva32 luma first", {kYuva32Luma}, kFmtYuva32Luma},
        {"yuva32 luma first, full range",
         edited({kYuva32Luma},
                [](Picture& p) {
                    // Straight luma-first pictures keep their code at full range, but the
                    // premultiplied row further down becomes unknown with full-range luma.
                    for (uint32_t i = 0; i < 3; ++i) p.setPlaneLevels(0.0f, 1.0f, i);
                }),
         kFmtYuva32Luma},
        {"yuva32 luma first premultiplied", premultiplied({kYuva32Luma}), kFmtYuva32LumaPremul},
        {"yuva32 luma first premultiplied, full range",
         edited(premultiplied({kYuva32Luma}), [](Picture& p) { fullRangeLuma(p, 0); }),
         kFmtUnknown},
        {"planar 4:2:0", {kPlanar420}, kFmtPlanar420},
        {"planar 4:2:0 first field even",
         {kPlanar420, 0, 0, 0, kFieldsFirstEven},
         kFmtPlanar420Interlaced},
        {"planar 4:2:0 first field odd",
         {kPlanar420, 0, 0, 0, kFieldsFirstOdd},
         kFmtPlanar420Interlaced},
        {"planar 4:2:0 full-range luma",
         edited({kPlanar420}, [](Picture& p) { fullRangeLuma(p, 0); }), kFmtUnknown},
        {"planar 4:2:2", {kPlanar422}, kFmtPlanar422},
        {"planar 4:1:1", {kPlanar411}, kFmtPlanar411},
        {"block 4:2:2", {kBlock422}, kFmtBlock422},
        {"alpha only", {kAlphaOnly}, kFmtAlphaOnly},
        {"10-bit uyvy 709", {kUyvy, kMatrixBt709, 0, 0, 0, kSample10}, kFmtUyvy10},
        {"10-bit uyvy 601", {kUyvy, kMatrixBt601, 0, 0, 0, kSample10}, kFmtUyvy10_601},
        {"10-bit uyvy alpha 709", {kUyvyAlpha, kMatrixBt709, 0, 0, 0, kSample10}, kFmtUyvy10Alpha},
        {"10-bit uyvy alpha 601", {kUyvyAlpha, kMatrixBt601, 0, 0, 0, kSample10}, kFmtUnknown},
        {"16-bit uyvy", {kUyvy, kMatrixBt601, 0, 0, 0, kSample16}, kFmtUnknown},
    };
    for (const Case& c : cases) EXPECT_EQ(classify(c.kind), c.code) << c.what;
}

TEST(ClassifyPicture, PicturesWithoutAFormat) {
    EXPECT_EQ(classifyPicture(nullptr), kFmtUnknown);
    Picture empty;
    EXPECT_EQ(classifyPicture(&empty), kFmtUnknown);
}

// Codes 16 and 14 are the premultiplied ones, with 17 and 0 as their straight twins. When one side
// is premultiplied and the other straight, the premultiplied one is swapped for its twin: 16 to 0
// becomes 17 to 0. Pairs that already agree, such as 16 to 14, stay as they are.
TEST(MatchExtraPlaneCodes, StraightTwinWhereTheExtraPlaneAllows) {
    struct Case {
        int32_t usage, chromaMode, src, dst, wantSrc, wantDst;
    } cases[] = {
        {2, 0, 16, 0, 17, 0},
        {2, 0, 17, 14, 17, 0},
        {2, 0, 16, 17, 17, 17},
        {2, 0, 17, 16, 17, 17},
        {2, 0, 14, 0, 0, 0},
        {2, 0, 0, 14, 0, 0},
        {2, 0, 14, 17, 0, 17},
        {2, 0, 0, 16, 0, 17},
        {3, 0, 16, 0, 17, 0},
        {3, 0, 14, 17, 0, 17},
        {3, 0, 16, 17, 17, 17},
        {3, 0, 14, 0, 0, 0},
        {3, 1, 17, 14, 17, 0},
        {3, 1, 0, 16, 0, 17},
        {3, 1, 17, 16, 17, 17},
        {3, 1, 0, 14, 0, 0},
        // A premultiplied destination with usage 3 needs chroma mode 1.
        {3, 0, 0, 16, 0, 16},
        {3, 0, 17, 14, 17, 14},
        // Both sides premultiplied, both straight, other usages, other codes.
        {2, 0, 16, 14, 16, 14},
        {2, 0, 17, 0, 17, 0},
        {0, 0, 16, 0, 16, 0},
        {2, 0, 28, 0, 28, 0},
        {2, 0, 16, 5, 16, 5},
    };
    // One picture and one view serve all rows. The view is made before the loop, so the
    // expectations rely on it showing the usage and chroma mode set on the picture later. Each row
    // sets both, so none depends on the row before it.
    PictureFormat t(16, 4, kColourYuv, kSampling422Extra, kOrderChromaFirst, 0, 0, 0, 0, 1.0f, 1);
    Picture p(&t, 16, 16);
    PictureView view(&p);
    for (const Case& c : cases) {
        p.setExtraPlaneUsage(c.usage);
        p.setChromaMode(c.chromaMode);
        // The function changes both codes by reference, so it works on copies and the row keeps
        // its input codes for the failure message.
        int32_t s = c.src, d = c.dst;
        matchExtraPlaneCodes(&view, s, d);
        EXPECT_EQ(s, c.wantSrc) << c.src << ">" << c.dst << " usage " << c.usage;
        EXPECT_EQ(d, c.wantDst) << c.src << ">" << c.dst << " usage " << c.usage;
    }
}

}  // namespace
}  // namespace tlx
