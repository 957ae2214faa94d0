"""A loopback address of a test's own, for the fixed UDP ports of WAP.

A gateway (a Kannel service, one a developer is trying) or a push listener
may hold the fixed ports on 127.0.0.1: a test's gateway and push port go
on one of 127.0.0.2-127.255.255.254 where the ports are free instead, and
the test peers hold the ports of 127.0.0.1 while they run, as such a
gateway would.
"""
import random
import socket


def udp_ports_free(address, ports):
    for port in ports:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            try:
                s.bind((address, port))
            except OSError:
                return False
    return True


def own_address(udp_ports):
    """An address of 127.0.0.0/8 other than 127.0.0.1 on which every one of
    `udp_ports` is free; RuntimeError when none was found."""
    for _ in range(200):
        address = f"127.{random.randrange(256)}.{random.randrange(256)}.{random.randrange(1, 255)}"
        if address != "127.0.0.1" and udp_ports_free(address, udp_ports):
            return address
    raise RuntimeError(f"no loopback address with UDP ports {list(udp_ports)} free")


def hold_udp_ports(ports):
    """Sockets bound to those of `ports` on 127.0.0.1 that are free, for a
    peer or test to keep as a gateway or push listener the machine runs
    would keep them: what runs beside shows that it needs none of them."""
    held = []
    for port in ports:
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            s.bind(("127.0.0.1", port))
            held.append(s)
        except OSError:
            s.close()
    return held
