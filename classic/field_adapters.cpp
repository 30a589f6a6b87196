// Not split into fields yet: the field road answers what the table's
// default answers.
#include "classic/field_adapters.h"

namespace tlx {

int32_t convertInterleavedFields(ConverterFn, FrameDesc* source, FrameDesc* destination, int32_t) {
    return notImplementedConverter(source, destination);
}

int32_t convertSeparateFields(ConverterFn, FrameDesc* source, FrameDesc* destination, int32_t) {
    return notImplementedConverter(source, destination);
}

}  // namespace tlx
