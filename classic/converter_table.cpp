/*
 * Finds the function that converts one pixel format into another, from a quality class, a source
 * index and a destination index. The table has one plane per class: the first is filled with a
 * not-implemented function and then with the listed converters, the second is a copy of it, and
 * the third is a copy with some cells replaced. The load-time set-up has to finish before the
 * first conversion, since until then every lookup gives null. Lookups take no lock, so the table
 * must not be rebuilt or changed while conversions run.
 */
#include "classic/converter_table.h"

#include <mutex>
#include <new>

#include "classic/engine_bridge.h"
#include "platform/exit_routines.h"

namespace tlx {
namespace {

// One assignment into a plane, with the source index choosing the row and the destination index
// the column. Swapping the two would register the converter for the opposite direction.
struct Cell {
    int32_t source;
    int32_t destination;
    ConverterFn fn;
};

// Quality class 0. Row 1 is never produced by formatIndexOf but is filled all
// the same; its twin converters behave as row 0's.
constexpr Cell kQuality0Cells[] = {
    {kIndexPlanar420, kIndexPlanar420, copyPlanar420},
    {kIndexPlanar420, kIndexPlanar411, convPlanar420ToPlanar411},
    {kIndexPlanar420, kIndexPlanar422, convPlanar420ToPlanar422},
    {kIndexPlanar420, kIndexYuy2, convPlanar420ToYuy2},
    {kIndexPlanar420, kIndexBgra32, convPlanar420ToBgra},
    {kIndexPlanar420, kIndexUyvy, convPlanar420ToUyvy},
    {kIndexPlanar420, kIndexBgr24, convPlanar420ToBgr24},
    {kIndexPlanar420, kIndexRgb565, convPlanar420ToRgb565},
    {kIndexPlanar420, kIndexBlock422, convPlanar420ToBlock422},
    {kIndexPlanar420, kIndexPlanar422Alpha, convToPlanar422Alpha},
    {kIndexPlanar420, kIndexYuva, convPlanar420ToYuva},

    {kIndexPlanar420Twin, kIndexPlanar411, convPlanar420ToPlanar411},
    {kIndexPlanar420Twin, kIndexPlanar422, convPlanar420ToPlanar422},
    {kIndexPlanar420Twin, kIndexYuy2, convPlanar420TwinToYuy2},
    {kIndexPlanar420Twin, kIndexBgra32, convPlanar420TwinToBgra},
    {kIndexPlanar420Twin, kIndexUyvy, convPlanar420ToUyvy},
    {kIndexPlanar420Twin, kIndexBgr24, convPlanar420TwinToBgr24},
    {kIndexPlanar420Twin, kIndexRgb565, convPlanar420ToRgb565},
    {kIndexPlanar420Twin, kIndexBlock422, convPlanar420ToBlock422},
    {kIndexPlanar420Twin, kIndexPlanar422Alpha, convToPlanar422Alpha},
    {kIndexPlanar420Twin, kIndexYuva, convPlanar420ToYuva},

    {kIndexPlanar411, kIndexPlanar420, convPlanar411ToPlanar420},
    {kIndexPlanar411, kIndexPlanar422, convPlanar411ToPlanar422},
    {kIndexPlanar411, kIndexYuy2, convPlanar411ToYuy2},
    {kIndexPlanar411, kIndexBgra32, convPlanar411ToBgra},
    {kIndexPlanar411, kIndexUyvy, convPlanar411ToUyvy},
    {kIndexPlanar411, kIndexBgr24, convPlanar411ToBgr24},
    {kIndexPlanar411, kIndexRgb565, convPlanar411ToRgb565},
    {kIndexPlanar411, kIndexBlock422, convPlanar411ToBlock422},
    {kIndexPlanar411, kIndexPlanar422Alpha, convToPlanar422Alpha},
    {kIndexPlanar411, kIndexYuva, convPlanar411ToYuva},

    {kIndexPlanar422, kIndexPlanar420, convPlanar422ToPlanar420},
    {kIndexPlanar422, kIndexPlanar411, convPlanar422ToPlanar411},
    {kIndexPlanar422, kIndexPlanar422, copyPlanar422},
    {kIndexPlanar422, kIndexYuy2, convPlanar422ToYuy2},
    {kIndexPlanar422, kIndexBgra32, convPlanar422ToBgra},
    {kIndexPlanar422, kIndexUyvy, convPlanar422ToUyvy},
    {kIndexPlanar422, kIndexBgr24, convPlanar422ToBgr24},
    {kIndexPlanar422, kIndexBlock422, convPlanar422ToBlock422},
    {kIndexPlanar422, kIndexPlanar422Alpha, convToPlanar422Alpha},
    {kIndexPlanar422, kIndexUyvyAlpha, convToUyvyAlpha},
    {kIndexPlanar422, kIndexYuva, convPlanar422ToYuva},

    {kIndexYuv420Layout1, kIndexBgra32, convPlanar420ToBgra},

    {kIndexYuy2, kIndexPlanar420, convPackedToPlanarViaEngine},
    {kIndexYuy2, kIndexPlanar422, convPackedToPlanarViaEngine},
    {kIndexYuy2, kIndexYuy2, convYuy2ToYuy2},
    {kIndexYuy2, kIndexBgra32, yuvToRgbViaEngine},
    {kIndexYuy2, kIndexBgr24, yuvToRgbViaEngine},
    {kIndexYuy2, kIndexUyvy, swapYuy2Uyvy},
    {kIndexYuy2, kIndexYuva, convYuy2ToYuva},

    {kIndexBgra32, kIndexPlanar420, convBgraToPlanar420},
    {kIndexBgra32, kIndexPlanar420Twin, convBgraToPlanar420},
    {kIndexBgra32, kIndexPlanar411, convBgraToPlanar411},
    {kIndexBgra32, kIndexPlanar422, convBgraToPlanar422},
    {kIndexBgra32, kIndexYuy2, convBgraToYuy2},
    {kIndexBgra32, kIndexBgra32, convBgraToBgra},
    {kIndexBgra32, kIndexUyvy, rgbToYuvViaEngine},
    {kIndexBgra32, kIndexBlock422, rgbToYuvViaEngine},
    {kIndexBgra32, kIndexBgr24, convBgraToBgr24},
    {kIndexBgra32, kIndexPlanar422Alpha, convBgraToPlanar422Alpha},
    {kIndexBgra32, kIndexUyvyAlpha, convBgraToUyvyAlpha},

    {kIndexUyvy, kIndexPlanar420, convPackedToPlanarViaEngine},
    {kIndexUyvy, kIndexPlanar422, convPackedToPlanarViaEngine},
    {kIndexUyvy, kIndexUyvy, convPackedToPlanarViaEngine},
    {kIndexUyvy, kIndexYuy2, swapYuy2Uyvy},
    {kIndexUyvy, kIndexBgra32, yuvToRgbViaEngine},
    {kIndexUyvy, kIndexBgr24, yuvToRgbViaEngine},
    {kIndexUyvy, kIndexUyvyAlpha, convToUyvyAlpha},
    {kIndexUyvy, kIndexYuva, convUyvyToYuva},

    {kIndexBgr24, kIndexPlanar420, convBgr24ToPlanar420},
    {kIndexBgr24, kIndexPlanar420Twin, convBgr24ToPlanar420},
    {kIndexBgr24, kIndexPlanar411, convBgr24ToPlanar411},
    {kIndexBgr24, kIndexYuy2, rgbToYuvViaEngine},
    {kIndexBgr24, kIndexUyvy, rgbToYuvViaEngine},
    {kIndexBgr24, kIndexBgra32, convBgr24ToBgra},
    {kIndexBgr24, kIndexBgr24, convBgr24ToBgr24},
    {kIndexBgr24, kIndexPlanar422Alpha, convToPlanar422Alpha},
    {kIndexBgr24, kIndexUyvyAlpha, convToUyvyAlpha},

    {kIndexPlanar422Alpha, kIndexPlanar422, convPlanar422AlphaToPlanar422},
    {kIndexPlanar422Alpha, kIndexBgra32, convPlanar422AlphaToBgra},
    {kIndexPlanar422Alpha, kIndexUyvy, convPlanar422AlphaToUyvy},
    {kIndexPlanar422Alpha, kIndexUyvyAlpha, convPlanar422AlphaToUyvyAlpha},

    {kIndexUyvyAlpha, kIndexPlanar422, dropAlphaPlane},
    {kIndexUyvyAlpha, kIndexUyvy, dropAlphaPlane},
    {kIndexUyvyAlpha, kIndexBgr24, dropAlphaPlane},
    {kIndexUyvyAlpha, kIndexBgra32, convUyvyAlphaToBgra},
    {kIndexUyvyAlpha, kIndexPlanar422Alpha, convUyvyAlphaToPlanar422Alpha},

    {kIndexYuva, kIndexPlanar420, convYuv444ToPlanar420},
    {kIndexYuva, kIndexPlanar422, convYuv444ToPlanar422},
    {kIndexYuva, kIndexYuy2, convYuv444ToYuy2},
    {kIndexYuva, kIndexUyvy, convYuv444ToUyvy},
};

// Quality class 2 over a copy of class 1. The Yuy2/Uyvy forms forward to
// their class-0 converters; the 4:1:1 Yuva cell is stored again unchanged.
constexpr Cell kQuality2Cells[] = {
    {kIndexPlanar420, kIndexYuva, convPlanar420ToYuvaHq},
    {kIndexPlanar420Twin, kIndexYuva, convPlanar420ToYuvaHq},
    {kIndexPlanar420, kIndexBgra32, convPlanar420ToBgraHq},
    {kIndexPlanar420Twin, kIndexBgra32, convPlanar420ToBgraHq},
    {kIndexPlanar411, kIndexYuy2, convPlanar411ToYuy2Hq},
    {kIndexPlanar411, kIndexUyvy, convPlanar411ToUyvyHq},
    {kIndexPlanar420, kIndexYuy2, convPlanar420ToYuy2Hq},
    {kIndexPlanar420Twin, kIndexYuy2, convPlanar420ToYuy2Hq},
    {kIndexPlanar420, kIndexUyvy, convPlanar420ToUyvyHq},
    {kIndexPlanar420Twin, kIndexUyvy, convPlanar420ToUyvyHq},
    {kIndexPlanar411, kIndexYuva, convPlanar411ToYuva},
};

// Writes only the listed cells and leaves the rest alone, so the plane must have been cleared or
// copied into beforehand. If a pair is listed twice, the later entry wins. The indices are not
// checked against the plane's size.
template <size_t N>
void storeCells(ConverterPlane& plane, const Cell (&cells)[N]) {
    for (const Cell& c : cells) plane[c.source][c.destination] = c.fn;
}

// Zero-initialised, so it is usable (every cell null) before the load-time
// set-up has built it.
ConverterTable g_table;

// The table's lock: created before the table is built and deleted at
// unload, as hosts' loaders expect; nothing ever enters it.
alignas(std::mutex) unsigned char g_lockStorage[sizeof(std::mutex)];
// Null until the set-up has run and again after the exit routine; both use that to tell whether a
// mutex exists in the storage.
std::mutex* g_lock = nullptr;

// The mutex was built by placement new in static storage, so its destructor is called by hand and
// no memory is released. Setting the pointer to null makes a second call do nothing.
void freeConverterTableLock() {
    if (g_lock == nullptr) return;
    g_lock->~mutex();
    g_lock = nullptr;
}

}  // namespace

// Leaves both frames untouched. Its address also serves as a marker: convertFrames compares the
// looked-up function with it and returns the same code before it checks planes or chooses a road.
int32_t notImplementedConverter(FrameDesc*, FrameDesc*) { return E_NOTIMPL; }

// 4999 and anything lower, negatives included, gives 0; 5000 to 7500 gives 1; 7501 and up gives 2.
// The result is therefore always a valid index into the table's three classes.
int32_t qualityClass(int32_t quality) {
    if (quality > 7500) return 2;
    if (quality >= 5000) return 1;
    return 0;
}

// Gives every pair a callable answer, so one that no list names, such as Planar422 to Rgb565,
// reports not implemented instead of holding null.
void clearConverterPlane(ConverterPlane& plane) {
    for (auto& row : plane)
        for (ConverterFn& cell : row) cell = notImplementedConverter;
}

// Copies the function pointers themselves, so a later change to the source plane does not show in
// the destination.
void copyConverterPlane(ConverterPlane& destination, const ConverterPlane& source) {
    for (int32_t s = 0; s < kFormatIndexCount; ++s)
        for (int32_t d = 0; d < kFormatIndexCount; ++d) destination[s][d] = source[s][d];
}

// The clearing has to come first; after storeCells it would wipe the converters just stored.
void fillQuality0Table(ConverterPlane& plane) {
    clearConverterPlane(plane);
    storeCells(plane, kQuality0Cells);
}

// Cells outside the class 2 list keep what the source had. Planar420 to Bgra32 becomes
// convPlanar420ToBgraHq, for example, while Planar420 to Bgr24 stays convPlanar420ToBgr24.
void deriveQuality2Table(ConverterPlane& destination, const ConverterPlane& source) {
    copyConverterPlane(destination, source);
    storeCells(destination, kQuality2Cells);
}

// Each class is derived from the one before, so the order is fixed. Classes 0 and 1 come out
// identical: qualities 1000 and 6000 reach the same converters.
void buildConverterTable(ConverterTable& table) {
    fillQuality0Table(table.classes[0]);
    copyConverterPlane(table.classes[1], table.classes[0]);
    deriveQuality2Table(table.classes[2], table.classes[1]);
}

// A second call keeps the existing mutex but rebuilds the table, which also undoes any converter
// replaced for a test. The exit routine is then registered again, which does no harm because its
// second run finds a null pointer.
void initConverterTableStatics() {
    if (g_lock == nullptr) g_lock = new (g_lockStorage) std::mutex();
    buildConverterTable(g_table);
    platform::registerExitRoutine(&freeConverterTableLock);
}

// Nothing is range-checked here: cls has to be 0 to 2, as qualityClass gives it, and both indices
// must lie below kFormatIndexCount. The caller has to expect null as well as
// notImplementedConverter.
ConverterFn converterFor(int32_t cls, int32_t sourceIndex, int32_t destinationIndex) {
    return g_table.classes[cls][sourceIndex][destinationIndex];
}

// Returns the previous function so that a test can put it back with a second call. Only the named
// class changes: replacing a class 0 cell affects qualities below 5000 and leaves the copies in
// classes 1 and 2 as they were.
ConverterFn replaceConverterForTests(int32_t cls, int32_t sourceIndex, int32_t destinationIndex,
                                     ConverterFn fn) {
    ConverterFn old = g_table.classes[cls][sourceIndex][destinationIndex];
    g_table.classes[cls][sourceIndex][destinationIndex] = fn;
    return old;
}

}  // namespace tlx
