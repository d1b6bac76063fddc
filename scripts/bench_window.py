#!/usr/bin/env python3
"""Window figures: time from process start to the first frame on screen, peak resident
memory through a whole autoplay walkthrough, and the game's own work per frame; beside the
first two, the floor (laptop-rescue-window-floor beside the bench: the same SDL window
presenting a filled surface) measured in the same run.

Runs the game in a real window under Xvfb (xvfb-run) with SDL's dummy audio driver.
Usage: bench_window.py BINARY [--runs N] [--floor FLOOR_BINARY]
FLOOR_BINARY defaults to build/<preset>/bench/laptop-rescue-window-floor beside BINARY's app/.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run(binary, args, stats_file):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", binary, *args, "--stats", stats_file]
    subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(stats_file) as f:
        return json.load(f)


def first_frame_ms(binary, stats_file):
    """Starts an X server, then the game in it, timed from the exec of the game's process."""
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "launch.sh")
        with open(script, "w") as f:
            f.write('#!/bin/sh\ndate +%s%N > "$1.start"\nexec "$2" --until-time 0.5 --stats "$1"\n')
        os.chmod(script, 0o755)
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", script, stats_file, binary],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(stats_file + ".start") as f:
            start_ms = int(f.read().strip()) / 1e6
        with open(stats_file) as f:
            stats = json.load(f)
        return stats["first_frame_unix_ms"] - start_ms


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    binary = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 5
    if not shutil.which("xvfb-run"):
        print("window benchmark skipped: xvfb-run is not installed")
        return 0
    floor = (os.path.abspath(sys.argv[sys.argv.index("--floor") + 1]) if "--floor" in sys.argv else
             os.path.join(os.path.dirname(os.path.dirname(binary)), "bench", "laptop-rescue-window-floor"))
    if not os.path.isfile(floor):
        print(f"window floor not built ({floor}): the game's figures alone")
        floor = None
    with tempfile.TemporaryDirectory() as tmp:
        stats_file = os.path.join(tmp, "stats.json")
        firsts, floor_firsts = [], []
        for _ in range(runs):  # game and floor in turn, so both see the same machine
            firsts.append(first_frame_ms(binary, stats_file))
            if floor:
                floor_firsts.append(first_frame_ms(floor, stats_file))
        walk = run(binary, ["--autoplay"], stats_file)
        floor_walk = run(floor, ["--until-time", "3"], stats_file) if floor else None
    beside = (f"; floor median {statistics.median(floor_firsts):.0f} ms, min {min(floor_firsts):.0f} ms"
              if floor else "")
    print(f"window first frame: median {statistics.median(firsts):.0f} ms, "
          f"min {min(firsts):.0f} ms, max {max(firsts):.0f} ms over {runs} starts{beside} (target < 50)")
    beside = f"; floor {floor_walk['peak_rss_kb'] / 1024:.1f} MB" if floor else ""
    print(f"window walkthrough: peak RSS {walk['peak_rss_kb'] / 1024:.1f} MB{beside} (target < 40)")
    print(f"window frame work: mean {walk['work_ms_mean']:.2f} ms, p50 {walk['work_ms_p50']:.2f} ms, "
          f"p99 {walk['work_ms_p99']:.2f} ms, max {walk['work_ms_max']:.2f} ms, "
          f"{walk['frames_over_8ms']} of {walk['frames']} frames over 8 ms, "
          f"{walk['frames_over_16_7ms']} over 16.7 ms; "
          f"{walk['scene_loads']} scene loads, the longest {walk['scene_load_ms_max']:.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
