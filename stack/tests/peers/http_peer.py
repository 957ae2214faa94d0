#!/usr/bin/env python3
"""A local HTTP server for the stack's tests and benchmark.

Listens on 127.0.0.1 (port from argv[1], or a free one; 0 for any), prints
"PORT <n>" and answers by path with exactly the bytes each case needs. With
a certificate and key file after the port it speaks TLS.
"""
import gzip
import socket
import ssl
import sys
import threading
import time
import zlib


def page(lines):
    return b"".join(b"line %d of the Marlix test page\n" % i for i in range(lines))


PAGE = page(300)
BIG = page(700)
BIG_GZIP = gzip.compress(BIG)


def raw_deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def response(status, headers, body, reason="OK"):
    head = "HTTP/1.1 %d %s\r\n" % (status, reason)
    head += "".join("%s: %s\r\n" % h for h in headers)
    return head.encode() + b"\r\n" + body


def read_request(conn, slow=False):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return None, b""
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    if b" /never" in head.split(b"\r\n")[0]:
        return head.decode("latin-1"), body  # a peer that stops reading
    body = bytearray(body)
    while len(body) < length:
        if slow:
            time.sleep(0.002)  # the sender meets a full socket buffer again and again
        chunk = conn.recv(65536)
        if not chunk:
            break
        body += chunk
    return head.decode("latin-1"), bytes(body)


def handle(conn):
    try:
        slow = False
        if not isinstance(conn, ssl.SSLSocket):
            slow = b" /slowpost" in conn.recv(64, socket.MSG_PEEK)
        head, body = read_request(conn, slow)
        if head is None:
            return
        path = head.split(" ")[1]
        if path.startswith(("http://", "https://")):
            path = "/" + path.split("/", 3)[3] if path.count("/") >= 3 else "/"
        send = conn.sendall
        if path == "/plain":
            send(response(200, [("Content-Length", len(PAGE)), ("Content-Type", "Text/HTML; Charset=UTF-8")], PAGE))
        elif path == "/chunked":
            send(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\n\r\n")
            parts = [PAGE[:1000], PAGE[1000:5000], PAGE[5000:]]
            for i, part in enumerate(parts):
                size = b"%x" % len(part)
                send(size[:1])
                time.sleep(0.05)
                send(size[1:] + (b";ext=1" if i == 1 else b"") + b"\r\n" + part[:10])
                time.sleep(0.05)
                send(part[10:] + b"\r\n")
            send(b"0\r\n\r\n")
            time.sleep(2)  # the client must not wait for the close
        elif path == "/badchunk":
            send(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\nabc\r\n0\r\n\r\n")
        elif path == "/cutchunk":
            send(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n0123456789")
        elif path == "/gzip":
            send(response(200, [("Content-Encoding", "gzip"), ("Content-Length", len(gzip.compress(PAGE)))], gzip.compress(PAGE)))
        elif path == "/zlib-deflate":
            data = zlib.compress(PAGE)
            send(response(200, [("Content-Encoding", "deflate"), ("Content-Length", len(data))], data))
        elif path == "/raw-deflate":
            data = raw_deflate(PAGE)
            send(response(200, [("Content-Encoding", "deflate"), ("Content-Length", len(data))], data))
        elif path == "/bad-gzip":
            data = bytearray(gzip.compress(PAGE))
            data[-6] ^= 0xFF  # the CRC-32 no longer matches
            send(response(200, [("Content-Encoding", "gzip"), ("Content-Length", len(data))], bytes(data)))
        elif path == "/big":
            send(response(200, [("Content-Encoding", "gzip"), ("Content-Length", len(BIG_GZIP)),
                                ("Content-Type", "text/html")], BIG_GZIP))
        elif path == "/continue":
            send(b"HTTP/1.1 100 Continue\r\n\r\n" + response(200, [("Content-Length", 5)], b"final"))
        elif path == "/keepalive":
            send(response(200, [("Connection", "keep-alive"), ("Content-Length", 4)], b"kept"))
            time.sleep(3)
        elif path == "/both":
            send(response(200, [("Connection", "keep-alive, close"), ("Content-Length", 2)], b"no"))
        elif path == "/nolength":
            send(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n")
            time.sleep(0.1)
            send(PAGE)
        elif path == "/nocontent":
            send(b"HTTP/1.1 204 No Content\r\n\r\n")
            time.sleep(3)
        elif path == "/short":
            send(response(200, [("Content-Length", 100)], b"only this"))
        elif path == "/long":
            send(response(200, [("Content-Length", 3)], b"too many bytes"))
        elif path.startswith("/redirect/"):
            code = int(path.split("/")[2])
            send(response(code, [("Location", "/plain"), ("Content-Length", 0)], b"", "Moved"))
        elif path.startswith("/headers") or path.startswith("/slowpost") or path.startswith("/echo"):
            send(response(200, [("Content-Length", len(head) + len(body)), ("Set-Cookie", "id=secret-cookie")],
                          head.encode("latin-1") + body))
        elif path == "/cookie":
            send(response(200, [("Set-Cookie", "id=secret-cookie"), ("Content-Length", 2)], b"ok"))
        elif path == "/never":
            time.sleep(30)
        elif path == "/drop":
            pass
        else:
            send(response(404, [("Content-Length", 0)], b"", "Not Found"))
    except OSError:
        pass
    finally:
        conn.close()


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 0
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(128)
    context = None
    if len(sys.argv) > 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
    print("PORT %d" % server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, context), daemon=True).start()


def serve(conn, context):
    if context is not None:
        try:
            conn = context.wrap_socket(conn, server_side=True)
        except (OSError, ssl.SSLError):
            conn.close()
            return
    handle(conn)


if __name__ == "__main__":
    main()
