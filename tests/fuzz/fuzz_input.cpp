/*
 * Keeps the text of the running case in one static buffer and draws the less regular values from
 * the input. Targets clear the notes at the start of a case and add a line with each noteCase;
 * fail() prints them before aborting. extent() and real() read one byte to choose a class of
 * value, then more bytes to choose within it.
 */
#include "fuzz/fuzz_input.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tlx::fuzz {
namespace {

// Fixed storage: a failure may be reported after the library damaged the
// heap.
char gNotes[8192];
size_t gNotesUsed = 0;

}  // namespace

void fail(const char* format, ...) {
    std::fprintf(stderr, "tlx fuzz failure: ");
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    // Printed by length: the newline after each note overwrites the terminating zero, and text of
    // an earlier case may follow.
    std::fprintf(stderr, "\ncase:\n%.*s", int(gNotesUsed), gNotes);
    std::fflush(stderr);
    std::abort();
}

void noteCase(const char* format, ...) {
    // TLX_FUZZ_TRACE=1 prints each note as it is made: a case that hangs
    // never reaches fail().
    static const bool trace = std::getenv("TLX_FUZZ_TRACE") != nullptr;
    if (trace) {
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
        std::fputc('\n', stderr);
    }
    if (gNotesUsed + 4 >= sizeof gNotes) return;
    // Leaves space for the blank and the newline. With 8100 bytes used, room is 90, so at most 89
    // characters follow the blank, and the newline brings the count to 8191 of 8192.
    const size_t room = sizeof gNotes - gNotesUsed - 2;
    gNotes[gNotesUsed++] = ' ';
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(gNotes + gNotesUsed, room, format, args);
    va_end(args);
    // vsnprintf returns the length before truncation, so a cut note counts as room - 1.
    gNotesUsed += n < 0 ? 0 : size_t(n) < room ? size_t(n) : room - 1;
    gNotes[gNotesUsed++] = '\n';
}

void clearCaseNotes() { gNotesUsed = 0; }

bool narrowPitches() {
    static const bool allowed = [] {
        const char* v = std::getenv("TLX_FUZZ_NARROW_PITCHES");
        return v != nullptr && v[0] == '1';
    }();
    return allowed;
}

int32_t FuzzInput::extent(int32_t smallLimit) {
    const uint8_t kind = byte();
    // 224 of the 256 kinds give 0 to smallLimit, 16 a negative extent and 16 an edge value.
    if (kind < 224) return int32_t(u16() % uint32_t(smallLimit + 1));
    if (kind < 240) return pick<int32_t>({-1, -2, -3, -8, -17, -720});
    return pick<int32_t>({INT32_MAX, INT32_MIN, INT32_MIN + 1, 1 << 30, (1 << 30) + 1, 1 << 29,
                          0x55555556, 0x2AAAAAAB, 46341, 65536, 1 << 24});
}

double FuzzInput::real() {
    const uint8_t kind = byte();
    if (kind < 96) return (int32_t(byte()) - 128) / 64.0;  // -2 .. 2 in steps of 1/64
    // -8 to just under 8 in steps of 1/4096.
    if (kind < 160) return (int32_t(u16()) - 32768) / 4096.0;
    if (kind < 200) {
        return pick<double>({0.0, -0.0, 1.0, -1.0, 0.5, 16.0, 128.0, 255.0, 3.99987, 4.0, -4.0,
                             4.00013, 32767.0 / 8192, -32768.0 / 8192, 65535.0, 1e9, -1e9,
                             2147483648.0, -2147483649.0});
    }
    if (kind < 230) {
        return pick<double>(
            {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max(),
             -std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), 1e300,
             -1e300});
    }
    const uint64_t bits = u64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace tlx::fuzz
