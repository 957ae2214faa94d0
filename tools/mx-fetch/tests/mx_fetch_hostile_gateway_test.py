#!/usr/bin/python3
"""mx-fetch through a WAP gateway that answers as a hostile one would
(testing/peers/hostile_gateway_peer.py): each case ends with exit code 1
and one line that names the gateway by its address and says what it did,
within the stack's own time-outs (a silent gateway: the Connect given up
after 8 retransmissions 5.2 s apart, a connectionless request after a
minute). The cases run side by side.

Usage: mx_fetch_hostile_gateway_test.py <mx-fetch> <hostile_gateway_peer.py>
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

MX_FETCH = PEER = None
URL = "http://origin.example/deck.wml"
UNREADABLE = "sent an answer that could not be read"

# (peer's case, mx-fetch's mode, what the line says after the gateway, seconds it may take)
CASES = [
    ("short-reply", "wsp", UNREADABLE, 10),
    ("one-byte-reply", "wsp", UNREADABLE, 10),
    ("reply-to-connect", "wsp", "refused the session", 10),
    ("short-connect-reply", "wsp", UNREADABLE, 10),
    ("short-redirect", "wsp", UNREADABLE, 10),
    ("silent", "wsp", "did not answer in time", 55),
    ("silent", "wsp-cl", "did not answer in time", 70),
]


def run_case(case, mode, limit):
    """mx-fetch's exit code, its error output, the seconds it took and the
    gateway's address, against a peer of its own."""
    with tempfile.TemporaryDirectory() as folder:
        peer = subprocess.Popen(["/usr/bin/python3", PEER, case, os.path.join(folder, "gateway.log")],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            ready = peer.stdout.readline().split()
            if ready[:1] != ["PORT"]:
                return None, f"the peer did not start: {ready}", 0, ""
            gateway = f"127.0.0.1:{ready[1]}"
            started = time.monotonic()
            done = subprocess.run([MX_FETCH, "--mode", mode, "--gateway", gateway, URL],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=limit + 30)
            return done.returncode, done.stderr, time.monotonic() - started, gateway
        finally:
            peer.stdin.close()
            peer.wait(timeout=10)


class MxFetchHostileGatewayTest(unittest.TestCase):
    def test_each_answer_ends_in_its_message(self):
        with ThreadPoolExecutor(len(CASES)) as pool:
            runs = list(pool.map(lambda c: run_case(c[0], c[1], c[3]), CASES))
        for (case, mode, message, limit), (code, errors, seconds, gateway) in zip(CASES, runs):
            with self.subTest(f"{case} {mode}"):
                self.assertEqual(code, 1, errors)
                self.assertEqual(errors, f"mx-fetch: the WAP gateway {gateway} {message}\n")
                self.assertLess(seconds, limit)


if __name__ == "__main__":
    MX_FETCH, PEER = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
