#!/usr/bin/env python3
"""The tween engine's time per tween per frame over the bare loop of the same moves, at each
size, from a benchmark run's JSON output (medians when the run has repetitions).

Usage: tween_floor.py BENCH_JSON
"""
import json
import statistics
import sys


def per_item(path, name, counter):
    """{size: ns} for benchmark `name`, the median of its repetitions."""
    runs = {}
    with open(path) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("run_type") != "iteration" or b["run_name"].split("/")[0] != name:
                continue
            size = int(b["run_name"].split("/")[1])
            runs.setdefault(size, []).append(b[counter] * 1e9)
    return {size: statistics.median(v) for size, v in runs.items()}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    engine = per_item(sys.argv[1], "BM_TweenUpdate", "per_tween")
    floor = per_item(sys.argv[1], "BM_TweenFloorSoA", "per_move")
    if not engine or not floor:
        sys.exit(f"{sys.argv[1]}: no BM_TweenUpdate or BM_TweenFloorSoA results")
    print(f"{'tweens':>8} {'engine ns':>10} {'floor ns':>9} {'ratio':>6}")
    for size in sorted(engine.keys() & floor.keys()):
        e, f = engine[size], floor[size]
        print(f"{size:>8} {e:>10.2f} {f:>9.2f} {e / f:>6.2f}")


if __name__ == "__main__":
    main()
