#!/usr/bin/env bash
# Puts the browser build together in build/web/dist: the code (build/web/app) and the assets
# under content-hashed names, so they can be cached for good, and index.html (never cached)
# with the manifest that names them inlined.
#   scripts/web_package.sh [ASSETS_DIR]
# ASSETS_DIR defaults to the native build's asset folder (build/dev/assets: scenes, pictures
# rendered from the art, sounds) when it has been built, else to the source scenes.
set -euo pipefail
cd "$(dirname "$0")/.."
app=build/web/app
dist=build/web/dist
assets=${1:-}
if [ -z "$assets" ]; then
  if [ -f build/dev/assets/scenes/build.json ]; then assets=build/dev/assets; else assets=assets; fi
fi
[ -f "$app/laptop-rescue.js" ] && [ -f "$app/laptop-rescue.wasm" ] || { echo "web_package: no web build in $app" >&2; exit 1; }
[ -f "$assets/scenes/build.json" ] || { echo "web_package: no scenes in $assets" >&2; exit 1; }

rm -rf "$dist"
mkdir -p "$dist"

# Copies $1 to $dist/$2 with the first 12 hex digits of its SHA-256 before the extension;
# prints the new name.
hashed() {
  local src=$1 name=$2 hash base ext
  hash=$(sha256sum "$src" | cut -c1-12)
  base=${name%.*}
  ext=${name##*.}
  mkdir -p "$dist/$(dirname "$name")"
  cp "$src" "$dist/$base.$hash.$ext"
  printf '%s' "$base.$hash.$ext"
}

js=$(hashed "$app/laptop-rescue.js" laptop-rescue.js)
wasm=$(hashed "$app/laptop-rescue.wasm" laptop-rescue.wasm)
boot=$(hashed web/boot.js boot.js)

# Scenes and what they use: scene files, pictures and sounds (recipes and the rest stay out).
entries=()
while IFS= read -r f; do
  rel=${f#"$assets"/}
  entries+=("\"$rel\":\"$(hashed "$f" "assets/$rel")\"")
done < <(find -L "$assets" -type f \( -path "$assets/scenes/*.json" -o -name '*.png' -o -name '*.ogg' -o -name '*.wav' \) | LC_ALL=C sort)

manifest="{\"code\":{\"js\":\"$js\",\"wasm\":\"$wasm\"},\"assets\":{$(IFS=,; printf '%s' "${entries[*]}")}}"
sed -e "s|/\*manifest\*/null|$manifest|" -e "s|/\*boot\*/boot.js|$boot|" web/index.html > "$dist/index.html"
echo "web build: $dist (${#entries[@]} asset files from $assets)"
