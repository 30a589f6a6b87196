// The fixed-point steps of the kernels from RGB to planar 4:2:0 and 4:1:1:
// no rounding terms; luma floor(s / 8192) saturated, then 16 added
// saturating; the chroma of a group of four pixels floor(S / 32768) + 128
// from the group's lane sums, the mean and the 13 fractional bits going in
// one shift. The 4:2:0 kernels take the pixels' lanes as they are, the 4:1:1
// kernels with the input offsets added.
#pragma once

#include "kernels/simd/mmx_ops.h"
#include "kernels/simd/rgb_pixels.h"

namespace tlx::simd {

// floor(s / 8192) of two pixels given as their lanes a and b, as 32-bit
// lanes.
TLX_SIMD_INLINE __m64 floorLumaPair(__m64 a, __m64 b, __m64 row) {
    return _mm_srai_pi32(addPairSums(_mm_madd_pi16(a, row), _mm_madd_pi16(b, row)), 13);
}

// The same of both pixels of a quadword.
TLX_SIMD_INLINE __m64 floorLumaPair(__m64 q, __m64 row) {
    return floorLumaPair(lowPixel(q), highPixel(q), row);
}

// Eight luma bytes from the four pairs' floorLumaPair results: saturated,
// plus 16 saturating at 255, then 1..254.
template <class Ops>
TLX_SIMD_INLINE __m64 floorLumaBytes(__m64 p0, __m64 p1, __m64 p2, __m64 p3) {
    const __m64 bytes = _mm_packs_pu16(_mm_packs_pi32(p0, p1), _mm_packs_pi32(p2, p3));
    return Ops::limit1To254(_mm_adds_pu8(bytes, _mm_set1_pi8(16)));
}

// The eight luma bytes of four quadwords of pixels.
template <class Ops>
TLX_SIMD_INLINE __m64 floorLuma8(const __m64 q[4], __m64 row) {
    return floorLumaBytes<Ops>(floorLumaPair(q[0], row), floorLumaPair(q[1], row),
                               floorLumaPair(q[2], row), floorLumaPair(q[3], row));
}

// floor(S / 32768) + 128 of four groups from their lane sums, as words (not
// yet limited).
TLX_SIMD_INLINE __m64 floorChroma4(const __m64 sums[4], __m64 row) {
    const __m64 c01 =
        _mm_srai_pi32(addPairSums(_mm_madd_pi16(sums[0], row), _mm_madd_pi16(sums[1], row)), 15);
    const __m64 c23 =
        _mm_srai_pi32(addPairSums(_mm_madd_pi16(sums[2], row), _mm_madd_pi16(sums[3], row)), 15);
    return _mm_add_pi16(_mm_packs_pi32(c01, c23), _mm_set1_pi16(128));
}

}  // namespace tlx::simd
