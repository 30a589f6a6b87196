// The boundary of every export: no exception may reach the host, whose
// caller is C code that cannot unwind through it.
#pragma once

#include <cstdint>

#include "tlxconv.h"

namespace tlx {

template <class Body>
int32_t guardedExport(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace tlx
