#!/usr/bin/env bash
# Installs what the browser build and its test need: Debian's emscripten (with node-acorn,
# which its JavaScript optimiser loads), chromium and brotli (for the precompressed copies of
# the page's files), and playwright-core from npm into
# web/node_modules (npm ci, from web/package-lock.json). Quiet and quick when all is there.
set -euo pipefail
cd "$(dirname "$0")/.."
pkgs=(emscripten node-acorn chromium brotli)
bash scripts/apt-install.sh "${pkgs[@]}"
if [ ! -f web/node_modules/playwright-core/package.json ] ||
   [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  echo "installing the browser test's npm packages (npm ci)"
  (cd web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
