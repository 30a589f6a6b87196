/*
 * Converts 32-bit pixels through a 4x4 matrix, four per 128-bit register. The entry points first
 * copy the coefficient block, then pick aligned or unaligned loads for the whole picture and hand
 * both to one shared row loop. That loop runs the vector steps along each line and leaves the
 * remaining pixels to the scalar tail.
 */
#include "kernels/simd/packed32_matrix.h"
#include "kernels/simd/packed32_matrix_steps.h"
#include "kernels/simd/simd_frame.h"
#include "kernels/simd/simd_tails.h"
#include "kernels/simd/sse2_ops.h"

namespace tlx {

namespace simd {
namespace {

using namespace matrix32;

template <bool Aligned>
__attribute__((target("sse2"))) void matrixRows(const uint8_t* src, uint8_t* dst, int32_t width,
                                                uint32_t lines, int32_t srcPitch, int32_t dstPitch,
                                                const KernelCoefs& k) {
    // These are aligned loads, so k must be the local copy made by withOwnCoefs.
    const PairedWords c{
        {pairedWords(k.coefPaired[0]), pairedWords(k.coefPaired[1]), pairedWords(k.coefPaired[2])},
        pairedWords(k.offsetPaired[0]),
        pairedWords(k.offsetPaired[1])};
    _mm_prefetch(prefetchAddress(src, 0), _MM_HINT_NTA);
    _mm_prefetch(prefetchAddress(src, 64), _MM_HINT_NTA);
    // The store kind arrives as a type, so the choice is made once, outside the pixel loops.
    byStores([&](auto streamed) {
        forEachStoredLine<16, decltype(streamed)::value>(
            src, dst, width, lines, srcPitch, dstPitch, 4,
            [&](const uint8_t* in, uint8_t* out, int32_t x, const auto& stores) {
                const uint8_t* p = in + 4 * (ptrdiff_t)x;
                uint8_t* o = out + 4 * (ptrdiff_t)x;
                // Four registers of four pixels make up the 16-pixel step: x = 16 covers bytes 64
                // to 127 of the line.
                for (int i = 0; i < 4; ++i)
                    stores.put(o + 16 * i, transformFour(load16<Aligned>(p + 16 * i), c));
            },
            [&](const uint8_t* in, uint8_t* out, int32_t x0) {
                // The tail reads the matrix and offsets instead of the paired words in c, so k
                // must hold both forms.
                tailRowPacked32(in, out, x0, width, k.matrix, k.offsets);
            });
    });
    // Streamed stores are weakly ordered; the fence puts them ahead of any later store that
    // announces the picture as finished.
    _mm_sfence();
    _mm_empty();
}

// The block arrives by value; the loops read its paired words from an
// aligned copy of their own.
template <class Run>
void withOwnCoefs(const KernelCoefs& given, Run&& run) {
    KernelCoefs k;
    copyCoefs(k, given);
    run(k);
}

}  // namespace
}  // namespace simd

void kernPacked32ToPacked32MatrixSse2(const uint8_t* src, uint8_t* dst, int32_t width,
                                      int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                      KernelCoefs coefs) {
    using namespace simd;
    withOwnCoefs(coefs, [&](const KernelCoefs& k) {
        // Pitches count as much as start addresses: with a pitch of 1004, the second line starts
        // 12 bytes past a 16-byte boundary and an aligned load there would fault.
        if (planesAligned(src, dst, srcPitch, dstPitch))
            matrixRows<true>(src, dst, width, countOf(lines), srcPitch, dstPitch, k);
        else
            matrixRows<false>(src, dst, width, countOf(lines), srcPitch, dstPitch, k);
    });
}

// Aligned loads on planes that are not aligned would fault: those take the
// unaligned loop, which gives the same bytes.
void kernPacked32ToPacked32MatrixAlignedSse2(const uint8_t* src, uint8_t* dst, int32_t width,
                                             int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                             KernelCoefs coefs) {
    kernPacked32ToPacked32MatrixSse2(src, dst, width, lines, srcPitch, dstPitch, coefs);
}

void kernPacked32ToPacked32MatrixUnalignedSse2(const uint8_t* src, uint8_t* dst, int32_t width,
                                               int32_t lines, int32_t srcPitch, int32_t dstPitch,
                                               KernelCoefs coefs) {
    using namespace simd;
    // No alignment test is needed here, since unaligned loads accept every address, aligned ones
    // included.
    withOwnCoefs(coefs, [&](const KernelCoefs& k) {
        matrixRows<false>(src, dst, width, countOf(lines), srcPitch, dstPitch, k);
    });
}

}  // namespace tlx
