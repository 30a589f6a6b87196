#!/usr/bin/env python3
"""Turns benchmark JSON into Markdown tables of ratios.

Two inputs, told apart by their contents:

- tlx_bench's Google Benchmark JSON (--benchmark_out): per kernel family and
  frame size, each kernel version's time per frame as a multiple of the memcpy
  of the same bytes and as a speed-up over the family's scalar twin (medians
  when the run was repeated). Rows are Kernels/<family>/<version>/<w>/<h>; the
  twin's version ends in ".scalarTwin". Other rows and versions skipped on
  this machine are left out.

- tlx_side_by_side's JSON (--json): each conversion's median time per frame
  and its ratios to memcpy and the non-temporal copy of the same bytes and to
  libyuv (best and SSSE3 paths) and libswscale doing the same conversion, hot
  (frames in cache) and cold (frames from memory). A ratio is ours / theirs,
  the median of the rounds' ratios: below 1 we are faster. --table picks the table:
    readme   one frame size (--size, default 1920x1080), the conversions that
             another library also does, with each one's targets (default)
    full     every conversion at every size
    targets  the issue's targets, conversion by conversion
    checks   the cross-check of our bytes against the other libraries'
    skipped  what the tables hold that was not timed, and why
    doc      docs/benchmarks.md: targets, full, checks and skipped, one page
"""
import argparse
import json
import sys

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def kernel_table(runs):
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
        ms = run["real_time"] * TO_MS[run.get("time_unit", "ns")]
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


# ---- The side-by-side benchmark ----

LIBRARIES = ("libyuv", "libyuv-ssse3", "swscale")


class Case:
    """One conversion at one size: its hot and cold results."""

    def __init__(self, first):
        self.conversion = first["conversion"]
        self.kind = first["kind"]
        self.road = first["road"]
        self.size = f"{first['width']}x{first['height']}"
        self.hot = None
        self.cold = None

    def ratio(self, temperature, reference):
        """Ours / theirs: the median of the rounds' ratios."""
        r = self.hot if temperature == "hot" else self.cold
        if r is None or reference not in r["ratios"]:
            return None
        return r["ratios"][reference]

    def ms(self, temperature):
        r = self.hot if temperature == "hot" else self.cold
        return None if r is None else r["ms"]["ours"]

    def has_library(self):
        return any(self.ratio("hot", lib) is not None for lib in LIBRARIES)

    def verdicts(self, limits):
        """Each target this case is held to: (target, ratio, met)."""
        out = []
        if self.kind == "colour":
            ssse3, sws = self.ratio("hot", "libyuv-ssse3"), self.ratio("hot", "swscale")
            if ssse3 is not None:
                out.append(("SSSE3", ssse3, ssse3 <= limits.ssse3))
            if sws is not None:
                out.append(("swscale", sws, sws < 1.0))
        else:
            copy = self.ratio("hot", "memcpy")
            if copy is not None:
                out.append(("memcpy", copy, copy <= limits.memcpy))
        cold = self.ratio("cold", "stream")
        if cold is not None:
            out.append(("cold", cold, cold <= limits.cold))
        return out


def cases_of(data):
    cases = {}
    for r in data["results"]:
        key = (r["conversion"], r["width"], r["height"])
        case = cases.setdefault(key, Case(r))
        setattr(case, r["temperature"], r)
    return list(cases.values())


def fmt(value, digits=2):
    return "" if value is None else f"{value:.{digits}f}"


def verdict_text(case, limits):
    misses = [f"{name} {ratio:.2f}" for name, ratio, met in case.verdicts(limits) if not met]
    if not case.verdicts(limits):
        return "no reference"
    return "meets" if not misses else "misses: " + ", ".join(misses)


def print_machine(data):
    m = data["machine"]
    refs = ", ".join(f"{k} {v}" for k, v in data.get("references", {}).items())
    load = ""
    if "load_average" in m:
        load = (f" (load average {m['load_average'][0]} at the start, {m['load_average'][1]} at "
                "the end: the machine is shared)")
    print(f"Measured {m['date']} on {m['model']}, {m['cores']} processors, last-level cache "
          f"{m['llc_bytes'] // 1024} KiB, processor class {m['processor_class']}{load}; {refs}; "
          f"medians of {data['settings']['rounds']} interleaved rounds.")
    print()


def readme_table(data, size, limits):
    print_machine(data)
    print("| conversion | kind | road | hot ms | x memcpy | x libyuv | x libyuv SSSE3 | x swscale "
          "| cold ms | x stream | x libyuv cold | targets |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for c in cases_of(data):
        if c.size != size or not c.has_library():
            continue
        print(f"| `{c.conversion}` | {c.kind} | {c.road} | {fmt(c.ms('hot'))} "
              f"| {fmt(c.ratio('hot', 'memcpy'))} | {fmt(c.ratio('hot', 'libyuv'))} "
              f"| {fmt(c.ratio('hot', 'libyuv-ssse3'))} | {fmt(c.ratio('hot', 'swscale'))} "
              f"| {fmt(c.ms('cold'))} | {fmt(c.ratio('cold', 'stream'))} "
              f"| {fmt(c.ratio('cold', 'libyuv'))} | {verdict_text(c, limits)} |")
    summary(data, size, limits)


def full_table(data, limits, machine=True):
    if machine:
        print_machine(data)
    print("| conversion | frame | kind | road | hot ms | x memcpy | x stream | x libyuv "
          "| x libyuv SSSE3 | x swscale | cold ms | x memcpy | x stream | x libyuv "
          "| x libyuv SSSE3 | x swscale |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for c in cases_of(data):
        cells = []
        for t in ("hot", "cold"):
            cells.append(fmt(c.ms(t), 3))
            cells += [fmt(c.ratio(t, ref)) for ref in ("memcpy", "stream") + LIBRARIES]
        print(f"| `{c.conversion}` | {c.size} | {c.kind} | {c.road} | " + " | ".join(cells) + " |")


def summary(data, size, limits):
    cases = [c for c in cases_of(data) if c.size == size]
    count = {}
    for c in cases:
        for name, _, met in c.verdicts(limits):
            total, good = count.get(name, (0, 0))
            count[name] = (total + 1, good + (1 if met else 0))
    print()
    labels = {"SSSE3": "colour conversions that libyuv also does are at most "
                       f"{limits.ssse3}x its SSSE3 path",
              "swscale": "that libswscale also does are faster than it",
              "memcpy": f"repacks and copies are within {limits.memcpy}x memcpy",
              "cold": f"conversions of frames from memory are at most {limits.cold}x the "
                      "non-temporal copy"}
    parts = []
    for name in ("SSSE3", "swscale", "memcpy", "cold"):
        if name in count:
            total, good = count[name]
            parts.append(f"{good} of {total} {labels[name]}")
    print(f"At {size}, of {len(cases)} conversions timed: " + "; ".join(parts) + ".")


def targets_table(data, size, limits, machine=True):
    if machine:
        print_machine(data)
    cases = [c for c in cases_of(data) if c.size == size]
    print(f"Colour conversions at {size}, frames in cache (target: at most {limits.ssse3}x "
          "libyuv SSSE3 and below 1x libswscale):")
    print()
    print("| conversion | road | ours ms | x libyuv SSSE3 | x libswscale | meets |")
    print("|---|---|---|---|---|---|")
    for c in cases:
        if c.kind != "colour":
            continue
        ssse3, sws = c.ratio("hot", "libyuv-ssse3"), c.ratio("hot", "swscale")
        if ssse3 is None and sws is None:
            continue
        met = all(m for n, _, m in c.verdicts(limits) if n in ("SSSE3", "swscale"))
        print(f"| `{c.conversion}` | {c.road} | {fmt(c.ms('hot'))} | {fmt(ssse3)} | {fmt(sws)} "
              f"| {'yes' if met else 'no'} |")
    print()
    print(f"Repacks and copies at {size}, frames in cache (target: memcpy speed, taken as at "
          f"most {limits.memcpy}x memcpy):")
    print()
    print("| conversion | kind | road | ours ms | x memcpy | meets |")
    print("|---|---|---|---|---|---|")
    for c in cases:
        r = c.ratio("hot", "memcpy")
        if c.kind == "colour" or r is None:
            continue
        print(f"| `{c.conversion}` | {c.kind} | {c.road} | {fmt(c.ms('hot'))} | {fmt(r)} "
              f"| {'yes' if r <= limits.memcpy else 'no'} |")
    print()
    print(f"Every conversion at {size}, frames from memory (target: at most {limits.cold}x the "
          "non-temporal copy of the same bytes):")
    print()
    print("| conversion | kind | road | ours ms | x stream | x memcpy | meets |")
    print("|---|---|---|---|---|---|---|")
    for c in cases:
        r = c.ratio("cold", "stream")
        if r is None:
            continue
        print(f"| `{c.conversion}` | {c.kind} | {c.road} | {fmt(c.ms('cold'))} | {fmt(r)} "
              f"| {fmt(c.ratio('cold', 'memcpy'))} | {'yes' if r <= limits.cold else 'no'} |")
    summary(data, size, limits)


def checks_table(data):
    print("| conversion | reference | frame | largest colour difference | alpha | bound | within |")
    print("|---|---|---|---|---|---|---|")
    for x in data.get("cross_check", []):
        bound = x["bound"]
        alpha = "" if x["alpha_difference"] < 0 else str(x["alpha_difference"])
        within = "" if bound < 0 else ("yes" if x["largest_difference"] <= bound else "no")
        print(f"| `{x['conversion']}` | {x['reference']} | {x['width']}x{x['height']} "
              f"| {x['largest_difference']} | {alpha} | {'' if bound < 0 else bound} | {within} |")


def skipped_table(data):
    print("| conversion | why it was not timed |")
    print("|---|---|")
    for u in data.get("not_timed", []):
        print(f"| `{u['name']}` | {u['why']} |")


def doc_page(data, size, limits):
    print("# Side-by-side benchmark: every conversion")
    print()
    print("Made by `scripts/bench_ratios.py side.json --table doc` from one run of")
    print("`tlx_side_by_side --json side.json`; the README's benchmark table comes from the same")
    print("run and says how to read it. A ratio is ours / theirs (below 1 we are faster), the")
    print("median of the rounds' ratios; times are medians, in milliseconds per frame.")
    print()
    print_machine(data)
    print("## Against the targets")
    print()
    targets_table(data, size, limits, machine=False)
    print()
    print("## Every conversion, both sizes")
    print()
    full_table(data, limits, machine=False)
    print()
    print("## Our bytes against theirs")
    print()
    print("The largest difference between our destination and each reference's on one frame of")
    print("ordinary content; `alpha` apart, empty where the format has none; no bound where")
    print("chroma is resampled between YUV layouts.")
    print()
    checks_table(data)
    print()
    print("## Not timed")
    print()
    skipped_table(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("json", nargs="?", default="bench.json")
    parser.add_argument("--table", choices=("readme", "full", "targets", "checks", "skipped", "doc"),
                        default="readme")
    parser.add_argument("--size", default=None, help="frame size, WxH (default: the largest)")
    parser.add_argument("--ssse3", type=float, default=1.5, help="colour target, x libyuv SSSE3")
    parser.add_argument("--memcpy", type=float, default=1.2,
                        help="what counts as memcpy speed for repacks, x memcpy")
    parser.add_argument("--cold", type=float, default=1.3,
                        help="cold target, x the non-temporal copy")
    args = parser.parse_args()
    with open(args.json) as f:
        data = json.load(f)
    if "benchmarks" in data:
        kernel_table(data["benchmarks"])
        return
    if "results" not in data:
        sys.exit(f"{args.json}: neither tlx_bench nor tlx_side_by_side output")
    size = args.size
    if size is None:
        sizes = {(r["width"], r["height"]) for r in data["results"]}
        size = "%dx%d" % max(sizes, key=lambda s: s[0] * s[1]) if sizes else ""
    if args.table == "readme":
        readme_table(data, size, args)
    elif args.table == "full":
        full_table(data, args)
    elif args.table == "targets":
        targets_table(data, size, args)
    elif args.table == "checks":
        checks_table(data)
    elif args.table == "doc":
        doc_page(data, size, args)
    else:
        skipped_table(data)


if __name__ == "__main__":
    main()
