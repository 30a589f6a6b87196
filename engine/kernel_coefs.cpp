/*
 * Turns a colour transform of doubles into the 16-bit fixed-point words of a kernel block.
 * buildKernelCoefs leads: it tests the caller's values with callerTransformFits, fills in defaults
 * for what was left out, then has fillKernelCoefs write the block. Test and fill share coefWord32,
 * offsetWord32 and kernelScaleWords, so a value is judged by the same word that is later stored.
 * The pair of format codes decides the offset units and whether the matrix is transposed.
 */
#include "engine/kernel_coefs.h"

#include <cmath>

#include "platform/numeric.h"

namespace tlx {
namespace {

struct Pair {
    int8_t src;
    int8_t dst;
};

// Pairs whose kernels take the pre-offsets in 1/128 sample and the
// post-offsets in whole samples.
constexpr Pair kScale128By1[] = {
    {0, 2},   {0, 7},   {0, 11}, {0, 12},  {0, 16},  {0, 17},  {0, 26},  {0, 27}, {0, 28}, {2, 26},
    {5, 2},   {5, 11},  {5, 12}, {5, 16},  {5, 17},  {5, 26},  {5, 27},  {5, 28}, {10, 2}, {10, 7},
    {10, 11}, {10, 26}, {14, 2}, {14, 16}, {14, 17}, {14, 26}, {14, 27}, {26, 2},
};

bool fitsWord(int32_t w) { return w >= INT16_MIN && w <= INT16_MAX; }

// The low 16 bits of w as a signed word, without an implementation-defined
// narrowing.
int16_t lowWord(int32_t w) {
    // Going through unsigned defines the result for either sign: 40000 becomes 40000 - 65536 =
    // -25536, while -1 becomes 65535 and returns to -1.
    const uint32_t u = static_cast<uint32_t>(w) & 0xFFFFu;
    return static_cast<int16_t>(static_cast<int32_t>(u) - (u >= 0x8000u ? 0x10000 : 0));
}

}  // namespace

KernelScaleWords kernelScaleWords(int32_t srcFormat, int32_t dstFormat) {
    if (isTransposedCoefPair(srcFormat, dstFormat)) return {16, 16};
    // Direction counts: {0, 7} is listed but {7, 0} is not, so the reverse pair falls through to
    // {128, 16}.
    for (const Pair& p : kScale128By1)
        if (p.src == srcFormat && p.dst == dstFormat) return {128, 1};
    return {128, 16};
}

bool isTransposedCoefPair(int32_t srcFormat, int32_t dstFormat) {
    const bool planarSource = srcFormat == kFmtPlanar420 || srcFormat == kFmtPlanar420Interlaced ||
                              srcFormat == kFmtPlanar411;
    return planarSource && (dstFormat == kFmtRgb32 || dstFormat == kFmtRgb32Studio);
}

int32_t coefWord32(double entry) {
    // The half is added away from zero because the conversion drops the fraction: 1.164 gives
    // 9535.488, then 9535.988, then 9535. An entry of 4.0 gives 32768, one too many for a word,
    // while -4.0 just fits.
    const double t = kCoefWordScale * entry;
    return platform::truncToInt32(t >= 0.0 ? t + 0.5 : t - 0.5);
}

int32_t offsetWord32(double offset, uint32_t scale) {
    return platform::truncToInt32(static_cast<double>(scale) * offset);
}

bool callerTransformFits(int32_t srcFormat, int32_t dstFormat, const ColourMatrix* matrix,
                         const ColourOffsets* offsets) {
    if (matrix)
        for (const auto& row : *matrix)
            for (double e : row)
                if (!std::isfinite(e) || !fitsWord(coefWord32(e))) return false;
    if (offsets) {
        const KernelScaleWords s = kernelScaleWords(srcFormat, dstFormat);
        // Row 0 is judged in pre units and row 1 in post units, so the limit depends on the pair:
        // 300 at scale 128 is 38400 and fails, at scale 16 it is 4800 and passes.
        const uint32_t scale[2] = {s.pre, s.post};
        for (int k = 0; k < 2; ++k)
            for (double o : (*offsets)[k])
                if (!std::isfinite(o) || !fitsWord(offsetWord32(o, scale[k]))) return false;
    }
    return true;
}

void fillKernelCoefs(KernelCoefs& coefs, int32_t srcFormat, int32_t dstFormat,
                     const ColourMatrix& m, const ColourOffsets& off) {
    const bool transposed = isTransposedCoefPair(srcFormat, dstFormat);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const int16_t w = lowWord(coefWord32(m[r][c]));
            // For a transposed pair m[1][2] lands in coef[2][1]; the paired copy repeats each
            // four-word row in columns 4 to 7.
            const int row = transposed ? c : r;
            const int col = transposed ? r : c;
            coefs.coef[row][col] = w;
            coefs.coefPaired[row][col] = w;
            coefs.coefPaired[row][col + 4] = w;
        }

    const KernelScaleWords s = kernelScaleWords(srcFormat, dstFormat);
    for (int c = 0; c < 4; ++c) {
        const int16_t pre = lowWord(offsetWord32(off[0][c], s.pre));
        const int16_t post = lowWord(offsetWord32(off[1][c], s.post));
        coefs.preOffset[c] = pre;
        coefs.postOffset[c] = post;
        coefs.offsetPaired[0][c] = coefs.offsetPaired[0][c + 4] = pre;
        coefs.offsetPaired[1][c] = coefs.offsetPaired[1][c + 4] = post;
    }

    // The doubles keep the row order of m even for a transposed pair.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) coefs.matrix[r][c] = m[r][c];
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) coefs.offsets[r][c] = off[r][c];
}

bool buildKernelCoefs(int32_t srcFormat, int32_t dstFormat, bool hasUserMatrix,
                      ColourMatrix& matrix, bool hasUserOffsets, ColourOffsets& offsets,
                      KernelCoefs& coefs) {
    if (!callerTransformFits(srcFormat, dstFormat, hasUserMatrix ? &matrix : nullptr,
                             hasUserOffsets ? &offsets : nullptr))
        return false;
    if (!(hasUserMatrix && hasUserOffsets)) {
        // The builder yields both parts, so it writes to locals first and a part the caller gave
        // survives.
        double defaultMatrix[16];
        double defaultOffsets[8];
        buildFlatMatrixForFormats(defaultMatrix, defaultOffsets, srcFormat, dstFormat);
        // The defaults go back into the context, where the caller reads them.
        if (!hasUserMatrix)
            for (int i = 0; i < 16; ++i) matrix[i / 4][i % 4] = defaultMatrix[i];
        if (!hasUserOffsets)
            for (int i = 0; i < 8; ++i) offsets[i / 4][i % 4] = defaultOffsets[i];
    }
    fillKernelCoefs(coefs, srcFormat, dstFormat, matrix, offsets);
    return true;
}

}  // namespace tlx
