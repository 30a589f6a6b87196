#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/) with clang as libFuzzer binaries under
# the address and undefined-behaviour sanitizers, for x86-64 and 32-bit x86,
# replays the committed corpus, then runs each target for a while.
#   scripts/fuzz.sh [seconds] [target...]   seconds per target and build (default 60;
#                                           0: build and replay only); default every target
#   TLX_FUZZ_ARCHS="x86-64 m32"   the builds
#   TLX_FUZZ_PARALLEL=1           fuzzers running at once
#   TLX_FUZZ_KEEP_GOING=1         go on after a finding (fork mode) and collect every one
#   TLX_FUZZ_NARROW_PITCHES=1     hosts may hand over lines longer than their pitch
#   TLX_JOBS, TLX_BUILD_ROOT, TLX_WERROR   as for scripts/test.sh
# Each target grows its own corpus in build/fuzz-<arch>/corpus/<target>/ (seeded
# from tests/fuzz/corpus/<target>/) and leaves what it finds in
# build/fuzz-<arch>/findings/<target>/. Replay a finding with
#   TLX_FUZZ_TRACE=1 build/fuzz-<arch>/tests/fuzz/<target> <file>
# (the trace prints the case as it is built). Exit status 1 when a target found
# anything.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=${TLX_BUILD_ROOT:-$root/build}
jobs=${TLX_JOBS:-4}
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-"fuzz_convert fuzz_frame fuzz_convert_rvo"}
archs=${TLX_FUZZ_ARCHS:-"x86-64 m32"}
parallel=${TLX_FUZZ_PARALLEL:-1}
werror=${TLX_WERROR:-1}
[ "$werror" = 1 ] && werror=ON || werror=OFF
# shellcheck source=scripts/build_leg.sh
source "$root/scripts/build_leg.sh"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

build_arch() {
    local arch=$1
    local flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLX_FUZZ=ON
                 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    [ "$arch" = m32 ] && flags+=(-DTLX_M32=ON)
    mkdir -p "$build_root"
    build_leg "fuzz-$arch" "$build_root/fuzz-$arch" "replay the corpus" "${flags[@]}"
}

# One target for `seconds`; prints a line of its runs and findings.
run_target() {
    local arch=$1 target=$2 dir=$build_root/fuzz-$1
    local corpus=$dir/corpus/$target findings=$dir/findings/$target log=$dir/fuzz-$target.log
    mkdir -p "$corpus" "$findings"
    local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=512
                   -print_final_stats=1 -artifact_prefix="$findings/")
    [ "${TLX_FUZZ_KEEP_GOING:-0}" = 1 ] &&
        options+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    local seeds=()
    [ -d "$root/tests/fuzz/corpus/$target" ] && seeds=("$root/tests/fuzz/corpus/$target")
    local status=0
    "$dir/tests/fuzz/$target" "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
    # Executions: the final statistics, or in fork mode the last progress line.
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
    local found
    found=$(find "$findings" -type f | wc -l)
    echo "    $arch $target: ${runs:-0} runs in ${seconds}s, $found findings (exit $status, log $log)"
    [ "$found" = 0 ] && [ "$status" = 0 ]
}

failed=0
for arch in $archs; do
    build_arch "$arch"
    [ "$seconds" = 0 ] && continue
    echo "==> [fuzz-$arch] run each target for ${seconds}s"
    pids=()
    for target in $targets; do
        run_target "$arch" "$target" &
        pids+=($!)
        if [ ${#pids[@]} -ge "$parallel" ]; then
            wait "${pids[0]}" || failed=1
            pids=("${pids[@]:1}")
        fi
    done
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
done
if [ "$seconds" = 0 ]; then
    echo "==> fuzz targets built, corpus replayed"
elif [ "$failed" = 0 ]; then
    echo "==> fuzzing found nothing"
else
    echo "==> fuzzing found something (see above)"
fi
exit "$failed"
