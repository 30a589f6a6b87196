// The tlxconvert program as a user runs it: whole raw files in and out, its
// messages and its exit codes. Each frame it writes is compared with what
// TlxConvert gives for that frame on its own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tlxconv.h"

// Each test makes a temporary folder, writes raw input there, has runTool start the tool as a
// child process, then checks the returned exit code and stderr text along with what is or isn't at
// the output path. Expected pixels come from calling the library directly in the test process,
// through frameOf, frameBytes and convertedAlone, so the tool's reading, looping and writing are
// what the comparison puts to the test. Runs within one test share the folder and its file names,
// so they go one after another, and each replaces the input and stderr files of the run before.
extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

// The outcome of one run. An exitCode still at -1 means the tool was not started or not waited
// for; a real exit status is 0 to 255, so no expected code matches it by accident.
struct ToolRun {
    int exitCode = -1;
    std::string errors;  // what it wrote to stderr
};

// A file that cannot be opened gives an empty result, just as an empty file does, so callers check
// the size before they compare contents.
Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening truncates, so a shorter input leaves no tail of the longer one written before it.
void writeAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Runs the tool with `args`; with `pipeInput` its stdin is a pipe that
// carries those bytes, so the input has no length the tool can ask for.
ToolRun runTool(const tlx::test::TempFolder& folder, std::vector<std::string> args,
                const Bytes* pipeInput = nullptr) {
    // The program path goes in before any pointer is taken: inserting can move the strings, and
    // argv points into them.
    args.insert(args.begin(), TLX_TOOL_PATH);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    const std::string errorsPath = folder.file("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (pipeInput != nullptr) {
        if (pipe(fds) != 0) return ToolRun{};
        // The child carries out these actions in the order they are added, so the read end must
        // become stdin before its original descriptor is closed.
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // If the child kept its own copy of the write end, it would never see the end of its
        // input.
        posix_spawn_file_actions_addclose(&actions, fds[1]);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Stderr goes to a file rather than a second pipe, so the tool cannot stall on unread messages
    // while the loop below is still feeding its stdin. It also means stderr is no terminal, which
    // keeps the automatic progress line off.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeInput != nullptr) {
        close(fds[0]);
        size_t done = 0;
        // A pipe may take fewer bytes than offered, so the loop goes on from where the last write
        // stopped. If the spawn failed, nothing is written.
        while (spawned == 0 && done < pipeInput->size()) {
            const ssize_t n = write(fds[1], pipeInput->data() + done, pipeInput->size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        // Closing the last write end gives the tool its end of file; without it the tool would go
        // on waiting for input and waitpid below would not return.
        close(fds[1]);
    }
    ToolRun run;
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid) return run;
    // A death by signal is reported as 128 plus the signal number, as shells do: signal 11 gives
    // 139, which is none of the tool's own codes.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const Bytes errors = readAll(errorsPath);
    run.errors.assign(errors.begin(), errors.end());
    return run;
}

// The name goes on the tool's command line, the two numbers into the descriptor for the direct
// library call. They must agree with the tool's own format table, or the two sides would convert
// different formats.
struct Format {
    const char* name;
    int32_t colourSpace;
    int32_t layout;
};

constexpr Format kI420{"i420", TLX_CS_YUV420, TLX_LAYOUT_PLANAR3};
constexpr Format kBgra{"bgra", TLX_CS_RGB32, TLX_LAYOUT_PACKED};
// Shares its colour space with kYuy2; the layout alone tells the two apart.
constexpr Format kUyvy{"uyvy", TLX_CS_YUV422, TLX_LAYOUT_UYVY};
constexpr Format kYuy2{"yuy2", TLX_CS_YUV422, TLX_LAYOUT_PACKED};
constexpr Format kRgb565{"rgb565", TLX_CS_RGB565, TLX_LAYOUT_PACKED};

// Pitch and plane pointers start at zero; TlxFrameSize fills in the pitch, and the caller sets
// plane0.
FrameDesc frameOf(const Format& f, int32_t width, int32_t height) {
    FrameDesc d{};
    d.width = width;
    d.height = height;
    d.colourSpace = f.colourSpace;
    d.layout = f.layout;
    return d;
}

uint32_t frameBytes(const Format& f, int32_t width, int32_t height) {
    FrameDesc d = frameOf(f, width, height);
    uint32_t size = 0;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
    // functions.
    EXPECT_EQ(TlxFrameSize(&d, &size), 0);
    return size;
}

// The frame as the library converts it alone, into a cleared frame.
Bytes convertedAlone(const Format& from, const Format& to, int32_t width, int32_t height,
                     int32_t quality, const uint8_t* frame) {
    Bytes source(frame, frame + frameBytes(from, width, height));
    // Cleared as the tool clears its own frame before each conversion, so bytes the converter
    // leaves alone, such as line padding, compare equal.
    Bytes destination(frameBytes(to, width, height), 0);
    FrameDesc s = frameOf(from, width, height), d = frameOf(to, width, height);
    // Called for the pitch it stores in the descriptor; the size is already known. For uyvy at
    // width 63, a line of 126 bytes gets a pitch of 128.
    EXPECT_EQ(TlxFrameSize(&s, nullptr), 0);
    EXPECT_EQ(TlxFrameSize(&d, nullptr), 0);
    s.plane0 = source.data();
    d.plane0 = destination.data();
    // Failures are negative, the same test the tool applies, so a positive result passes too.
    EXPECT_GE(TlxConvert(&s, &d, quality), 0);
    return destination;
}

// The generator's sequence is fixed by the standard, so a seed gives the same bytes on every run
// and a failure can be repeated.
Bytes randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes bytes(n);
    for (uint8_t& b : bytes) b = uint8_t(rng());
    return bytes;
}

std::string sizeText(int32_t width, int32_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Three frames in, three frames out, each as TlxConvert makes it alone: at
// quality 10000 through the image scaler, from a pipe at an odd width, and
// through a converter that writes a rounded-up width back into its
// destination descriptor.
TEST(TlxconvertTool, ConvertsEveryFrameAsTheLibraryDoesAlone) {
    struct Case {
        Format from, to;
        int32_t width, height, quality;
        bool viaPipe;
    };
    const Case cases[] = {
        {kI420, kBgra, 720, 576, 10000, false},
        {kUyvy, kYuy2, 63, 5, 0, true},
        {kI420, kRgb565, 727, 4, 0, false},
    };
    tlx::test::TempFolder folder;
    // With an empty path, file() would give names in the root folder, so the test stops here.
    ASSERT_FALSE(folder.path().empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from.name) + " to " + c.to.name + " " +
                     sizeText(c.width, c.height) + (c.viaPipe ? " through a pipe" : ""));
        constexpr int kFrames = 3;
        const size_t inBytes = frameBytes(c.from, c.width, c.height);
        const size_t outBytes = frameBytes(c.to, c.width, c.height);
        // Random content makes the three frames differ, so a frame repeated, skipped or written
        // out of order shows up in the comparison.
        const Bytes input = randomBytes(kFrames * inBytes, uint32_t(c.width));
        const std::string in = folder.file("in.raw"), out = folder.file("out.raw");
        writeAll(in, input);
        const std::vector<std::string> args = {"--from",
                                               c.from.name,
                                               "--to",
                                               c.to.name,
                                               "--size",
                                               sizeText(c.width, c.height),
                                               "--quality",
                                               std::to_string(c.quality),
                                               c.viaPipe ? "/dev/stdin" : in,
                                               out};
        const ToolRun run = runTool(folder, args, c.viaPipe ? &input : nullptr);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        const Bytes output = readAll(out);
        // Must stop the test on a mismatch: the loop below reads kFrames * outBytes bytes from
        // output without checking its end.
        ASSERT_EQ(output.size(), kFrames * outBytes);
        for (int f = 0; f < kFrames; ++f) {
            const Bytes expected = convertedAlone(c.from, c.to, c.width, c.height, c.quality,
                                                  input.data() + f * inBytes);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), output.begin() + f * outBytes))
                << "frame " << f + 1;
        }
    }
}

// An input that ends inside a frame is refused, naming the frame size it
// expected, whether its length is known up front (a file) or not (a pipe);
// nothing is left at the output path.
TEST(TlxconvertTool, RefusesInputThatIsNotWholeFrames) {
    tlx::test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const size_t frame = frameBytes(kI420, 720, 576);
    // 720 * 576 luma bytes plus two chroma planes of 360 * 288: 414720 + 207360 = 622080. The
    // message check below searches for this number as text.
    ASSERT_EQ(frame, 622080u);
    const std::string in = folder.file("in.raw"), out = folder.file("out.raw");
    // Two frames and 1000 bytes over, one byte short of a frame, and nothing. As a file, each is
    // refused by its length before the output is opened. Through a pipe, the first has two frames
    // written before the short third read, so the tool has to remove its output again.
    for (size_t bytes : {2 * frame + 1000, frame - 1, size_t(0)}) {
        for (bool viaPipe : {false, true}) {
            SCOPED_TRACE(std::to_string(bytes) + (viaPipe ? " bytes through a pipe" : " bytes"));
            const Bytes input = randomBytes(bytes, 7);
            writeAll(in, input);
            const ToolRun run = runTool(folder,
                                        {"--from", "i420", "--to", "bgra", "--size", "720x576",
                                         viaPipe ? "/dev/stdin" : in, out},
                                        viaPipe ? &input : nullptr);
            EXPECT_EQ(run.exitCode, 3);
            EXPECT_NE(run.errors.find("622080 bytes"), std::string::npos) << run.errors;
            EXPECT_FALSE(exists(out));
        }
    }
}

// Frames the library cannot address are refused before anything is read or
// allocated, with a message that says so.
TEST(TlxconvertTool, SaysPlainlyWhenAFrameCannotBeAddressed) {
    tlx::test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string in = folder.file("in.raw"), out = folder.file("out.raw");
    // The content and length don't matter, as the tool sizes its frames before it opens the input.
    writeAll(in, Bytes(64));
    struct Case {
        const char* from;
        const char* size;
        const char* says;
    };
    // In each row the source frame is the one refused, so bgr24 is never sized. The last row has
    // 4-byte lines, and 1073741824 of them make 4294967296 bytes, one more than a 32-bit size can
    // hold.
    const Case cases[] = {
        {"i420", "99999x99999", "4 GiB"},   // beyond what a frame size reports
        {"bgra", "1073741825x1", "pitch"},  // 4 bytes a pixel wrap a 32-bit pitch to 4
        {"bgra", "1x1073741824", "4 GiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.size);
        const ToolRun run =
            runTool(folder, {"--from", c.from, "--to", "bgr24", "--size", c.size, in, out});
        EXPECT_EQ(run.exitCode, 5);
        EXPECT_NE(run.errors.find("cannot be addressed"), std::string::npos) << run.errors;
        // Both refusals share the exit code and the words above; only this text tells a line too
        // long for the pitch from a frame too large.
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        EXPECT_FALSE(exists(out));
    }
}

// Every row breaks one thing in an otherwise valid command, so the code and message can be traced
// to that fault. Codes 0 and 5 are covered by other tests.
TEST(TlxconvertTool, ExitCodesSayWhatFailed) {
    tlx::test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string in = folder.file("in.raw"), out = folder.file("out.raw");
    writeAll(in, Bytes(2 * frameBytes(kI420, 16, 16)));
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    // In the rgb555 row the output is already open when the library refuses the pair, so its
    // absence afterwards shows that the tool removed it.
    const Case cases[] = {
        {{"--from", "i42", "--to", "bgra", "--size", "16x16", in, out}, 2, "unknown format i42"},
        {{"--from", "i420", "--to", "bgra", "--size", "16x0", in, out}, 2, "expected WxH"},
        {{"--from", "i420", "--to", "bgra", "--size", "16x16x", in, out}, 2, "expected WxH"},
        {{"--from", "i420", "--to", "bgra", "--size", "16x16", in}, 2, "usage"},
        {{"--from", "i420", "--to", "bgra", "--size", "16x16", in, in}, 2, "the same file"},
        {{"--from", "i420", "--to", "bgra", "--size", "16x16", in + ".none", out},
         3,
         "cannot open"},
        {{"--from", "i420", "--to", "bgra", "--size", "16x16", in, folder.file("no/out.raw")},
         4,
         "cannot write"},
        // No converter for the pair: the library's answer, and no output.
        {{"--from", "i420", "--to", "rgb555", "--size", "16x16", in, out}, 1, "0x80004001"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += " " + a;
        SCOPED_TRACE(line);
        const ToolRun run = runTool(folder, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        EXPECT_FALSE(exists(out));
    }
    // The row naming one file as both input and output must be refused before the output is
    // opened, since opening for writing would cut the input to nothing.
    EXPECT_EQ(readAll(in).size(), 2 * frameBytes(kI420, 16, 16));
}

// The progress line is asked for here, stderr being a file; unasked, a file
// gets none.
TEST(TlxconvertTool, ProgressLineOnRequest) {
    tlx::test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string in = folder.file("in.raw"), out = folder.file("out.raw");
    writeAll(in, Bytes(3 * frameBytes(kUyvy, 32, 8)));
    const std::vector<std::string> args = {"--from", "uyvy", "--to", "yuy2",
                                           "--size", "32x8", in,     out};
    ToolRun run = runTool(folder, args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors, "");
    std::vector<std::string> asked = args;
    asked.insert(asked.begin(), "--progress");
    run = runTool(folder, asked);
    EXPECT_EQ(run.exitCode, 0);
    // The total is known because the input is a regular file. The last frame is shown however soon
    // it follows the one before, and the newline comes from the tool ending its status line.
    EXPECT_NE(run.errors.find("frame 3 of 3 (100%)\n"), std::string::npos) << run.errors;
}

}  // namespace
