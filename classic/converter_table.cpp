#include "classic/converter_table.h"

namespace tlx {

void initConverterTableStatics() {}

}  // namespace tlx
