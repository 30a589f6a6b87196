#!/usr/bin/env bash
# Configures, builds and runs every test: x86-64 (optimised), 32-bit x86
# (optimised, where the toolchain is present), and both under the address and
# undefined-behaviour sanitizers (the 32-bit pointer arithmetic is where
# wrapped offsets show). Exhaustive sweeps run in the optimised legs only.
# A compiler warning fails its leg, as a failing test does. The fuzz leg
# builds the fuzz targets with clang as libFuzzer binaries (x86-64 and 32-bit,
# both sanitizers), replays their corpus and, for TLX_FUZZ_SECONDS > 0, runs
# each target that long (scripts/fuzz.sh).
#   TLX_REQUIRE_M32=1   a missing 32-bit toolchain is a failure
#   TLX_REQUIRE_CLANG=1 a missing clang for the fuzz leg is a failure
#   TLX_FUZZ_SECONDS=0  seconds each fuzz target runs per build (default 0: replay only)
#   TLX_LEGS="x86-64 m32 sanitize sanitize-m32 fuzz"   the legs to run (default: all five)
#   TLX_BUILD_ROOT      where the build folders go (default: build/)
#   TLX_WERROR=0        let compiler warnings through (default: a warning fails the leg)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=${TLX_BUILD_ROOT:-$root/build}
jobs=${TLX_JOBS:-$(nproc 2>/dev/null || echo 4)}
[ "$jobs" -gt 8 ] && [ -z "${TLX_JOBS:-}" ] && jobs=8
legs=${TLX_LEGS:-"x86-64 m32 sanitize sanitize-m32 fuzz"}
werror=${TLX_WERROR:-1}
[ "$werror" = 1 ] && werror=ON || werror=OFF
# shellcheck source=scripts/build_leg.sh
source "$root/scripts/build_leg.sh"

have_m32() {
    local probe
    probe=$(mktemp -d)
    printf '#include <vector>\nint main(){std::vector<int> v(1);return v[0];}\n' > "$probe/t.cpp"
    if g++ -m32 "$probe/t.cpp" -o "$probe/t" >/dev/null 2>&1 && "$probe/t"; then
        rm -rf "$probe"; return 0
    fi
    rm -rf "$probe"; return 1
}

# True when the 32-bit toolchain is present; otherwise the leg is skipped,
# or the run fails under TLX_REQUIRE_M32=1.
m32_available() {
    have_m32 && return 0
    if [ "${TLX_REQUIRE_M32:-0}" = 1 ]; then
        echo "error: no 32-bit toolchain (g++ -m32) and TLX_REQUIRE_M32=1" >&2
        exit 1
    fi
    echo "==> [$1] SKIPPED: no 32-bit toolchain (install g++-multilib)"
    return 1
}

run_leg() {
    local name=$1
    shift
    build_leg "$name" "$build_root/$name" test "$@"
}

mkdir -p "$build_root"
for leg in $legs; do
    case $leg in
    x86-64)
        run_leg x86-64 -DCMAKE_BUILD_TYPE=Release ;;
    m32)
        if m32_available m32; then
            run_leg m32 -DCMAKE_BUILD_TYPE=Release -DTLX_M32=ON
        fi ;;
    sanitize)
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
            run_leg sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLX_SANITIZE=ON \
            -DTLX_EXHAUSTIVE_TESTS=OFF -DTLX_BENCH=OFF ;;
    sanitize-m32)
        if m32_available sanitize-m32; then
            ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
                run_leg sanitize-m32 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLX_M32=ON \
                -DTLX_SANITIZE=ON -DTLX_EXHAUSTIVE_TESTS=OFF
        fi ;;
    fuzz)
        if command -v clang++ >/dev/null 2>&1; then
            archs=x86-64
            have_m32 && archs="x86-64 m32"
            TLX_BUILD_ROOT=$build_root TLX_JOBS=$jobs TLX_WERROR=${TLX_WERROR:-1} \
                TLX_FUZZ_ARCHS=$archs "$root/scripts/fuzz.sh" "${TLX_FUZZ_SECONDS:-0}"
        elif [ "${TLX_REQUIRE_CLANG:-0}" = 1 ]; then
            echo "error: no clang++ for the fuzz leg and TLX_REQUIRE_CLANG=1" >&2
            exit 1
        else
            echo "==> [fuzz] SKIPPED: no clang++ (install clang and libclang-rt-14-dev)"
        fi ;;
    *)
        echo "unknown leg: $leg" >&2; exit 2 ;;
    esac
done
echo "==> all tests passed"
