#!/usr/bin/env python3
"""Reads Google Benchmark JSON from tlx_bench and prints, per kernel family
and frame size, each kernel version's time per frame as a multiple of the
memcpy of the same bytes and as a speed-up over the family's scalar twin
(medians when the run was repeated). Rows are Kernels/<family>/<version>/<w>/<h>; the
twin's version ends in ".scalarTwin". Other rows (the classic converters'
benchmarks) and versions skipped on this machine are left out."""
import json
import sys


def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    to_ms = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    frames = {}  # (family, size) -> {version: ms}, in the order of the run
    for run in runs:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        if run.get("error_occurred"):
            continue
        parts = run["run_name"].split("/")
        if len(parts) != 5 or parts[0] != "Kernels":
            continue
        _, family, version, width, height = parts
        ms = run["real_time"] * to_ms[run.get("time_unit", "ns")]
        frames.setdefault((family, f"{width}x{height}"), {})[version] = ms
    print("| family | frame | version | ms per frame | x memcpy | x faster than the scalar twin |")
    print("|---|---|---|---|---|---|")
    for (family, size), versions in frames.items():
        twin = next((ms for v, ms in versions.items() if v.endswith(".scalarTwin")), None)
        if "memcpy" not in versions or twin is None:
            continue
        for version, ms in versions.items():
            if version != "memcpy":
                print(f"| {family} | {size} | {version} | {ms:.2f} | {ms / versions['memcpy']:.1f}"
                      f" | {twin / ms:.1f} |")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "bench.json")
