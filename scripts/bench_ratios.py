#!/usr/bin/env python3
"""Reads Google Benchmark JSON from tlx_bench and prints, per format pair and
frame size, each kernel's time per frame as a multiple of the memcpy of the
same bytes and as a speed-up over its scalar twin (medians when the run was
repeated)."""
import json
import sys


def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    to_ms = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    frames = {}  # (pair, size) -> {kernel: ms}, in the order of the run
    for run in runs:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        _, pair, kernel, width, height = run["run_name"].split("/")
        ms = run["real_time"] * to_ms[run.get("time_unit", "ns")]
        frames.setdefault((pair, f"{width}x{height}"), {})[kernel] = ms
    print("| pair | frame | kernel | ms per frame | x memcpy | x faster than scalar |")
    print("|---|---|---|---|---|---|")
    for (pair, size), kernels in frames.items():
        for kernel, ms in kernels.items():
            if kernel != "memcpy":
                print(f"| {pair} | {size} | {kernel} | {ms:.2f} | {ms / kernels['memcpy']:.1f}"
                      f" | {kernels['scalar'] / ms:.1f} |")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "bench.json")
