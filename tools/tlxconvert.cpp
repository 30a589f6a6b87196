// tlxconvert: converts raw video frames with libtlxconv.
#include <cstdio>
#include <cstring>

#include "tlxconv.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--info") == 0) {
        std::printf("tlxconv initialise: %d\n", TlxInitialize());
        return 0;
    }
    std::fprintf(stderr, "usage: tlxconvert --info\n");
    return 2;
}
