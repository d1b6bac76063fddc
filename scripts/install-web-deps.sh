#!/usr/bin/env bash
# Installs what the browser build and its test need: Debian's emscripten (with node-acorn,
# which its JavaScript optimiser loads) and chromium, and playwright-core from npm into
# web/node_modules (npm ci, from web/package-lock.json). Quiet and quick when all is there.
set -euo pipefail
cd "$(dirname "$0")/.."
pkgs=(emscripten node-acorn chromium)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq >/dev/null || true
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ ! -f web/node_modules/playwright-core/package.json ] ||
   [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  echo "installing the browser test's npm packages (npm ci)"
  (cd web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
