// A host built against an installed tlxconv: a packed and a picture-view
// conversion, one that needs the image scaler, and a check that both the
// library (through its soname) and the scaler were loaded from the install.
//   host <library folder> <soname>
#include <limits.h>
#include <link.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tlxconv.h"
#include "tlxconv_picture.h"

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "host: %s\n", what);
        ++failures;
    }
}

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// The path each loaded object was loaded from, as the dynamic loader has it.
std::vector<std::string> loadedObjects() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

bool loadedFrom(const std::string& folder, const std::string& file) {
    const std::string want = realPath(folder) + "/" + file;
    for (const std::string& name : loadedObjects()) {
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos || name.compare(slash + 1, std::string::npos, file) != 0)
            continue;
        // The folder resolved, the file name as loaded: the soname link.
        if (realPath(name.substr(0, slash)) + "/" + file == want) return true;
        std::fprintf(stderr, "host: %s loaded from %s\n", file.c_str(), name.c_str());
    }
    return false;
}

void packedSwap() {
    uint8_t uyvy[8] = {10, 20, 30, 40, 50, 60, 70, 80}, yuy2[8] = {};
    FrameDesc s{4, 1, 8, uyvy, nullptr, nullptr, TLX_CS_YUV422, TLX_LAYOUT_UYVY, 0};
    FrameDesc d{4, 1, 8, yuy2, nullptr, nullptr, TLX_CS_YUV422, TLX_LAYOUT_PACKED, 0};
    check(TlxConvert(&s, &d, 0) == 0, "uyvy to yuy2 failed");
    check(yuy2[0] == 20 && yuy2[1] == 10 && yuy2[6] == 80 && yuy2[7] == 70,
          "uyvy to yuy2 gave other bytes");
}

// Packed Y, Cb, Cr, A to planar 4:2:0 halves its chroma through the image
// scaler at any quality; without vltrMorfa.so it fails.
void throughTheScaler() {
    constexpr int32_t kWidth = 16, kHeight = 4;
    std::vector<uint8_t> yuva(4 * kWidth * kHeight, 128), planar(kWidth * kHeight * 3 / 2, 0);
    FrameDesc s{kWidth,         kHeight,           4 * kWidth, yuva.data(), nullptr, nullptr,
                TLX_CS_YUVA444, TLX_LAYOUT_PACKED, 0};
    FrameDesc d{kWidth,  kHeight, kWidth,        planar.data(),
                nullptr, nullptr, TLX_CS_YUV420, TLX_LAYOUT_PLANAR3,
                0};
    check(TlxConvert(&s, &d, 10000) == 0, "yuva to i420 failed: no image scaler");
    check(planar[kWidth * kHeight] == 128, "yuva to i420 gave other chroma");
}

// Pictures built with the installed C++ header, handed across the boundary.
void pictureViews() {
    constexpr int32_t kWidth = 32, kHeight = 4;
    PictureFormat planarFormat(kWidth, kHeight, kColourYuv, kSampling420, kOrderPlanarYuv, 1, 0, 0,
                               0, 1.0f, 0);
    PictureFormat uyvyFormat(kWidth, kHeight, kColourYuv, kSampling422, kOrderChromaFirst, 0, 0, 0,
                             0, 1.0f, 0);
    Picture planar(&planarFormat, 16, 16), uyvy(&uyvyFormat, 16, 16);
    check(planar.getFormat() != nullptr && uyvy.getFormat() != nullptr, "no pictures");
    if (planar.getFormat() == nullptr || uyvy.getFormat() == nullptr) return;
    planar.planeData(0)[0] = 77;
    planar.planeData(1)[0] = 99;
    const PictureView source(&planar), destination(&uyvy);
    check(TlxConvertRvo(&source, &destination, nullptr, nullptr, 0) == 0,
          "planar 4:2:0 to uyvy pictures failed");
    check(uyvy.planeData(0)[0] == 99 && uyvy.planeData(0)[1] == 77,
          "planar 4:2:0 to uyvy pictures gave other bytes");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: host <library folder> <soname>\n");
        return 2;
    }
    packedSwap();
    throughTheScaler();
    pictureViews();
    check(loadedFrom(argv[1], argv[2]),
          "libtlxconv not loaded through its soname from the install");
    check(loadedFrom(argv[1], "vltrMorfa.so"), "vltrMorfa.so not loaded from beside libtlxconv");
    if (failures == 0) std::printf("host: ok\n");
    return failures == 0 ? 0 : 1;
}
