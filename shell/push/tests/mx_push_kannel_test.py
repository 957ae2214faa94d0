#!/usr/bin/python3
"""mx-push behind Kannel's push proxy gateway (testing/peers/ppg_peer.py).

Usage: mx_push_kannel_test.py <mx-push> <ppg_peer.py>

A push initiator POSTs PAP submissions (multipart/related: the PAP control
entity and a text SI or SL) to the PPG. Addressed to the gateway's own loopback
address over IP with network "GSM" and bearer "CSD", the PPG compiles the SI
and sends it as a connectionless Push from port 9200 to port 2948 of that
address, where first a plain socket and then mx-push receive it; network
"IPv4" is refused.
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest
import urllib.request

HOST = "127.0.0.1"
PUSH_PORT = 2948
GATEWAY_PORT = 9200
MX_PUSH = PPG_PEER = None
BOUNDARY = "marlix-pap-boundary"
SIC = 0x2E


def pap_submission(push_id, network, href, client, text="From the PPG", sl=False):
    control = f"""<?xml version="1.0"?>
<!DOCTYPE pap PUBLIC "-//WAPFORUM//DTD PAP 1.0//EN" "http://www.wapforum.org/DTD/pap_1.0.dtd">
<pap><push-message push-id="{push_id}@marlix.test">
<address address-value="WAPPUSH={client}/TYPE=IPv4@ppg.marlix.test"/>
<quality-of-service priority="low" delivery-method="unconfirmed" network-required="true" network="{network}"
 bearer-required="true" bearer="CSD"/>
</push-message></pap>"""
    if sl:
        kind, document = "sl", f"""<?xml version="1.0"?>
<!DOCTYPE sl PUBLIC "-//WAPFORUM//DTD SL 1.0//EN" "http://www.wapforum.org/DTD/sl.dtd">
<sl href="{href}" action="execute-high"/>"""
    else:
        kind, document = "si", f"""<?xml version="1.0"?>
<!DOCTYPE si PUBLIC "-//WAPFORUM//DTD SI 1.0//EN" "http://www.wapforum.org/DTD/si.dtd">
<si><indication href="{href}" si-id="{push_id}" action="signal-high">{text}</indication></si>"""
    return (f"--{BOUNDARY}\r\nContent-Type: application/xml\r\n\r\n{control}\r\n"
            f"--{BOUNDARY}\r\nContent-Type: text/vnd.wap.{kind}\r\n\r\n{document}\r\n--{BOUNDARY}--\r\n").encode()


class MxPushKannelTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="marlix-ppg-")
        cls.ppg = subprocess.Popen(["/usr/bin/python3", PPG_PEER, cls.folder], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, text=True)
        ready = cls.ppg.stdout.readline().strip()
        if not ready.startswith("READY ppg="):
            cls.tearDownClass()
            raise RuntimeError(f"the PPG did not start: {ready}")
        fields = dict(field.split("=") for field in ready.split()[1:])
        cls.url = f"http://{HOST}:{fields['ppg']}/wappush"
        cls.gateway = fields["host"]

    @classmethod
    def tearDownClass(cls):
        cls.ppg.stdin.close()
        cls.ppg.wait(timeout=30)
        shutil.rmtree(cls.folder, ignore_errors=True)

    def submit(self, push_id, network, href, **document):
        request = urllib.request.Request(
            self.url, data=pap_submission(push_id, network, href, self.gateway, **document),
            headers={"Content-Type": f'multipart/related; boundary={BOUNDARY}; type="application/xml"'})
        with urllib.request.urlopen(request, timeout=30) as reply:
            return reply.read().decode()

    def test_pushes_over_ip(self):
        # A plain socket on the push port sees what the gateway sends.
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as listener:
            listener.bind((self.gateway, PUSH_PORT))
            listener.settimeout(30)
            reply = self.submit("raw", "GSM", "http://a.example/raw")
            self.assertIn('"1001"', reply)  # accepted for processing
            pdu, sender = listener.recvfrom(65536)
        self.assertEqual(sender, (self.gateway, GATEWAY_PORT))
        self.assertEqual(pdu[1], 0x06)  # Push
        length, at = 0, 2
        while True:  # the headers length, a uintvar
            length = (length << 7) | (pdu[at] & 0x7F)
            at += 1
            if pdu[at - 1] < 0x80:
                break
        self.assertEqual(pdu[at], 0x80 | SIC)
        self.assertEqual(pdu[at + length:at + length + 2], b"\x02\x05")  # WBXML 1.2, SI 1.0

        # mx-push, told that the gateway is the peer, presents the SI.
        mx_push = subprocess.Popen([MX_PUSH, "--peer", f"{self.gateway}:{GATEWAY_PORT}", "--bind", self.gateway,
                                    "--count", "1", "--seconds", "60"], stdout=subprocess.PIPE, text=True)
        try:
            self.assertTrue(mx_push.stdout.readline().startswith("READY"))
            self.assertIn('"1001"', self.submit("mx", "GSM", "http://a.example/mx"))
            line = json.loads(mx_push.stdout.readline())
        finally:
            mx_push.wait(timeout=70)
            mx_push.stdout.close()
        self.assertEqual(line, {"type": "si", "href": "http://a.example/mx", "si-id": "mx",
                                "created": "", "si-expires": "", "action": "signal-high",
                                "text": "From the PPG", "items": []})

    def test_dollar_comes_through_as_written(self):
        """The PPG compiles an SI and an SL holding "$"; mx-push shows it once."""
        mx_push = subprocess.Popen([MX_PUSH, "--peer", f"{self.gateway}:{GATEWAY_PORT}", "--bind", self.gateway,
                                    "--count", "2", "--seconds", "60"], stdout=subprocess.PIPE, text=True)
        href = "http://x.example/pay?amount=$5"
        try:
            self.assertTrue(mx_push.stdout.readline().startswith("READY"))
            self.assertIn('"1001"', self.submit("dollar", "GSM", href, text="Pay $5 now"))
            si_line = json.loads(mx_push.stdout.readline())
            self.assertIn('"1001"', self.submit("dollar-sl", "GSM", href, sl=True))
            sl_line = json.loads(mx_push.stdout.readline())
        finally:
            mx_push.wait(timeout=70)
            mx_push.stdout.close()
        self.assertEqual(si_line, {"type": "si", "href": href, "si-id": "dollar", "created": "", "si-expires": "",
                                   "action": "signal-high", "text": "Pay $5 now", "items": []})
        self.assertEqual(sl_line, {"type": "sl", "root": "sl", "href": href, "action": "execute-high"})

    def test_network_ipv4_is_refused(self):
        reply = self.submit("refused", "IPv4", "http://a.example/refused")
        self.assertIn("badmessage-response", reply)
        self.assertIn('code="2000"', reply)
        with open(os.path.join(self.folder, "wapbox.log")) as log:
            self.assertIn("no such network", log.read())


if __name__ == "__main__":
    MX_PUSH, PPG_PEER = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
