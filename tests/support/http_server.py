#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for the download tests: serves the files of one folder
and its subfolders, and prints its port on the first line of standard output.

Query parameters change the answer of any file:
  status=N     answer with status N (and the file as the body)
  delay=S      wait S seconds before answering
  rate=B       send the body at about B bytes a second
  chunked=1    send the body without a Content-Length
Unknown paths get 404."""
import http.server
import os
import sys
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def local_path(self, url_path):
        """The file under the served folder that `url_path` names (subfolders too), or None
        for a path that leads out of it."""
        root = os.path.realpath(self.server.root)
        path = os.path.realpath(os.path.join(root, urllib.parse.unquote(url_path).lstrip("/")))
        return path if path.startswith(root + os.sep) else None

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        q = urllib.parse.parse_qs(url.query)
        one = lambda k, d: q.get(k, [d])[0]
        path = self.local_path(url.path)
        if path is None or not os.path.isfile(path):
            body, status = b"not here", 404
        else:
            with open(path, "rb") as f:
                body = f.read()
            status = int(one("status", "200"))
        time.sleep(float(one("delay", "0")))
        chunked = one("chunked", "0") == "1"
        try:
            self.send_response(status)
            self.send_header("Content-Type", "application/octet-stream")
            if chunked:
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            rate = float(one("rate", "0"))
            step = 16384
            for i in range(0, len(body), step):
                part = body[i:i + step]
                if chunked:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
                else:
                    self.wfile.write(part)
                if rate > 0:
                    time.sleep(len(part) / rate)
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
        except OSError:
            pass  # the client hung up (over a limit, timed out)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that hang up early are part of the tests


def main():
    server = Server(("127.0.0.1", 0), Handler)
    server.root = sys.argv[1]
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
