#!/usr/bin/env python3
"""Runs scripts/check_layers.py on the trees in tests/data/layers: the good tree passes, and each
wrong-way tree fails with one line naming the file, the line and the rule it breaks."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "scripts", "check_layers.py")
TREES = os.path.join(HERE, "..", "data", "layers")

# (tree, the line it must print, or None when the tree passes)
CASES = (
    ("good", None),
    ("runtime_to_game", 'src/platform/core/clock.h:3: runtime must not include "stages/s1/s1.h"'),
    ("game_to_hosts", 'src/stages/s1/s1.cpp:3: game must not include "hosts/headless/host.h"'),
    ("effects_to_stages", 'src/effects/spark.cpp:3: effects must not include "stages/drag/drag.h"'),
    ("monetization_to_flow", 'src/monetization/cp.cpp:3: monetization must not include "flow/menu.h"'),
    ("part_to_game", 'src/flow/menu.cpp:3: game part must not include "game/register.h"'),
    ("host_to_game", 'src/hosts/headless/host.cpp:3: host must not include "flow/menu.h"'),
    ("web_to_native", 'src/hosts/web/web_host.cpp:3: web host must not include "hosts/native/http.h"'),
    ("src_to_app", 'src/hosts/headless/runner.cpp:3: src must not include "../../../app/session.h"'),
    ("tests_to_app", 'tests/flow/menu_check.cpp:3: tooling must not include "../../app/session.h"'),
    ("dangling", 'src/platform/core/clock.cpp:3: "platform/core/clok.h" names no file'),
)


def check(tree, expected):
    run = subprocess.run([sys.executable, CHECK, "--root", os.path.join(TREES, tree)],
                         capture_output=True, text=True)
    lines = run.stdout.splitlines()
    if expected is None:
        ok = run.returncode == 0 and len(lines) == 1 and lines[0].startswith("layers: ")
    else:
        ok = run.returncode == 1 and len(lines) == 1 and lines[0].startswith(expected)
    if not ok:
        print(f"{tree}: exit {run.returncode}, expected {'0' if expected is None else '1: ' + expected}")
        print(run.stdout + run.stderr)
    return ok


def main():
    failed = [tree for tree, expected in CASES if not check(tree, expected)]
    unlisted = set(os.listdir(TREES)) - {tree for tree, _ in CASES}
    for tree in sorted(unlisted):
        print(f"{tree}: a tree in tests/data/layers with no case here")
    print(f"{len(CASES) - len(failed)} of {len(CASES)} layer cases behave")
    return 1 if failed or unlisted else 0


if __name__ == "__main__":
    sys.exit(main())
