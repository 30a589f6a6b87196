/*
 * tlxconv picture objects: building pictures, and adding and removing their
 * extra planes.
 * Include tlxconv_picture.h, not this file.
 */
#ifndef TLXCONV_PICTURE_CONSTRUCTION_H
#define TLXCONV_PICTURE_CONSTRUCTION_H

#ifndef TLXCONV_PICTURE_H
#error "include tlxconv_picture.h"
#endif

#include <new>

/* ---- Picture construction ---- */

inline int32_t Picture::createFrom(const tlx::PictureSources& sources, const PictureFormat* tmpl,
                                   uint32_t addressAlignment, uint32_t pitchAlignment) {
    // A null template and a failed allocation both leave this null and share the -1 exit below. By
    // then the old format has been released, so a failed call leaves the picture empty rather than
    // unchanged.
    PictureFormat* built = tmpl != nullptr ? new (std::nothrow) PictureFormat() : nullptr;
    if (built != nullptr)
        built->copyHeaderFrom(*tmpl);  // before release: tmpl may be this picture's own
    release();
    if (built == nullptr) return -1;
    built->reservedFloat = 0.0f;

    tlx::PictureLayout layout;
    // The planner may round the copied width and height up to the chroma grid: a 5x5 planar 4:2:0
    // header becomes 6x6. A header that matches no known layout still succeeds, with zero buffers
    // and planes, so the picture then holds only a header.
    bool ok = tlx::planPictureLayout(*built, layout);
    PixelBufferRef buffers[3];
    for (uint32_t k = 0; ok && k < layout.bufferCount; ++k)
        ok = tlx::makeSourcedBuffer(sources, k, layout.rowBytes[k], layout.rows[k],
                                    addressAlignment, pitchAlignment, &buffers[k]);
    // Indexed by PlaneLevels: full range, luma, chroma. As 8-bit codes these are 0 to 255, 16 to
    // 235 and 16 to 240, each divided by 255.
    const float kLow[3] = {0.0f, 16.0f / 255.0f, 16.0f / 255.0f};
    const float kHigh[3] = {1.0f, 235.0f / 255.0f, 240.0f / 255.0f};
    for (uint32_t i = 0; ok && i < layout.planeCount; ++i) {
        PlaneDesc record;
        const tlx::PlanePlan& p = layout.planes[i];
        // The component order gives no plane order here, so each record is appended just as
        // PlaneDesc constructs it, with no buffer assigned.
        if (layout.defaultRecords) {
        } else if (p.extra) {
            record.initExtraPlane(0.0f, buffers[p.bufferIndex], p.width, p.height,
                                  built->fieldOrder, built->layoutVariant, layout.bitsPerSample);
        } else {
            // Several planes can name the same buffer. In packed layouts the colour components all
            // use buffer 0, while planar 4:2:0 uses 0, 1 and 2.
            record.initComponent(0.0f, buffers[p.bufferIndex], p.width, p.height, built->fieldOrder,
                                 built->layoutVariant, layout.bitsPerSample, p.subsampling, 1,
                                 kLow[p.levels], kHigh[p.levels], 0.0f, 1.0f);
        }
        ok = built->planes.append(record);
    }
    // The format member is still null from release(), so deleting the partial format leaves
    // nothing dangling.
    if (!ok) {
        delete built;
        return -1;
    }
    // From here the picture owns the format, and release() deletes it.
    format = built;
    return 0;
}

inline int32_t Picture::create(uint8_t* const* planes, const int32_t* pitches, void* context,
                               PixelAllocFn allocFn, PixelFreeFn freeFn, const PictureFormat* tmpl,
                               uint32_t addressAlignment, uint32_t pitchAlignment) {
    // The array lengths are unknown here, so a non-null array must have an entry for every buffer
    // the layout needs, up to three.
    tlx::PictureSources s = {planes,  tlx::kUnbounded, pitches, tlx::kUnbounded,
                             context, allocFn,         freeFn};
    return createFrom(s, tmpl, addressAlignment, pitchAlignment);
}

inline Picture::Picture(const PictureFormat* tmpl, uint32_t addressAlignment) : format(nullptr) {
    // The result is dropped; after a failure the only sign is that format stays null.
    createFrom(tlx::noSources(), tmpl, addressAlignment,
               tlx::pictureConstructorCpuClass() >= 4 ? 64u : 32u);
}

inline Picture::Picture(const PictureFormat* tmpl, uint32_t addressAlignment,
                        uint32_t pitchAlignment)
    : format(nullptr) {
    createFrom(tlx::noSources(), tmpl, addressAlignment, pitchAlignment);
}

inline Picture::Picture(uint8_t* data, int32_t pitch, const PictureFormat* tmpl,
                        uint32_t addressAlignment, uint32_t pitchAlignment)
    : format(nullptr) {
    if (data == nullptr || pitch == 0) return;
    uint8_t* const planes[1] = {data};
    const int32_t pitches[1] = {pitch};
    // Both counts are 1, so a template that needs a second buffer, such as planar 4:2:0, fails and
    // leaves format null.
    createFrom(tlx::PictureSources{planes, 1, pitches, 1, nullptr, nullptr, nullptr}, tmpl,
               addressAlignment, pitchAlignment);
}

inline Picture::Picture(uint8_t* const* planes, const int32_t* pitches, const PictureFormat* tmpl,
                        uint32_t addressAlignment, uint32_t pitchAlignment)
    : format(nullptr) {
    if (planes == nullptr || pitches == nullptr) return;
    create(planes, pitches, nullptr, nullptr, nullptr, tmpl, addressAlignment, pitchAlignment);
}

inline Picture::Picture(void* context, PixelAllocFn allocFn, PixelFreeFn freeFn,
                        const PictureFormat* tmpl, uint32_t addressAlignment,
                        uint32_t pitchAlignment)
    : format(nullptr) {
    // An incomplete allocator has to stop here, because makeSourcedBuffer would otherwise fall
    // back to the picture's own memory.
    if (context == nullptr || allocFn == nullptr || freeFn == nullptr) return;
    create(nullptr, nullptr, context, allocFn, freeFn, tmpl, addressAlignment, pitchAlignment);
}

inline Picture::Picture(void* context, PixelAllocFn allocFn, PixelFreeFn freeFn,
                        const int32_t* pitches, const PictureFormat* tmpl,
                        uint32_t addressAlignment, uint32_t pitchAlignment)
    : format(nullptr) {
    if (context == nullptr || allocFn == nullptr || freeFn == nullptr) return;
    // Null pitches are accepted: row bytes then come from the planned layout.
    create(nullptr, pitches, context, allocFn, freeFn, tmpl, addressAlignment, pitchAlignment);
}

inline Picture::Picture(void* context, PixelAllocFn allocFn, PixelFreeFn freeFn, int32_t pitch,
                        const PictureFormat* tmpl, uint32_t addressAlignment,
                        uint32_t pitchAlignment)
    : format(nullptr) {
    if (context == nullptr || allocFn == nullptr || freeFn == nullptr) return;
    const int32_t pitches[1] = {pitch};
    // The pitch covers buffer 0 only; later buffers use their computed row bytes. For planar 4:2:0
    // at width 640, each chroma buffer gets 320.
    createFrom(tlx::PictureSources{nullptr, 0, pitches, 1, context, allocFn, freeFn}, tmpl,
               addressAlignment, pitchAlignment);
}

inline void Picture::release() {
    delete format;
    format = nullptr;
}

inline int32_t Picture::addPlaneFrom(const tlx::PictureSources& sources, const PlaneDesc& tmpl,
                                     uint32_t addressAlignment, uint32_t pitchAlignment) {
    // A wrong plane kind gives -1; every other failure in this function gives -2.
    if (tmpl.kind != kPlaneExtra) return -1;
    if (format == nullptr || tmpl.width < 0 || tmpl.bitsPerSample < 0) return -2;
    uint64_t w = uint64_t(tmpl.width), bits = uint64_t(tmpl.bitsPerSample);
    // Samples that are not whole bytes are rounded up to whole bytes each, not packed tight: 100
    // samples of 10 bits take 2 * 100 = 200 bytes. Both factors are below 2^31, so the 64-bit
    // product cannot overflow. When the caller supplies the block, its pitch is used instead.
    uint64_t rowBytes = bits % 8 == 0 ? w * bits / 8 : (bits + 7) / 8 * w;
    PixelBufferRef buffer;
    if (!tlx::makeSourcedBuffer(sources, 0, rowBytes, tmpl.height, addressAlignment, pitchAlignment,
                                &buffer))
        return -2;
    // Read before the append, the count equals the position the new plane will take.
    uint32_t index = format->planes.count();
    PlaneDesc added(tmpl);
    // All other fields come from the template; only its buffer is replaced, so the new plane does
    // not share the template's pixels.
    added.buffer = buffer;
    if (!format->planes.append(added)) return -2;
    // Only 4:2:2 has a separate sampling value for an added extra plane; other samplings stay as
    // they are.
    if (format->sampling == kSampling422) format->sampling = kSampling422Extra;
    return int32_t(index);
}

inline int32_t Picture::addPlane(const PlaneDesc& tmpl, uint32_t addressAlignment,
                                 uint32_t pitchAlignment) {
    return addPlaneFrom(tlx::noSources(), tmpl, addressAlignment, pitchAlignment);
}

inline int32_t Picture::addPlane(const PlaneDesc& tmpl, uint32_t addressAlignment) {
    return addPlaneFrom(tlx::noSources(), tmpl, addressAlignment,
                        tlx::pictureConstructorCpuClass() >= 4 ? 128u : 32u);
}

inline int32_t Picture::addPlane(uint8_t* block, int32_t pitch, const PlaneDesc& tmpl,
                                 uint32_t addressAlignment, uint32_t pitchAlignment) {
    // The array itself is never null, so a null block is refused with -2 instead of causing memory
    // to be allocated.
    uint8_t* const planes[1] = {block};
    const int32_t pitches[1] = {pitch};
    return addPlaneFrom(tlx::PictureSources{planes, 1, pitches, 1, nullptr, nullptr, nullptr}, tmpl,
                        addressAlignment, pitchAlignment);
}

inline int32_t Picture::addPlane(void* context, PixelAllocFn allocFn, PixelFreeFn freeFn,
                                 const PlaneDesc& tmpl, uint32_t addressAlignment,
                                 uint32_t pitchAlignment) {
    tlx::PictureSources s = {nullptr, 0, nullptr, 0, context, allocFn, freeFn};
    // The kind is tested here too so that a wrong kind still reaches addPlaneFrom and gets -1,
    // even when the allocator is incomplete.
    if (tmpl.kind == kPlaneExtra && !s.hasAllocator()) return -2;
    return addPlaneFrom(s, tmpl, addressAlignment, pitchAlignment);
}

inline int32_t Picture::removePlane(uint32_t index) {
    const PlaneDesc* p = plane(index);
    // A missing plane or a colour component is left alone and still reports 0, so the result does
    // not tell whether anything was removed.
    if (p == nullptr || p->kind != kPlaneExtra) return 0;
    format->planes.erase(index);
    if (format->sampling == kSampling422Extra) format->sampling = kSampling422;
    return 0;
}

#endif /* TLXCONV_PICTURE_CONSTRUCTION_H */
