#!/usr/bin/env python3
"""An HTTP/1.1 origin server for the page loader tests.

Listens on 127.0.0.1 at a free port and prints "PORT <n>".
Paths:
  /page.xhtml         an XHTML page, cacheable for 60 seconds, with two cookies
  /page.html          a text/html page
  /based.xhtml        an XHTML page whose base element names another host
  /deck.wml           a WML deck
  /broken.wml         WML text that does not parse
  /deck.wmlc          a compiled WML deck; ?size=N pads it to N bytes
  /expand.wmlc        a compiled deck whose text is about five times its size
  /huge.wmlc          a compiled deck of 42 KB whose text would exceed 20 MB
  /style.css          a style sheet
  /script.wmls        WMLScript source
  /logo.png           a picture
  /text.txt           plain text that looks like markup
  /status?code=C      status C with a plain-text body
  /own404             404 with an XHTML body of its own
  /redirect?n=K       K redirects (302) before /page.xhtml
  /auth               401 Basic unless the credentials are user:secret
  /failecho           500 with the request line and body as text/plain
  /echo               the request line and body as text/plain, never cached
Any other path is answered as http_peer.py answers it (/to, /loop, ...).
"""
import base64
import sys
from urllib.parse import parse_qs, urlsplit

sys.dont_write_bytecode = True
import http_peer  # noqa: E402  (its Handler's reply and request reading, and serve)

XHTML_HEAD = (b'<?xml version="1.0"?>\n<!DOCTYPE html PUBLIC "-//WAPFORUM//DTD XHTML Mobile 1.0//EN"'
              b' "http://www.wapforum.org/DTD/xhtml-mobile10.dtd">\n')
PAGE = XHTML_HEAD + b'<html><head><title>Page</title></head><body><p>Hello</p></body></html>'
BASED = XHTML_HEAD + (b'<html><head><base href="http://elsewhere.invalid/dir/"/></head>'
                      b'<body><p><a href="x">x</a></p></body></html>')
OWN404 = XHTML_HEAD + b'<html><body><p>Our own missing page</p></body></html>'
WML = b'<?xml version="1.0"?><wml><card id="c"><p>Deck</p></card></wml>'
BROKEN_WML = b'<?xml version="9.9"?><wml><card id="c"><p>Deck</p></card></wml>'
# WBXML 1.3, WML 1.3 public id, UTF-8, empty string table: <wml><card><p>Hi</p></card></wml>
WMLC = bytes([0x03, 0x0A, 0x6A, 0x00, 0x7F, 0x67, 0x60, 0x03]) + b'Hi\x00' + bytes([0x01, 0x01, 0x01])


def mb_u_int32(value):
    """WBXML's multi-byte integer: seven bits a byte, most significant first."""
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def expanding_wmlc(word, references):
    """A deck whose one paragraph repeats a string-table entry: small input, large text."""
    table = word + b'\x00'
    return (bytes([0x03, 0x0A, 0x6A]) + mb_u_int32(len(table)) + table + bytes([0x7F, 0x67, 0x60])
            + bytes([0x83, 0x00]) * references + bytes([0x01, 0x01, 0x01]))


PNG = base64.b64decode(b'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNgAAAAAgABSK+kcQAAAABJRU5ErkJggg==')


class Handler(http_peer.Handler):
    def handle_any(self, body):
        url = urlsplit(self.path)
        query = parse_qs(url.query)
        path = url.path
        if path == "/page.xhtml":
            self.reply(200, PAGE, "application/vnd.wap.xhtml+xml",
                       [("Cache-Control", "max-age=60"), ("Set-Cookie", "a=1; path=/"), ("Set-Cookie", "b=2; path=/")])
        elif path == "/page.html":
            self.reply(200, b"<html><body><P>Upper</P></body></html>", "text/html")
        elif path == "/based.xhtml":
            self.reply(200, BASED, "application/vnd.wap.xhtml+xml", [("Set-Cookie", "based=1; path=/")])
        elif path == "/deck.wml":
            self.reply(200, WML, "text/vnd.wap.wml")
        elif path == "/broken.wml":
            self.reply(200, BROKEN_WML, "text/vnd.wap.wml")
        elif path == "/deck.wmlc":
            size = int(query.get("size", ["0"])[0])
            data = WMLC if size <= len(WMLC) else WMLC[:-3] + b'\x03' + b'x' * (size - len(WMLC) - 1) + b'\x00\x01\x01\x01'
            self.reply(200, data, "application/vnd.wap.wmlc")
        elif path == "/expand.wmlc":
            self.reply(200, expanding_wmlc(b"abcdefghij", 200), "application/vnd.wap.wmlc")
        elif path == "/huge.wmlc":
            self.reply(200, expanding_wmlc(b"y" * 1000, 21000), "application/vnd.wap.wmlc")
        elif path == "/style.css":
            self.reply(200, b"p { color: red }", "text/css")
        elif path == "/script.wmls":
            self.reply(200, b"extern function f() { return 1; }", "text/vnd.wap.wmlscript")
        elif path == "/logo.png":
            self.reply(200, PNG, "image/png")
        elif path == "/text.txt":
            self.reply(200, b"<b>not markup</b>", "text/plain")
        elif path == "/status":
            self.reply(int(query.get("code", ["500"])[0]), b"plain failure", "text/plain")
        elif path == "/own404":
            self.reply(404, OWN404, "application/vnd.wap.xhtml+xml")
        elif path == "/redirect":
            n = int(query.get("n", ["1"])[0])
            target = "/page.xhtml" if n <= 1 else "/redirect?n=%d" % (n - 1)
            self.reply(302, b"", "text/plain", [("Location", target)])
        elif path == "/auth":
            expected = "Basic " + base64.b64encode(b"user:secret").decode()
            if self.headers.get("Authorization") == expected:
                self.reply(200, PAGE, "application/vnd.wap.xhtml+xml", [("Cache-Control", "no-store")])
            else:
                self.reply(401, b"", "text/plain", [("WWW-Authenticate", 'Basic realm="r"')])
        elif path == "/failecho":
            text = "%s %s\n" % (self.command, self.path)
            self.reply(500, text.encode("latin-1") + body, "text/plain")
        elif path == "/echo":
            text = "%s %s\n" % (self.command, self.path)
            self.reply(200, text.encode("latin-1") + body, "text/plain", [("Cache-Control", "no-store")])
        else:
            super().handle_any(body)


if __name__ == "__main__":
    sys.exit(http_peer.serve(Handler))
