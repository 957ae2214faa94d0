#!/usr/bin/python3
"""mx-push end to end against a sender of WSP Push PDUs playing the gateway.

Usage: mx_push_sender_test.py <mx-push>

The sender's socket on 127.0.0.1 is the peer mx-push is told about; SIs and
SLs are compiled by libwbxml's xml2wbxml. After each case a marker SI is
pushed: the lines mx-push prints before the marker's line are the case's.
mx-push listens on the push port of a loopback address of the test's own,
while the test holds that port of 127.0.0.1 as a push listener the machine
runs would.
"""
import contextlib
import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing", "peers"))
import loopback  # noqa: E402

HOST = "127.0.0.1"
PUSH_PORT = 2948
MX_PUSH = None
PUSH_HOST = None  # where mx-push listens
HELD = []


def setUpModule():
    global PUSH_HOST, HELD
    HELD = loopback.hold_udp_ports((PUSH_PORT,))
    PUSH_HOST = loopback.own_address((PUSH_PORT,))


def tearDownModule():
    for held in HELD:
        held.close()

SIC, SLC = 0x2E, 0x30  # well-known content types
X_WAP_APPLICATION_ID = bytes([0xAF, 0x82])  # x-wap-application:wml.ua


def si(attributes, text="News", href="http://a.example/x"):
    return (f'<?xml version="1.0"?>\n<!DOCTYPE si PUBLIC "-//WAPFORUM//DTD SI 1.0//EN" '
            f'"http://www.wapforum.org/DTD/si.dtd">\n'
            f'<si><indication href="{href}" {attributes}>{text}</indication></si>\n').encode()


def sl(href):
    return (f'<?xml version="1.0"?>\n<!DOCTYPE sl PUBLIC "-//WAPFORUM//DTD SL 1.0//EN" '
            f'"http://www.wapforum.org/DTD/sl.dtd">\n<sl href="{href}" action="execute-high"/>\n').encode()


def compiled(xml):
    with tempfile.TemporaryDirectory() as folder:
        source, target = os.path.join(folder, "in.xml"), os.path.join(folder, "out.wbxml")
        with open(source, "wb") as f:
            f.write(xml)
        subprocess.run(["xml2wbxml", "-o", target, source], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(target, "rb") as f:
            return f.read()


def uintvar(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def text_type(name):
    return name.encode() + b"\0"


def push_pdu(content_type, body, headers=X_WAP_APPLICATION_ID, tid=1):
    """A connectionless Push PDU: TID, type 0x06, headers length, content type, headers, data."""
    if isinstance(content_type, int):
        content_type = bytes([0x80 | content_type])
    head = content_type + headers
    return bytes([tid, 0x06]) + uintvar(len(head)) + head + body


# Pushes that cannot be read as far as their headers: the headers length runs
# past the end, the PDU ends before it, a Confirmed Push (which only a session
# carries) cut inside its SI.
HEADERS_PAST_END = bytes([0x03, 0x06, 0x8F, 0xFF, 0xFF, 0x7F, 0xAE])
TWO_BYTES = bytes([0x04, 0x06])


def cut_confirmed_push():
    return bytes([0x07, 0x07, 0x01, 0x80 | SIC]) + compiled(si('si-id="11"'))[:10]


def unreadable(reason):
    return {"type": "unreadable", "reason": reason}


def si_line(href="http://a.example/x", text="News", **fields):
    line = {"type": "si", "href": href, "si-id": "", "created": "", "si-expires": "",
            "action": "signal-medium", "text": text, "items": []}
    line.update({k.replace("_", "-"): v for k, v in fields.items()})
    return line


class MxPushSenderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        cls.sender.bind((HOST, 0))
        cls.stranger = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        cls.stranger.bind((HOST, 0))
        port = cls.sender.getsockname()[1]
        cls.process = subprocess.Popen([MX_PUSH, "--peer", f"{HOST}:{port}", "--bind", PUSH_HOST],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        ready = cls.process.stdout.readline()
        if not ready.startswith("READY"):
            cls.process.kill()
            raise RuntimeError(f"mx-push did not start: {ready!r} {cls.process.stderr.read()!r}")
        cls.markers = 0

    @classmethod
    def tearDownClass(cls):
        cls.process.terminate()
        cls.process.wait(timeout=10)
        cls.sender.close()
        cls.stranger.close()

    def exchange(self, pdus):
        """Sends each (socket, pdu), then a marker; the JSON lines before the marker's."""
        for sock, pdu in pdus:
            sock.sendto(pdu, (PUSH_HOST, PUSH_PORT))
        type(self).markers += 1
        marker = f"http://marker.example/{self.markers}"
        self.sender.sendto(push_pdu(text_type("text/vnd.wap.si"), si("", href=marker)), (PUSH_HOST, PUSH_PORT))
        lines = []
        while True:
            raw = self.process.stdout.readline()
            self.assertTrue(raw, "mx-push ended")
            line = json.loads(raw)
            if line.get("href") == marker:
                return lines
            lines.append(line)

    def test_cases(self):
        cases = [
            ("text SI", [push_pdu(text_type("text/vnd.wap.si"), si('si-id="1"'))], [si_line(si_id="1")]),
            ("compiled SI", [push_pdu(SIC, compiled(si('si-id="2" action="signal-high"')))],
             [si_line(si_id="2", action="signal-high")]),
            ("text SL", [push_pdu(text_type("text/vnd.wap.sl"), sl("http://b.example/t"))],
             [{"type": "sl", "root": "sl", "href": "http://b.example/t", "action": "execute-high"}]),
            ("compiled SL", [push_pdu(SLC, compiled(sl("http://b.example/c")))],
             [{"type": "sl", "root": "sl", "href": "http://b.example/c", "action": "execute-high"}]),
            # SI and SL hold no variables: a "$" comes through as written.
            ("compiled SI with a dollar",
             [push_pdu(SIC, compiled(si('si-id="10"', text="Pay $5 now", href="http://x.example/pay?amount=$5")))],
             [si_line(href="http://x.example/pay?amount=$5", text="Pay $5 now", si_id="10")]),
            ("compiled SL with a dollar", [push_pdu(SLC, compiled(sl("http://x.example/pay?amount=$5")))],
             [{"type": "sl", "root": "sl", "href": "http://x.example/pay?amount=$5", "action": "execute-high"}]),
            ("SI with info", [push_pdu(text_type("text/vnd.wap.si"),
                                       si('si-id="3"').replace(b"</si>", b"<info><item class=\"c\">one</item></info></si>"))],
             [si_line(si_id="3", items=[{"class": "c", "text": "one"}])]),
            ("bad WBXML", [push_pdu(SIC, b"\x03\x05\x6a\x00\x45\xc6\x0b")],
             [unreadable("a push of application/vnd.wap.sic that does not decode: "
                         "the document ends before it is complete")]),
            ("no Content-Type", [push_pdu(b"\0", si('si-id="4"'))], [unreadable("a push without a Content-Type")]),
            ("headers past the end", [HEADERS_PAST_END], [unreadable("a push whose headers run past its end")]),
            ("two bytes", [TWO_BYTES], [unreadable("a push that ends before its headers length")]),
            ("a cut Confirmed Push", [cut_confirmed_push()],
             [unreadable("a datagram that is no Push PDU (its type is 0x07)")]),
            ("larger than a datagram", [push_pdu(SIC, bytes(65000))],
             [unreadable("a push larger than a datagram the stack receives")]),
            ("neither SI nor SL", [push_pdu(text_type("text/plain"), b"News")],
             [unreadable("a push of text/plain, which no application takes")]),
            ("SI without its indication", [push_pdu(SIC, compiled(si('si-id="10"').replace(b"indication", b"info")))],
             [unreadable("an SI whose first element is not indication")]),
            ("Content-Type last in the headers",
             [push_pdu(b"\0", si('si-id="5"'), X_WAP_APPLICATION_ID + bytes([0x91]) + text_type("text/vnd.wap.si"))],
             [si_line(si_id="5")]),
            ("expired SI", [push_pdu(SIC, compiled(si('si-id="6" si-expires="2001-01-01T00:00:00Z"')))], []),
            ("unexpired SI", [push_pdu(SIC, compiled(si('si-id="7" si-expires="2099-01-01T00:00:00Z"')))],
             [si_line(si_id="7", si_expires="2099-01-01T00:00:00Z")]),
            ("unreadable SL", [push_pdu(text_type("text/vnd.wap.sl"), b"<sl href=nowhere/>")],
             [{"type": "error", "id": 16, "text": "Failed to load 'Service Loading'!"}]),
            ("unreadable SI", [push_pdu(text_type("text/vnd.wap.si"), b"<si><indication href=x>y</indication></si>")],
             [{"type": "error", "id": 15, "text": "Failed to load 'Service Indication'!"}]),
            ("a sender other than the peer", [push_pdu(text_type("text/vnd.wap.si"), si('si-id="8"'))], []),
            ("pushed text cannot break the line",
             [push_pdu(text_type("text/vnd.wap.si"),
                       si('si-id="9"', text="a&#27;b &quot;c&quot;", href="http://a.example/?q=&quot;x&quot;&amp;y"))],
             [si_line(href='http://a.example/?q="x"&y', text='a\x1bb "c"', si_id="9")]),
        ]
        for name, pdus, expected in cases:
            with self.subTest(name):
                sock = self.stranger if name == "a sender other than the peer" else self.sender
                self.assertEqual(self.exchange([(sock, p) for p in pdus]), expected)

    def test_replacement_and_deletion_by_si_id(self):
        newer = compiled(si('si-id="k" created="2024-06-01T00:00:00Z"'))
        older = compiled(si('si-id="k" created="2024-01-01T00:00:00Z"'))
        delete = compiled(si('si-id="k" action="delete"'))
        steps = [
            ("newer", newer, [si_line(si_id="k", created="2024-06-01T00:00:00Z")]),
            ("older than the stored one", older, []),
            ("delete", delete, []),
            ("older once the stored one is gone", older, [si_line(si_id="k", created="2024-01-01T00:00:00Z")]),
            ("same created replaces", older, [si_line(si_id="k", created="2024-01-01T00:00:00Z")]),
        ]
        for name, body, expected in steps:
            with self.subTest(name):
                self.assertEqual(self.exchange([(self.sender, push_pdu(SIC, body))]), expected)


@contextlib.contextmanager
def listening(*options):
    """mx-push with `options`, for a peer socket of its own, once it is READY; ended when left."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as peer:
        peer.bind((HOST, 0))
        process = subprocess.Popen([MX_PUSH, "--peer", f"{HOST}:{peer.getsockname()[1]}", "--bind", PUSH_HOST,
                                    *options],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            if not process.stdout.readline().startswith("READY"):
                raise AssertionError("mx-push did not start")
            yield peer, process
        finally:
            if process.poll() is None:
                process.kill()
            process.communicate()


class MxPushEndTest(unittest.TestCase):
    def test_unreadable_pushes_count(self):
        """--count N ends after N lines, those of pushes it could not read among them."""
        with listening("--count", "2") as (peer, process):
            peer.sendto(push_pdu(SIC, b"\x03\x05\x6a\x00\x45\xc6\x0b"), (PUSH_HOST, PUSH_PORT))
            peer.sendto(push_pdu(text_type("text/plain"), b"News"), (PUSH_HOST, PUSH_PORT))
            self.assertEqual(process.wait(timeout=30), 0)
            lines = [json.loads(line) for line in process.stdout.read().splitlines()]
            self.assertEqual([line["type"] for line in lines], ["unreadable", "unreadable"])

    def test_pushes_cut_before_their_headers_count(self):
        """Each push that cannot be read as far as its headers is one line, counted by --count."""
        with listening("--count", "3") as (peer, process):
            for pdu in (HEADERS_PAST_END, TWO_BYTES, cut_confirmed_push()):
                peer.sendto(pdu, (PUSH_HOST, PUSH_PORT))
            self.assertEqual(process.wait(timeout=30), 0)
            lines = [json.loads(line) for line in process.stdout.read().splitlines()]
            self.assertEqual([line["type"] for line in lines], ["unreadable"] * 3)

    def test_ends_within_its_time(self):
        """--seconds bounds the whole run, also while no push comes."""
        with listening("--seconds", "2") as (_, process):
            started = time.monotonic()
            self.assertEqual(process.wait(timeout=30), 0)
            self.assertLess(time.monotonic() - started, 3.5)


if __name__ == "__main__":
    MX_PUSH = sys.argv.pop(1)
    unittest.main()
