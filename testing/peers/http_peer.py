#!/usr/bin/env python3
"""The HTTP/1.1 origin server of the tests, the benchmarks and the tools' checks.

Usage: http_peer.py [PORT [CERTIFICATE KEY]]

Listens on 127.0.0.1 (or the loopback address in the environment's
PEER_ADDRESS, for a test whose hosts must differ) at PORT (any free port
when 0 or absent), prints "PORT <n>" and answers by path; with a
certificate and key file it speaks TLS. The other peers build on its
Handler and serve().

Pages:
  /page.wml             a WML deck, cacheable for 60 seconds
  /plain                300 lines of text as "Text/HTML; Charset=UTF-8"
  /gzip /zlib-deflate /raw-deflate   those lines in that content coding
  /big                  700 lines, gzip-coded
  /chunked              those lines chunked, sizes and data split by pauses;
                        the connection then stays open for 2 s
  /nolength             those lines ended by the close of the connection
  /continue             an interim 100 Continue before the answer
  /keepalive /nocontent answered, then the connection stays open for 3 s
  /echo                 the request as it arrived, head and body, never cached
  /headers?h=N:V&h=...  the request as it arrived, with the given response headers
                        (and status=S: that status instead of 200)
  /slowpost             as /echo, reading the body slowly so that the sender
                        meets a full socket buffer again and again
  /cookie               sets the cookie id=secret-cookie
  /redirect/C           status C to /plain
  /redirect?code=C&n=K  K redirects with status C, each setting a cookie,
                        before "arrived <method> <body>"
  /to?code=C&url=U      one redirect with status C to U (without a Location
                        when no url is given)
  /loop                 a 302 back to itself, for ever
  /auth                 401 Basic unless the credentials are user:secret
  /slow                 answers after 300 milliseconds
  /held?gate=G&...      as /headers, once /open has opened gate G (at most 60 s on)
  /wait?gate=G&count=N  answers once N requests are held at gate G; 504 when they
                        did not come within 60 s
  /open?gate=G&count=N  the same, and opens the gate
Broken answers:
  /bad-gzip             the lines as HTML, gzip-coded with a CRC that does not match
  /bad-deflate          the lines as HTML, deflate-coded with an Adler-32 that does not match
  /empty-gzip           no body, with "Content-Encoding: gzip"
  /both                 "Connection: keep-alive, close"
  /short /long          fewer or more bytes than the Content-Length
  /badchunk /cutchunk   a chunk size that is no number, a cut chunk
  /drop                 closes without an answer
  /never                reads nothing more and never answers
"""
import base64
import gzip
import os
import ssl
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

WML = b'<?xml version="1.0"?><wml><card id="c"><p>Hello</p></card></wml>'


def page(lines):
    return b"".join(b"line %d of the Marlix test page\n" % i for i in range(lines))


PAGE = page(300)
BIG_GZIP = gzip.compress(page(700))


def raw_deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def response(status, headers, body, reason="OK"):
    """A response's bytes exactly as given: no header is added or reworded."""
    head = "HTTP/1.1 %d %s\r\n" % (status, reason)
    head += "".join("%s: %s\r\n" % h for h in headers)
    return head.encode() + b"\r\n" + body


class _Gates:
    """Requests held until a test lets them go: so it knows what their
    clients did before the answer, whatever their speed."""

    WAIT = 60

    def __init__(self):
        self.changed = threading.Condition()
        self.held = {}
        self.opened = set()

    def hold(self, gate):
        with self.changed:
            self.held[gate] = self.held.get(gate, 0) + 1
            self.changed.notify_all()
            self.changed.wait_for(lambda: gate in self.opened, self.WAIT)

    def wait(self, gate, count, opening):
        with self.changed:
            came = self.changed.wait_for(lambda: self.held.get(gate, 0) >= count, self.WAIT)
            if opening:
                self.opened.add(gate)
                self.changed.notify_all()
            return came


GATES = _Gates()


class _HeadRecorder:
    """Reads request lines and keeps them: the head as the client sent it."""

    def __init__(self, stream):
        self.stream = stream
        self.lines = []

    def readline(self, limit=-1):
        line = self.stream.readline(limit)
        self.lines.append(line)
        return line


class Handler(BaseHTTPRequestHandler):
    """Answers by path; other peers subclass it and override handle_any."""

    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def setup(self):
        # The TLS handshake happens on the connection's own thread, so a client
        # that never completes it holds up no one else.
        if self.server.tls is not None:
            self.request = self.server.tls.wrap_socket(self.request, server_side=True)
        super().setup()

    def parse_request(self):
        recorder = _HeadRecorder(self.rfile)
        self.rfile = recorder
        try:
            return super().parse_request()
        finally:
            self.rfile = recorder.stream
            self.head = self.raw_requestline + b"".join(recorder.lines)

    def reply(self, status, body, content_type="text/plain", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def send_raw(self, data, linger=0.0):
        """Writes bytes as they stand, keeps the connection open `linger`
        seconds and closes it."""
        self.wfile.write(data)
        time.sleep(linger)
        self.close_connection = True

    def read_body(self, slow=False):
        length = int(self.headers.get("Content-Length", "0"))
        body = bytearray()
        while len(body) < length:
            if slow:
                time.sleep(0.002)
            chunk = self.rfile.read1(min(65536, length - len(body)))
            if not chunk:
                break
            body += chunk
        return bytes(body)

    def do_GET(self):
        self.handle_any(b"")

    def do_POST(self):
        path = urlsplit(self.path).path
        if path == "/never":
            self.handle_any(None)  # the body stays unread
        else:
            self.handle_any(self.read_body(slow=path == "/slowpost"))

    def handle_any(self, body):
        url = urlsplit(self.path)
        query = parse_qs(url.query)
        path = url.path
        send = self.wfile.write
        if path == "/held":
            GATES.hold(query.get("gate", [""])[0])
            path = "/headers"
        if path == "/page.wml":
            self.reply(200, WML, "text/vnd.wap.wml; charset=utf-8", [("Cache-Control", "max-age=60")])
        elif path == "/plain":
            self.send_raw(response(200, [("Content-Length", len(PAGE)), ("Content-Type", "Text/HTML; Charset=UTF-8")],
                                   PAGE))
        elif path == "/chunked":
            send(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\n\r\n")
            parts = [PAGE[:1000], PAGE[1000:5000], PAGE[5000:]]
            for i, part in enumerate(parts):
                size = b"%x" % len(part)
                send(size[:1])
                time.sleep(0.05)
                send(size[1:] + (b";ext=1" if i == 1 else b"") + b"\r\n" + part[:10])
                time.sleep(0.05)
                send(part[10:] + b"\r\n")
            self.send_raw(b"0\r\n\r\n", linger=2)  # the client must not wait for the close
        elif path == "/badchunk":
            self.send_raw(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\nabc\r\n0\r\n\r\n")
        elif path == "/cutchunk":
            self.send_raw(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n0123456789")
        elif path == "/gzip":
            data = gzip.compress(PAGE)
            self.send_raw(response(200, [("Content-Encoding", "gzip"), ("Content-Length", len(data))], data))
        elif path == "/zlib-deflate":
            data = zlib.compress(PAGE)
            self.send_raw(response(200, [("Content-Encoding", "deflate"), ("Content-Length", len(data))], data))
        elif path == "/raw-deflate":
            data = raw_deflate(PAGE)
            self.send_raw(response(200, [("Content-Encoding", "deflate"), ("Content-Length", len(data))], data))
        elif path in ("/bad-gzip", "/bad-deflate"):
            coding = path[len("/bad-"):]
            data = bytearray(gzip.compress(PAGE) if coding == "gzip" else zlib.compress(PAGE))
            data[-6 if coding == "gzip" else -1] ^= 0xFF  # the CRC-32 or the Adler-32 no longer matches
            self.send_raw(response(200, [("Content-Type", "text/html"), ("Content-Encoding", coding),
                                         ("Content-Length", len(data))], bytes(data)))
        elif path == "/empty-gzip":
            self.send_raw(response(200, [("Content-Type", "text/html"), ("Content-Encoding", "gzip"),
                                         ("Content-Length", 0)], b""))
        elif path == "/big":
            # send_raw closes the connection; saying so keeps a client that
            # reuses connections (curl, beside mx-fetch in the fetch bench)
            # from sending its next request on it while it closes.
            self.send_raw(response(200, [("Content-Encoding", "gzip"), ("Content-Length", len(BIG_GZIP)),
                                         ("Content-Type", "text/html"), ("Connection", "close")], BIG_GZIP))
        elif path == "/continue":
            self.send_raw(b"HTTP/1.1 100 Continue\r\n\r\n" + response(200, [("Content-Length", 5)], b"final"))
        elif path == "/keepalive":
            self.send_raw(response(200, [("Connection", "keep-alive"), ("Content-Length", 4)], b"kept"), linger=3)
        elif path == "/both":
            self.send_raw(response(200, [("Connection", "keep-alive, close"), ("Content-Length", 2)], b"no"))
        elif path == "/nolength":
            send(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n")
            time.sleep(0.1)
            self.send_raw(PAGE)
        elif path == "/nocontent":
            self.send_raw(b"HTTP/1.1 204 No Content\r\n\r\n", linger=3)
        elif path == "/short":
            self.send_raw(response(200, [("Content-Length", 100)], b"only this"))
        elif path == "/long":
            self.send_raw(response(200, [("Content-Length", 3)], b"too many bytes"))
        elif path.startswith("/redirect/"):
            code = int(path.split("/")[2])
            self.send_raw(response(code, [("Location", "/plain"), ("Content-Length", 0)], b"", "Moved"))
        elif path == "/redirect":
            n = int(query.get("n", ["0"])[0])
            code = int(query.get("code", ["302"])[0])
            if n <= 0:
                self.reply(200, b"arrived " + self.command.encode() + b" " + body)
            else:
                target = "/redirect?code=%d&n=%d" % (code, n - 1)
                self.reply(code, b"", "text/plain", [("Location", target), ("Set-Cookie", "hop=%d; path=/" % n)])
        elif path == "/to":
            code = int(query.get("code", ["302"])[0])
            self.reply(code, b"", "text/plain", [("Location", u) for u in query.get("url", [])[:1]])
        elif path == "/loop":
            self.reply(302, b"", "text/plain", [("Location", "/loop")])
        elif path == "/headers":
            given = [h.split(":", 1) for h in query.get("h", [])]
            status = int(query.get("status", ["200"])[0])
            self.reply(status, self.head + body, "text/plain", [(n, v.strip()) for n, v in given])
        elif path in ("/wait", "/open"):
            came = GATES.wait(query.get("gate", [""])[0], int(query.get("count", ["1"])[0]), path == "/open")
            self.reply(200 if came else 504, b"came" if came else b"not all came", "text/plain",
                       [("Cache-Control", "no-store")])
        elif path in ("/echo", "/slowpost"):
            self.reply(200, self.head + body, "text/plain", [("Cache-Control", "no-store")])
        elif path == "/cookie":
            self.reply(200, b"ok", "text/plain", [("Set-Cookie", "id=secret-cookie")])
        elif path == "/auth":
            expected = "Basic " + base64.b64encode(b"user:secret").decode()
            if self.headers.get("Authorization") == expected:
                self.reply(200, b"welcome")
            else:
                self.reply(401, b"denied", "text/plain", [("WWW-Authenticate", 'Basic realm="r"')])
        elif path == "/slow":
            time.sleep(0.3)
            self.reply(200, b"slow", "text/plain", [("Cache-Control", "no-store")])
        elif path == "/never":
            time.sleep(30)
            self.close_connection = True
        elif path == "/drop":
            self.close_connection = True
        else:
            self.reply(404, b"not found")


class Server(ThreadingHTTPServer):
    request_queue_size = 128  # tests put many requests in flight at once

    def __init__(self, handler, port=0, certificate=None, key=None):
        super().__init__((os.environ.get("PEER_ADDRESS", "127.0.0.1"), port), handler)
        self.tls = None
        if certificate is not None:
            self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self.tls.load_cert_chain(certificate, key)

    def handle_error(self, request, client_address):
        pass  # clients that give up, abort or fail the handshake are what the tests do


def serve(handler, port=0, certificate=None, key=None):
    """Serves with `handler` until stopped, after printing "PORT <n>"."""
    server = Server(handler, port, certificate, key)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    arguments = sys.argv[1:]
    serve(Handler, int(arguments[0]) if arguments else 0, *arguments[1:3])
