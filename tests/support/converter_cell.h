// A converter-table cell replaced for the lifetime of the object.
#pragma once

#include <cstdint>

#include "classic/converter_table.h"

namespace tlx::testing {

// Swaps a function into one converter-table cell on construction and writes the replaced one back
// on destruction. Overrides of the same cell must end in reverse order, or a function that was
// already replaced stays in the table.
class CellOverride {
public:
    CellOverride(int32_t cls, int32_t source, int32_t destination, ConverterFn fn)
        : cls_(cls),
          source_(source),
          destination_(destination),
          old_(replaceConverterForTests(cls, source, destination, fn)) {}
    ~CellOverride() { replaceConverterForTests(cls_, source_, destination_, old_); }
    CellOverride(const CellOverride&) = delete;
    CellOverride& operator=(const CellOverride&) = delete;

private:
    int32_t cls_, source_, destination_;
    ConverterFn old_;
};

}  // namespace tlx::testing
