#!/usr/bin/env bash
# The browser test (web/test), as CTest runs it: skipped (exit 77) when there is no web
# build (make web) or nothing to run it with.
#   scripts/web_test.sh [NATIVE_LAPTOP_RESCUE]   (the headless reference for the walkthrough)
set -euo pipefail
cd "$(dirname "$0")/.."
skip() { echo "web browser test skipped: $*"; exit 77; }
[ -f "${LR_WEB_BUILD:-build/web}/dist/index.html" ] || skip "no web build (make web)"
[ -x /usr/bin/chromium ] || skip "no /usr/bin/chromium (scripts/install-web-deps.sh)"
[ -f web/node_modules/playwright-core/package.json ] || skip "no playwright-core (scripts/install-web-deps.sh)"
[ -n "${1:-}" ] && export LR_HEADLESS_BIN=$1
cd web
exec node --test --test-concurrency=1 test/
