#!/usr/bin/env python3
"""Kannel's push proxy gateway for the push tests, all on 127.0.0.1.

Usage: ppg_peer.py <work folder>

Starts Kannel's bearerbox and wapbox (UDP 9200 and 9201, fixed by Kannel)
with a `group = ppg` that takes PAP submissions over HTTP from 127.0.0.1 as
a trusted push initiator. Prints "READY ppg=<port>" once the PPG listens, or
"ERROR <text>" and exits 2. Stops everything when its standard input closes
or on SIGTERM.
"""
import os
import signal
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True
import gateway_peer as gateway  # noqa: E402  (Kannel's start, configuration and stop)

PPG_PATH = "/wappush"


def main():
    folder = sys.argv[1]
    for program in gateway.KANNEL:
        if not os.access(program, os.X_OK):
            print(f"ERROR {program} is missing (Debian package kannel)", flush=True)
            return 2
    taken = [p for p in gateway.GATEWAY_PORTS if gateway.udp_port_taken(p)]
    if taken:
        print(f"ERROR UDP ports {taken} on {gateway.HOST} are taken: stop the kannel service or the other gateway",
              flush=True)
        return 2
    box_port = gateway.free_tcp_port()
    ppg_port = gateway.free_tcp_port()
    config = gateway.write_config(folder, gateway.free_tcp_port(), box_port, f"""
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
        print(f"READY ppg={ppg_port}", flush=True)
        threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
        done.wait()
        return 0
    finally:
        gateway.stop(processes)


if __name__ == "__main__":
    sys.exit(main())
