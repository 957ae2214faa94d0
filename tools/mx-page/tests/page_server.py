"""Serves the files of one folder on 127.0.0.1 for the mx-page tests.

Prints "PORT <n>" once it listens; the type of each file follows its name.
"""
import http.server
import sys

TYPES = {".wml": "text/vnd.wap.wml", ".xhtml": "application/vnd.wap.xhtml+xml", ".css": "text/css",
         ".html": "text/html"}


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=sys.argv[1], **kwargs)

    def guess_type(self, path):
        for ending, mime in TYPES.items():
            if str(path).endswith(ending):
                return mime
        return "application/octet-stream"

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
