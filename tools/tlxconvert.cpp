// tlxconvert: a host of libtlxconv on the command line.
//   tlxconvert --info                 the processor class
//   tlxconvert --demo out.ppm [--quality q]
//                                     colour bars drawn in planar 4:2:0, converted to BGRA
//   tlxconvert --from uyvy --to yuy2 --size 720x576 [--quality q] in.raw out.raw
// The quality (default 10000) goes to TlxConvert as it stands; above 7500 the
// planar 4:2:0 to bgra and yuva conversions, and yuva to i420, resample
// chroma through the image scaler.
// Uses only the public header, as any host does.
#include <cpuid.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tlxconv.h"

namespace {

struct FormatName {
    const char* name;
    int32_t colourSpace;
    int32_t layout;
};

// Raw frame formats by name: one packed plane, or planes back to back.
const FormatName kFormats[] = {
    {"bgra", TLX_CS_RGB32, TLX_LAYOUT_PACKED},
    {"bgr24", TLX_CS_RGB24, TLX_LAYOUT_PACKED},
    {"rgb565", TLX_CS_RGB565, TLX_LAYOUT_PACKED},
    {"rgb555", TLX_CS_RGB555, TLX_LAYOUT_PACKED},
    {"yuy2", TLX_CS_YUV422, TLX_LAYOUT_PACKED},
    {"uyvy", TLX_CS_YUV422, TLX_LAYOUT_UYVY},
    {"i420", TLX_CS_YUV420, TLX_LAYOUT_PLANAR3},
    {"planar411", TLX_CS_YUV411, TLX_LAYOUT_PLANAR3},
    {"planar422", TLX_CS_YUV422, TLX_LAYOUT_PLANAR3},
    {"yuva", TLX_CS_YUVA444, TLX_LAYOUT_PACKED},
    {"uyvy-alpha", TLX_CS_YUV422, TLX_LAYOUT_UYVY_ALPHA},
    {"planar422-alpha", TLX_CS_YUV422, TLX_LAYOUT_PLANAR_ALPHA},
    {"block422", TLX_CS_BLOCK422, TLX_LAYOUT_PACKED},
};

const FormatName* findFormat(const std::string& name) {
    for (const FormatName& f : kFormats)
        if (name == f.name) return &f;
    return nullptr;
}

// A frame in memory the tool owns, its size and pitch from the library.
struct OwnedFrame {
    FrameDesc desc{};
    std::vector<uint8_t> bytes;
};

bool makeFrame(OwnedFrame& frame, const FormatName& format, int32_t width, int32_t height) {
    frame.desc = FrameDesc{};
    frame.desc.width = width;
    frame.desc.height = height;
    frame.desc.colourSpace = format.colourSpace;
    frame.desc.layout = format.layout;
    uint32_t size = 0;
    if (TlxFrameSize(&frame.desc, &size) < 0 || size == 0) return false;
    frame.bytes.assign(size, 0);
    frame.desc.plane0 = frame.bytes.data();
    return true;
}

int reportFailure(const char* what, int32_t result) {
    std::fprintf(stderr, "%s: 0x%08X%s\n", what, static_cast<uint32_t>(result),
                 result == E_NOTIMPL ? " (not implemented yet)" : "");
    return 1;
}

// The class ladder of the library, graded here from the compiler's CPUID
// checks: MMX assumed, the MMX extensions with SSE or the AMD extension bit,
// SSE2 only where SSE is.
int processorClass() {
    __builtin_cpu_init();
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    const bool amdMmxExt =
        __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) && (edx & (1u << 22)) != 0;
    const bool sse = __builtin_cpu_supports("sse");
    if (!sse) return amdMmxExt ? 2 : 1;
    return __builtin_cpu_supports("sse2") ? 4 : 3;
}

int runInfo() {
    static const char* const kNames[] = {"", "MMX", "MMX with integer SSE", "SSE", "SSE2"};
    const int cls = processorClass();
    std::printf("processor class: %d (%s)\n", cls, kNames[cls]);
    std::printf(
        "  graded by tlxconvert with the compiler's CPUID checks, on the library's ladder;\n"
        "  the library detects its own class when it loads\n");
    std::printf("library loaded: TlxInitialize returned %d\n", TlxInitialize());
    return 0;
}

// Pixels of bytesPerPixel bytes (B, G, R first) written as a binary PPM.
bool writePpm(const char* path, const uint8_t* bgr, int32_t width, int32_t height, int32_t pitch,
              int32_t bytesPerPixel) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return false;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    std::vector<uint8_t> line(size_t(width) * 3);
    bool ok = true;
    for (int32_t y = 0; y < height && ok; ++y) {
        const uint8_t* src = bgr + ptrdiff_t(y) * pitch;
        for (int32_t x = 0; x < width; ++x) {
            line[3 * x] = src[bytesPerPixel * x + 2];
            line[3 * x + 1] = src[bytesPerPixel * x + 1];
            line[3 * x + 2] = src[bytesPerPixel * x];
        }
        ok = std::fwrite(line.data(), 1, line.size(), out) == line.size();
    }
    return std::fclose(out) == 0 && ok;
}

// 75% colour bars above; below, the luma of each bar as grey. Drawn in
// planar 4:2:0 through the single-colour, crop and fill exports, then
// converted to BGRA by the library.
int runDemo(const char* path, int32_t quality) {
    const int32_t width = 720, height = 576, bars = 8;
    static const uint8_t kBars[bars][3] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191},
                                           {0, 191, 0},     {191, 0, 191}, {191, 0, 0},
                                           {0, 0, 191},     {0, 0, 0}};
    OwnedFrame frame;
    if (!makeFrame(frame, *findFormat("i420"), width, height)) return 1;
    const int32_t split = height * 2 / 3;
    for (int32_t i = 0; i < bars; ++i) {
        const int32_t x = i * width / bars, w = (i + 1) * width / bars - x;
        // Tlx_RGB_YUV writes (Cr, Y, Cb), the order TlxFillFrame takes.
        uint8_t yuv[3] = {kBars[i][0], kBars[i][1], kBars[i][2]};
        int32_t r = Tlx_RGB_YUV(&yuv[0], &yuv[1], &yuv[2]);
        FrameDesc top = frame.desc;
        if (r >= 0) r = TlxCropFrame(&top, x, 0, w, split);
        if (r >= 0) r = TlxFillFrame(&top, yuv[0], yuv[1], yuv[2]);
        if (r < 0) return reportFailure("fill", r);

        FrameDesc bottom = frame.desc;
        r = TlxCropFrame(&bottom, x, split, w, height - split);
        if (r >= 0) r = TlxFillFrame(&bottom, 128, yuv[1], 128);
        if (r < 0) return reportFailure("luma band", r);
    }

    OwnedFrame bgra;
    if (!makeFrame(bgra, *findFormat("bgra"), width, height)) return 1;
    const int32_t r = TlxConvert(&frame.desc, &bgra.desc, quality);
    if (r < 0) return reportFailure("TlxConvert planar 4:2:0 to Bgra32", r);
    if (!writePpm(path, bgra.desc.plane0, width, height, bgra.desc.pitch, 4)) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("wrote %s (%dx%d colour bars, planar 4:2:0 converted to BGRA at quality %d)\n",
                path, width, height, quality);
    return 0;
}

bool readFile(const char* path, std::vector<uint8_t>& bytes) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) return false;
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    return n == bytes.size();
}

bool writeFile(const char* path, const std::vector<uint8_t>& bytes) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
}

int runConvert(const FormatName& from, const FormatName& to, int32_t width, int32_t height,
               int32_t quality, const char* inPath, const char* outPath) {
    OwnedFrame src, dst;
    if (!makeFrame(src, from, width, height) || !makeFrame(dst, to, width, height)) {
        std::fprintf(stderr, "no frame size for %dx%d\n", width, height);
        return 1;
    }
    if (!readFile(inPath, src.bytes)) {
        std::fprintf(stderr, "cannot read %zu bytes from %s\n", src.bytes.size(), inPath);
        return 1;
    }
    const int32_t r = TlxConvert(&src.desc, &dst.desc, quality);
    if (r < 0) return reportFailure("TlxConvert", r);
    if (!writeFile(outPath, dst.bytes)) {
        std::fprintf(stderr, "cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}

// A whole decimal number that fits the 32-bit quality.
bool parseQuality(const char* text, int32_t* quality) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        return false;
    *quality = static_cast<int32_t>(value);
    return true;
}

int usage() {
    std::fprintf(
        stderr,
        "usage: tlxconvert --info\n"
        "       tlxconvert --demo out.ppm [--quality 0..10000]\n"
        "       tlxconvert --from FMT --to FMT --size WxH [--quality 0..10000] in.raw out.raw\n"
        "formats:");
    for (const FormatName& f : kFormats) std::fprintf(stderr, " %s", f.name);
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--info") == 0) return runInfo();

    const FormatName* from = nullptr;
    const FormatName* to = nullptr;
    const char* demo = nullptr;
    int32_t width = 0, height = 0, quality = 10000;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--from" && hasValue) {
            from = findFormat(argv[++i]);
        } else if (arg == "--to" && hasValue) {
            to = findFormat(argv[++i]);
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return usage();
        } else if (arg == "--quality" && hasValue) {
            if (!parseQuality(argv[++i], &quality)) return usage();
        } else if (arg == "--demo" && hasValue) {
            demo = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            return usage();
        } else {
            files.push_back(argv[i]);
        }
    }
    if (demo != nullptr) {
        if (from != nullptr || to != nullptr || width != 0 || height != 0 || !files.empty())
            return usage();
        return runDemo(demo, quality);
    }
    if (from == nullptr || to == nullptr || width <= 0 || height <= 0 || files.size() != 2)
        return usage();
    return runConvert(*from, *to, width, height, quality, files[0], files[1]);
}
