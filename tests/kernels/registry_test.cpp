// Every registered kernel version against its oracle through the kernel
// harness, and the registry against the kernels that exist: every kernel
// named in the code under kernels/ and every kernel the SIMD road has is
// registered, with the pairs and processor classes the road runs it with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/simd_kernels.h"
#include "engine/simd_road_table.h"
#include "kernels/kernel_registry.h"
#include "kernels/simd_oracle.h"

namespace tlx::test {
namespace {

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", v);
    return text;
}

std::string describe(const KernelRun& r) {
    std::string s = "bytes " + hex(r.bytes[0]) + " " + hex(r.bytes[1]);
    if (r.srcFormat >= 0)
        s += ", block of " + std::to_string(r.srcFormat) + ">" + std::to_string(r.dstFormat);
    return s;
}

// Planes 16-byte aligned with pitches of whole 16 bytes where their lines
// allow it, which SIMD kernels may test for and take faster loads on.
std::vector<KernelCase> alignedCases() {
    std::vector<KernelCase> cases;
    for (int32_t w = 4; w <= 72; w += 4)
        for (int32_t l = 1; l <= 3; ++l)
            for (bool bottomUp : {false, true})
                cases.push_back({w, l, Placement{bottomUp, Anchor::Start, 0, 16}});
    return cases;
}

// A few pictures of many lines and steps.
std::vector<KernelCase> largeCases() {
    return {{64, 32, Placement{}}, {32, 16, Placement{true}}, {130, 9, Placement{}}};
}

void runCase(const KernelVersion& v, size_t bytes, const KernelCase& c, Rng& rng,
             bool bytePitches) {
    if (!runsAt(v, c.width, c.lines)) return;
    const KernelRun run = drawRun(v, bytes, c.width, c.lines, rng);
    SCOPED_TRACE(describe(run));
    Sides s = sidesOf(v, c.width, c.lines);
    if (bytePitches)
        for (std::vector<PlaneGeometry>* side : {&s.src, &s.dst})
            for (PlaneGeometry& p : *side) p.unit = 1;
    TestPicture src("source", s.src, c.placement, rng);
    TestPicture dst("destination", s.dst, otherEnd(c.placement), rng);
    src.randomize(rng);
    dst.randomize(rng);
    const Images in = v.handover.inPlace ? dst.images() : src.images();
    Images expected = dst.images();
    expectOf(v, in, expected, run);
    const PlaneSet srcPlanes = planeSetOf(src), dstPlanes = planeSetOf(dst);
    const KernelArgs a = argsOf(v, srcPlanes, dstPlanes, run);
    ASSERT_TRUE(checkedCall([&] { v.fn(a); }, {&src, &dst}));
    EXPECT_TRUE(dst.matches(expected, v.tolerance.below, v.tolerance.above));
    if (!v.handover.inPlace) {
        EXPECT_TRUE(src.matches(in));
    }
}

class RegisteredKernel : public ::testing::TestWithParam<const KernelVersion*> {
protected:
    void SetUp() override {
        const KernelVersion& v = *GetParam();
        if (machineClass() < v.cpuClass)
            GTEST_SKIP() << v.label() << " needs processor class " << v.cpuClass
                         << ", this machine has " << machineClass();
    }
};

// Every width from 0 to past four steps of 16 and every line count to 5,
// each with its own placement (bottom-up, against either guard page, origins
// off alignment, guard bytes between lines); aligned placements; pitches
// off the layout's units where the version steps them exactly; every byte
// argument the version is registered with.
TEST_P(RegisteredKernel, MatchesItsOracle) {
    const KernelVersion& v = *GetParam();
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    for (size_t b = 0; b < v.bytes.size(); ++b) {
        std::vector<std::pair<std::vector<KernelCase>, bool>> sets = {
            {kernelCases(rng, v.family->maxWidth, v.family->maxLines), false},
            {alignedCases(), false},
            {largeCases(), false}};
        if (v.anyPitch) sets.push_back({offGridPitchCases(), true});
        for (const auto& [cases, bytePitches] : sets) {
            for (const KernelCase& c : cases) {
                SCOPED_TRACE(c.describe() + (bytePitches ? ", pitches off the units" : ""));
                runCase(v, b, c, rng, bytePitches);
                if (HasFailure()) return;
            }
        }
    }
}

// The engine holds counts as signed words: a count of 0 or below converts
// nothing and reads nothing outside the pictures.
TEST_P(RegisteredKernel, ConvertsNothingForNegativeCounts) {
    const KernelVersion& v = *GetParam();
    Rng rng = Rng::forTest();
    SCOPED_TRACE(rng.describe());
    const int32_t counts[][2] = {{8, -1}, {8, INT32_MIN}, {-8, 4}, {INT32_MIN, 4}, {-1, -1}};
    for (const auto& count : counts) {
        SCOPED_TRACE("width " + std::to_string(count[0]) + ", lines " + std::to_string(count[1]));
        const KernelRun run = drawRun(v, 0, 8, 4, rng);
        const Sides s = sidesOf(v, 8, 4);
        TestPicture src("source", s.src, Placement{}, rng);
        TestPicture dst("destination", s.dst, Placement{true}, rng);
        src.randomize(rng);
        dst.randomize(rng);
        const Images in = src.images(), before = dst.images();
        const PlaneSet srcPlanes = planeSetOf(src), dstPlanes = planeSetOf(dst);
        KernelArgs a = argsOf(v, srcPlanes, dstPlanes, run);
        a.width = count[0];
        a.lines = count[1];
        ASSERT_TRUE(checkedCall([&] { v.fn(a); }, {&src, &dst}));
        EXPECT_TRUE(dst.matches(before));
        EXPECT_TRUE(src.matches(in));
    }
}

std::string paramName(const ::testing::TestParamInfo<const KernelVersion*>& info) {
    std::string name = std::string(info.param->family->name) + "_" + info.param->label();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    // A version registered twice keeps a name of its own, so that the
    // registry's own test, not the test framework, reports it. The names are
    // asked for once per test of the suite: the first version to take a name
    // keeps it in every test.
    static std::map<std::string, size_t> firstIndex;
    if (firstIndex.emplace(name, info.index).first->second != info.index)
        name += "_" + std::to_string(info.index);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Registry, RegisteredKernel, ::testing::ValuesIn(registeredVersions()),
                         paramName);

// ---------------------------------------------------------------------------
// The registry against the tree.

// Kernels that are not registered, and why.
const std::map<std::string, std::string> kNotRegistrable = {
    {"kernRgb32ToPlanar420ByValue",
     "a template over the block type that calls the registered kernRgb32ToPlanar420"},
    {"kernRgb24ToPlanar420ByValue",
     "a template over the block type that calls the registered kernRgb24ToPlanar420"},
};

std::filesystem::path sourceDir() { return TLX_SOURCE_DIR; }

std::vector<std::filesystem::path> filesUnder(const char* folder, const char* extension) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(sourceDir() / folder))
        if (e.is_regular_file() && e.path().extension() == extension) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool isKernelName(const std::string& word) {
    return word.size() > 4 && word.compare(0, 4, "kern") == 0 &&
           std::isupper(static_cast<unsigned char>(word[4]));
}

// The code of a file without its comments.
std::string withoutComments(const std::string& text) {
    std::string code;
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "//") == 0) {
            i = std::min(text.find('\n', i), text.size());
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            code += ' ';
        } else {
            code += text[i++];
        }
    }
    return code;
}

// Every kern... name in the code under kernels/, whether a declaration
// (through a family's type or with its own argument list, on one line or
// several), a definition or a call. Headers first, so that a kernel is
// reported by its declaration; the sources catch one defined without a
// header (declared by hand where it is used).
std::map<std::string, std::string> declaredKernels() {
    std::map<std::string, std::string> found;  // name -> file
    for (const char* extension : {".h", ".cpp"})
        for (const auto& file : filesUnder("kernels", extension)) {
            const std::string code = withoutComments(readFile(file));
            const std::string where = std::filesystem::relative(file, sourceDir()).string();
            std::string word;
            for (size_t i = 0; i <= code.size(); ++i) {
                if (i < code.size() && identifierChar(code[i])) {
                    word += code[i];
                    continue;
                }
                if (isKernelName(word)) found.emplace(word, where);
                word.clear();
            }
        }
    return found;
}

std::set<std::string> registeredNames() {
    std::set<std::string> names;
    for (const KernelVersion* v : registeredVersions()) names.insert(v->kernel);
    return names;
}

TEST(Registry, EveryKernelIsRegistered) {
    const std::map<std::string, std::string> declared = declaredKernels();
    const std::set<std::string> registered = registeredNames();
    ASSERT_GT(declared.size(), 20u) << "no kernel declarations found under " << sourceDir();
    for (const auto& [name, header] : declared) {
        const bool listed = kNotRegistrable.count(name) != 0;
        EXPECT_TRUE(registered.count(name) || listed)
            << name << " (" << header
            << ") is not registered: add it to its family's registration file under "
               "tests/kernels/ (docs/kernels.md)";
        EXPECT_FALSE(registered.count(name) && listed)
            << name << " is registered: take it off kNotRegistrable";
    }
    for (const auto& [name, why] : kNotRegistrable)
        EXPECT_TRUE(declared.count(name)) << name << " is listed but no longer declared";

    // Every kernel the SIMD road has landed.
    clearSimdKernelsForTests();
    for (size_t id = 1; id < kSimdKernelCount; ++id) {
        const std::string name = kSimdKernelInfo[id].name;
        if (simdKernel(uint8_t(id)).present()) {
            EXPECT_TRUE(registered.count(name))
                << name << " has joined the SIMD road but is not registered";
        }
    }
}

// A version is registered once per family, loop copy and handover; a family
// is registered in one place. A SIMD version belongs to one family: its
// oracle states that family's arithmetic, and the benchmark times it beside
// that family's twin. A scalar twin may serve several families: one scalar
// kernel can be the reference of several SIMD conversions
// (kernPacked32ToPacked32Matrix, say, is the twin of the generic matrix and,
// each with its own alpha mode, of every alpha-mode family), and each family
// runs it with its own pairs, mode and oracle.
TEST(Registry, EveryFamilyHasOneScalarTwinAndUniqueVersions) {
    std::map<const KernelFamily*, int> twins;
    std::set<std::pair<const KernelFamily*, std::string>> labels;
    std::set<std::string> familyNames;
    std::map<std::string, const KernelVersion*> firstOf;
    for (const KernelVersion* v : registeredVersions()) {
        twins[v->family] += v->scalarTwin ? 1 : 0;
        EXPECT_TRUE(labels.insert({v->family, v->label()}).second)
            << v->label() << " registered twice in " << v->family->name;
        const KernelVersion* first = firstOf.emplace(v->kernel, v).first->second;
        if (first->family != v->family) {
            EXPECT_TRUE(first->scalarTwin && v->scalarTwin)
                << v->kernel << " registered in " << first->family->name << " and "
                << v->family->name << ": only a scalar twin may serve two families";
        }
        EXPECT_TRUE(v->fn.present()) << v->label();
        EXPECT_FALSE(v->bytes.empty()) << v->label();
    }
    for (const auto& [family, count] : twins) {
        EXPECT_EQ(count, 1) << family->name << " needs exactly one scalarTwin";
        EXPECT_TRUE(familyNames.insert(family->name).second)
            << "family " << family->name << " registered twice";
    }
}

// The road runs a kernel with the blocks of its row's pairs and, on the
// lowest class that takes it, with the flag byte that class gives: the
// registry must test those.
struct RoadUse {
    const SimdRow* row;
    RoadStep step;
    int32_t lowestClass;
};

std::vector<RoadUse> roadUses() {
    std::vector<RoadUse> uses;
    for (size_t i = 0; i < simdRowCount(); ++i) {
        const SimdRow& r = simdRows()[i];
        for (const SimdChoice* c : {&r.main, &r.flat}) {
            uses.push_back({&r, c->sse2, kCpuSse2});
            uses.push_back({&r, c->base, kCpuMmx});
            uses.push_back({&r, c->sse, kCpuSse});
        }
        for (const RoadStep& s : r.after) uses.push_back({&r, s, kCpuMmx});
        if (r.kind == SimdRowKind::kAlphaMode)
            for (int32_t mode = 0; mode <= 6; ++mode)
                uses.push_back({&r, simdAlphaModeStep(mode), kCpuMmx});
        if (r.kind == SimdRowKind::kPremultipliedDestination)
            uses.push_back({&r, simdPremultiplyIntoDestinationStep(), kCpuMmx});
    }
    return uses;
}

TEST(Registry, RoadKernelsAreRegisteredForTheirPairsAndClasses) {
    clearSimdKernelsForTests();
    for (const RoadUse& use : roadUses()) {
        const RoadStep& s = use.step;
        if (s.kernel == 0 || !simdKernel(s.kernel).present()) continue;
        const std::string name = kSimdKernelInfo[s.kernel].name;
        std::vector<const KernelVersion*> versions;
        for (const KernelVersion* v : registeredVersions())
            if (v->kernel == name) versions.push_back(v);
        ASSERT_FALSE(versions.empty()) << name << " is not registered";
        SCOPED_TRACE(name);

        if (s.extra == StepExtra::kCoefs)
            for (size_t p = 0; p < use.row->pairCount; ++p) {
                const SimdPair pair = use.row->pairs[p];
                const auto& pairs = versions[0]->family->pairs;
                EXPECT_TRUE(std::any_of(
                    pairs.begin(), pairs.end(),
                    [&](const FormatPair& f) { return f.src == pair.src && f.dst == pair.dst; }))
                    << "the road runs it on " << int(pair.src) << ">" << int(pair.dst)
                    << ", its family " << versions[0]->family->name << " is not run on that pair";
            }

        // Which byte is the road's useMmxExt, useSse or SSE2 choice, if any,
        // and the lowest class that sets it.
        const int flag = s.bytes == StepBytes::kX || s.bytes == StepBytes::kXStream ||
                                 s.bytes == StepBytes::kS || s.bytes == StepBytes::kSse2
                             ? 0
                         : s.bytes == StepBytes::kFX ? 1
                                                     : -1;
        const int32_t flaggedClass = s.bytes == StepBytes::kS      ? kCpuSse
                                     : s.bytes == StepBytes::kSse2 ? kCpuSse2
                                                                   : kCpuMmxExt;
        const auto covered = [&](int32_t cpuClass, bool flagSet) {
            for (const KernelVersion* v : versions)
                for (const ByteArgs& b : v->bytes)
                    if (v->cpuClass <= cpuClass &&
                        (flag < 0 || (flagSet ? b.value[flag] > 0 : b.value[flag] == 0)))
                        return true;
            return false;
        };
        EXPECT_TRUE(covered(use.lowestClass, false))
            << "the road runs it from class " << use.lowestClass << (flag >= 0 ? ", flag 0" : "")
            << "; no version registered for that";
        if (flag >= 0 && use.lowestClass < flaggedClass) {
            EXPECT_TRUE(covered(flaggedClass, true))
                << "the road runs it from class " << flaggedClass
                << " with its flag set; no version registered for that";
        }
    }
}

// Layers point one way: the kernels know the coefficient block they are
// handed, and nothing of the engine or what stands above it.
TEST(Registry, KernelsIncludeNothingAboveThem) {
    const char* const above[] = {"engine/", "classic/", "interface/",
                                 "scaler/", "picture/", "cpu/"};
    for (const char* extension : {".h", ".cpp"})
        for (const auto& file : filesUnder("kernels", extension)) {
            std::istringstream text(readFile(file));
            for (std::string line; std::getline(text, line);) {
                const size_t include = line.find("#include \"");
                if (include == std::string::npos) continue;
                const std::string path = line.substr(include + 10);
                for (const char* folder : above)
                    EXPECT_NE(path.compare(0, std::strlen(folder), folder), 0)
                        << std::filesystem::relative(file, sourceDir()).string() << ": " << line;
            }
        }
}

}  // namespace
}  // namespace tlx::test
