#!/usr/bin/python3
"""The online update's server for the tests: POST /update.php.

Usage: update_peer.py

Prints "PORT <n>", then answers POST /update.php by the "case" of the
address's query, from the table below. Every request's form body is read
with urllib.parse.parse_qs and must be exactly query=check or load and
version=4.1.8.227, sent as application/x-www-form-urlencoded with
"Accept: application/octet-stream" and the update's user agent; otherwise
the answer is 400. Each request prints one line:
  REQUEST <path and query> <query field or "-"> <"ok" or "bad">

Cases (the reply's bytes are answered with status 200 unless said):
  none        5E FC 74 01: no update
  update      5E FC 74 00 and a 32-bit number: an update exists
  wrongtag    5E FC 75 01
  short       5E FC
  file&path=P the bytes of the file P (a load reply made by the test),
              after `delay` milliseconds when given
  chain&n=K&then=C   K redirects, the header "location" written in a
              different letter case each time, then case C
  loop        a 302 back to itself, for ever
  status&code=S      status S (307 with a location, 408, ...); with
              bare=1 no location
  elsewhere&to=U     one 302 to the address U
"""
import sys
import time
from urllib.parse import parse_qs, urlsplit, urlencode

from http_peer import Server

from http.server import BaseHTTPRequestHandler

TAG = b"\x5e\xfc\x74"
TABLE = {
    "none": TAG + b"\x01",
    "update": TAG + b"\x00\x00\x00\x01\x02",
    "wrongtag": b"\x5e\xfc\x75\x01",
    "short": b"\x5e\xfc",
}
LOCATION_NAMES = ["location", "Location", "LOCATION", "LoCaTiOn", "lOCATION"]
USER_AGENT = "Marlix/4.1 (4.1.8.227; Smartphone; WM6; SP)"


class UpdateHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def body_fields(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("latin-1")
        fields = parse_qs(body, keep_blank_values=True, strict_parsing=False)
        good = (
            self.headers.get("Content-Type", "").startswith("application/x-www-form-urlencoded")
            and self.headers.get("Accept") == "application/octet-stream"
            and self.headers.get("User-Agent") == USER_AGENT
            and body.startswith("query=")
            and set(fields) == {"query", "version"}
            and fields["query"] in (["check"], ["load"])
            and fields["version"] == ["4.1.8.227"]
        )
        return fields.get("query", ["-"])[0], good

    def do_POST(self):
        parts = urlsplit(self.path)
        options = {k: v[0] for k, v in parse_qs(parts.query).items()}
        query, good = self.body_fields()
        print("REQUEST %s %s %s" % (self.path, query, "ok" if good else "bad"), flush=True)
        if parts.path != "/update.php" or not good:
            return self.answer(400)
        return self.respond(options.get("case", "none"), options)

    def respond(self, case, options):
        if case in TABLE:
            return self.answer(200, TABLE[case])
        if case == "file":
            if "delay" in options:
                time.sleep(int(options["delay"]) / 1000.0)
            with open(options["path"], "rb") as f:
                return self.answer(200, f.read())
        if case == "chain":
            n = int(options["n"])
            if n == 0:
                return self.respond(options["then"], options)
            following = dict(options, n=str(n - 1))
            name = LOCATION_NAMES[n % len(LOCATION_NAMES)]
            return self.answer(302, headers=[(name, "/update.php?" + urlencode(following))])
        if case == "loop":
            return self.answer(302, headers=[("Location", self.path)])
        if case == "status":
            location = [] if "bare" in options else [("Location", "/update.php?case=update")]
            return self.answer(int(options["code"]), headers=location)
        if case == "elsewhere":
            return self.answer(302, headers=[("Location", options["to"])])
        return self.answer(404)


if __name__ == "__main__":
    server = Server(UpdateHandler, 0, None, None)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
