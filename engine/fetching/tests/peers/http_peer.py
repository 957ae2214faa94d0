#!/usr/bin/env python3
"""A small HTTP/1.1 origin server for the loading tests.

Listens on 127.0.0.1 at a free port and prints the port on its first line.
Paths:
  /page.wml             a WML deck, cacheable for 60 seconds
  /headers?h=N:V&h=...  200 with the given response headers and a small body
  /echo                 the request line, headers and body as text/plain
  /redirect?code=C&n=K  redirects K times (status C) before answering 200
  /to?code=C&url=U      one redirect with status C to U
  /auth                 401 Basic unless the credentials are user:secret
  /slow                 answers after 300 milliseconds
"""
import base64
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

WML = b'<?xml version="1.0"?><wml><card id="c"><p>Hello</p></card></wml>'


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="text/plain", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self, body):
        url = urlsplit(self.path)
        query = parse_qs(url.query)
        if url.path == "/page.wml":
            self.reply(200, WML, "text/vnd.wap.wml; charset=utf-8", [("Cache-Control", "max-age=60")])
        elif url.path == "/headers":
            pairs = [h.split(":", 1) for h in query.get("h", [])]
            self.reply(200, b"headers body", "text/plain", [(n, v.strip()) for n, v in pairs])
        elif url.path == "/echo":
            text = "%s %s\n%s\n" % (self.command, self.path, str(self.headers).strip())
            self.reply(200, text.encode("latin-1") + b"\n" + body, "text/plain", [("Cache-Control", "no-store")])
        elif url.path == "/redirect":
            n = int(query.get("n", ["0"])[0])
            code = int(query.get("code", ["302"])[0])
            if n <= 0:
                self.reply(200, b"arrived " + self.command.encode() + b" " + body, "text/plain")
            else:
                target = "/redirect?code=%d&n=%d" % (code, n - 1)
                self.reply(code, b"", "text/plain", [("Location", target), ("Set-Cookie", "hop=%d; path=/" % n)])
        elif url.path == "/to":
            code = int(query.get("code", ["302"])[0])
            self.reply(code, b"", "text/plain", [("Location", query["url"][0])])
        elif url.path == "/auth":
            expected = "Basic " + base64.b64encode(b"user:secret").decode()
            if self.headers.get("Authorization") == expected:
                self.reply(200, b"welcome")
            else:
                self.reply(401, b"denied", "text/plain", [("WWW-Authenticate", 'Basic realm="r"')])
        elif url.path == "/slow":
            time.sleep(0.3)
            self.reply(200, b"slow", "text/plain", [("Cache-Control", "no-store")])
        else:
            self.reply(404, b"not found")

    def do_GET(self):
        self.handle_any(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.handle_any(self.rfile.read(length))


def serve(handler):
    """Serves with `handler` (a Handler with its own handle_any) until stopped."""
    server = ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(serve(Handler))
