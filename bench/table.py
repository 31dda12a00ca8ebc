#!/usr/bin/env python3
"""Median ns per stereo frame of engine_bench's JSON output, engine beside the
yardstick (the old loop) and the naive loop, with the old loop's time over the
engine's. Run the benchmark with repetitions and interleaving, then:
    engine_bench --benchmark_repetitions=11 --benchmark_enable_random_interleaving=true \\
        --benchmark_format=json > run.json
    bench/table.py run.json
"""
import json
import statistics
import sys
from collections import defaultdict


def main(path):
    with open(path) as f:
        run = json.load(f)
    times = defaultdict(list)
    order = {}   # registration order: operation, setting, frames
    for b in run["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        times[b["run_name"]].append(b["per_frame"] * 1e9)
        order[b["run_name"]] = b["family_index"]
    median = {name: statistics.median(v) for name, v in times.items()}
    ctx = run["context"]
    print(f"{ctx['date']}, {ctx['num_cpus']} CPUs at {ctx['mhz_per_cpu']} MHz, "
          f"load average {' '.join(f'{x:.2f}' for x in ctx.get('load_avg', []))}; "
          f"medians of {max(len(v) for v in times.values())} repetitions, ns per stereo frame")
    print()
    print("| operation | setting | frames | engine | old loop | naive | old / engine |")
    print("|---|---|---:|---:|---:|---:|---:|")
    worst = None
    for name in sorted(times, key=order.get):
        kind, _, rest = name.partition("_")
        if kind != "engine":
            continue
        mode, setting, frames = rest.split("/")
        old = median[f"yardstick_{rest}"]
        naive = median.get(f"naive_{mode}/{frames}", float("nan"))
        ratio = old / median[name]
        worst = ratio if worst is None else min(worst, ratio)
        print(f"| {mode} | {setting} | {frames} | {median[name]:.2f} | {old:.2f} | "
              f"{naive:.2f} | {ratio:.2f} |")
    print()
    print(f"smallest ratio: {worst:.2f}")


if __name__ == "__main__":
    main(sys.argv[1])
