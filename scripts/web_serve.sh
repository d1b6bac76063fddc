#!/usr/bin/env bash
# Serves the browser build ($LR_WEB_BUILD/dist, default build/web/dist) on 127.0.0.1 and
# prints its address.
#   scripts/web_serve.sh [PORT]     (default 8080; 0 picks a free port)
# Content-hashed files may be cached for good; index.html is checked on every visit. A file
# with a precompressed copy beside it (FILE.br, FILE.gz: scripts/web_compress.sh) is sent as
# that copy, with its Content-Encoding, to a browser whose Accept-Encoding takes it.
set -euo pipefail
cd "$(dirname "$0")/.."
dist=${LR_WEB_BUILD:-build/web}/dist
[ -f "$dist/index.html" ] || { echo "web_serve: nothing to serve: run make web first" >&2; exit 1; }
exec python3 - "$dist" "${1:-${PORT:-8080}}" <<'PY'
import functools, http.server, os, re, sys

HASHED = re.compile(r"\.[0-9a-f]{12}\.[a-z0-9]+$")
# The copies web_compress.sh writes, best first: (file suffix, Content-Encoding).
ENCODINGS = ((".br", "br"), (".gz", "gzip"))


def accepted(header):
    """The codings an Accept-Encoding header takes (those it names with q=0 are refused)."""
    taken = set()
    for part in header.split(","):
        name, _, params = part.strip().partition(";")
        q = re.search(r"q\s*=\s*([0-9.]+)", params)
        if name and not (q and float(q.group(1)) == 0):
            taken.add(name.strip().lower())
    return taken


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".ogg": "audio/ogg",
                      ".webmanifest": "application/manifest+json"}

    # The precompressed copy of the file asked for, when there is one and the browser takes it;
    # its type is the original's. Anything else is the plain server's.
    def send_head(self):
        path = self.file_asked()
        if os.path.isfile(path):
            taken = accepted(self.headers.get("Accept-Encoding", ""))
            for suffix, coding in ENCODINGS:
                if coding in taken and os.path.isfile(path + suffix):
                    return self.send_copy(path, path + suffix, coding)
        return super().send_head()

    # The file a path names; a folder's (asked for with its slash) is its index.html.
    def file_asked(self):
        path = self.translate_path(self.path)
        return os.path.join(path, "index.html") if os.path.isdir(path) and self.path.split("?", 1)[0].endswith("/") else path

    def send_copy(self, original, copy, coding):
        f = open(copy, "rb")
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(original))
        self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.end_headers()
        return f

    def end_headers(self):
        path = self.path.split("?", 1)[0]
        immutable = HASHED.search(path) is not None
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if immutable else "no-cache")
        if any(os.path.isfile(self.file_asked() + suffix) for suffix, _ in ENCODINGS):
            self.send_header("Vary", "Accept-Encoding")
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
