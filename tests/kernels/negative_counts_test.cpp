// Every scalar kernel, called with a negative width or line count, converts
// nothing: the engine holds the counts as signed words.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernels/oracle.h"
#include "kernels/scalar/scalar_kernels.h"

namespace tlx::test {
namespace {

// Holds four source and four destination planes, enough for whichever slots a kernel takes. sp and
// dp point into the vectors of the same object, so hand a Buffers over by reference: a copy's
// pointers would still lead to the original's planes.
struct Buffers {
    // Eight pixels of 32-bit words take 32 bytes, so a 64-byte pitch and 16 lines leave ample room
    // for the 8 x 2 call that is meant to write.
    static constexpr int32_t kPitch = 64;
    static constexpr size_t kBytes = 64 * 16;
    std::vector<uint8_t> src[4], dst[4];
    const uint8_t* sp[4];
    uint8_t* dp[4];
    int32_t pitches[4] = {kPitch, kPitch, kPitch, kPitch};
    Matrix mx = rgbToYuvMatrix();

    Buffers() {
        for (int i = 0; i < 4; ++i) {
            // Each source plane gets its own value, 0x30 to 0x33, while every destination byte
            // starts as 0xA5, the mark that untouched() looks for.
            src[i].assign(kBytes, uint8_t(0x30 + i));
            dst[i].assign(kBytes, 0xA5);
            sp[i] = src[i].data();
            dp[i] = dst[i].data();
        }
    }
    // True while all 4096 destination bytes still hold the mark. The four planes are all compared,
    // so a write to a chroma or alpha plane counts as much as one to slot 0.
    bool untouched() const {
        for (const auto& d : dst)
            for (uint8_t b : d)
                if (b != 0xA5) return false;
        return true;
    }
};

using Call = std::function<void(Buffers&, int32_t w, int32_t l)>;

struct Entry {
    const char* name;
    Call call;
};

// The argument macros use the names b, w and l, which are the parameters of the lambda that ENTRY
// builds, so they work only inside it. P_ARGS passes one plane on each side; PD_ARGS passes the
// destination, and PS_ARGS the source, as an array of planes with an array of pitches.
#define P_ARGS b.sp[0], b.dp[0], w, l, Buffers::kPitch, Buffers::kPitch
#define PD_ARGS b.sp[0], b.dp, w, l, Buffers::kPitch, b.pitches
#define PS_ARGS b.sp, b.dp[0], w, l, b.pitches, Buffers::kPitch
// These three add the alpha plane of slot 3 on the destination side, on the source side and on
// both, each with a pitch of its own.
#define AD_ARGS b.sp[0], b.dp[0], b.dp[3], w, l, Buffers::kPitch, Buffers::kPitch, Buffers::kPitch
#define AS_ARGS b.sp[0], b.sp[3], b.dp[0], w, l, Buffers::kPitch, Buffers::kPitch, Buffers::kPitch
#define AA_ARGS                                                                                  \
    b.sp[0], b.sp[3], b.dp[0], b.dp[3], w, l, Buffers::kPitch, Buffers::kPitch, Buffers::kPitch, \
        Buffers::kPitch
#define M b.mx.m, b.mx.o
// Name and call come from one token, so a failure message names the kernel that ran. Macros in the
// variable part are expanded before they are substituted, which is how P_ARGS becomes six separate
// arguments.
#define ENTRY(name, ...)                                                    \
    Entry {                                                                 \
#name, [](Buffers & b, int32_t w, int32_t l) { name(__VA_ARGS__); } \
    }

// The list is built on the first call and kept. A kernel stands here once for each set of extra
// arguments worth calling, as kernPacked32ToPacked32Matrix does with 3, 2 and with 0, 0.
const std::vector<Entry>& allKernels() {
    static const std::vector<Entry> entries = {
        ENTRY(kernCopyRows32, P_ARGS),
        ENTRY(kernCopyRows8, P_ARGS),
        ENTRY(kernFillRows8, b.dp[0], w, l, Buffers::kPitch, 7),
        ENTRY(kernPlanar420ToRgb32, PS_ARGS, M),
        ENTRY(kernPlanar420ToRgb32Flat, P_ARGS, M),
        ENTRY(kernPlanar420InterlacedToRgb32, PS_ARGS, M),
        ENTRY(kernPlanar420InterlacedToRgb32Flat, P_ARGS, M),
        ENTRY(kernPlanar411ToRgb32, PS_ARGS, M),
        ENTRY(kernRgb32ToPlanar420, PD_ARGS, M),
        ENTRY(kernRgb32ToPlanar420Flat, P_ARGS, M),
        ENTRY(kernRgb24ToPlanar420, PD_ARGS, M),
        ENTRY(kernRgb32ToPlanar420Interlaced, PD_ARGS, M),
        ENTRY(kernRgb32ToPlanar420InterlacedFlat, P_ARGS, M),
        ENTRY(kernRgb32ToPlanar411, PD_ARGS, M),
        ENTRY(kernRgb32ToPlanar411Flat, P_ARGS, M),
        ENTRY(kernRgb32ToPlanar422, PD_ARGS, M),
        ENTRY(kernRgb24ToPlanar422, PD_ARGS, M),
        ENTRY(kernRgb32ToBlock422, PD_ARGS, M),
        ENTRY(kernUyvyToPlanar422, PD_ARGS),
        ENTRY(kernUyvyToPlanar422Flat, P_ARGS),
        ENTRY(kernYuy2ToPlanar422, PD_ARGS),
        ENTRY(kernUyvyToPlanar420, PD_ARGS),
        ENTRY(kernUyvyToPlanar420Flat, P_ARGS),
        ENTRY(kernYuy2ToPlanar420, PD_ARGS),
        ENTRY(kernYuy2ToPlanar420Interlaced, PD_ARGS),
        ENTRY(kernUyvyToPlanar420Interlaced, PD_ARGS),
        ENTRY(kernPlanar420ToUyvy, PS_ARGS),
        ENTRY(kernPlanar420ToYuy2, PS_ARGS),
        ENTRY(kernYuv24ToUyvy, P_ARGS),
        ENTRY(kernUyvyToBlock422, PD_ARGS),
        ENTRY(kernBlock422ToUyvy, PS_ARGS),
        ENTRY(kernUyvyToRgb32, P_ARGS, 255, M),
        ENTRY(kernYuy2ToRgb32, P_ARGS, 255, M),
        ENTRY(kernUyvyToRgb24, P_ARGS, M),
        ENTRY(kernYuy2ToRgb24, P_ARGS, M),
        ENTRY(kernRgb32ToUyvy, P_ARGS, M),
        ENTRY(kernRgb32ToYuy2, P_ARGS, M),
        ENTRY(kernRgb24ToUyvy, P_ARGS, M),
        ENTRY(kernRgb24ToYuy2, P_ARGS, M),
        ENTRY(kernRgb24ToRgb32, P_ARGS, 255),
        ENTRY(kernRgb32ToRgb24, P_ARGS),
        ENTRY(kernUyvyToYuy2, P_ARGS),
        ENTRY(kernYuy2ToUyvy, P_ARGS),
        ENTRY(kernUyvyToUyvyGrey, P_ARGS),
        ENTRY(kernUyvyToUyvyMatrix, P_ARGS, M),
        ENTRY(kernUyvyToUyvy10, P_ARGS),
        ENTRY(kernRgb32ToYuva32Fixed601, P_ARGS, 0, 1, 0),
        ENTRY(kernPacked32ToPacked32Matrix, P_ARGS, 3, 2, M),
        ENTRY(kernPacked32ToPacked32Matrix, P_ARGS, 0, 0, M),
        ENTRY(kernUyvyToYuva32, P_ARGS, 255),
        ENTRY(kernYuva32ToUyvy, P_ARGS),
        ENTRY(kernUyvyAlphaToYuva32, AS_ARGS),
        ENTRY(kernYuva32ToUyvyAlpha, AD_ARGS),
        ENTRY(kernYuva32LumaToUyvyAlpha, AD_ARGS),
        ENTRY(kernUyvyAlphaToYuva32Luma, AS_ARGS),
        ENTRY(kernUyvyToYuva32Luma, P_ARGS, 255),
        ENTRY(kernUyvyToYuva32LumaPremul, P_ARGS, 128),
        ENTRY(kernUyvyAlphaToYuva32LumaPremul, AS_ARGS),
        ENTRY(kernUyvyAlphaToYuva32LumaUnpremul, AS_ARGS),
        ENTRY(kernUyvyToYuv24Luma, P_ARGS),
        ENTRY(kernYuv24LumaToUyvy, P_ARGS),
        ENTRY(kernRgb32ToYuva32Luma, P_ARGS, M),
        ENTRY(kernRgb32ToYuva32LumaPremul, P_ARGS, M),
        ENTRY(kernUyvyAlphaToRgb32, AS_ARGS, M),
        ENTRY(kernUyvyAlphaToRgb32Premul, AS_ARGS, M),
        ENTRY(kernUyvyAlphaToRgb32Unpremul, AS_ARGS, M),
        ENTRY(kernRgb32ToUyvyAlpha, AD_ARGS, M),
        ENTRY(kernRgb32ToUyvyAlphaPremul, AD_ARGS, M),
        ENTRY(kernRgb32ToUyvyAlphaUnpremul, AD_ARGS, M),
        ENTRY(kernRgb32ToRgb32Premul, P_ARGS),
        ENTRY(kernRgb32ToRgb32PremulExact, P_ARGS),
        ENTRY(kernRgb32ToRgb32Unpremul, P_ARGS),
        ENTRY(kernRgb32ToRgb32UnpremulExact, P_ARGS),
        ENTRY(kernUyvyAlphaToUyvyAlphaPremul, AA_ARGS),
        ENTRY(kernUyvyAlphaToUyvyAlphaUnpremul, AA_ARGS),
        ENTRY(kernUyvyAlphaToUyvyAlphaUnpremulExact, AA_ARGS),
    };
    return entries;
}

TEST(NegativeCounts, NoKernelWritesForANegativeWidthOrLineCount) {
    struct Counts {
        int32_t w, l;
    };
    for (const Entry& e : allKernels()) {
        // Each count is negative alone, then both together. Read as unsigned, -1 would be
        // 4294967295 lines, and INT32_MIN is the value whose negation overflows int32_t.
        for (const Counts c :
             {Counts{8, -1}, Counts{8, INT32_MIN}, Counts{-8, 4}, Counts{-1, -1}}) {
            // Fresh planes for each call keep a write under one pair of counts from being blamed
            // on the next.
            Buffers b;
            e.call(b, c.w, c.l);
            EXPECT_TRUE(b.untouched()) << e.name << " width " << c.w << " lines " << c.l;
        }
        // And the same kernel with positive counts does write: the table calls
        // what it names.
        Buffers b;
        // Width 8 and two lines make whole pixel pairs, whole groups of four and a whole line
        // pair, so a kernel that handles only complete groups still has something to write.
        e.call(b, 8, 2);
        EXPECT_FALSE(b.untouched()) << e.name;
    }
}

TEST(NullAlphaPlane, PremultiplyAndUnpremultiplyWriteColourOnly) {
    for (KernAlphaPlanesFn* k : {kernUyvyAlphaToUyvyAlphaPremul, kernUyvyAlphaToUyvyAlphaUnpremul,
                                 kernUyvyAlphaToUyvyAlphaUnpremulExact}) {
        const uint8_t src[4] = {200, 100, 50, 30};
        const uint8_t alpha[2] = {100, 200};
        uint8_t dst[4] = {};
        // One UYVY unit, two pixels on one line, with a null destination alpha plane of pitch 0.
        // Both alphas are below 255, so scaling moves the colour: by the rule of refPremulYuv, Cb
        // 200 at alpha 100 becomes 128 + 28 = 156.
        k(src, alpha, dst, nullptr, 2, 1, 4, 2, 4, 0);
        EXPECT_NE(std::memcmp(dst, src, 4), 0);
    }
}

}  // namespace
}  // namespace tlx::test
