#include "classic/converter_table.h"

#include <mutex>
#include <new>

#include "classic/engine_bridge.h"
#include "platform/exit_routines.h"

namespace tlx {
namespace {

struct Cell {
    int32_t source;
    int32_t destination;
    ConverterFn fn;
};

// Quality class 0. Row 1 is never produced by formatIndexOf but is filled all
// the same; its twin converters behave as row 0's.
constexpr Cell kQuality0Cells[] = {
    {kFmtPlanar420, kFmtPlanar420, copyPlanar420},
    {kFmtPlanar420, kFmtPlanar411, convPlanar420ToPlanar411},
    {kFmtPlanar420, kFmtPlanar422, convPlanar420ToPlanar422},
    {kFmtPlanar420, kFmtYuy2, convPlanar420ToYuy2},
    {kFmtPlanar420, kFmtBgra32, convPlanar420ToBgra},
    {kFmtPlanar420, kFmtUyvy, convPlanar420ToUyvy},
    {kFmtPlanar420, kFmtBgr24, convPlanar420ToBgr24},
    {kFmtPlanar420, kFmtRgb565, convPlanar420ToRgb565},
    {kFmtPlanar420, kFmtBlock422, convPlanar420ToBlock422},
    {kFmtPlanar420, kFmtPlanar422Alpha, convToPlanar422Alpha},
    {kFmtPlanar420, kFmtYuva, convPlanar420ToYuva},

    {kFmtPlanar420Twin, kFmtPlanar411, convPlanar420ToPlanar411},
    {kFmtPlanar420Twin, kFmtPlanar422, convPlanar420ToPlanar422},
    {kFmtPlanar420Twin, kFmtYuy2, convPlanar420TwinToYuy2},
    {kFmtPlanar420Twin, kFmtBgra32, convPlanar420TwinToBgra},
    {kFmtPlanar420Twin, kFmtUyvy, convPlanar420ToUyvy},
    {kFmtPlanar420Twin, kFmtBgr24, convPlanar420TwinToBgr24},
    {kFmtPlanar420Twin, kFmtRgb565, convPlanar420ToRgb565},
    {kFmtPlanar420Twin, kFmtBlock422, convPlanar420ToBlock422},
    {kFmtPlanar420Twin, kFmtPlanar422Alpha, convToPlanar422Alpha},
    {kFmtPlanar420Twin, kFmtYuva, convPlanar420ToYuva},

    {kFmtPlanar411, kFmtPlanar420, convPlanar411ToPlanar420},
    {kFmtPlanar411, kFmtPlanar422, convPlanar411ToPlanar422},
    {kFmtPlanar411, kFmtYuy2, convPlanar411ToYuy2},
    {kFmtPlanar411, kFmtBgra32, convPlanar411ToBgra},
    {kFmtPlanar411, kFmtUyvy, convPlanar411ToUyvy},
    {kFmtPlanar411, kFmtBgr24, convPlanar411ToBgr24},
    {kFmtPlanar411, kFmtRgb565, convPlanar411ToRgb565},
    {kFmtPlanar411, kFmtBlock422, convPlanar411ToBlock422},
    {kFmtPlanar411, kFmtPlanar422Alpha, convToPlanar422Alpha},
    {kFmtPlanar411, kFmtYuva, convPlanar411ToYuva},

    {kFmtPlanar422, kFmtPlanar420, convPlanar422ToPlanar420},
    {kFmtPlanar422, kFmtPlanar411, convPlanar422ToPlanar411},
    {kFmtPlanar422, kFmtPlanar422, copyPlanar422},
    {kFmtPlanar422, kFmtYuy2, convPlanar422ToYuy2},
    {kFmtPlanar422, kFmtBgra32, convPlanar422ToBgra},
    {kFmtPlanar422, kFmtUyvy, convPlanar422ToUyvy},
    {kFmtPlanar422, kFmtBgr24, convPlanar422ToBgr24},
    {kFmtPlanar422, kFmtBlock422, convPlanar422ToBlock422},
    {kFmtPlanar422, kFmtPlanar422Alpha, convToPlanar422Alpha},
    {kFmtPlanar422, kFmtUyvyAlpha, convToUyvyAlpha},
    {kFmtPlanar422, kFmtYuva, convPlanar422ToYuva},

    {kFmtYuv420Layout1, kFmtBgra32, convPlanar420ToBgra},

    {kFmtYuy2, kFmtPlanar420, convPackedToPlanarViaEngine},
    {kFmtYuy2, kFmtPlanar422, convPackedToPlanarViaEngine},
    {kFmtYuy2, kFmtYuy2, convYuy2ToYuy2},
    {kFmtYuy2, kFmtBgra32, yuvToRgbViaEngine},
    {kFmtYuy2, kFmtBgr24, yuvToRgbViaEngine},
    {kFmtYuy2, kFmtUyvy, swapYuy2Uyvy},
    {kFmtYuy2, kFmtYuva, convYuy2ToYuva},

    {kFmtBgra32, kFmtPlanar420, convBgraToPlanar420},
    {kFmtBgra32, kFmtPlanar420Twin, convBgraToPlanar420},
    {kFmtBgra32, kFmtPlanar411, convBgraToPlanar411},
    {kFmtBgra32, kFmtPlanar422, convBgraToPlanar422},
    {kFmtBgra32, kFmtYuy2, convBgraToYuy2},
    {kFmtBgra32, kFmtBgra32, convBgraToBgra},
    {kFmtBgra32, kFmtUyvy, rgbToYuvViaEngine},
    {kFmtBgra32, kFmtBlock422, rgbToYuvViaEngine},
    {kFmtBgra32, kFmtBgr24, convBgraToBgr24},
    {kFmtBgra32, kFmtPlanar422Alpha, convBgraToPlanar422Alpha},
    {kFmtBgra32, kFmtUyvyAlpha, convBgraToUyvyAlpha},

    {kFmtUyvy, kFmtPlanar420, convPackedToPlanarViaEngine},
    {kFmtUyvy, kFmtPlanar422, convPackedToPlanarViaEngine},
    {kFmtUyvy, kFmtUyvy, convPackedToPlanarViaEngine},
    {kFmtUyvy, kFmtYuy2, swapYuy2Uyvy},
    {kFmtUyvy, kFmtBgra32, yuvToRgbViaEngine},
    {kFmtUyvy, kFmtBgr24, yuvToRgbViaEngine},
    {kFmtUyvy, kFmtUyvyAlpha, convToUyvyAlpha},
    {kFmtUyvy, kFmtYuva, convUyvyToYuva},

    {kFmtBgr24, kFmtPlanar420, convBgr24ToPlanar420},
    {kFmtBgr24, kFmtPlanar420Twin, convBgr24ToPlanar420},
    {kFmtBgr24, kFmtPlanar411, convBgr24ToPlanar411},
    {kFmtBgr24, kFmtYuy2, rgbToYuvViaEngine},
    {kFmtBgr24, kFmtUyvy, rgbToYuvViaEngine},
    {kFmtBgr24, kFmtBgra32, convBgr24ToBgra},
    {kFmtBgr24, kFmtBgr24, convBgr24ToBgr24},
    {kFmtBgr24, kFmtPlanar422Alpha, convToPlanar422Alpha},
    {kFmtBgr24, kFmtUyvyAlpha, convToUyvyAlpha},

    {kFmtPlanar422Alpha, kFmtPlanar422, convPlanar422AlphaToPlanar422},
    {kFmtPlanar422Alpha, kFmtBgra32, convPlanar422AlphaToBgra},
    {kFmtPlanar422Alpha, kFmtUyvy, convPlanar422AlphaToUyvy},
    {kFmtPlanar422Alpha, kFmtUyvyAlpha, convPlanar422AlphaToUyvyAlpha},

    {kFmtUyvyAlpha, kFmtPlanar422, dropAlphaPlane},
    {kFmtUyvyAlpha, kFmtUyvy, dropAlphaPlane},
    {kFmtUyvyAlpha, kFmtBgr24, dropAlphaPlane},
    {kFmtUyvyAlpha, kFmtBgra32, convUyvyAlphaToBgra},
    {kFmtUyvyAlpha, kFmtPlanar422Alpha, convUyvyAlphaToPlanar422Alpha},

    {kFmtYuva, kFmtPlanar420, convYuv444ToPlanar420},
    {kFmtYuva, kFmtPlanar422, convYuv444ToPlanar422},
    {kFmtYuva, kFmtYuy2, convYuv444ToYuy2},
    {kFmtYuva, kFmtUyvy, convYuv444ToUyvy},
};

// Quality class 2 over a copy of class 1. The Yuy2/Uyvy forms forward to
// their class-0 converters; the 4:1:1 Yuva cell is stored again unchanged.
constexpr Cell kQuality2Cells[] = {
    {kFmtPlanar420, kFmtYuva, convPlanar420ToYuvaHq},
    {kFmtPlanar420Twin, kFmtYuva, convPlanar420ToYuvaHq},
    {kFmtPlanar420, kFmtBgra32, convPlanar420ToBgraHq},
    {kFmtPlanar420Twin, kFmtBgra32, convPlanar420ToBgraHq},
    {kFmtPlanar411, kFmtYuy2, convPlanar411ToYuy2Hq},
    {kFmtPlanar411, kFmtUyvy, convPlanar411ToUyvyHq},
    {kFmtPlanar420, kFmtYuy2, convPlanar420ToYuy2Hq},
    {kFmtPlanar420Twin, kFmtYuy2, convPlanar420ToYuy2Hq},
    {kFmtPlanar420, kFmtUyvy, convPlanar420ToUyvyHq},
    {kFmtPlanar420Twin, kFmtUyvy, convPlanar420ToUyvyHq},
    {kFmtPlanar411, kFmtYuva, convPlanar411ToYuva},
};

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
std::mutex* g_lock = nullptr;

void freeConverterTableLock() {
    if (g_lock == nullptr) return;
    g_lock->~mutex();
    g_lock = nullptr;
}

}  // namespace

int32_t notImplementedConverter(FrameDesc*, FrameDesc*) { return E_NOTIMPL; }

int32_t qualityClass(int32_t quality) {
    if (quality > 7500) return 2;
    if (quality >= 5000) return 1;
    return 0;
}

void clearConverterPlane(ConverterPlane& plane) {
    for (auto& row : plane)
        for (ConverterFn& cell : row) cell = notImplementedConverter;
}

void copyConverterPlane(ConverterPlane& destination, const ConverterPlane& source) {
    for (int32_t s = 0; s < kFormatIndexCount; ++s)
        for (int32_t d = 0; d < kFormatIndexCount; ++d) destination[s][d] = source[s][d];
}

void fillQuality0Table(ConverterPlane& plane) {
    clearConverterPlane(plane);
    storeCells(plane, kQuality0Cells);
}

void deriveQuality2Table(ConverterPlane& destination, const ConverterPlane& source) {
    copyConverterPlane(destination, source);
    storeCells(destination, kQuality2Cells);
}

void buildConverterTable(ConverterTable& table) {
    fillQuality0Table(table.classes[0]);
    copyConverterPlane(table.classes[1], table.classes[0]);
    deriveQuality2Table(table.classes[2], table.classes[1]);
}

void initConverterTableStatics() {
    if (g_lock == nullptr) g_lock = new (g_lockStorage) std::mutex();
    buildConverterTable(g_table);
    platform::registerExitRoutine(&freeConverterTableLock);
}

ConverterFn converterFor(int32_t cls, int32_t sourceIndex, int32_t destinationIndex) {
    return g_table.classes[cls][sourceIndex][destinationIndex];
}

ConverterFn replaceConverterForTests(int32_t cls, int32_t sourceIndex, int32_t destinationIndex, ConverterFn fn) {
    ConverterFn old = g_table.classes[cls][sourceIndex][destinationIndex];
    g_table.classes[cls][sourceIndex][destinationIndex] = fn;
    return old;
}

}  // namespace tlx
