#!/usr/bin/env bash
# The browser build's sizes, times and memory (web/bench.mjs) against $LR_WEB_BUILD/dist
# (default build/web/dist) served on 127.0.0.1, beside a floor: a minimal emscripten page
# (web/floor) that only clears a WebGL canvas, built with emcc into $LR_WEB_BUILD/floor.
# In headless chromium: the menu's first frame with no throttling, with the CPU 4x slower,
# and with that and a slow network (150 ms, 1.6 Mbit/s); the bytes on the wire before it;
# frame work on the menu and through the walkthrough (about 3 minutes); the game's memory
# at its largest through a walkthrough with WebGL and with the software renderer.
#   scripts/web_bench.sh [RUNS] [SCREENSHOT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
web=${LR_WEB_BUILD:-build/web}
dist=$web/dist
[ -f "$dist/index.html" ] || { echo "web_bench: no web build (make web)" >&2; exit 1; }
floor=$web/floor
if [ ! -f "$floor/dist/floor.wasm" ] || [ web/floor/floor.c -nt "$floor/dist/floor.wasm" ] ||
   [ web/floor/index.html -nt "$floor/dist/index.html" ]; then
  rm -rf "$floor/dist"
  mkdir -p "$floor/dist"
  NODE_PATH=/usr/share/nodejs emcc -O2 -sENVIRONMENT=web web/floor/floor.c -o "$floor/dist/floor.js"
  cp web/floor/index.html "$floor/dist/index.html"
  bash scripts/web_compress.sh "$floor/dist" >/dev/null
fi

logs=$(mktemp -d)
servers=()
trap 'for s in "${servers[@]}"; do kill "$s" 2>/dev/null; done; rm -rf "$logs"' EXIT
# Serves the build folder $1 (its dist) and prints its address.
serve() {
  LR_WEB_BUILD=$1 bash scripts/web_serve.sh 0 > "$logs/$2" &
  servers+=($!)
  for _ in $(seq 50); do grep -q 'http://' "$logs/$2" && break; sleep 0.1; done
}
serve "$web" game
serve "$floor" floor
origin=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$logs/game")
floorOrigin=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$logs/floor")
shot=${2:-}
[ -n "$shot" ] && shot=$(realpath -m "$shot")
dist=$(realpath "$dist")
cd web && node bench.mjs "$origin" "$floorOrigin" "$dist" "${1:-3}" $shot
