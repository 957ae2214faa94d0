#!/usr/bin/env python3
"""A WAP gateway that answers as a hostile one would, for the stack's bounds.

Usage: hostile_gateway_peer.py CASE LOG

Listens on a UDP port of 127.0.0.1, prints "PORT <n>" and plays the
gateway's side of WTP (the responder) under connection-oriented WSP. Every
datagram it gets is appended to LOG as one line, tab-separated: the seconds
since the peer started, what it was (connect, get, post, disconnect, ack,
abort, or datagram for anything else, connectionless requests among them),
the URI of a get or post, and "rid" for a retransmitted invoke. The first exchange the
CASE names is answered the hostile way, everything else as a gateway does
(a ConnectReply, and a small WML deck for every method):
  short-reply          a method's Reply whose headers length runs past its end
  one-byte-reply       a method's Reply of its type octet alone
  reply-to-connect     the Connect answered by a Reply: the session refused
  short-connect-reply  a ConnectReply too short for its own lengths
  short-redirect       a Redirect whose address runs past its end
  silent               nothing answered, ever
Stops when its standard input closes.
"""
import socket
import sys
import threading
import time

HOST = "127.0.0.1"

# WTP PDU types (bits 6-3 of the first octet) and flags.
INVOKE, ACK, ABORT = 1, 3, 4
RID = 0x01
RESULT_WHOLE = 0x16  # Result with GTR and TTR: the result in one packet

# WSP PDU types.
CONNECT, CONNECT_REPLY, REDIRECT, REPLY, DISCONNECT, GET, POST = 0x01, 0x02, 0x03, 0x04, 0x05, 0x40, 0x60

DECK = b'<?xml version="1.0"?><wml><card id="c" title="Answered"><p>Answered</p></card></wml>'
# Reply 200, headers length 1, text/vnd.wap.wml, the deck.
GOOD_REPLY = bytes([REPLY, 0x20, 0x01, 0x88]) + DECK
# Session id 1, no capabilities, no headers.
GOOD_CONNECT_REPLY = bytes([CONNECT_REPLY, 0x01, 0x00, 0x00])

HOSTILE = {
    # Headers length 5000 (a7 08), three octets after it.
    "short-reply": (GET, bytes([REPLY, 0x20, 0xA7, 0x08, 0x88, 0x61, 0x62, 0x63])),
    "one-byte-reply": (GET, bytes([REPLY])),
    # Service Unavailable, headers length 1, text/plain.
    "reply-to-connect": (CONNECT, bytes([REPLY, 0x63, 0x01, 0x83])),
    # Session id 1, capabilities length 5 with none following.
    "short-connect-reply": (CONNECT, bytes([CONNECT_REPLY, 0x01, 0x05, 0x00])),
    # Permanent, port 9201 and an address of 4 octets, 1 of them following.
    "short-redirect": (CONNECT, bytes([REDIRECT, 0x80, 0x44, 0x23, 0xF1, 0x0A])),
}


def uintvar(data, at):
    """The uintvar at `at` and the offset after it; (None, at) when cut."""
    value = 0
    while at < len(data):
        octet = data[at]
        at += 1
        value = (value << 7) | (octet & 0x7F)
        if octet < 0x80:
            return value, at
    return None, at


def describe(datagram):
    """What a datagram was, and the URI of a method: (kind, uri)."""
    kind = (datagram[0] >> 3) & 0x0F if datagram else 0
    if kind == ACK:
        return "ack", ""
    if kind == ABORT:
        return "abort", ""
    if kind != INVOKE or len(datagram) < 5:
        return "datagram", ""
    wsp = datagram[4]
    if wsp in (CONNECT, DISCONNECT):
        return ("connect" if wsp == CONNECT else "disconnect"), ""
    if wsp in (GET, POST):
        length, at = uintvar(datagram, 5)
        if wsp == POST:
            _, at = uintvar(datagram, at)
        uri = datagram[at:at + length].decode("latin-1") if length is not None else ""
        return ("get" if wsp == GET else "post"), uri
    return "datagram", ""


class Gateway:
    def __init__(self, case, log):
        self.case = case
        self.log = log
        self.hostile_key = None  # (client, tid) of the invoke answered the hostile way
        self.answered = set()  # (client, tid) of the invokes answered
        self.start = time.monotonic()
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind((HOST, 0))

    def record(self, kind, uri, rid):
        line = f"{time.monotonic() - self.start:.3f}\t{kind}\t{uri}\t{'rid' if rid else ''}\n"
        with open(self.log, "a", encoding="latin-1") as f:
            f.write(line)

    def answer(self, datagram, client):
        """The Result for an invoke, the same again for its retransmission."""
        wsp = datagram[4]
        if self.case == "silent" or wsp not in (CONNECT, GET, POST):
            return
        key = (client, (datagram[1] << 8) | datagram[2])
        if key in self.answered and not datagram[0] & RID:
            return
        self.answered.add(key)
        hostile_type, hostile_pdu = HOSTILE[self.case]
        if self.hostile_key is None and wsp == hostile_type:
            self.hostile_key = key
        if key == self.hostile_key:
            pdu = hostile_pdu
        else:
            pdu = GOOD_CONNECT_REPLY if wsp == CONNECT else GOOD_REPLY
        self.sock.sendto(bytes([RESULT_WHOLE, datagram[1] | 0x80, datagram[2]]) + pdu, client)

    def serve(self):
        while True:
            datagram, client = self.sock.recvfrom(65536)
            kind, uri = describe(datagram)
            self.record(kind, uri, kind in ("connect", "get", "post") and datagram[0] & RID)
            if kind in ("connect", "get", "post"):
                self.answer(datagram, client)


def main():
    case, log = sys.argv[1], sys.argv[2]
    if case not in HOSTILE and case != "silent":
        print(f"ERROR unknown case {case}", flush=True)
        return 2
    open(log, "w").close()
    gateway = Gateway(case, log)
    threading.Thread(target=gateway.serve, daemon=True).start()
    print(f"PORT {gateway.sock.getsockname()[1]}", flush=True)
    sys.stdin.read()
    return 0


if __name__ == "__main__":
    sys.exit(main())
