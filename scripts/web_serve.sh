#!/usr/bin/env bash
# Serves the browser build ($LR_WEB_BUILD/dist, default build/web/dist) on 127.0.0.1 and
# prints its address.
#   scripts/web_serve.sh [PORT]     (default 8080; 0 picks a free port)
# Content-hashed files may be cached for good; index.html is checked on every visit.
set -euo pipefail
cd "$(dirname "$0")/.."
dist=${LR_WEB_BUILD:-build/web}/dist
[ -f "$dist/index.html" ] || { echo "web_serve: nothing to serve: run make web first" >&2; exit 1; }
exec python3 - "$dist" "${1:-${PORT:-8080}}" <<'PY'
import functools, http.server, re, sys

HASHED = re.compile(r"\.[0-9a-f]{12}\.[a-z0-9]+$")

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".ogg": "audio/ogg", ".webmanifest": "application/manifest+json"}

    def end_headers(self):
        path = self.path.split("?", 1)[0]
        immutable = HASHED.search(path) is not None
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if immutable else "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass

root, port = sys.argv[1], int(sys.argv[2])
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=root))
print(f"serving the web build on http://127.0.0.1:{server.server_address[1]}/", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
