/*
 * Checks the records beneath a Picture: format constructors, the reference counting of pixel
 * buffers, plane initialisers and the plane list. A PlaneDesc holds a PixelBufferRef, and a
 * PictureFormat holds a PlaneList of such records, so copying or dropping a format moves the
 * reference count of the buffers its planes share. The tests follow that count step by step, and
 * where an AllocatorRecorder supplies the memory they also count the frees. Scopes in braces
 * decide when references end, so moving a declaration across a brace changes the expected numbers.
 */
#include <gtest/gtest.h>

#include "picture/picture.h"
#include "tests/picture/allocator_recorder.h"

namespace {

TEST(PictureFormat, Constructors) {
    PictureFormat def;
    EXPECT_EQ(def.width, 0);
    EXPECT_EQ(def.height, 0);
    EXPECT_EQ(def.aspectRatio, 1.0f);
    EXPECT_EQ(def.layoutVariant, 2);
    EXPECT_EQ(def.planes.count(), 0u);
    // An empty list already has storage for four records, though count() is 0 because no record is
    // in use yet.
    EXPECT_EQ(def.planes.endOfStorage - def.planes.first, 4);

    // The number of arguments selects the constructor. This form has no sample size and leaves it
    // 0; the one with twelve arguments takes it just before the aspect ratio.
    PictureFormat bridge(720, 576, kColourYuv, kSampling420, kOrderPlanarYuv, 1, kFieldsFirstEven,
                         1, 1, 4.0f / 3.0f, 1);
    EXPECT_EQ(bridge.width, 720);
    EXPECT_EQ(bridge.sampling, kSampling420);
    EXPECT_EQ(bridge.componentOrder, kOrderPlanarYuv);
    EXPECT_EQ(bridge.planar, 1);
    EXPECT_EQ(bridge.fieldOrder, kFieldsFirstEven);
    EXPECT_EQ(bridge.layoutVariant, 1);
    EXPECT_EQ(bridge.bottomUp, 1);
    EXPECT_EQ(bridge.aspectRatio, 4.0f / 3.0f);
    EXPECT_EQ(bridge.alphaPremultiplied, 1);
    EXPECT_EQ(bridge.sampleSize, 0);
    EXPECT_EQ(bridge.matrixStandard, 0);
    EXPECT_EQ(bridge.reservedFloat, 0.0f);

    PictureFormat sized(720, 576, kColourYuv, kSampling422, kOrderChromaFirst, 0, 0, 0, 0,
                        kSample10, 1.0f, 0);
    EXPECT_EQ(sized.sampleSize, kSample10);

    // The packed 4:4:4:4 forms: order 1 for YUV only, never premultiplied.
    PictureFormat yuva(64, 32, kColourYuv, kFieldsFirstOdd, 0, 1, 1.5f);
    EXPECT_EQ(yuva.sampling, kSampling4444);
    EXPECT_EQ(yuva.planar, 0);
    EXPECT_EQ(yuva.componentOrder, kOrderChromaFirst);
    EXPECT_EQ(yuva.fieldOrder, kFieldsFirstOdd);
    EXPECT_EQ(yuva.bottomUp, 1);
    EXPECT_EQ(yuva.alphaPremultiplied, 0);
    PictureFormat rgba(64, 32, kColourRgb, 0, 0, 0, kSample16, 1.0f);
    EXPECT_EQ(rgba.componentOrder, kOrderNone);
    EXPECT_EQ(rgba.sampleSize, kSample16);
    EXPECT_EQ(rgba.alphaPremultiplied, 0);
}

// Wrapping a new buffer brings its count to 1, each further reference adds one, and the buffer
// goes back to its allocator when the count reaches 0. The recorder is declared first because the
// buffers release their memory through it, so it has to outlive them.
TEST(PixelBufferRef, CountingRules) {
    AllocatorRecorder recorder;
    auto make = [&recorder] {
        return new PixelBuffer(&recorder, &AllocatorRecorder::allocate, &AllocatorRecorder::release,
                               16u, 1u);
    };
    PixelBuffer* a = make();
    PixelBuffer* b = make();
    {
        PixelBufferRef ra(a);
        EXPECT_EQ(a->refCount, 1);
        PixelBufferRef copy(ra);
        EXPECT_EQ(a->refCount, 2);
        // Assigning the buffer already held must not let the count touch 0 on the way, or the
        // buffer would be freed while still in use.
        copy = ra;  // the same buffer: unchanged
        EXPECT_EQ(a->refCount, 2);
        // The reference moves from one buffer to the other: a falls from 2 to 1, held by ra alone,
        // and b rises to 1.
        copy = b;  // the new reference first, then the old one goes
        EXPECT_EQ(a->refCount, 1);
        EXPECT_EQ(b->refCount, 1);
        PixelBufferRef empty;
        empty.addRef();  // nothing for a null reference
        // Assigning a null reference is how a holder lets go early. It held the last reference to
        // b, so b is freed here and not at the end of the scope.
        copy = empty;
        EXPECT_EQ(recorder.frees.load(), 1);  // b released to 0
        EXPECT_EQ(copy.get(), nullptr);
    }
    // Leaving the scope destroyed ra, the last holder of a, which adds the second free.
    EXPECT_EQ(recorder.frees.load(), 2);
}

// A destroyed format releases its planes' buffers once per plane.
TEST(PictureFormat, PlanesShareAndReleaseTheirBuffer) {
    AllocatorRecorder recorder;
    {
        PictureFormat tmpl = makeTemplate(16, 4, kColourYuv, kSampling422, kOrderChromaFirst, 0);
        Picture picture(&recorder, &AllocatorRecorder::allocate, &AllocatorRecorder::release, &tmpl,
                        1, 1);
        // A packed picture still has one record per component. All three point into a single
        // buffer, so its count is 3 and not 1.
        ASSERT_EQ(picture.planeCount(), 3u);
        PixelBuffer* shared = picture.planeBuffer(0);
        EXPECT_EQ(shared, picture.planeBuffer(1));
        EXPECT_EQ(shared, picture.planeBuffer(2));
        EXPECT_EQ(shared->refCount, 3);
        {
            PictureFormat copy(*picture.getFormat());  // each copied plane takes its own reference
            EXPECT_EQ(copy.planes.count(), 3u);
            EXPECT_EQ(copy.width, 16);
            EXPECT_EQ(shared->refCount, 6);
            PictureFormat assigned;
            // The count goes from 3 to 6 with the copy and to 9 with the assignment, since pixels
            // are shared and only records are duplicated. Self-assignment has to leave it at 9:
            // clearing the target first would lose the planes it is about to read.
            assigned = copy;
            EXPECT_EQ(shared->refCount, 9);
            assigned = assigned;
            EXPECT_EQ(shared->refCount, 9);
        }
        // The two inner formats gave back six references. The picture's own three remain, so
        // nothing may have been freed yet.
        EXPECT_EQ(shared->refCount, 3);
        EXPECT_EQ(recorder.frees.load(), 0);
    }
    // Three releases, one for each plane, end in a single free because only the last one reaches
    // 0.
    EXPECT_EQ(recorder.frees.load(), 1);
}

TEST(PlaneDesc, Initialisers) {
    PlaneDesc plane;
    EXPECT_EQ(plane.reservedFloat, -1.0f);
    EXPECT_EQ(plane.buffer.get(), nullptr);
    EXPECT_EQ(plane.width, 0);
    EXPECT_EQ(plane.usage, 0);

    PixelBufferRef buffer(new PixelBuffer(64u, 1u));
    // The plane takes its own reference next to the local one, hence 2. The last four numbers are
    // the low and high level, then the low and high clip.
    plane.initComponent(0.5f, buffer, 32, 8, 1, 2, 10, kSubHalfH, 7, 0.1f, 0.9f, 0.0f, 1.0f);
    EXPECT_EQ(buffer.get()->refCount, 2);
    EXPECT_EQ(plane.reservedFloat, 0.5f);
    EXPECT_EQ(plane.kind, kPlaneComponent);
    EXPECT_EQ(plane.usage, kUsageComponent);
    EXPECT_EQ(plane.subsampling, kSubHalfH);
    EXPECT_EQ(plane.reservedWord, 7);
    EXPECT_EQ(plane.bitsPerSample, 10);
    EXPECT_EQ(plane.levelHigh, 0.9f);

    PlaneDesc extra;
    // An extra plane needs no subsampling, level or clip arguments: it is stored at full
    // resolution with both ranges at 0 to 1.
    extra.initExtraPlane(0.0f, buffer, 32, 8, 1, 2, 8);
    EXPECT_EQ(buffer.get()->refCount, 3);
    EXPECT_EQ(extra.kind, kPlaneExtra);
    EXPECT_EQ(extra.usage, kUsageExtra);
    EXPECT_EQ(extra.subsampling, kSubFull);
    EXPECT_EQ(extra.reservedWord, 0);
    EXPECT_EQ(extra.levelLow, 0.0f);
    EXPECT_EQ(extra.levelHigh, 1.0f);
    EXPECT_EQ(extra.clipHigh, 1.0f);

    // The buffer-less form keeps whatever buffer the record holds.
    plane.initExtraPlane(0.0f, 16, 4, 0, 0, 8);
    EXPECT_EQ(plane.buffer.get(), buffer.get());
    EXPECT_EQ(plane.kind, kPlaneExtra);
    EXPECT_EQ(plane.width, 16);
}

// Plane lists a host built wrongly count as empty instead of being read past.
TEST(PlaneList, MalformedListsHaveNoPlanes) {
    PlaneDesc records[3];
    auto* raw = reinterpret_cast<uint8_t*>(records);
    struct Case {
        const char* name;
        PlaneDesc* first;
        PlaneDesc* last;
        uint32_t count;
    } cases[] = {
        {"well formed", records, records + 3, 3},
        {"null first", nullptr, records + 3, 0},
        {"null last", records, nullptr, 0},
        {"reversed", records + 2, records, 0},
        {"ragged", records, reinterpret_cast<PlaneDesc*>(raw + sizeof(PlaneDesc) + 4), 0},
    };
    for (const Case& c : cases) {
        PictureFormat format;
        // The list's real storage is set aside while its pointers are bent. It must be back before
        // the format is destroyed, since otherwise the destructor would work on the records array,
        // which belongs to the test.
        PlaneDesc* storage = format.planes.first;
        format.planes.first = c.first;
        format.planes.last = c.last;
        Picture picture;
        picture.format = &format;
        EXPECT_EQ(picture.planeCount(), c.count) << c.name;
        EXPECT_EQ(picture.plane(0) != nullptr, c.count > 0) << c.name;
        EXPECT_EQ(picture.bytesPerSample(0), 0.0) << c.name;  // the records have 0 bits
        // Null even for the well-formed row, whose default records have no buffer.
        EXPECT_EQ(picture.planeData(0), nullptr) << c.name;
        EXPECT_EQ(picture.extraPlaneUsage(), 1) << c.name;
        PictureView view(&picture);
        EXPECT_EQ(view.planeOrigin(0), nullptr) << c.name;
        // The format is a local variable and not the picture's to free, so it is detached before
        // the picture is destroyed. Setting both pointers to the start of the old storage leaves
        // an empty list.
        picture.format = nullptr;
        format.planes.first = format.planes.last = storage;
    }
}

TEST(PlaneList, AppendEraseAndGrowKeepReferences) {
    PixelBufferRef buffer(new PixelBuffer(64u, 1u));
    PlaneList list;
    PlaneDesc plane;
    for (int i = 0; i < 8; ++i) {
        plane.initExtraPlane(0.0f, buffer, i, 1, 0, 0, 8);
        ASSERT_TRUE(list.append(plane));
    }
    EXPECT_EQ(list.count(), 8u);
    EXPECT_EQ(buffer.get()->refCount, 10);  // buffer, plane and eight records
    // The argument refers into the list itself, so the record has to be copied before the old
    // storage is given up. Width 0 at index 8 shows that record 0 arrived intact.
    ASSERT_TRUE(list.append(*list.at(0)));  // one of its own records, while the storage moves
    EXPECT_EQ(list.at(8)->width, 0);
    EXPECT_EQ(buffer.get()->refCount, 11);
    // Later records move down one place: index 3 held width 3 and now holds width 4. The erased
    // record's reference is dropped, taking the count from 11 back to 10.
    list.erase(3);
    EXPECT_EQ(list.count(), 8u);
    EXPECT_EQ(list.at(3)->width, 4);
    EXPECT_EQ(list.at(8), nullptr);
    // An index past the end is ignored.
    list.erase(42);
    EXPECT_EQ(list.count(), 8u);
    EXPECT_EQ(buffer.get()->refCount, 10);
    // The eight records give up their references, leaving those of the local buffer and plane.
    list.clear();
    EXPECT_EQ(buffer.get()->refCount, 2);
}

}  // namespace
