#!/usr/bin/env python3
"""The controller peer (fixtures and its extra paths), recording every request.

Usage: tasks_peer.py FIXTURES LOG [CERTIFICATE KEY]
Each request is appended to LOG as one line before it is answered, so a
test reads what the server got: method, path, Authorization header, the
body in hexadecimal, the Cookie header and the Host header, separated by
tabs. With a
certificate and its key it serves https.
"""
import sys
import threading

sys.dont_write_bytecode = True
import controller_peer  # noqa: E402
import http_peer  # noqa: E402

LOG_LOCK = threading.Lock()


class Handler(controller_peer.Handler):
    def handle_any(self, body):
        fields = [self.command, self.path, self.headers.get("Authorization", ""), body.hex(),
                  self.headers.get("Cookie", ""), self.headers.get("Host", "")]
        with LOG_LOCK, open(sys.argv[2], "a", encoding="latin-1") as log:
            log.write("\t".join(fields) + "\n")
        super().handle_any(body)


if __name__ == "__main__":
    sys.exit(http_peer.serve(Handler, 0, *sys.argv[3:5]))
