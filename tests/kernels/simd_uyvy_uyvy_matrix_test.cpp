#include <gtest/gtest.h>

#include "engine/engine_format.h"
#include "kernels/simd/uyvy_uyvy_matrix.h"
#include "kernels/simd_packed422_oracle.h"

namespace tlx::test {
namespace {

// The loops floor and take only the Cb and Cr weights; the tail applies the
// whole matrix and rounds through the offsets' halves.
TEST(SimdUyvyToUyvyMatrix, LoopsFloorWhereTheTailRounds) {
    struct Case {
        const char* what;
        int row;         // the matrix row that differs from identity
        double rowM[4];  // its (Cb, Y, Cr, A) weights
        uint32_t pair;   // Cb, Y0, Cr, Y1 from the lowest byte
        uint32_t loops;  // SSE2 loop bytes
        uint32_t tail;   // tail bytes (Cb, Y0, Cr of the even pixel; Y1 of the odd)
    } cases[] = {
        {"identity", 0, {1, 0, 0, 0}, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u},
        {"Cb 129 floors", 0, {0.5, 0, 0, 0}, 0x10801081u, 0x10801080u, 0x10801081u},
        {"Cb 127 floors", 0, {0.5, 0, 0, 0}, 0x1080107Fu, 0x1080107Fu, 0x10801080u},
        {"luma corrected by Cb", 1, {0.5, 1, 0, 0}, 0x3C80327Fu, 0x3B80317Fu, 0x3C80327Fu},
        {"luma weight ignored", 1, {0, 0.5, 0, 0}, 0xD8807480u, 0xD8807480u, 0x74804280u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix mx = identityMatrix();
        for (int i = 0; i < 4; ++i) mx.m[c.row][i] = c.rowM[i];
        const double pre[4] = {-128, -16, -128, 0}, post[4] = {128.5, 16.5, 128.5, 0.5};
        for (int i = 0; i < 4; ++i) {
            mx.o[0][i] = pre[i];
            mx.o[1][i] = post[i];
        }
        const KernelCoefs k = coefsFor(kFmtUyvy, kFmtUyvy709, mx);
        std::vector<uint32_t> in(8, c.pair), out(8);
        const auto* src = reinterpret_cast<const uint8_t*>(in.data());
        auto* dst = reinterpret_cast<uint8_t*>(out.data());
        kernUyvyToUyvyMatrixSse2(src, dst, 16, 1, 32, 32, k);
        EXPECT_EQ(std::vector<uint32_t>(8, c.loops), out);
        // The MMX loops give the same bytes limited to 1..254.
        const Px limited = [&] {
            Px b = bytesOf(c.loops);
            for (uint8_t& v : b) v = limit1To254(v);
            return b;
        }();
        for (uint8_t flag : flagValues()) {
            kernUyvyToUyvyMatrixMmx(src, dst, 16, 1, 32, 32, k, flag);
            EXPECT_EQ(std::vector<uint32_t>(8, word(limited)), out) << int(flag);
        }
        // Widths below a step: the tail alone, on both kernels.
        kernUyvyToUyvyMatrixSse2(src, dst, 4, 1, 32, 32, k);
        EXPECT_EQ(c.tail, out[0]);
        out[0] = 0;
        kernUyvyToUyvyMatrixMmx(src, dst, 2, 1, 32, 32, k, 1);
        EXPECT_EQ(c.tail, out[0]);
    }
}

}  // namespace
}  // namespace tlx::test
