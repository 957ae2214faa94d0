#!/usr/bin/env python3
"""Kannel's push proxy gateway for the push tests, on loopback addresses.

Usage: ppg_peer.py <work folder>

Starts Kannel's bearerbox and wapbox with a `group = ppg` that takes PAP
submissions over HTTP on 127.0.0.1 from 127.0.0.1 as a trusted push
initiator. The gateway's UDP ports 9200 and 9201 (fixed by Kannel) are on a
loopback address of their own where they and the WAP push port 2948 are
free: the test's push listener takes that port on the same address. The
peer holds those three ports of 127.0.0.1 while it runs, as a gateway and a
push listener the machine runs would. Prints
"READY ppg=<port> host=<gateway address>" once the PPG listens, or "ERROR
<text>" and exits 2. Stops everything when its standard input closes or on
SIGTERM.
"""
import os
import signal
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True
import gateway_peer as gateway  # noqa: E402  (Kannel's start, configuration and stop)
import loopback  # noqa: E402

PPG_PATH = "/wappush"
PUSH_PORT = 2948


def main():
    folder = sys.argv[1]
    for program in gateway.KANNEL:
        if not os.access(program, os.X_OK):
            print(f"ERROR {program} is missing (Debian package kannel)", flush=True)
            return 2
    held = loopback.hold_udp_ports(gateway.GATEWAY_PORTS + (PUSH_PORT,))  # open while the peer runs
    address = loopback.own_address(gateway.GATEWAY_PORTS + (PUSH_PORT,))
    box_port = gateway.free_tcp_port()
    ppg_port = gateway.free_tcp_port()
    config = gateway.write_config(folder, gateway.free_tcp_port(), box_port, address, f"""
group = ppg
ppg-url = "{PPG_PATH}"
ppg-port = {ppg_port}
ppg-allow-ip = "{gateway.HOST}"
ppg-deny-ip = "*.*.*.*"
trusted-pi = true
concurrent-pushes = 10
users = 10
service-name = "marlix-test-ppg"
""")
    processes = []
    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    try:
        out = open(os.path.join(folder, "kannel.out"), "w")
        processes.append(subprocess.Popen([gateway.KANNEL[0], config], stdout=out, stderr=out, cwd=folder))
        if not gateway.wait_for_tcp(box_port, time.time() + 30):
            print(f"ERROR the bearerbox did not listen on {box_port} within 30 s", flush=True)
            return 2
        processes.append(subprocess.Popen([gateway.KANNEL[1], config], stdout=out, stderr=out, cwd=folder))
        if not gateway.wait_for_tcp(ppg_port, time.time() + 30):
            print(f"ERROR the PPG did not listen on {ppg_port} within 30 s", flush=True)
            return 2
        print(f"READY ppg={ppg_port} host={address}", flush=True)
        threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
        done.wait()
        return 0
    finally:
        gateway.stop(processes)


if __name__ == "__main__":
    sys.exit(main())
