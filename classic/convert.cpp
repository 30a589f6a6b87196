#include "classic/convert.h"

#include "classic/converter_table.h"
#include "classic/field_adapters.h"
#include "frame/frame.h"

namespace tlx {
namespace {

bool isSeparateFieldOrder(int32_t fieldOrder) {
    return fieldOrder >= TLX_FIELDS_SEPARATE && fieldOrder <= TLX_FIELDS_SEPARATE_BOTTOM_FIRST;
}
bool isTopFirst(int32_t fo) {
    return fo == TLX_FIELDS_TOP_FIRST || fo == TLX_FIELDS_SEPARATE_TOP_FIRST;
}
bool isBottomFirst(int32_t fo) {
    return fo == TLX_FIELDS_BOTTOM_FIRST || fo == TLX_FIELDS_SEPARATE_BOTTOM_FIRST;
}

// Whether the frames' field structure matters for the conversion.
bool needsFieldRoad(const FrameDesc& s, const FrameDesc& d) {
    const int32_t sf = s.fieldOrder, df = d.fieldOrder;
    if (s.colourSpace == TLX_CS_YUV420 || d.colourSpace == TLX_CS_YUV420) {
        // A 4:2:0 chroma line serves two luma lines, so an interlaced 4:2:0
        // frame is always taken field by field.
        if (sf != 0 && df != 0) return true;
        if (sf != 0) return s.colourSpace == TLX_CS_YUV420;
        if (df != 0) return d.colourSpace == TLX_CS_YUV420;
        return false;
    }
    if (sf == 0 || s.width == 1) return false;
    if (sameSize(&s, &d) &&
        (df == TLX_FIELDS_PROGRESSIVE || df == TLX_FIELDS_INTERLACED || df == sf))
        return false;
    return true;
}

thread_local int gViewFrameDepth = 0;

}  // namespace

ConversionRoute routeConversion(const FrameDesc& s, const FrameDesc& d) {
    const bool separate = isSeparateFieldOrder(s.fieldOrder) || isSeparateFieldOrder(d.fieldOrder);
    if (!separate && !needsFieldRoad(s, d)) return {ConversionRoad::kDirect, 0};
    int32_t shift = 0;
    if (isTopFirst(s.fieldOrder) && isBottomFirst(d.fieldOrder)) shift = 1;
    if (isBottomFirst(s.fieldOrder) && isTopFirst(d.fieldOrder)) shift = -1;
    return {separate ? ConversionRoad::kSeparateFields : ConversionRoad::kInterleavedFields, shift};
}

int32_t convertFrames(FrameDesc* s, FrameDesc* d, int32_t quality) {
    const ConverterFn fn =
        converterFor(qualityClass(quality), formatIndexOf(*s), formatIndexOf(*d));
    if (fn == nullptr || fn == &notImplementedConverter) return E_NOTIMPL;
    // Every plane a converter touches is plane 0 or derived from it.
    if (s->plane0 == nullptr || d->plane0 == nullptr) return E_POINTER;
    // Lines without a pixel (a completed pitch is 0 only for such a width)
    // are answered at once instead of being walked, up to 2^31 of them.
    if (s->width <= 0 || d->width <= 0 || s->pitch == 0 || d->pitch == 0) return E_NOTIMPL;
    const ConversionRoute route = routeConversion(*s, *d);
    switch (route.road) {
    case ConversionRoad::kSeparateFields: return convertSeparateFields(fn, s, d, route.shift);
    case ConversionRoad::kInterleavedFields: return convertInterleavedFields(fn, s, d, route.shift);
    case ConversionRoad::kDirect: break;
    }
    return fn(s, d);
}

int32_t convertViewFrames(FrameDesc* s, FrameDesc* d, int32_t quality) {
    struct Depth {
        Depth() { ++gViewFrameDepth; }
        ~Depth() { --gViewFrameDepth; }
    } depth;
    return convertFrames(s, d, quality);
}

bool widthReachesCaller() { return gViewFrameDepth == 0; }

}  // namespace tlx
