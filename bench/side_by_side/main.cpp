// tlx_side_by_side: every conversion TlxConvert and TlxConvertRvo can do,
// timed in one process beside memcpy and a non-temporal copy of the same
// bytes and, where this program was built with them, libyuv (best path and
// SSSE3 path) and libswscale doing the same conversion on the same frames.
//
// Each case is one conversion at one size, hot (the same frames every call,
// so they stay in cache) or cold (a ring of frames larger than the
// last-level cache, so every call reads and writes memory). A case runs its
// candidates in rounds, each round every candidate once for a batch of calls
// in a rotated order, and reports each candidate's median time per frame
// over the rounds, and each ratio as the median of the rounds' ratios: ours
// and theirs are interleaved, so load from other jobs on the machine falls on
// all of them alike.
//
// The copies move half the conversion's source plus destination bytes, so
// they read and write as many bytes as the conversion does.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cpu/cpu_info.h"
#include "scaler/sibling_library.h"
#include "side_by_side.h"

namespace tlx::bench {
namespace {

struct Options {
    std::vector<std::pair<int32_t, int32_t>> sizes = {{1920, 1080}, {720, 576}};
    bool hot = true, cold = true;
    int32_t rounds = 7;
    double minBatchMs = 10.0;
    std::string filter;
    std::string jsonPath;
    bool everyClassicRvoPair = false;
    bool listOnly = false;
    bool crossCheck = true;
    double ringFactor = 3.0;  // the cold ring holds this many last-level caches
    uint64_t llcBytes = 0;    // 0: from the machine
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: tlx_side_by_side [--sizes WxH,...] [--hot-only | --cold-only]\n"
                 "         [--rounds N] [--min-batch-ms T] [--filter REGEX] [--json FILE]\n"
                 "         [--every-classic-rvo-pair] [--no-cross-check] [--llc-bytes N]\n"
                 "         [--list] [--smoke]\n");
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage();
            return argv[++i];
        };
        if (a == "--sizes") {
            o.sizes.clear();
            std::stringstream list(value());
            std::string item;
            while (std::getline(list, item, ',')) {
                int w = 0, h = 0;
                if (std::sscanf(item.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) usage();
                o.sizes.push_back({w, h});
            }
        } else if (a == "--hot-only") {
            o.cold = false;
        } else if (a == "--cold-only") {
            o.hot = false;
        } else if (a == "--rounds") {
            o.rounds = std::max(1, std::atoi(value().c_str()));
        } else if (a == "--min-batch-ms") {
            o.minBatchMs = std::max(0.0, std::atof(value().c_str()));
        } else if (a == "--filter") {
            o.filter = value();
        } else if (a == "--json") {
            o.jsonPath = value();
        } else if (a == "--every-classic-rvo-pair") {
            o.everyClassicRvoPair = true;
        } else if (a == "--no-cross-check") {
            o.crossCheck = false;
        } else if (a == "--llc-bytes") {
            o.llcBytes = std::strtoull(value().c_str(), nullptr, 10);
        } else if (a == "--list") {
            o.listOnly = true;
        } else if (a == "--smoke") {
            // Every conversion and reference once on a small frame: that it
            // runs, not how fast.
            o.sizes = {{128, 64}};
            o.cold = false;
            o.rounds = 1;
            o.minBatchMs = 0;
        } else {
            usage();
        }
    }
    return o;
}

// ---- The machine ----

std::string readFirstLine(const std::string& path) {
    std::ifstream f(path);
    std::string line;
    std::getline(f, line);
    return line;
}

std::string cpuModel() {
    std::ifstream f("/proc/cpuinfo");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("model name", 0) == 0) {
            const size_t colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    return "unknown";
}

// The size of the highest cache level cpu0 reports, in bytes.
uint64_t lastLevelCacheBytes() {
    int32_t bestLevel = 0;
    uint64_t bytes = 0;
    for (int i = 0; i < 8; ++i) {
        const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(i);
        const std::string level = readFirstLine(dir + "/level"),
                          size = readFirstLine(dir + "/size");
        if (level.empty() || size.empty()) continue;
        uint64_t n = std::strtoull(size.c_str(), nullptr, 10);
        if (size.back() == 'K') n <<= 10;
        if (size.back() == 'M') n <<= 20;
        if (std::atoi(level.c_str()) > bestLevel) bestLevel = std::atoi(level.c_str()), bytes = n;
    }
    return bytes != 0 ? bytes : uint64_t(32) << 20;
}

// The one-minute load average, as /proc/loadavg gives it.
std::string loadAverage() {
    const std::string line = readFirstLine("/proc/loadavg");
    return line.substr(0, line.find(' '));
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::gmtime(&now));
    return text;
}

// ---- Buffers for the copies ----

struct CopyBuffer {
    explicit CopyBuffer(size_t n) : bytes(n) { std::memset(bytes.get(), 0x5A, n); }
    uint8_t* get() const { return bytes.get(); }
    MappedBytes bytes;
};

// ---- Timing ----

using Clock = std::chrono::steady_clock;

struct Candidate {
    Candidate(std::string n, std::function<void()> c, std::unique_ptr<Prepared> p = nullptr)
        : name(std::move(n)), call(std::move(c)), prepared(std::move(p)) {}
    std::string name;
    std::function<void()> call;  // one frame, then on to the next of its ring
    std::unique_ptr<Prepared> prepared;
    int64_t batch = 0;
    std::vector<double> samples;  // ms per frame, one per round
};

double msSince(Clock::time_point t0, int64_t calls) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / double(calls);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Ours over theirs, round by round, and the median of those: within a
// round the two ran moments apart, so a burst of load from other jobs
// moves both.
double medianRatio(const std::vector<double>& ours, const std::vector<double>& theirs) {
    std::vector<double> r;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        r.push_back(ours[i] / std::max(theirs[i], 1e-9));
    return median(r);
}

void timeRounds(std::vector<Candidate>& all, const Options& o, bool hot) {
    for (Candidate& c : all) {
        if (c.prepared) c.prepared->begin();
        c.call();  // brings hot frames into the cache; the first call's set-up
        const auto t0 = Clock::now();
        c.call();
        const double one = msSince(t0, 1);
        if (c.prepared) c.prepared->end();
        c.batch =
            std::clamp<int64_t>(int64_t(std::ceil(o.minBatchMs / std::max(one, 1e-4))), 1, 1000000);
    }
    for (int32_t round = 0; round < o.rounds; ++round)
        for (size_t k = 0; k < all.size(); ++k) {
            Candidate& c = all[(k + size_t(round)) % all.size()];
            if (c.prepared) c.prepared->begin();
            if (hot) c.call();
            const auto t0 = Clock::now();
            for (int64_t i = 0; i < c.batch; ++i) c.call();
            c.samples.push_back(msSince(t0, c.batch));
            if (c.prepared) c.prepared->end();
        }
}

// ---- JSON ----

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5g", v);
    return text;
}

struct Result {
    const Conversion* conversion;
    int32_t width, height;
    bool hot;
    int32_t ringFrames;
    size_t bytes;
    std::vector<std::pair<std::string, std::vector<double>>> samples;  // candidate order
};

struct CrossCheck {
    std::string conversion, reference;
    int32_t width, height;
    Difference largest;
    int32_t bound;
};

// The colour difference other libraries' bytes are held to: none where the
// conversion moves samples without arithmetic (one right answer); a few
// steps for colour conversions, whose fixed-point forms round differently;
// no bound (-1) where chroma is resampled, whose filters differ by design.
int32_t boundOf(const Conversion& c) {
    if (c.kind == "colour") return 4;
    const ChromaGrid s = chromaGridOf(c.sourceRef), d = chromaGridOf(c.destinationRef);
    return s.across == d.across && s.down == d.down ? 0 : -1;
}

void writeJson(const Options& o, const Catalogue& cat, const std::vector<Result>& results,
               const std::vector<CrossCheck>& checks, uint64_t llc, const std::string& loadBefore) {
    std::ofstream f(o.jsonPath);
    f << "{\n  \"machine\": {\"model\": " << quoted(cpuModel())
      << ", \"cores\": " << std::thread::hardware_concurrency() << ", \"llc_bytes\": " << llc
      << ", \"date\": " << quoted(today()) << ", \"load_average\": [" << quoted(loadBefore) << ", "
      << quoted(loadAverage()) << "]"
      << ", \"processor_class\": " << engineCpuInfo().getCpuClass()
      << ", \"compiler\": " << quoted(__VERSION__) << "},\n";
    f << "  \"references\": {";
    bool first = true;
    for (const Reference* r : references()) {
        f << (first ? "" : ", ") << quoted(r->name()) << ": " << quoted(r->version());
        first = false;
    }
    f << "},\n  \"settings\": {\"rounds\": " << o.rounds
      << ", \"min_batch_ms\": " << number(o.minBatchMs)
      << ", \"ring_factor\": " << number(o.ringFactor) << ", \"rvo_quality\": 0},\n";
    f << "  \"results\": [\n";
    for (size_t i = 0; i < results.size(); ++i) {
        const Result& r = results[i];
        const Conversion& c = *r.conversion;
        f << "    {\"conversion\": " << quoted(c.name) << ", \"api\": " << quoted(c.api)
          << ", \"from\": " << quoted(c.from) << ", \"to\": " << quoted(c.to)
          << ", \"quality\": " << c.quality << ", \"kind\": " << quoted(c.kind)
          << ", \"road\": " << quoted(c.road) << ", \"width\": " << r.width
          << ", \"height\": " << r.height << ", \"temperature\": " << quoted(r.hot ? "hot" : "cold")
          << ", \"ring_frames\": " << r.ringFrames << ", \"bytes\": " << r.bytes
          << ",\n     \"ms\": {";
        for (size_t k = 0; k < r.samples.size(); ++k)
            f << (k ? ", " : "") << quoted(r.samples[k].first) << ": "
              << number(median(r.samples[k].second));
        f << "},\n     \"ratios\": {";
        for (size_t k = 1; k < r.samples.size(); ++k)
            f << (k > 1 ? ", " : "") << quoted(r.samples[k].first) << ": "
              << number(medianRatio(r.samples[0].second, r.samples[k].second));
        f << "},\n     \"samples\": {";
        for (size_t k = 0; k < r.samples.size(); ++k) {
            f << (k ? ", " : "") << quoted(r.samples[k].first) << ": [";
            for (size_t j = 0; j < r.samples[k].second.size(); ++j)
                f << (j ? ", " : "") << number(r.samples[k].second[j]);
            f << "]";
        }
        f << "}}" << (i + 1 < results.size() ? "," : "") << "\n";
    }
    f << "  ],\n  \"not_timed\": [\n";
    for (size_t i = 0; i < cat.notTimed.size(); ++i)
        f << "    {\"name\": " << quoted(cat.notTimed[i].name)
          << ", \"why\": " << quoted(cat.notTimed[i].why) << "}"
          << (i + 1 < cat.notTimed.size() ? "," : "") << "\n";
    f << "  ],\n  \"cross_check\": [\n";
    for (size_t i = 0; i < checks.size(); ++i) {
        const CrossCheck& x = checks[i];
        f << "    {\"conversion\": " << quoted(x.conversion)
          << ", \"reference\": " << quoted(x.reference) << ", \"width\": " << x.width
          << ", \"height\": " << x.height << ", \"largest_difference\": " << x.largest.colour
          << ", \"alpha_difference\": " << x.largest.alpha << ", \"bound\": " << x.bound << "}"
          << (i + 1 < checks.size() ? "," : "") << "\n";
    }
    f << "  ]\n}\n";
}

// ---- One case ----

Result runCase(const Conversion& c, int32_t w, int32_t h, bool hot, const Options& o,
               uint64_t llc) {
    std::vector<std::unique_ptr<FramePair>> ring;
    ring.push_back(c.make(c, w, h, 1));
    const size_t bytes = ring[0]->sourceBytes + ring[0]->destinationBytes;
    const size_t frames = hot ? 1 : size_t(std::ceil(o.ringFactor * double(llc) / double(bytes)));
    while (ring.size() < std::max<size_t>(frames, 1))
        ring.push_back(c.make(c, w, h, uint32_t(ring.size() + 1)));

    // The copies' own ring, as large as the frames'.
    const size_t half = bytes / 2;
    std::vector<CopyBuffer> from, to;
    for (size_t i = 0; i < ring.size(); ++i) from.emplace_back(half), to.emplace_back(half);

    size_t frame = 0, copy = 0;
    const auto next = [&ring](size_t& at) {
        const size_t now = at;
        at = (at + 1) % ring.size();
        return now;
    };
    std::vector<Candidate> all;
    all.emplace_back("ours", [&] { ring[next(frame)]->convert(); });
    all.emplace_back("memcpy", [&] {
        const size_t i = next(copy);
        copyBytes(to[i].get(), from[i].get(), half);
    });
    all.emplace_back("stream", [&] {
        const size_t i = next(copy);
        streamBytes(to[i].get(), from[i].get(), half);
    });
    for (const Reference* r : references()) {
        auto prepared = r->prepare(ring[0]->source, ring[0]->destination);
        if (!prepared) continue;
        Prepared* p = prepared.get();
        all.emplace_back(
            r->name(),
            [&, p] {
                FramePair& f = *ring[next(frame)];
                p->run(f.source, f.destination);
            },
            std::move(prepared));
    }
    timeRounds(all, o, hot);

    Result out{&c, w, h, hot, int32_t(ring.size()), bytes, {}};
    for (Candidate& k : all) out.samples.push_back({k.name, k.samples});
    return out;
}

void printResult(const Result& r) {
    const double ours = median(r.samples[0].second);
    std::printf("%-52s %4dx%-4d %-4s %8.3f ms", r.conversion->name.c_str(), r.width, r.height,
                r.hot ? "hot" : "cold", ours);
    for (size_t k = 1; k < r.samples.size(); ++k)
        std::printf("  x %s %.2f", r.samples[k].first.c_str(),
                    medianRatio(r.samples[0].second, r.samples[k].second));
    std::printf("\n");
    std::fflush(stdout);
}

// Ours and each reference on frames made alike: the largest byte difference.
std::vector<CrossCheck> crossCheck(const Conversion& c, int32_t w, int32_t h) {
    std::vector<CrossCheck> out;
    if (c.sourceRef == RefFormat::kNone || c.destinationRef == RefFormat::kNone) return out;
    if (std::find(c.failsAt.begin(), c.failsAt.end(), std::make_pair(w, h)) != c.failsAt.end())
        return out;
    auto ours = c.make(c, w, h, 7);
    ours->clearDestination();
    ours->convert();
    for (const Reference* r : references()) {
        auto theirs = c.make(c, w, h, 7);
        theirs->clearDestination();
        auto p = r->prepare(theirs->source, theirs->destination);
        if (!p) continue;
        p->begin();
        p->run(theirs->source, theirs->destination);
        p->end();
        out.push_back({c.name, r->name(), w, h,
                       largestDifference(ours->destination, theirs->destination), boundOf(c)});
    }
    return out;
}

}  // namespace
}  // namespace tlx::bench

int main(int argc, char** argv) {
    using namespace tlx::bench;
    const Options o = parse(argc, argv);
#ifdef TLX_SCALER_FOLDER
    // The image scaler the quality-10000 converters load, from the build.
    tlx::setOwnFolderOverride(TLX_SCALER_FOLDER);
#endif
    const uint64_t llc = o.llcBytes != 0 ? o.llcBytes : lastLevelCacheBytes();
    Catalogue cat = catalogue(o.everyClassicRvoPair);
    if (!o.filter.empty()) {
        const std::regex keep(o.filter);
        std::vector<Conversion> kept;
        for (Conversion& c : cat.conversions)
            if (std::regex_search(c.name, keep)) kept.push_back(std::move(c));
        cat.conversions = std::move(kept);
        std::vector<Unlisted> listed;
        for (Unlisted& u : cat.notTimed)
            if (std::regex_search(u.name, keep)) listed.push_back(std::move(u));
        cat.notTimed = std::move(listed);
    }
    dropFailures(cat, o.sizes);

    if (o.listOnly) {
        for (const Conversion& c : cat.conversions)
            std::printf("%-52s %-7s %-7s %s > %s\n", c.name.c_str(), c.kind.c_str(), c.road.c_str(),
                        refFormatName(c.sourceRef), refFormatName(c.destinationRef));
        for (const Unlisted& u : cat.notTimed)
            std::printf("not timed: %s: %s\n", u.name.c_str(), u.why.c_str());
        return 0;
    }

    const std::string loadBefore = loadAverage();
    std::printf("# %s, %u processors, last-level cache %llu KiB, %s, load average %s\n",
                cpuModel().c_str(), std::thread::hardware_concurrency(),
                (unsigned long long)(llc >> 10), today().c_str(), loadBefore.c_str());
    std::printf("# %zu conversions timed, %zu not timed; ratios are ours / theirs (median of %d)\n",
                cat.conversions.size(), cat.notTimed.size(), o.rounds);
    std::vector<Result> results;
    for (const auto& [w, h] : o.sizes)
        for (const Conversion& c : cat.conversions)
            for (bool hot : {true, false}) {
                if ((hot && !o.hot) || (!hot && !o.cold)) continue;
                const auto& fails = c.failsAt;
                if (std::find(fails.begin(), fails.end(), std::make_pair(w, h)) != fails.end())
                    continue;
                results.push_back(runCase(c, w, h, hot, o, llc));
                printResult(results.back());
            }

    std::vector<CrossCheck> checks;
    if (o.crossCheck) {
        const auto [w, h] = o.sizes.back();
        for (const Conversion& c : cat.conversions)
            for (const CrossCheck& x : crossCheck(c, w, h)) {
                checks.push_back(x);
                std::printf(
                    "cross-check %-52s %-13s largest difference %3d, alpha %3d, bound %2d%s\n",
                    x.conversion.c_str(), x.reference.c_str(), x.largest.colour, x.largest.alpha,
                    x.bound, x.bound >= 0 && x.largest.colour > x.bound ? "  OVER" : "");
            }
    }
    for (const Unlisted& u : cat.notTimed)
        std::printf("not timed: %s: %s\n", u.name.c_str(), u.why.c_str());
    if (!o.jsonPath.empty()) writeJson(o, cat, results, checks, llc, loadBefore);
    return 0;
}
