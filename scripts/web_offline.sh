#!/usr/bin/env bash
# The installable, offline part of the browser build, added to a packaged folder: the app
# icons and the web app manifest, then sw.js (never content-hashed) with this build's list of
# every file to keep, each unhashed one with its SHA-256, and a version made of them all, so a
# new build is a new service worker.
#   scripts/web_offline.sh DIST ICONS_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
dist=${1:?usage: web_offline.sh DIST ICONS_DIR} icons=${2:?usage: web_offline.sh DIST ICONS_DIR}
[ -f "$dist/index.html" ] || { echo "web_offline: no index.html in $dist" >&2; exit 1; }
if compgen -G "$icons/app_icon_*.png" >/dev/null; then
  mkdir -p "$dist/icons"
  cp "$icons"/app_icon_*.png "$dist/icons/"
else
  echo "web_offline: no app icons in $icons (the native or web build renders them): the page will not install" >&2
fi
cp web/manifest.webmanifest "$dist/"

# Every file of the build but the worker; the .gz and .br copies a server sends in place of a
# file are the same file to the browser.
files=() sums=()
while IFS= read -r path; do
  [[ $path =~ ^[A-Za-z0-9._/-]+$ ]] || { echo "web_offline: $dist/$path: a name the worker's list cannot hold" >&2; exit 1; }
  sum=$(sha256sum "$dist/$path" | cut -c1-64)
  sums+=("$path $sum")
  [[ $path =~ \.[0-9a-f]{12}\.[a-z0-9]+$ ]] && files+=("[\"$path\",null]") || files+=("[\"$path\",\"$sum\"]")
done < <(cd "$dist" && find . -type f ! -name sw.js ! -name '*.gz' ! -name '*.br' -printf '%P\n' | LC_ALL=C sort)
version=$(printf '%s\n' "${sums[@]}" | sha256sum | cut -c1-12)
list="[$(IFS=,; printf '%s' "${files[*]}")]"
sed -e "s|/\*version\*/'unpackaged'|'$version'|" -e "s|/\*files\*/\[\]|$list|" web/sw.js > "$dist/sw.js"
echo "web offline: version $version, ${#files[@]} files, $(du -sb --exclude=sw.js "$dist" | cut -f1) bytes kept"
