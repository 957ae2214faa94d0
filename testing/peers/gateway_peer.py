#!/usr/bin/env python3
"""A WAP gateway for the stack's tests and benchmark, on loopback addresses.

Usage: gateway_peer.py <work folder>

Starts a local HTTP server on 127.0.0.1, Kannel's bearerbox and wapbox with
a configuration written into the work folder, their UDP ports 9200 and 9201
(fixed by Kannel) on a loopback address of their own where the ports are
free (so that a gateway the machine runs on 127.0.0.1 is no hindrance: the
peer holds those two ports of 127.0.0.1 itself while it runs, as such a
gateway would), and a UDP relay in front of port 9201 that drops the first
result segment the gateway sends. Prints "READY http=<port> relay=<port> host=<gateway
address>" once a connectionless request has gone through, or "ERROR
<text>" and exits 2. Stops everything when its standard input closes or on
SIGTERM.
"""
import os
import random
import select
import signal
import socket
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True
import http_peer  # noqa: E402  (its Handler's reply and its Server)
import loopback  # noqa: E402

HOST = "127.0.0.1"
GATEWAY_PORTS = (9200, 9201)
KANNEL = ("/usr/sbin/bearerbox", "/usr/sbin/wapbox")

HELLO = b"Hello through the gateway\n"
BIG = b"".join(b"line %05d of a body that needs WTP segmentation\n" % i for i in range(300))
LATIN1_DECK = (b'<?xml version="1.0" encoding="ISO-8859-1"?>\n'
               b'<!DOCTYPE wml PUBLIC "-//WAPFORUM//DTD WML 1.1//EN" "http://www.wapforum.org/DTD/wml_1.1.xml">\n'
               b'<wml><card id="c" title="Caf\xe9 cr\xe8me"><p>Caf\xe9 cr\xe8me, na\xefve.</p></card></wml>\n')
DECK = b"""<?xml version="1.0"?>
<!DOCTYPE wml PUBLIC "-//WAPFORUM//DTD WML 1.1//EN" "http://www.wapforum.org/DTD/wml_1.1.xml">
<wml><card id="main" title="Gateway deck"><p>Compiled by the gateway</p></card></wml>
"""

# The deck of /via.wml, titled by the road its request came.
VIA_DECK = (b'<?xml version="1.0"?>\n'
            b'<!DOCTYPE wml PUBLIC "-//WAPFORUM//DTD WML 1.1//EN" "http://www.wapforum.org/DTD/wml_1.1.xml">\n'
            b'<wml><card id="c" title="%s"><p>Which road</p></card></wml>\n')


class Handler(http_peer.Handler):
    def handle_any(self, body):
        if self.command == "POST":
            ctype = self.headers.get("Content-Type", "")
            self.reply(200, b"posted " + str(len(body)).encode() + b" bytes of " + ctype.encode() + b"\n" + body)
        elif self.path == "/hello.txt":
            self.reply(200, HELLO)
        elif self.path == "/big.txt":
            self.reply(200, BIG)
        elif self.path == "/deck.wml":
            self.reply(200, DECK, "text/vnd.wap.wml")
        elif self.path == "/latin1.wml":
            self.reply(200, LATIN1_DECK, "text/vnd.wap.wml")
        elif self.path == "/via.wml":
            # Kannel's wapbox names itself in X-WAP-Gateway; a direct request does not.
            via = "Kannel" in self.headers.get("X-WAP-Gateway", "")
            self.reply(200, VIA_DECK % (b"Through the gateway" if via else b"Direct"), "text/vnd.wap.wml")
        else:
            self.reply(404, b"no such page\n")


def _ephemeral_low():
    """The first port the system hands out for a bind to port 0."""
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 32768


_taken = set()


def free_tcp_port():
    """A free port below the ephemeral range, for Kannel to listen on.

    Kannel binds it a second or so later. A port handed out for a bind to
    port 0 could meanwhile go to another test's server, and the wait for the
    gateway would then take that server for it; the ports below the range
    are never handed out that way."""
    low = _ephemeral_low()
    for _ in range(200):
        port = random.randrange(10000, low) if low > 11000 else 0
        if port in _taken:
            continue
        with socket.socket() as s:
            try:
                s.bind((HOST, port))
            except OSError:
                continue
            port = s.getsockname()[1]
        _taken.add(port)
        return port
    raise RuntimeError("no free TCP port below the ephemeral range")


def wait_for_tcp(port, deadline):
    """True once something accepts connections on the port (the wapbox gives up
    at once when the bearerbox is not listening yet, so it must not start early)."""
    while time.time() < deadline:
        try:
            with socket.create_connection((HOST, port), timeout=1.0):
                return True
        except OSError:
            time.sleep(0.1)
    return False


def write_config(folder, admin_port, box_port, gateway, extra=""):
    """Kannel's configuration for the bearerbox, whose UDP ports are on the
    address `gateway`, and the wapbox, with `extra` groups after them."""
    path = os.path.join(folder, "kannel.conf")
    with open(path, "w") as f:
        f.write(f"""group = core
admin-port = {admin_port}
admin-interface = "{HOST}"
admin-password = "{os.urandom(8).hex()}"
admin-allow-ip = "{HOST}"
wapbox-port = {box_port}
box-deny-ip = "*.*.*.*"
box-allow-ip = "{HOST}"
udp-deny-ip = "*.*.*.*"
udp-allow-ip = "{HOST}"
wdp-interface-name = "{gateway}"
log-file = "{folder}/bearerbox.log"
log-level = 1

group = wapbox
bearerbox-host = "{HOST}"
log-file = "{folder}/wapbox.log"
log-level = 1
syslog-level = none
""" + extra)
    return path


def probe_connectionless(http_port, gateway, deadline, processes=()):
    """True once a connectionless GET through port 9200 of `gateway` is
    answered; false at the deadline or once one of `processes` has ended."""
    uri = f"http://{HOST}:{http_port}/hello.txt".encode()
    pdu = bytes([1, 0x40, len(uri)]) + uri
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind((HOST, 0))
        s.settimeout(1.0)
        while time.time() < deadline and all(p.poll() is None for p in processes):
            s.sendto(pdu, (gateway, 9200))
            try:
                data, _ = s.recvfrom(65536)
                if len(data) > 2 and data[1] == 0x04:
                    return True
            except socket.timeout:
                pass
    return False


class Relay(threading.Thread):
    """Forwards between one client and port 9201 of `gateway`; drops the
    first datagram over 1000 bytes that the gateway sends (a result segment)."""

    def __init__(self, gateway):
        super().__init__(daemon=True)
        self.gateway = gateway
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind((HOST, 0))
        self.port = self.sock.getsockname()[1]
        self.upstream = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.upstream.bind((HOST, 0))
        self.client = None
        self.dropped = False

    def run(self):
        while True:
            ready, _, _ = select.select([self.sock, self.upstream], [], [])
            if self.sock in ready:
                data, self.client = self.sock.recvfrom(65536)
                self.upstream.sendto(data, (self.gateway, 9201))
            if self.upstream in ready:
                data, _ = self.upstream.recvfrom(65536)
                if not self.dropped and len(data) > 1000:
                    self.dropped = True
                    continue
                if self.client:
                    self.sock.sendto(data, self.client)


def stop(processes):
    for p in reversed(processes):
        if p.poll() is None:
            p.terminate()
    for p in reversed(processes):
        try:
            p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


# A port chosen free may be taken by another test before the bearerbox
# listens on it; a start that fails is tried again on new ports.
ATTEMPTS = 3


def log_tail(folder):
    """The last lines of Kannel's logs, to say why a start failed."""
    lines = []
    for name in ("kannel.out", "bearerbox.log", "wapbox.log"):
        try:
            with open(os.path.join(folder, name), errors="replace") as f:
                lines += [f"{name}: {line.strip()}" for line in f.readlines()[-3:]]
        except OSError:
            pass
    return " | ".join(lines)


def start_kannel(folder, http_port, gateway, processes):
    """Starts the bearerbox and the wapbox into `processes`; "" once the
    gateway answers on 9200 of `gateway`, else why it does not."""
    box_port = free_tcp_port()
    admin_port = free_tcp_port()
    config = write_config(folder, admin_port, box_port, gateway)
    with open(os.path.join(folder, "kannel.out"), "w") as out:
        processes.append(subprocess.Popen([KANNEL[0], config], stdout=out, stderr=out, cwd=folder))
        if not wait_for_tcp(box_port, time.time() + 30) or processes[0].poll() is not None:
            return f"the bearerbox did not listen on {box_port} within 30 s; {log_tail(folder)}"
        processes.append(subprocess.Popen([KANNEL[1], config], stdout=out, stderr=out, cwd=folder))
    if not probe_connectionless(http_port, gateway, time.time() + 30, processes):
        return f"the gateway did not answer on {gateway}:9200 within 30 s; {log_tail(folder)}"
    return ""


def main():
    folder = sys.argv[1]
    for program in KANNEL:
        if not os.access(program, os.X_OK):
            print(f"ERROR {program} is missing (Debian package kannel)", flush=True)
            return 2
    held = loopback.hold_udp_ports(GATEWAY_PORTS)  # open while the peer runs
    server = http_peer.Server(Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    http_port = server.server_address[1]
    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    processes = []
    try:
        reason = ""
        for _ in range(ATTEMPTS):
            gateway = loopback.own_address(GATEWAY_PORTS)
            reason = start_kannel(folder, http_port, gateway, processes)
            if not reason:
                break
            stop(processes)
            processes.clear()
        if reason:
            print(f"ERROR {reason}", flush=True)
            return 2
        relay = Relay(gateway)
        relay.start()
        print(f"READY http={http_port} relay={relay.port} host={gateway}", flush=True)
        threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
        done.wait()
        return 0
    finally:
        stop(processes)


if __name__ == "__main__":
    sys.exit(main())
