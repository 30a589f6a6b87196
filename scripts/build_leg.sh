# shellcheck shell=bash disable=SC2154
# Sourced by scripts/test.sh and scripts/fuzz.sh: one build folder configured,
# built and tested, with the callers' root, jobs and werror.

# build_leg NAME DIR WHAT CMAKE-ARG...  (WHAT heads the test step)
build_leg() {
    local name=$1 dir=$2 what=$3
    shift 3
    echo "==> [$name] configure"
    cmake -S "$root" -B "$dir" -DTLX_WERROR="$werror" "$@" >"$dir.configure.log" 2>&1 ||
        { cat "$dir.configure.log"; return 1; }
    echo "==> [$name] build"
    cmake --build "$dir" -j "$jobs" >"$dir.build.log" 2>&1 || { tail -n 150 "$dir.build.log"; return 1; }
    local warnings
    warnings=$(grep -c 'warning:' "$dir.build.log" || true)
    echo "    compiler warnings: $warnings"
    # Warnings that -Werror leaves as warnings (the linker's) fail the leg too.
    if [ "$werror" = ON ] && [ "$warnings" != 0 ]; then
        grep -B2 -A6 'warning:' "$dir.build.log" | head -n 150
        return 1
    fi
    echo "==> [$name] $what"
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 900
}
