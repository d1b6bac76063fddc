#!/usr/bin/env python3
"""Checks a soak run: `laptop-rescue --headless --autoplay --repeat N --stats STATS > OUT`.

After walkthrough 10 (the warm-up: pools, caches and the allocator settle) nothing may grow:
resident memory stays within 1 MB of walkthrough 10, the heap in use within 64 KB, and open
files, threads, and the objects and tweens a walkthrough leaves behind stay exactly the same.

usage: soak_check.py OUT STATS N
"""
import json
import re
import sys

WARM = 10
RSS_SLACK_KB = 1024
HEAP_SLACK_KB = 64
EXACT = ("fds", "threads", "objects", "tweens")
FIELDS = ("walkthrough", "rss_kb", "heap_kb") + EXACT


def main(out_path, stats_path, runs):
    problems = []
    lines = open(out_path, encoding="utf-8").read().splitlines()
    walk = [line for line in lines if line.startswith("walkthrough ")]
    for k, line in enumerate(walk, 1):
        if not re.fullmatch(r"walkthrough %d rss_kb \d+" % k, line):
            problems.append("line %d of %s is %r, not 'walkthrough %d rss_kb M'" % (k, out_path, line, k))
            break
    if len(walk) != runs:
        problems.append("%d walkthrough lines, expected %d" % (len(walk), runs))
    stats, readable = [], True
    for n, line in enumerate(open(stats_path, encoding="utf-8"), 1):
        if not line.strip():
            continue
        try:
            s = json.loads(line)
        except ValueError:
            s = None
        if not isinstance(s, dict) or not all(isinstance(s.get(f), int) for f in FIELDS):
            problems.append("line %d of %s is not a JSON object with %s" % (n, stats_path, ", ".join(FIELDS)))
            readable = False
            break
        stats.append(s)
    if readable and (len(stats) != runs or runs < WARM):
        problems.append("%d stats lines, expected %d (at least %d)" % (len(stats), runs, WARM))
    elif readable:
        base, last = stats[WARM - 1], stats[-1]
        for s in stats[WARM:]:
            k = s["walkthrough"]
            if s["rss_kb"] - base["rss_kb"] > RSS_SLACK_KB:
                problems.append("walkthrough %d: rss_kb %d, more than 1 MB over walkthrough %d's %d"
                                % (k, s["rss_kb"], WARM, base["rss_kb"]))
                break
            if s["heap_kb"] - base["heap_kb"] > HEAP_SLACK_KB:
                problems.append("walkthrough %d: heap_kb %d, more than %d KB over walkthrough %d's %d"
                                % (k, s["heap_kb"], HEAP_SLACK_KB, WARM, base["heap_kb"]))
                break
            changed = [f for f in EXACT if s[f] != base[f]]
            if changed:
                problems.append("walkthrough %d: %s changed since walkthrough %d (%s)"
                                % (k, ", ".join(changed), WARM,
                                   ", ".join("%s %s -> %s" % (f, base[f], s[f]) for f in changed)))
                break
        print("soak: %d walkthroughs; rss_kb %d at %d, %d at %d (%+d); heap_kb %d -> %d; fds %d, threads %d"
              % (runs, base["rss_kb"], WARM, last["rss_kb"], runs, last["rss_kb"] - base["rss_kb"],
                 base["heap_kb"], last["heap_kb"], last["fds"], last["threads"]))
    for p in problems:
        print("soak: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], int(sys.argv[3])))
