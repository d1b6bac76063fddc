#!/usr/bin/env python3
"""A hostile HTTP server on 127.0.0.1 for the fault tests: each path is one way a server can
misbehave. Prints its port on the first line of standard output and exits by itself after
LIFETIME seconds (the first argument, default 120), so nothing outlives a test run.

  /tile.png        a good 16 x 8 PNG, and /link.txt a good short text: the controls
  /reset           declares 10000 bytes, sends 4096, then resets the connection
  /stream          a body without a declared length that never ends, as fast as it is read
  /crawl           the same at 200 bytes a second: fast enough never to count as stalled
  /drip            one byte a second of a declared 1000-byte body
  /silent          reads the request and never answers
  /huge-length     declares a 2 GB body and sends a few bytes of it
  /loop            redirects to /loop-b, which redirects back here
  /to-file, /to-ftp, /to-javascript   redirect to an address of that scheme
  /corrupt.png     a good PNG header followed by picture data that does not inflate
  /huge.png        a PNG header claiming 100000 x 100000 pixels; /giant.png 2^31-1 a side
  /bomb.png        4096 x 4096 (within the side limit): 64 MB of pixels packed into about
                   70 KB, the data cut off three quarters of the way down
  /gzip-bomb       16 MB of zeros sent gzip-compressed (16 KB on the wire)
Anything else gets 404. Endless answers stop when the client hangs up or the server's
lifetime ends."""
import os
import socket
import socketserver
import struct
import sys
import threading
import time
import zlib

DEADLINE = 0.0  # set in main


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, idat):
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", idat) +
            png_chunk(b"IEND", b""))


def tile_png():
    rows = b"".join(b"\0" + bytes([90, 90, 200, 255]) * 16 for _ in range(8))
    return png(16, 8, zlib.compress(rows))


def bomb_png():
    side = 4096
    row = b"\0" * (1 + side * 4)
    z = zlib.compressobj(9)
    idat = b"".join(z.compress(row) for _ in range(side * 3 // 4)) + z.flush()
    return png(side, side, idat)


def gzip_bomb():
    z = zlib.compressobj(9, zlib.DEFLATED, 31)  # 31: a gzip wrapper
    block = b"\0" * (1 << 20)
    return b"".join(z.compress(block) for _ in range(16)) + z.flush()


def head(status, headers):
    lines = ["HTTP/1.1 %s" % status] + ["%s: %s" % kv for kv in headers] + ["Connection: close", "", ""]
    return "\r\n".join(lines).encode()


class Handler(socketserver.BaseRequestHandler):
    def send(self, data):
        self.request.sendall(data)

    def answer(self, body, extra=()):
        self.send(head("200 OK", [("Content-Length", len(body))] + list(extra)) + body)

    def redirect(self, location):
        self.send(head("302 Found", [("Location", location), ("Content-Length", 0)]))

    def until_deadline(self, step, pause):
        while time.monotonic() < DEADLINE:
            self.send(step)
            if pause:
                time.sleep(pause)

    def read_path(self):
        self.request.settimeout(10)
        data = b""
        while b"\r\n\r\n" not in data and len(data) < 16384:
            part = self.request.recv(4096)
            if not part:
                return None
            data += part
        parts = data.split(b"\r\n", 1)[0].split(b" ")
        return parts[1].decode("latin-1").split("?", 1)[0] if len(parts) == 3 else None

    def handle(self):
        try:
            path = self.read_path()
            if path is not None:
                self.serve(path)
        except OSError:
            pass  # the client hung up: what these answers are for

    def serve(self, path):
        port = self.server.server_address[1]
        if path == "/tile.png":
            self.answer(tile_png())
        elif path == "/link.txt":
            self.answer(b"https://store.example.com/app?id=1")
        elif path == "/reset":
            self.send(head("200 OK", [("Content-Length", 10000)]) + b"r" * 4096)
            time.sleep(0.05)
            self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.request.close()  # with a zero linger time: a reset, not an orderly close
        elif path == "/stream":
            self.send(head("200 OK", []))
            self.until_deadline(b"s" * 16384, 0)
        elif path == "/crawl":
            self.send(head("200 OK", []))
            self.until_deadline(b"c" * 20, 0.1)
        elif path == "/drip":
            self.send(head("200 OK", [("Content-Length", 1000)]))
            for _ in range(1000):
                self.send(b"d")
                time.sleep(1)
        elif path == "/silent":
            self.request.settimeout(0.5)
            while time.monotonic() < DEADLINE:
                try:
                    if not self.request.recv(1):
                        return
                except socket.timeout:
                    pass
        elif path == "/huge-length":
            self.send(head("200 OK", [("Content-Length", 2 * 1024 ** 3)]) + b"h" * 1024)
            self.until_deadline(b"h" * 16384, 0.01)
        elif path in ("/loop", "/loop-b"):
            self.redirect("/loop-b" if path == "/loop" else "/loop")
        elif path == "/to-file":
            self.redirect("file:///etc/passwd")
        elif path == "/to-ftp":
            self.redirect("ftp://127.0.0.1:%d/x" % port)
        elif path == "/to-javascript":
            self.redirect("javascript:alert(1)")
        elif path == "/corrupt.png":
            self.answer(png(16, 8, b"\x78\x9c" + b"not deflate data" * 8))
        elif path == "/huge.png":
            self.answer(png(100000, 100000, zlib.compress(b"\0" * 1024)))
        elif path == "/giant.png":
            self.answer(png(2 ** 31 - 1, 2 ** 31 - 1, zlib.compress(b"\0" * 1024)))
        elif path == "/bomb.png":
            self.answer(self.server.bomb)
        elif path == "/gzip-bomb":
            self.answer(self.server.gzip_bomb, [("Content-Encoding", "gzip")])
        else:
            self.send(head("404 Not Found", [("Content-Length", 0)]))


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128  # every case of a test connects at once

    def handle_error(self, request, client_address):
        pass


def main():
    global DEADLINE
    lifetime = float(sys.argv[1]) if len(sys.argv) > 1 else 120.0
    DEADLINE = time.monotonic() + lifetime
    server = Server(("127.0.0.1", 0), Handler)
    # Built before the port is told, so no answer's time includes building it.
    server.bomb, server.gzip_bomb = bomb_png(), gzip_bomb()
    print(server.server_address[1], flush=True)

    def end():
        time.sleep(lifetime)
        os._exit(0)

    threading.Thread(target=end, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
