/*
 * Copies rows of bytes between two planes, each with its own pitch, as one block or line by line.
 */
#include "classic/frame_lines.h"

#include <cstring>

namespace tlx {

void copyLines(const uint8_t* source, int32_t sourcePitch, uint8_t* destination,
               int32_t destinationPitch, int64_t rowBytes, int32_t lines) {
    if (rowBytes < 1 || lines < 1) return;
    // rowBytes is positive here, so a negative pitch never matches and bottom-up planes take the
    // loop below.
    if (rowBytes == sourcePitch && rowBytes == destinationPitch) {
        std::memmove(destination, source,
                     static_cast<size_t>(rowBytes) * static_cast<size_t>(lines));
        return;
    }
    for (int32_t y = 0; y < lines; ++y) {
        std::memmove(lineAt(destination, destinationPitch, y), lineAt(source, sourcePitch, y),
                     static_cast<size_t>(rowBytes));
    }
}

}  // namespace tlx
