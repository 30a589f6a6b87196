// The process-wide table of classic converters, indexed by quality class,
// source FormatIndex and destination FormatIndex.
#pragma once

namespace tlx {

// Load-time set-up: builds the table and registers the lock's release.
void initConverterTableStatics();

}  // namespace tlx
