/*
 * Lays out picture planes in private mappings between inaccessible pages, surrounds each picture
 * with random bytes, and reports where those bytes or the picture differ from what is expected.
 * All randomness starts from one run seed; a test's generator mixes in the test's name, and
 * placements, patterns and contents are then drawn from it in a fixed order. A plane keeps a
 * second copy of its initial bytes, which later checks compare with the mapping. A picture groups
 * up to four planes by slot and passes its work on to the planes it owns.
 */
#include "support/kernel_harness.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

namespace tlx::test {

namespace {

// Each step can be undone (a xor with a shifted copy, a multiplication by an odd constant), so
// different inputs never give the same result.
uint64_t mix64(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// FNV-1a, written out because replay needs the same hash in every build; std::hash does not
// promise that.
uint64_t hashName(const std::string& s) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : s) h = (h ^ c) * 0x100000001B3ull;
    return h;
}

uint64_t readSeed() {
    if (const char* text = std::getenv("TLX_TEST_SEED")) {
        char* end = nullptr;
        const unsigned long long v = std::strtoull(text, &end, 0);
        // The first test rejects text with no digits, the second rejects trailing characters such
        // as "12x".
        if (end != text && *end == '\0') return v;
        std::fprintf(stderr, "[kernel harness] ignoring malformed TLX_TEST_SEED=%s\n", text);
    }
    std::random_device device;
    const uint64_t clock =
        uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return mix64(clock ^ (uint64_t(device()) << 32 | device()));
}

size_t pageSize() {
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}

// Smallest multiple of m not below v, for m > 0: 4097 and 4096 give 8192, while 4096 stays 4096.
size_t roundUp(size_t v, size_t m) { return (v + m - 1) / m * m; }

int32_t roundUp32(int32_t v, int32_t m) { return (v + m - 1) / m * m; }

std::atomic<size_t> gLivePlanes{0};

std::string hexByte(uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

}  // namespace

uint64_t baseSeed() {
    // A local static is initialised once even with several threads, so every generator shares one
    // seed and the message prints once.
    static const uint64_t seed = [] {
        const uint64_t s = readSeed();
        std::fprintf(stderr, "[kernel harness] TLX_TEST_SEED=%llu (set it to replay)\n",
                     static_cast<unsigned long long>(s));
        return s;
    }();
    return seed;
}

Rng Rng::forTest() {
    std::string name = "no-test";
    // GoogleTest returns null here when no test is running, and the fixed name is used instead.
    if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name = std::string(info->test_suite_name()) + "." + info->name();
    return Rng(mix64(baseSeed() ^ hashName(name)));
}

std::string Rng::describe() const {
    // The base seed comes first because it is the value the environment variable takes; the test
    // seed is derived from it.
    return "TLX_TEST_SEED=" + std::to_string(baseSeed()) + " (test seed " + std::to_string(seed_) +
           ")";
}

uint64_t Rng::next64() {
    // Adding an odd constant takes the state through all 2^64 values before one repeats, and mix64
    // keeps the outputs distinct.
    state_ += 0x9E3779B97F4A7C15ull;
    return mix64(state_);
}

// Each tail byte costs a whole draw: 13 bytes take one draw for the first 8 and five for the rest.
// Changing that would shift everything drawn afterwards for a given seed.
void Rng::fill(uint8_t* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t v = next64();
        std::memcpy(p + i, &v, 8);
    }
    for (; i < n; ++i) p[i] = byte();
}

// ---------------------------------------------------------------------------
uint32_t Image::unit(int32_t u, int32_t y) const {
    const uint8_t* p = &bytes[size_t(y) * rowBytes + 4 * size_t(u)];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Image::setUnit(int32_t u, int32_t y, uint32_t v) {
    uint8_t* p = &bytes[size_t(y) * rowBytes + 4 * size_t(u)];
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// ---------------------------------------------------------------------------
GuardedPlane::GuardedPlane(int32_t rowBytes, int32_t lines, int32_t unit,
                           const Placement& placement, Rng& rng)
    : rowBytes_(rowBytes), lines_(lines) {
    if (rowBytes < 0 || lines < 0 || unit <= 0 || rowBytes % unit != 0)
        throw std::invalid_argument("bad plane shape");
    // At least one whole unit, so the stride stays a multiple of the unit and is never zero, even
    // for empty lines; isPictureByte divides by it. Gap 5 with unit 4 becomes 8, and 12-byte lines
    // then get stride 20.
    const int32_t gap = roundUp32(placement.gap > 0 ? placement.gap : 1, unit);
    stride_ = rowBytes + gap;
    // No gap follows the last line: three 12-byte lines at stride 20 span 52 bytes.
    const size_t span = lines > 0 ? size_t(lines - 1) * size_t(stride_) + size_t(rowBytes) : 0;
    // The side away from the anchor gets at least 16 pattern bytes. For Start the lead is the
    // requested offset rounded down to a unit, so 63 with unit 4 becomes 60.
    const size_t lead = placement.anchor == Anchor::End ? size_t(gap < 16 ? 16 : gap)
                                                        : size_t(placement.misalign / unit * unit);
    const size_t trail = placement.anchor == Anchor::Start ? size_t(gap < 16 ? 16 : gap) : 0;
    const size_t page = pageSize();
    dataBytes_ = roundUp(lead + span + trail + 1, page);
    mappingBytes_ = dataBytes_ + 2 * page;
    void* m =
        mmap(nullptr, mappingBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::runtime_error("mmap failed");
    mapping_ = static_cast<uint8_t*>(m);
    data_ = mapping_ + page;
    // The resize belongs in here too, as a failed allocation would otherwise leak the mapping.
    try {
        if (mprotect(mapping_, page, PROT_NONE) != 0 ||
            mprotect(data_ + dataBytes_, page, PROT_NONE) != 0)
            throw std::runtime_error("mprotect failed");
        pattern_.resize(dataBytes_);
    } catch (...) {
        // No destructor runs for a constructor that throws.
        munmap(mapping_, mappingBytes_);
        throw;
    }
    // For End the span finishes exactly at the rear guard page: 52 bytes in a 4096-byte page start
    // at offset 4044.
    spanStart_ = placement.anchor == Anchor::End ? data_ + dataBytes_ - span : data_ + lead;
    // The pattern covers the picture area as well, so a new plane already has random contents.
    rng.fill(pattern_.data(), dataBytes_);
    std::memcpy(data_, pattern_.data(), dataBytes_);
    if (placement.bottomUp && lines > 0) {
        origin_ = spanStart_ + size_t(lines - 1) * size_t(stride_);
        pitch_ = -stride_;
    } else {
        origin_ = spanStart_;
        pitch_ = stride_;
    }
    // Counted last, so a constructor that throws leaves the count as it was.
    ++gLivePlanes;
}

GuardedPlane::~GuardedPlane() {
    munmap(mapping_, mappingBytes_);
    --gLivePlanes;
}

size_t GuardedPlane::live() { return gLivePlanes; }

Image GuardedPlane::image() const {
    Image img(rowBytes_, lines_);
    for (int32_t y = 0; y < lines_; ++y)
        if (rowBytes_ > 0)
            std::memcpy(&img.bytes[size_t(y) * rowBytes_], line(y), size_t(rowBytes_));
    return img;
}

void GuardedPlane::load(const Image& image) {
    if (image.rowBytes != rowBytes_ || image.lines != lines_)
        throw std::invalid_argument("image shape differs from the plane");
    for (int32_t y = 0; y < lines_; ++y)
        if (rowBytes_ > 0)
            std::memcpy(line(y), &image.bytes[size_t(y) * rowBytes_], size_t(rowBytes_));
}

void GuardedPlane::randomize(Rng& rng) {
    for (int32_t y = 0; y < lines_; ++y) rng.fill(line(y), size_t(rowBytes_));
}

bool GuardedPlane::isPictureByte(size_t offset) const {
    const size_t start = size_t(spanStart_ - data_);
    if (offset < start || lines_ == 0) return false;
    const size_t off = offset - start;
    const size_t memLine = off / size_t(stride_);
    return memLine < size_t(lines_) && off % size_t(stride_) < size_t(rowBytes_);
}

::testing::AssertionResult GuardedPlane::intact(const char* name) const {
    for (size_t i = 0; i < dataBytes_; ++i) {
        if (data_[i] == pattern_[i] || isPictureByte(i)) continue;
        const ptrdiff_t rel = (data_ + i) - origin_;
        return ::testing::AssertionFailure()
               << name << ": byte outside the picture changed from " << hexByte(pattern_[i])
               << " to " << hexByte(data_[i]) << ", " << rel << " bytes from the origin (pitch "
               << pitch_ << ", " << rowBytes_ << " bytes x " << lines_ << " lines)";
    }
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------
TestPicture::TestPicture(const char* name, const std::vector<PlaneGeometry>& slots,
                         const Placement& placement, Rng& rng)
    : name_(name) {
    if (slots.size() > 4) throw std::invalid_argument("more than four slots");
    int slot = 0;
    for (const PlaneGeometry& slotDesc : slots) {
        // The pointer and pitch are copied now, so an alias must name an earlier slot. It owns no
        // plane, and loops over owned_ therefore visit a shared plane once.
        if (slotDesc.aliasOf >= 0) {
            alias_[slot] = slotDesc.aliasOf;
            planes_[slot] = planes_[slotDesc.aliasOf];
            pitches_[slot] = pitches_[slotDesc.aliasOf];
        } else if (slotDesc.rowBytes >= 0) {
            // Each plane gets its own gap, anchor and offset.
            Placement p = placement;
            // Slot 0 keeps the caller's placement unchanged; later slots keep only its direction.
            if (slot > 0) {
                p.anchor = rng.coin() ? Anchor::End : Anchor::Start;
                p.misalign = rng.below(64);
                p.gap = 1 + int32_t(rng.below(24));
            }
            owned_[slot] = std::make_unique<GuardedPlane>(slotDesc.rowBytes, slotDesc.lines,
                                                          slotDesc.unit, p, rng);
            planes_[slot] = owned_[slot]->origin();
            pitches_[slot] = owned_[slot]->pitch();
        }
        ++slot;
    }
}

TestPicture::~TestPicture() = default;

void TestPicture::randomize(Rng& rng) {
    for (const auto& p : owned_)
        if (p) p->randomize(rng);
}

std::array<Image, 4> TestPicture::images() const {
    std::array<Image, 4> out;
    // Empty and alias slots stay 0 x 0 images, so a shared plane shows up only under the slot that
    // owns it.
    for (int i = 0; i < 4; ++i)
        if (owned_[i]) out[i] = owned_[i]->image();
    return out;
}

// The slot must own a plane; empty and alias slots hold a null pointer.
void TestPicture::load(int slot, const Image& image) { owned_[slot]->load(image); }

::testing::AssertionResult TestPicture::intact() const {
    for (int i = 0; i < 4; ++i) {
        if (!owned_[i]) continue;
        const std::string name = name_ + " slot " + std::to_string(i);
        ::testing::AssertionResult r = owned_[i]->intact(name.c_str());
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TestPicture::matches(const std::array<Image, 4>& expected, int below,
                                                int above) const {
    for (int i = 0; i < 4; ++i) {
        if (!owned_[i]) continue;
        ::testing::AssertionResult r = sameImage(
            expected[i], owned_[i]->image(), name_ + " slot " + std::to_string(i), below, above);
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameImage(const Image& expected, const Image& actual,
                                     const std::string& name, int below, int above) {
    // Checked first because the loop below indexes both images by the expected one's size.
    if (expected.rowBytes != actual.rowBytes || expected.lines != actual.lines)
        return ::testing::AssertionFailure()
               << name << ": shape " << actual.rowBytes << "x" << actual.lines << ", expected "
               << expected.rowBytes << "x" << expected.lines;
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < expected.bytes.size(); ++i) {
        // Signed, actual minus expected: with below 1 and above 0, an expected 100 accepts 99 and
        // 100 but not 101.
        const int d = int(actual.bytes[i]) - int(expected.bytes[i]);
        if (d < -below || d > above) {
            if (differing++ == 0) first = i;
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    const size_t row = size_t(expected.rowBytes);
    return ::testing::AssertionFailure()
           << name << ": " << differing << " byte(s) differ; first at byte " << first % row
           << " of line " << first / row << ": " << hexByte(actual.bytes[first]) << ", expected "
           << hexByte(expected.bytes[first])
           << (below || above ? " (within -" + std::to_string(below) + "/+" +
                                    std::to_string(above) + " allowed)"
                              : std::string());
}

// ---------------------------------------------------------------------------
std::string KernelCase::describe() const {
    return "width " + std::to_string(width) + ", lines " + std::to_string(lines) +
           (placement.bottomUp ? ", bottom-up" : ", top-down") +
           (placement.anchor == Anchor::End
                ? ", end at guard page"
                : ", start at guard page + " + std::to_string(placement.misalign));
}

std::vector<KernelCase> kernelCases(Rng& rng, int32_t maxWidth, int32_t maxLines) {
    std::vector<KernelCase> cases;
    for (int32_t w = 0; w <= maxWidth; ++w) {
        for (int32_t l = 0; l <= maxLines; ++l) {
            Placement p;
            // For a fixed line count, any four consecutive widths cover all four pairs of
            // direction and anchor.
            p.bottomUp = ((w + l) & 1) != 0;
            p.anchor = ((w / 2 + l) & 1) != 0 ? Anchor::Start : Anchor::End;
            // Drawn for End as well, where it has no effect, so each case uses the same number of
            // draws.
            p.misalign = rng.below(64);
            p.gap = 1 + int32_t(rng.below(24));
            cases.push_back({w, l, p});
        }
    }
    return cases;
}

}  // namespace tlx::test
