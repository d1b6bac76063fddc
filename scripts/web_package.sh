#!/usr/bin/env bash
# Puts the browser build together in $LR_WEB_BUILD/dist (default build/web/dist): the code
# ($LR_WEB_BUILD/app) and the assets
# under content-hashed names, so they can be cached for good, and index.html (never cached)
# with the manifest that names them inlined.
#   scripts/web_package.sh [ASSETS_DIR]
# ASSETS_DIR defaults to the built asset folder (scenes, pictures rendered from the art,
# sounds) of the web build, else of the native build (build/dev/assets), else to the
# source scenes alone. Sounds are made by native builds only: a folder without them takes
# the native build's (build/dev/assets/audio) when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
web=${LR_WEB_BUILD:-build/web}
app=$web/app
dist=$web/dist
assets=${1:-}
if [ -z "$assets" ]; then
  assets=assets
  for built in build/dev/assets "$web/assets"; do
    [ -f "$built/scenes/build.json" ] && assets=$built
  done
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

# Scenes and what they use: scene files, pictures and sounds (recipes, the app icon and the rest stay out).
roots=("$assets")
[ ! -d "$assets/audio" ] && [ -d build/dev/assets/audio ] && roots+=(build/dev/assets)
entries=()
for root in "${roots[@]}"; do
  [ "$root" = "$assets" ] && pattern=(! -path "$root/cp/*" "(" -path "$root/scenes/*.json" -o -name '*.png' ! -name app_icon.png -o -name '*.ogg' -o -name '*.wav' ")") ||
    pattern=(-path "$root/audio/*" "(" -name '*.ogg' -o -name '*.wav' ")")
  while IFS= read -r f; do
    rel=${f#"$root"/}
    entries+=("\"$rel\":\"$(hashed "$f" "assets/$rel")\"")
  done < <(find -L "$root" -type f "${pattern[@]}" | LC_ALL=C sort)
done

# The cross-promotion feed keeps its fixed address, dist/cp/<entry>/: copied, not hashed.
if [ -d "$assets/cp" ]; then
  cp -RL "$assets/cp" "$dist/cp"
  find "$dist/cp" -type f ! -name '*.txt' ! -name '*.png' -delete
fi

manifest="{\"code\":{\"js\":\"$js\",\"wasm\":\"$wasm\"},\"assets\":{$(IFS=,; printf '%s' "${entries[*]}")}}"
sed -e "s|/\*manifest\*/null|$manifest|" -e "s|/\*boot\*/boot.js|$boot|" \
  -e "s|/\*wasm\*/laptop-rescue.wasm|$wasm|" -e "s|/\*js\*/laptop-rescue.js|$js|" web/index.html > "$dist/index.html"
bash scripts/web_offline.sh "$dist" "$(dirname "$assets")/icons"  # the app icons are rendered beside the asset folder
bash scripts/web_compress.sh "$dist"  # last: the worker and the page are compressed too
echo "web build: $dist (${#entries[@]} asset files from ${roots[*]})"
