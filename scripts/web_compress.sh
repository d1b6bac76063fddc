#!/usr/bin/env bash
# Writes FILE.gz (and FILE.br, with Debian's brotli) beside every text and wasm file of the
# browser build's folder, for a server that sends the precompressed copy to a browser that
# takes it (scripts/web_serve.sh does). Pictures and sounds are compressed already. A copy
# that would not be smaller is not kept.
#   scripts/web_compress.sh [DIST]     (default $LR_WEB_BUILD/dist, build/web/dist)
set -euo pipefail
cd "$(dirname "$0")/.."
dist=${1:-${LR_WEB_BUILD:-build/web}/dist}
[ -d "$dist" ] || { echo "web_compress: no folder $dist" >&2; exit 1; }
have_brotli=$(command -v brotli || true)

# Keeps $2 (made from $1) only when it is smaller.
keep_if_smaller() {
  [ "$(stat -c %s "$2")" -lt "$(stat -c %s "$1")" ] || rm -f "$2"
}

raw=0 gz=0 br=0 n=0
while IFS= read -r -d '' f; do
  gzip -9 -n -c -- "$f" > "$f.gz"
  keep_if_smaller "$f" "$f.gz"
  if [ -n "$have_brotli" ]; then
    brotli -q 11 -f -o "$f.br" -- "$f"
    keep_if_smaller "$f" "$f.br"
  fi
  size=$(stat -c %s "$f")
  raw=$((raw + size))
  gz=$((gz + $(stat -c %s "$f.gz" 2>/dev/null || echo "$size")))
  br=$((br + $(stat -c %s "$f.br" 2>/dev/null || echo "$size")))
  n=$((n + 1))
done < <(find "$dist" -type f \( -name '*.js' -o -name '*.wasm' -o -name '*.html' -o -name '*.json' -o -name '*.css' \
  -o -name '*.svg' -o -name '*.webmanifest' \) -print0)
if [ -n "$have_brotli" ]; then
  echo "web compress: $n files, $((raw / 1024)) KiB, gzip $((gz / 1024)) KiB, brotli $((br / 1024)) KiB"
else
  echo "web compress: $n files, $((raw / 1024)) KiB, gzip $((gz / 1024)) KiB (no brotli here)"
fi
