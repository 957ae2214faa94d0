#!/usr/bin/env python3
"""An HTTP/1.1 origin server for the browser controller tests.

Usage: controller_peer.py FIXTURES

Listens on 127.0.0.1 at a free port and prints "PORT <n>". Serves the files
of the folder FIXTURES (by extension: .wml .wmlc .wmls .wmlsc .xhtml .html
.css .png .txt) from the path as a server reads it (escapes decoded, dot
segments applied), never cached, and:
  /cached?path=P        answers as for P, cacheable for 10 minutes
  /slow?ms=N&path=P     waits N milliseconds, then answers as for P
  /charset?name=C&path=P  answers as for P with "; charset=C" after its type
  /gzip?path=P          answers as for P, gzip-coded (a big page small on the wire)
  /redirect?to=P&status=S  S (302 unless given) to P
  /cookie?name=N&value=V&path=P[&domain=D][&attributes=A]
                        answers as for P with Set-Cookie: N=V; path=/ (and
                        "; domain=D", "; A" when given)
  /echo                 the request line and body as text/plain
  /auth?path=P          401 Basic unless the credentials are user:secret, else as for P
  /download/NAME?type=T&file=F&disposition=D
                        the bytes of fixture F as type T, with
                        "Content-Disposition: attachment; filename=D" when D is given
"""
import base64
import gzip
import os
import sys
import time
from urllib.parse import parse_qs, unquote, urlsplit

sys.dont_write_bytecode = True
import http_peer  # noqa: E402  (its Handler's reply and request reading, and serve)

FIXTURES = os.path.abspath(sys.argv[1])
TYPES = {
    ".wml": "text/vnd.wap.wml",
    ".wmlc": "application/vnd.wap.wmlc",
    ".wmls": "text/vnd.wap.wmlscript",
    ".wmlsc": "application/vnd.wap.wmlscriptc",
    ".xhtml": "application/vnd.wap.xhtml+xml",
    ".html": "text/html",
    ".css": "text/css",
    ".png": "image/png",
    ".txt": "text/plain",
}


def without_parameters(path):
    """The path as the common servlet containers read it: each segment's
    parameters (";" and what follows) cut before the dot segments go."""
    return "/".join(segment.split(";", 1)[0] for segment in path.split("/"))


class Handler(http_peer.Handler):
    def fixture(self, path, headers=(), charset=None, cache="no-store", coded=False):
        name = os.path.normpath(os.path.join(FIXTURES, path.lstrip("/")))
        if not name.startswith(FIXTURES + os.sep) or not os.path.isfile(name):
            self.reply(404, b"", "text/plain")
            return
        with open(name, "rb") as f:
            body = f.read()
        kind = TYPES.get(os.path.splitext(name)[1], "application/octet-stream")
        if charset:
            kind += "; charset=" + charset
        if coded:
            body = gzip.compress(body, 9)
            headers = [("Content-Encoding", "gzip")] + list(headers)
        self.reply(200, body, kind, [("Cache-Control", cache)] + list(headers))

    def handle_any(self, body):
        url = urlsplit(self.path)
        query = parse_qs(url.query)
        target = query.get("path", [""])[0]
        if url.path == "/cached":
            self.fixture(target, cache="max-age=600")
        elif url.path == "/slow":
            time.sleep(int(query.get("ms", ["500"])[0]) / 1000.0)
            self.fixture(target)
        elif url.path == "/charset":
            self.fixture(target, charset=query["name"][0])
        elif url.path == "/gzip":
            self.fixture(target, coded=True)
        elif url.path == "/redirect":
            status = int(query.get("status", ["302"])[0])
            self.reply(status, b"", "text/plain", [("Location", query["to"][0])])
        elif url.path == "/cookie":
            cookie = "%s=%s; path=/" % (query["name"][0], query.get("value", [""])[0])
            if "domain" in query:
                cookie += "; domain=" + query["domain"][0]
            cookie += "".join("; " + a for a in query.get("attributes", [])[:1])
            self.fixture(target, [("Set-Cookie", cookie)])
        elif url.path == "/echo":
            text = "%s %s\n" % (self.command, self.path)
            self.reply(200, text.encode("latin-1") + body, "text/plain", [("Cache-Control", "no-store")])
        elif url.path == "/auth":
            expected = "Basic " + base64.b64encode(b"user:secret").decode()
            if self.headers.get("Authorization") == expected:
                self.fixture(target)
            else:
                self.reply(401, b"", "text/plain", [("WWW-Authenticate", 'Basic realm="r"')])
        elif url.path.startswith("/download/"):
            name = os.path.normpath(os.path.join(FIXTURES, query["file"][0]))
            if not name.startswith(FIXTURES + os.sep) or not os.path.isfile(name):
                self.reply(404, b"", "text/plain")
                return
            with open(name, "rb") as f:
                content = f.read()
            headers = [("Cache-Control", "no-store")]
            if "disposition" in query:
                headers.append(("Content-Disposition", "attachment; filename=" + query["disposition"][0]))
            self.reply(200, content, query["type"][0], headers)
        else:
            self.fixture(unquote(without_parameters(url.path)))


if __name__ == "__main__":
    sys.exit(http_peer.serve(Handler))
