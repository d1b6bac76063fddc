#!/usr/bin/env python3
"""Window figures: time from process start to the first frame on screen, peak resident
memory through a whole autoplay walkthrough, and the game's own work per frame.

Runs the game in a real window under Xvfb (xvfb-run) with SDL's dummy audio driver.
Usage: bench_window.py BINARY [--runs N]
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
    with tempfile.TemporaryDirectory() as tmp:
        stats_file = os.path.join(tmp, "stats.json")
        firsts = [first_frame_ms(binary, stats_file) for _ in range(runs)]
        walk = run(binary, ["--autoplay"], stats_file)
    print(f"window first frame: median {statistics.median(firsts):.0f} ms, "
          f"min {min(firsts):.0f} ms, max {max(firsts):.0f} ms over {runs} starts (target < 300, goal < 150)")
    print(f"window walkthrough: peak RSS {walk['peak_rss_kb'] / 1024:.1f} MB (target < 100, goal < 60)")
    print(f"window frame work: mean {walk['work_ms_mean']:.2f} ms, p50 {walk['work_ms_p50']:.2f} ms, "
          f"p99 {walk['work_ms_p99']:.2f} ms, max {walk['work_ms_max']:.2f} ms, "
          f"{walk['frames_over_8ms']} of {walk['frames']} frames over 8 ms, "
          f"{walk['frames_over_16_7ms']} over 16.7 ms; "
          f"{walk['scene_loads']} scene loads, the longest {walk['scene_load_ms_max']:.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
