// tlxconvert: a host of libtlxconv on the command line.
//   tlxconvert --info                 the processor class
//   tlxconvert --demo out.ppm [--quality q]
//                                     colour bars drawn in planar 4:2:0, converted to BGRA
//   tlxconvert --from uyvy --to yuy2 --size 720x576 [--quality q] in.raw out.raw
//                                     every frame of a raw file, frames back to back
// The quality (default 10000) goes to TlxConvert as it stands; above 7500 the
// planar 4:2:0 to bgra and yuva conversions, and yuva to i420, resample
// chroma through the image scaler.
// Uses only the public header, as any host does.
#include <cpuid.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "tlxconv.h"

namespace {

// What the exit code tells a script.
enum ExitCode {
    kExitConverted = 0,
    kExitConversionFailed = 1,  // TlxConvert refused or failed a frame
    kExitUsage = 2,
    kExitInput = 3,      // the input cannot be read, or is not a whole number of frames
    kExitOutput = 4,     // the output cannot be written
    kExitFrameSize = 5,  // a frame of that size cannot be addressed or held
};

struct FormatName {
    const char* name;
    int32_t colourSpace;
    int32_t layout;
    int32_t lineBytesPerPixel;  // of the first plane
};

// Raw frame formats by name: one packed plane, or planes back to back.
const FormatName kFormats[] = {
    {"bgra", TLX_CS_RGB32, TLX_LAYOUT_PACKED, 4},
    {"bgr24", TLX_CS_RGB24, TLX_LAYOUT_PACKED, 3},
    {"rgb565", TLX_CS_RGB565, TLX_LAYOUT_PACKED, 2},
    {"rgb555", TLX_CS_RGB555, TLX_LAYOUT_PACKED, 2},
    {"yuy2", TLX_CS_YUV422, TLX_LAYOUT_PACKED, 2},
    {"uyvy", TLX_CS_YUV422, TLX_LAYOUT_UYVY, 2},
    {"i420", TLX_CS_YUV420, TLX_LAYOUT_PLANAR3, 1},
    {"planar411", TLX_CS_YUV411, TLX_LAYOUT_PLANAR3, 1},
    {"planar422", TLX_CS_YUV422, TLX_LAYOUT_PLANAR3, 1},
    {"yuva", TLX_CS_YUVA444, TLX_LAYOUT_PACKED, 4},
    {"uyvy-alpha", TLX_CS_YUV422, TLX_LAYOUT_UYVY_ALPHA, 2},
    {"planar422-alpha", TLX_CS_YUV422, TLX_LAYOUT_PLANAR_ALPHA, 1},
    {"block422", TLX_CS_BLOCK422, TLX_LAYOUT_PACKED, 1},
};

const FormatName* findFormat(const std::string& name) {
    for (const FormatName& f : kFormats)
        if (name == f.name) return &f;
    return nullptr;
}

// A frame in memory the tool owns, its size and pitch from the library.
// `desc` is the pristine descriptor: converters complete plane pointers and
// may round the width in the copy they are handed, so every frame starts
// from this one again.
struct OwnedFrame {
    FrameDesc desc{};
    std::vector<uint8_t> bytes;
};

enum class FrameStatus { kReady, kLineTooLong, kTooLarge, kNoMemory };

FrameStatus makeFrame(OwnedFrame& frame, const FormatName& format, int32_t width, int32_t height) {
    frame.desc = FrameDesc{};
    frame.desc.width = width;
    frame.desc.height = height;
    frame.desc.colourSpace = format.colourSpace;
    frame.desc.layout = format.layout;
    // The pitch field is 32 bits: a line longer than that would wrap into a
    // short pitch, and the frame would be described smaller than it is.
    const int64_t lineBytes = (int64_t(width) * format.lineBytesPerPixel + 3) / 4 * 4;
    if (lineBytes > INT32_MAX) return FrameStatus::kLineTooLong;
    uint32_t size = 0;
    // The library reports a frame of 4 GiB or more as 0xFFFFFFFF.
    if (TlxFrameSize(&frame.desc, &size) < 0 || size == 0 || size == UINT32_MAX ||
        frame.desc.pitch != lineBytes)
        return FrameStatus::kTooLarge;
    try {
        frame.bytes.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return FrameStatus::kNoMemory;
    } catch (const std::length_error&) {
        return FrameStatus::kNoMemory;
    }
    frame.desc.plane0 = frame.bytes.data();
    return FrameStatus::kReady;
}

const char* resultMeaning(int32_t result) {
    switch (result) {
    case E_NOTIMPL: return " (no conversion for this pair at this size)";
    case E_POINTER: return " (a frame without memory)";
    case E_FAIL: return " (the conversion failed)";
    default: return "";
    }
}

int reportFailure(const char* what, int32_t result) {
    std::fprintf(stderr, "tlxconvert: %s: 0x%08X%s\n", what, static_cast<uint32_t>(result),
                 resultMeaning(result));
    return kExitConversionFailed;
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
    if (makeFrame(frame, *findFormat("i420"), width, height) != FrameStatus::kReady)
        return kExitFrameSize;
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
    if (makeFrame(bgra, *findFormat("bgra"), width, height) != FrameStatus::kReady)
        return kExitFrameSize;
    const int32_t r = TlxConvert(&frame.desc, &bgra.desc, quality);
    if (r < 0) return reportFailure("TlxConvert planar 4:2:0 to Bgra32", r);
    if (!writePpm(path, bgra.desc.plane0, width, height, bgra.desc.pitch, 4)) {
        std::fprintf(stderr, "tlxconvert: cannot write %s\n", path);
        return kExitOutput;
    }
    std::printf("wrote %s (%dx%d colour bars, planar 4:2:0 converted to BGRA at quality %d)\n",
                path, width, height, quality);
    return 0;
}

// The status line of a long conversion, on stderr. Unasked, it shows only
// on a terminal and only once a conversion has run a second, so short runs
// and scripts see nothing.
class Progress {
public:
    enum class Mode { kAuto, kOn, kOff };

    Progress(Mode mode, int64_t totalFrames)
        : enabled_(mode == Mode::kOn || (mode == Mode::kAuto && isatty(STDERR_FILENO) == 1)),
          immediate_(mode == Mode::kOn),
          total_(totalFrames),
          start_(Clock::now()),
          last_(start_) {}

    void frameDone(int64_t frames) {
        if (!enabled_) return;
        const Clock::time_point now = Clock::now();
        if (!immediate_ && now - start_ < std::chrono::seconds(1)) return;
        if (shown_ && now - last_ < std::chrono::milliseconds(200) && frames != total_) return;
        last_ = now;
        shown_ = true;
        if (total_ > 0) {
            std::fprintf(stderr, "\rtlxconvert: frame %" PRId64 " of %" PRId64 " (%d%%)", frames,
                         total_, static_cast<int>(frames * 100 / total_));
        } else {
            std::fprintf(stderr, "\rtlxconvert: frame %" PRId64, frames);
        }
        std::fflush(stderr);
    }

    // Ends the line, so what follows starts on a line of its own.
    void finish() {
        if (shown_) std::fputc('\n', stderr);
        shown_ = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    bool enabled_;
    bool immediate_;
    bool shown_ = false;
    int64_t total_;  // 0 when the input's length is not known
    Clock::time_point start_;
    Clock::time_point last_;
};

struct ConvertJob {
    const FormatName* from = nullptr;
    const FormatName* to = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t quality = 10000;
    const char* inPath = nullptr;
    const char* outPath = nullptr;
    Progress::Mode progress = Progress::Mode::kAuto;
};

std::string frameName(const ConvertJob& job, const FormatName& format) {
    return std::to_string(job.width) + "x" + std::to_string(job.height) + " " + format.name;
}

int frameSizeFailure(const ConvertJob& job, const FormatName& format, FrameStatus status) {
    const std::string name = frameName(job, format);
    switch (status) {
    case FrameStatus::kNoMemory:
        std::fprintf(stderr, "tlxconvert: not enough memory for a %s frame\n", name.c_str());
        break;
    case FrameStatus::kLineTooLong:
        std::fprintf(stderr,
                     "tlxconvert: a %s frame cannot be addressed: its lines are longer than the "
                     "2147483647 bytes a pitch holds\n",
                     name.c_str());
        break;
    default:
        std::fprintf(stderr,
                     "tlxconvert: a %s frame cannot be addressed: it needs 4 GiB or more, and "
                     "the library addresses frames below 4 GiB\n",
                     name.c_str());
        break;
    }
    return kExitFrameSize;
}

bool sameFile(const char* a, const char* b) {
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The output file while it is being written: removed again unless the whole
// conversion succeeds, so a failed run never leaves a short file that looks
// like a result. Pipes and devices are left alone.
class OutputFile {
public:
    explicit OutputFile(const char* path) : path_(path), file_(std::fopen(path, "wb")) {
        struct stat st;
        regular_ = file_ != nullptr && fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode);
    }
    ~OutputFile() {
        if (file_ != nullptr) std::fclose(file_);
        if (!kept_ && regular_) std::remove(path_);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open() const { return file_ != nullptr; }
    bool write(const std::vector<uint8_t>& bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
    }
    bool close() {
        const bool ok = std::fclose(file_) == 0;
        file_ = nullptr;
        kept_ = ok;
        return ok;
    }

private:
    const char* path_;
    std::FILE* file_;
    bool regular_ = false;
    bool kept_ = false;
};

class InputFile {
public:
    explicit InputFile(const char* path) : file_(std::fopen(path, "rb")) {}
    ~InputFile() {
        if (file_ != nullptr) std::fclose(file_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::FILE* get() const { return file_; }
    // The length of a regular file; -1 for pipes and devices.
    int64_t length() const {
        struct stat st;
        if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
        return st.st_size;
    }

private:
    std::FILE* file_;
};

int inputNotWholeFrames(const ConvertJob& job, int64_t bytes, size_t frameBytes) {
    const std::string name = frameName(job, *job.from);
    if (bytes == 0) {
        std::fprintf(stderr, "tlxconvert: %s is empty; a %s frame is %zu bytes\n", job.inPath,
                     name.c_str(), frameBytes);
    } else {
        std::fprintf(stderr,
                     "tlxconvert: %s holds %" PRId64
                     " bytes, not a whole number of %s frames of "
                     "%zu bytes each (%" PRId64 " frames and %" PRId64 " bytes over)\n",
                     job.inPath, bytes, name.c_str(), frameBytes, bytes / int64_t(frameBytes),
                     bytes % int64_t(frameBytes));
    }
    return kExitInput;
}

int runConvert(const ConvertJob& job) {
    OwnedFrame src, dst;
    FrameStatus status = makeFrame(src, *job.from, job.width, job.height);
    if (status != FrameStatus::kReady) return frameSizeFailure(job, *job.from, status);
    status = makeFrame(dst, *job.to, job.width, job.height);
    if (status != FrameStatus::kReady) return frameSizeFailure(job, *job.to, status);
    const size_t frameBytes = src.bytes.size();

    if (sameFile(job.inPath, job.outPath)) {
        std::fprintf(stderr, "tlxconvert: %s and %s are the same file\n", job.inPath, job.outPath);
        return kExitUsage;
    }
    InputFile in(job.inPath);
    if (in.get() == nullptr) {
        std::fprintf(stderr, "tlxconvert: cannot open %s: %s\n", job.inPath, std::strerror(errno));
        return kExitInput;
    }
    // A file's length is checked before the output is touched; a stream's
    // last frame is checked when it ends.
    const int64_t length = in.length();
    if (length >= 0 && (length == 0 || length % int64_t(frameBytes) != 0))
        return inputNotWholeFrames(job, length, frameBytes);
    const int64_t totalFrames = length > 0 ? length / int64_t(frameBytes) : 0;

    OutputFile out(job.outPath);
    if (!out.open()) {
        std::fprintf(stderr, "tlxconvert: cannot write %s: %s\n", job.outPath,
                     std::strerror(errno));
        return kExitOutput;
    }
    Progress progress(job.progress, totalFrames);
    int64_t frames = 0;
    for (;;) {
        const size_t got = std::fread(src.bytes.data(), 1, frameBytes, in.get());
        if (got < frameBytes) {
            progress.finish();
            if (std::ferror(in.get())) {
                std::fprintf(stderr, "tlxconvert: cannot read %s: %s\n", job.inPath,
                             std::strerror(errno));
                return kExitInput;
            }
            if (got == 0 && frames > 0) break;
            return inputNotWholeFrames(job, frames * int64_t(frameBytes) + int64_t(got),
                                       frameBytes);
        }
        FrameDesc s = src.desc;
        FrameDesc d = dst.desc;
        std::fill(dst.bytes.begin(), dst.bytes.end(), uint8_t(0));
        const int32_t r = TlxConvert(&s, &d, job.quality);
        if (r < 0) {
            progress.finish();
            const std::string what = "TlxConvert " + std::string(job.from->name) + " to " +
                                     job.to->name + ", frame " + std::to_string(frames + 1) +
                                     " of " + job.inPath;
            return reportFailure(what.c_str(), r);
        }
        if (!out.write(dst.bytes)) {
            progress.finish();
            std::fprintf(stderr, "tlxconvert: cannot write %s: %s\n", job.outPath,
                         std::strerror(errno));
            return kExitOutput;
        }
        ++frames;
        progress.frameDone(frames);
    }
    progress.finish();
    if (!out.close()) {
        std::fprintf(stderr, "tlxconvert: cannot write %s: %s\n", job.outPath,
                     std::strerror(errno));
        return kExitOutput;
    }
    return kExitConverted;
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

// "WxH", both whole numbers from 1 to 2147483647.
bool parseSize(const char* text, int32_t* width, int32_t* height) {
    char* end = nullptr;
    errno = 0;
    const long long w = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || (*end != 'x' && *end != 'X') || w < 1 || w > INT32_MAX)
        return false;
    const char* rest = end + 1;
    const long long h = std::strtoll(rest, &end, 10);
    if (errno != 0 || end == rest || *end != '\0' || h < 1 || h > INT32_MAX) return false;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: tlxconvert --info\n"
                 "       tlxconvert --demo out.ppm [--quality 0..10000]\n"
                 "       tlxconvert --from FMT --to FMT --size WxH [--quality 0..10000]\n"
                 "                  [--progress | --no-progress] in.raw out.raw\n"
                 "formats:");
    for (const FormatName& f : kFormats) std::fprintf(stderr, " %s", f.name);
    std::fprintf(stderr,
                 "\n"
                 "in.raw holds whole frames back to back; out.raw gets one frame for each.\n"
                 "exit codes: 0 converted, 1 a conversion failed, 2 bad arguments, 3 the input\n"
                 "cannot be read or is not a whole number of frames, 4 the output cannot be\n"
                 "written, 5 a frame of that size cannot be addressed or held\n");
    return kExitUsage;
}

// A named format, or a message and null.
const FormatName* formatArgument(const char* option, const char* name) {
    const FormatName* format = findFormat(name);
    if (format == nullptr)
        std::fprintf(stderr, "tlxconvert: %s: unknown format %s\n", option, name);
    return format;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--info") == 0) return runInfo();

    ConvertJob job;
    bool formatNamed = false, sizeGiven = false, badFormat = false;
    const char* demo = nullptr;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--from" && hasValue) {
            formatNamed = true;
            job.from = formatArgument("--from", argv[++i]);
            badFormat = badFormat || job.from == nullptr;
        } else if (arg == "--to" && hasValue) {
            formatNamed = true;
            job.to = formatArgument("--to", argv[++i]);
            badFormat = badFormat || job.to == nullptr;
        } else if (arg == "--size" && hasValue) {
            sizeGiven = true;
            if (!parseSize(argv[++i], &job.width, &job.height)) {
                std::fprintf(stderr, "tlxconvert: --size %s: expected WxH, each 1..2147483647\n",
                             argv[i]);
                return usage();
            }
        } else if (arg == "--quality" && hasValue) {
            if (!parseQuality(argv[++i], &job.quality)) return usage();
        } else if (arg == "--progress") {
            job.progress = Progress::Mode::kOn;
        } else if (arg == "--no-progress") {
            job.progress = Progress::Mode::kOff;
        } else if (arg == "--demo" && hasValue) {
            demo = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            return usage();
        } else {
            files.push_back(argv[i]);
        }
    }
    if (badFormat) return usage();
    if (demo != nullptr) {
        if (formatNamed || sizeGiven || !files.empty()) return usage();
        return runDemo(demo, job.quality);
    }
    if (job.from == nullptr || job.to == nullptr || !sizeGiven || files.size() != 2) return usage();
    job.inPath = files[0];
    job.outPath = files[1];
    return runConvert(job);
}
