// Packed 4:2:2 to the 10-bit stream (kernels/scalar/packed422_repack.h; the
// byte swap is in repack422_registry.cpp, the grey form and the matrix
// change in row_copies_registry.cpp and uyvy_uyvy_matrix_registry.cpp) and
// the fixed BT.601 RGB32-to-YUVA kernel (kernels/scalar/bt601.h).
#include "engine/engine_format.h"
#include "kernels/kernel_registry.h"
#include "kernels/scalar/bt601.h"
#include "kernels/scalar/packed422_repack.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// A little-endian stream of 10-bit fields, each 4 x sample, for widths of
// whole groups of 8 pixels; any other width writes nothing.
void refUyvy10(const Images& in, Images& out, const KernelRun& r) {
    if (r.width % 8 != 0) return;
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t field = 0; field < 2 * r.width; ++field) {
            const uint32_t v = 4u * in[0].at(field, y);
            for (int32_t bit = 0; bit < 10; ++bit) {
                const int32_t pos = 10 * field + bit;
                uint8_t& b = out[0].at(pos / 8, y);
                b = uint8_t((b & ~(1u << (pos % 8))) | ((v >> bit) & 1u) << (pos % 8));
            }
        }
}

int32_t floorShift16(int32_t v) { return v >= 0 ? v / 65536 : -((-v + 65535) / 65536); }

// The fixed coefficients in 16 fractional bits, rounded down; alpha kept.
void refFixed601(const Images& in, Images& out, const KernelRun& r) {
    for (int32_t y = 0; y < r.lines; ++y)
        for (int32_t x = 0; x < r.width; ++x) {
            const Px p = bytesOf(in[0].unit(x, y));
            const int32_t b = p[0], g = p[1], rr = p[2];
            const int32_t luma = floorShift16(16832 * rr + 33040 * g + 6416 * b + 16 * 65536);
            const int32_t cb = floorShift16(28784 * b - 19072 * g - 9712 * rr + 128 * 65536);
            const int32_t cr = floorShift16(28784 * rr - 24104 * g - 4680 * b + 128 * 65536);
            out[0].setUnit(x, y,
                           word({uint8_t(cb & 255), uint8_t(luma & 255), uint8_t(cr & 255), p[3]}));
        }
}

Sides packed10(int32_t w, int32_t l) {
    return {{packed422Plane(w, l)}, {PlaneGeometry::bytes((w + 7) / 8 * 20, l)}};
}
// Its status word (whether the width suited it) has a hand test.
const RegisterKernels kUyvyToUyvy10{{"UyvyToUyvy10", packed10, {}},
                                    {scalarTwin(TLX_KERNEL(kernUyvyToUyvy10), refUyvy10)}};
// Takes the pair's format codes: anything but Rgb32 to Yuva32 converts nothing.
const RegisterKernels kRgb32ToYuva32Fixed601{
    {"Rgb32ToYuva32Fixed601", wordSides, {{kFmtRgb32, kFmtYuva32}}},
    {scalarTwin(TLX_KERNEL(kernRgb32ToYuva32Fixed601), refFixed601)}};

}  // namespace
}  // namespace tlx::test
