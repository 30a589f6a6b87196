// The process-wide table of classic converters, indexed by quality class,
// source FormatIndex and destination FormatIndex. Built once while the
// library loads and read without a lock afterwards.
#pragma once

#include <cstdint>

#include "classic/converters.h"
#include "frame/frame.h"

namespace tlx {

inline constexpr int32_t kQualityClassCount = 3;

// One quality class: [source FormatIndex][destination FormatIndex].
using ConverterPlane = ConverterFn[kFormatIndexCount][kFormatIndexCount];

struct ConverterTable {
    ConverterPlane classes[kQualityClassCount];
};

// Quality 0..10000: above 7500 gives 2, 5000 to 7500 gives 1, else 0.
int32_t qualityClass(int32_t quality);

// Every cell notImplementedConverter, then the class-0 cells.
void fillQuality0Table(ConverterPlane& plane);
// A copy of `source` with the quality-2 replacements.
void deriveQuality2Table(ConverterPlane& destination, const ConverterPlane& source);
// Class 0, class 1 as a copy of it, class 2 derived from class 1.
void buildConverterTable(ConverterTable& table);
void clearConverterPlane(ConverterPlane& plane);
void copyConverterPlane(ConverterPlane& destination, const ConverterPlane& source);

// Load-time set-up: creates the table lock, builds the table and registers
// the lock's release at unload.
void initConverterTableStatics();

// The cell for a class and two FormatIndex values (all in range).
ConverterFn converterFor(int32_t qualityClass, int32_t sourceIndex, int32_t destinationIndex);

// Test seam, never exported: stores fn in a cell and returns what it held.
ConverterFn replaceConverterForTests(int32_t qualityClass, int32_t sourceIndex,
                                     int32_t destinationIndex, ConverterFn fn);

}  // namespace tlx
