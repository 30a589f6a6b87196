/*
 * Collects the kernels under test while static objects are constructed, then turns a version into
 * everything one run needs. A RegisterKernels object stores its family and versions in lists
 * shared by the whole program, and registeredVersions and twinOf read them. For a given size,
 * runsAt says whether the version can take it, sidesOf shapes the planes, drawRun draws the
 * values, argsOf packs the call, and expectOf computes the result. All of them follow the
 * version's handover, so a change to one usually needs the others to match.
 */
#include "kernels/kernel_registry.h"

#include <cstring>
#include <deque>
#include <stdexcept>

#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

// Families live as long as the program; versions point at them.
std::deque<KernelFamily>& families() {
    // Built on first use, because registering objects in other source files may be constructed
    // before this one's globals. A deque keeps its elements in place on push_back, so the family
    // pointers stay valid.
    static std::deque<KernelFamily> f;
    return f;
}

// Each version has its own allocation, so its address holds when this vector grows.
std::vector<std::unique_ptr<KernelVersion>>& versions() {
    static std::vector<std::unique_ptr<KernelVersion>> v;
    return v;
}

std::vector<const KernelVersion*>& versionList() {
    static std::vector<const KernelVersion*> v;
    return v;
}

// Leaves the byte arguments to the caller, who has to set at least one entry: drawRun picks one
// with at().
KernelVersion base(NamedKernel k, Oracle oracle) {
    KernelVersion v;
    v.kernel = k.name;
    v.fn = k.fn;
    v.oracle = std::move(oracle);
    return v;
}

// The bytes of one run: alphaFill first where the family has one (put in at
// registration, when the family is known), then the version's own.
ByteArgs afterFill(const ByteArgs& own) { return ByteArgs{{kAnyByte, own.value[0]}}; }

// Throws for kNone, so callers look for a flat layout before asking for its shape.
FlatShape flatShape(Flat layout, int32_t w, int32_t l) {
    switch (layout) {
    case Flat::k420: return flat420(w, l);
    case Flat::k422: return flat422(w, l);
    case Flat::k411: return flat411(w, l);
    case Flat::kNone: break;
    }
    throw std::logic_error("not a single-buffer layout");
}

// Whether chroma divides the size evenly: 6 x 3 suits 4:2:2, but not 4:2:0 (odd lines) or 4:1:1 (6
// is no multiple of 4).
bool tiles(Flat layout, int32_t w, int32_t l) {
    switch (layout) {
    case Flat::kNone: return true;
    case Flat::k420: return w % 2 == 0 && l % 2 == 0;
    case Flat::k422: return w % 2 == 0;
    case Flat::k411: return w % 4 == 0;
    }
    return false;
}

// The planes of a single buffer as images, and back.
Images splitFlat(Flat layout, const Image& buffer, int32_t w, int32_t l) {
    const FlatShape shape = flatShape(layout, w, l);
    // Only 4:2:0 halves the lines: 4 lines of luma have 2 of chroma there, 4 in the other layouts.
    const int32_t chromaLines = layout == Flat::k420 ? l / 2 : l;
    Images planes;
    planes[0] = Image(w, l);
    planes[1] = Image(shape.chromaPitch, chromaLines);
    planes[2] = Image(shape.chromaPitch, chromaLines);
    const int32_t at[3] = {0, shape.cb, shape.cr};
    // Empty planes are skipped because an empty vector may give a null pointer, which memcpy does
    // not allow even for zero bytes.
    for (int i = 0; i < 3; ++i)
        if (!planes[i].bytes.empty())
            std::memcpy(planes[i].bytes.data(), buffer.bytes.data() + at[i],
                        planes[i].bytes.size());
    return planes;
}

// Overwrites just the three planes' ranges; other bytes of the buffer keep what they held.
void joinFlat(Flat layout, const Images& planes, Image& buffer, int32_t w, int32_t l) {
    const FlatShape shape = flatShape(layout, w, l);
    const int32_t at[3] = {0, shape.cb, shape.cr};
    for (int i = 0; i < 3; ++i)
        if (!planes[i].bytes.empty())
            std::memcpy(buffer.bytes.data() + at[i], planes[i].bytes.data(),
                        planes[i].bytes.size());
}

}  // namespace

Versions scalarForm(NamedKernel k, Oracle oracle) {
    KernelVersion v = base(k, std::move(oracle));
    v.bytes = {ByteArgs{}};
    return {v};
}

// The mark is what twinOf searches for.
Versions scalarTwin(NamedKernel k, Oracle oracle) {
    Versions v = scalarForm(k, std::move(oracle));
    v[0].scalarTwin = true;
    return v;
}

// One kernel as two versions, told apart by its flag byte: 0 takes the plain copy, while 1 and
// 0x80 must both take the flagged one, so a kernel that tests only the lowest bit fails.
Versions loopCopies(NamedKernel k, Oracle oracle, int32_t flaggedClass) {
    KernelVersion plain = base(k, std::move(oracle));
    KernelVersion flagged = plain;
    plain.copy = "plainMmxCopy";
    plain.bytes = {ByteArgs{{0, 0}}};
    flagged.copy = flaggedClass >= kCpuSse ? "sseCopy" : "integerSseCopy";
    flagged.cpuClass = flaggedClass;
    flagged.bytes = {ByteArgs{{1, 0}}, ByteArgs{{0x80, 0}}};
    return {plain, flagged};
}

// The same two versions; only the name of the first, unflagged one changes.
Versions handOverOrLoop(NamedKernel k, Oracle oracle, int32_t flaggedClass) {
    Versions v = loopCopies(k, std::move(oracle), flaggedClass);
    v[0].copy = "twinHandOver";
    return v;
}

Versions simdVersion(NamedKernel k, int32_t cpuClass, Oracle oracle) {
    return simdVersion(k, cpuClass, "", {ByteArgs{}}, std::move(oracle));
}

Versions simdVersion(NamedKernel k, int32_t cpuClass, std::string copy, std::vector<ByteArgs> bytes,
                     Oracle oracle) {
    KernelVersion v = base(k, std::move(oracle));
    v.cpuClass = cpuClass;
    v.copy = std::move(copy);
    v.bytes = std::move(bytes);
    return {v};
}

// Gives names such as kernel.sseCopy.inPlace. Flat layouts and tolerances leave no mark in it.
std::string KernelVersion::label() const {
    std::string s = kernel;
    if (!copy.empty()) s += "." + copy;
    if (handover.inPlace) s += ".inPlace";
    if (handover.noDestinationAlpha) s += ".noDestinationAlpha";
    return s;
}

// Takes the versions by value and returns them changed, so these modifiers can be nested around
// any of the makers above before registration.
Versions inPlace(Versions v) {
    for (KernelVersion& k : v) k.handover.inPlace = true;
    return v;
}

Versions withoutDestinationAlpha(Versions v) {
    for (KernelVersion& k : v) k.handover.noDestinationAlpha = true;
    return v;
}

Versions withTolerance(Versions v, Tolerance t) {
    for (KernelVersion& k : v) k.tolerance = t;
    return v;
}

Versions flatSource(Versions v, Flat layout) {
    for (KernelVersion& k : v) k.handover.source = layout;
    return v;
}

Versions flatDestination(Versions v, Flat layout) {
    for (KernelVersion& k : v) k.handover.destination = layout;
    return v;
}

// Versions are made without knowing their family, so the link and the fill byte are added here.
// With a fill, a version's own first byte moves to second place: the flag {1, 0} becomes
// {kAnyByte, 1}, and the old second value is dropped.
RegisterKernels::RegisterKernels(KernelFamily family, std::initializer_list<Versions> list) {
    families().push_back(std::move(family));
    const KernelFamily* f = &families().back();
    for (const Versions& group : list) {
        for (const KernelVersion& v : group) {
            auto owned = std::make_unique<KernelVersion>(v);
            owned->family = f;
            if (f->alphaFill)
                for (ByteArgs& b : owned->bytes) b = afterFill(b);
            // The plain pointer has to be taken before the move on the next line empties owned.
            versionList().push_back(owned.get());
            versions().push_back(std::move(owned));
        }
    }
}

const std::vector<const KernelVersion*>& registeredVersions() { return versionList(); }

void PrintTo(const KernelVersion* version, std::ostream* os) {
    *os << version->family->name << " " << version->label();
}

// Families are compared by address, not by name. Gives the first twin registered, or null when the
// family has none.
const KernelVersion* twinOf(const KernelFamily& family) {
    for (const KernelVersion* v : versionList())
        if (v->family == &family && v->scalarTwin) return v;
    return nullptr;
}

// ---------------------------------------------------------------------------
KernelRun drawRun(const KernelVersion& version, size_t bytes, int32_t width, int32_t lines,
                  Rng& rng) {
    KernelRun run;
    run.width = width;
    run.lines = lines;
    run.alphaMode = version.family->alphaMode;
    const std::vector<FormatPair>& pairs = version.family->pairs;
    if (pairs.empty()) {
        // Without format pairs any drawn matrix will do; with them the coefficients must suit the
        // pair chosen.
        run.coefs = coefsFor(-1, -1, pickMatrix(rng));
    } else {
        const FormatPair p = pairs[rng.below(uint32_t(pairs.size()))];
        run.srcFormat = p.src;
        run.dstFormat = p.dst;
        run.coefs = pickCoefs(rng, p.src, p.dst);
    }
    for (int i = 0; i < 2; ++i) {
        // A value of zero or more is passed as it stands. A negative one asks for a draw, where a
        // coin toss favours 255 so that full alpha comes up often.
        const int16_t v = version.bytes.at(bytes).value[i];
        run.bytes[i] = v >= 0 ? uint8_t(v) : rng.coin() ? 255 : rng.byte();
    }
    // Runs last, so the family can override anything drawn above.
    if (version.family->draw) version.family->draw(run, rng);
    return run;
}

bool runsAt(const KernelVersion& version, int32_t width, int32_t lines) {
    return tiles(version.handover.source, width, lines) &&
           tiles(version.handover.destination, width, lines);
}

Sides wordSides(int32_t w, int32_t l) { return {{rgb32Plane(w, l)}, {rgb32Plane(w, l)}}; }

// A flat side becomes a single line as long as the whole buffer. An in-place version gets no
// source planes, as argsOf hands it the destination for both sides.
Sides sidesOf(const KernelVersion& version, int32_t width, int32_t lines) {
    Sides s = version.family->sides(width, lines);
    const Handover h = version.handover;
    if (h.source != Flat::kNone)
        s.src = {PlaneGeometry::bytes(flatShape(h.source, width, lines).bytes, 1)};
    if (h.destination != Flat::kNone)
        s.dst = {PlaneGeometry::bytes(flatShape(h.destination, width, lines).bytes, 1)};
    if (h.inPlace) s.src.clear();
    if (h.noDestinationAlpha && s.dst.size() > 3) s.dst.resize(3);
    return s;
}

PlaneSet planeSetOf(const TestPicture& picture) {
    PlaneSet s;
    for (int i = 0; i < 4; ++i) {
        s.planes[i] = picture.plane(i);
        s.pitches[i] = picture.pitch(i);
    }
    return s;
}

KernelArgs argsOf(const KernelVersion& version, const PlaneSet& given, const PlaneSet& dst,
                  const KernelRun& run) {
    const PlaneSet& src = version.handover.inPlace ? dst : given;
    KernelArgs a;
    a.src = src.planes[0];
    a.srcAlpha = src.planes[3];
    a.srcPlanes = src.planes;
    a.srcPitches = src.pitches;
    // The flat picture is one long line, so its own pitch says nothing about the lines inside;
    // they lie packed, one width apart.
    a.srcPitch = version.handover.source != Flat::kNone ? run.width : src.pitches[0];
    a.srcAlphaPitch = src.pitches[3];
    a.dst = dst.planes[0];
    a.dstAlpha = dst.planes[3];
    a.dstPlanes = dst.planes;
    a.dstPitches = dst.pitches;
    a.dstPitch = version.handover.destination != Flat::kNone ? run.width : dst.pitches[0];
    a.dstAlphaPitch = dst.pitches[3];
    a.width = run.width;
    a.lines = run.lines;
    // Points into run, which must therefore outlive the arguments.
    a.coefs = &run.coefs;
    a.matrix = run.coefs.matrix;
    a.offsets = run.coefs.offsets;
    a.srcFormat = run.srcFormat;
    a.dstFormat = run.dstFormat;
    if (version.handover.noDestinationAlpha) {
        a.dstAlpha = nullptr;
        a.dstAlphaPitch = 0;
    }
    a.alphaMode = run.alphaMode;
    // The same byte under two names: registration puts the fill first where a family has one.
    a.fill = run.bytes[0];
    a.bytes[0] = run.bytes[0];
    a.bytes[1] = run.bytes[1];
    return a;
}

// Oracles know only separate planes, so flat buffers are split before the call and joined after
// it. The destination is split too, not started blank, so bytes the oracle leaves alone keep the
// values expected came in with.
void expectOf(const KernelVersion& version, const Images& in, Images& expected,
              const KernelRun& run) {
    const int32_t w = run.width, l = run.lines;
    const Handover h = version.handover;
    const Images source = h.source == Flat::kNone ? in : splitFlat(h.source, in[0], w, l);
    if (h.destination == Flat::kNone) return version.oracle(source, expected, run);
    Images planes = splitFlat(h.destination, expected[0], w, l);
    version.oracle(source, planes, run);
    joinFlat(h.destination, planes, expected[0], w, l);
}

}  // namespace tlx::test
