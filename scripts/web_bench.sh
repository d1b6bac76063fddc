#!/usr/bin/env bash
# The browser build's sizes and times (web/bench.mjs) against $LR_WEB_BUILD/dist (default
# build/web/dist) served on 127.0.0.1: code gzip size, first download, time to the menu's first frame in headless
# chromium, and frame work on the menu and through the walkthrough (about 3 minutes).
#   scripts/web_bench.sh [RUNS] [SCREENSHOT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
dist=${LR_WEB_BUILD:-build/web}/dist
[ -f "$dist/index.html" ] || { echo "web_bench: no web build (make web)" >&2; exit 1; }
log=$(mktemp)
bash scripts/web_serve.sh 0 > "$log" &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 50); do grep -q 'http://' "$log" && break; sleep 0.1; done
origin=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$log")
shot=${2:-}
[ -n "$shot" ] && shot=$(realpath -m "$shot")
dist=$(realpath "$dist")
cd web && node bench.mjs "$origin" "$dist" "${1:-3}" $shot
