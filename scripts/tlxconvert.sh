#!/usr/bin/env bash
# Builds the library and the tlxconvert tool (optimised, x86-64) and runs the
# tool with the given arguments, e.g.  scripts/tlxconvert.sh --demo bars.ppm
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=${TLX_BUILD_ROOT:-$root/build}/tool
jobs=${TLX_JOBS:-$(nproc 2>/dev/null || echo 4)}
[ "$jobs" -gt 8 ] && [ -z "${TLX_JOBS:-}" ] && jobs=8
mkdir -p "$dir"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTLX_TESTS=OFF -DTLX_BENCH=OFF >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j "$jobs" --target tlxconvert vltrMorfa >"$dir.build.log" 2>&1 \
    || cmake --build "$dir" -j "$jobs" --target tlxconvert >"$dir.build.log" 2>&1 \
    || { tail -n 100 "$dir.build.log"; exit 1; }
exec "$dir/tools/tlxconvert" "$@"
