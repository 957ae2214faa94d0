#!/usr/bin/env python3
"""An HTTP server that answers as a hostile one would, for the stack's bounds.

Usage: hostile_peer.py [PORT]

Prints "PORT <n>" like http_peer.py, whose pages it also serves. Hostile pages:
  /gzip-bomb /deflate-bomb  64 MiB of zeros in about 66 KiB of that coding
  /endless-body             a 200 without a length whose body never ends
  /endless-chunked          chunks that never end
  /endless-head             header lines that never end
  /slow-head?ms=N           the head one byte every N milliseconds (default 2000)
  /slow-body?ms=N           a 1000-byte body one byte every N milliseconds
  /huge-length              announces a Content-Length of 5,000,000,000
  /chunk-overflow           a chunk size of more hex digits than 64 bits hold
  /status?code=C            a status line with code C and an empty body
Every endless answer stops when the client closes the connection.
"""
import struct
import sys
import time
import zlib
from urllib.parse import parse_qs, urlsplit

sys.path.insert(0, __import__("os").path.dirname(__file__))
import http_peer  # noqa: E402



def bombs():
    """64 MiB of zeros as gzip and as zlib-wrapped deflate, made in a few
    milliseconds: after a full flush every MiB of zeros codes alike, so one
    coded MiB is repeated, and the checksums are summed MiB by MiB."""
    mib = bytes(1 << 20)
    coder = zlib.compressobj(9, zlib.DEFLATED, -15)
    first = coder.compress(mib) + coder.flush(zlib.Z_FULL_FLUSH)
    again = coder.compress(mib) + coder.flush(zlib.Z_FULL_FLUSH)
    raw = first + again * 63 + coder.flush()
    crc, adler = 0, 1
    for _ in range(64):
        crc, adler = zlib.crc32(mib, crc), zlib.adler32(mib, adler)
    gzip = b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff" + raw + struct.pack("<II", crc, (64 << 20) & 0xFFFFFFFF)
    return {"gzip": gzip, "deflate": b"\x78\xda" + raw + struct.pack(">I", adler)}


BOMBS = bombs()


class Hostile(http_peer.Handler):
    def handle_any(self, body):
        url = urlsplit(self.path)
        query = parse_qs(url.query)
        path = url.path
        ms = int(query.get("ms", ["2000"])[0]) / 1000.0
        try:
            if path == "/gzip-bomb":
                self.bomb("gzip")
            elif path == "/deflate-bomb":
                self.bomb("deflate")
            elif path == "/endless-body":
                self.endless(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n", b"x" * 65536)
            elif path == "/endless-chunked":
                self.endless(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", b"10000\r\n" + b"y" * 65536 + b"\r\n")
            elif path == "/endless-head":
                self.endless(b"HTTP/1.1 200 OK\r\n", b"X-Filler: " + b"z" * 1000 + b"\r\n")
            elif path == "/slow-head":
                self.trickle(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", ms)
            elif path == "/slow-body":
                self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n")
                self.trickle(b"b" * 1000, ms)
            elif path == "/huge-length":
                self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n")
                self.endless(b"", b"h" * 65536)
            elif path == "/chunk-overflow":
                self.send_raw(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                              b"1000000000000000000000000000010\r\n" + b"c" * 16 + b"\r\n0\r\n\r\n")
            elif path == "/status":
                code = query.get("code", ["99999999"])[0]
                self.send_raw(b"HTTP/1.1 " + code.encode() + b" Odd\r\nContent-Length: 0\r\n\r\n")
            else:
                super().handle_any(body)
        except OSError:
            self.close_connection = True  # the client gave up, as it should

    def bomb(self, coding):
        data = BOMBS[coding]
        self.send_raw(http_peer.response(200, [("Content-Encoding", coding), ("Content-Length", len(data)),
                                               ("Content-Type", "text/plain")], data))

    def endless(self, head, piece):
        self.wfile.write(head)
        while True:
            self.wfile.write(piece)

    def trickle(self, data, pause):
        for i in range(len(data)):
            self.wfile.write(data[i:i + 1])
            self.wfile.flush()
            time.sleep(pause)
        self.close_connection = True


if __name__ == "__main__":
    http_peer.serve(Hostile, int(sys.argv[1]) if len(sys.argv) > 1 else 0)
