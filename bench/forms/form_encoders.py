#!/usr/bin/env python3
"""The same submission through python's encoders: urllib.parse.urlencode for
the URL-encoded body and the email.mime classes for the multipart one.

Usage: form_encoders.py FIELDS_FILE UPLOAD_FILE RUNS
FIELDS_FILE holds one field a line, name and value separated by a tab, UTF-8.
Prints "urlencoded SECONDS BYTES" and "multipart SECONDS BYTES", each the best
of RUNS runs.
"""
import sys
import time
import urllib.parse
from email.mime.application import MIMEApplication
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
import email.policy


def main():
    fields_path, upload_path, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(fields_path, encoding="utf-8", newline="") as f:
        fields = [tuple(line.rstrip("\n").split("\t", 1)) for line in f if line.strip()]
    best_url = best_multipart = float("inf")
    url_size = multipart_size = 0
    for _ in range(runs):
        start = time.perf_counter()
        body = urllib.parse.urlencode(fields, encoding="utf-8")
        best_url = min(best_url, time.perf_counter() - start)
        url_size = len(body)

        start = time.perf_counter()
        message = MIMEMultipart("form-data")
        for name, value in fields:
            part = MIMEText(value, "plain", "utf-8")
            part.add_header("Content-Disposition", "form-data", name=name)
            message.attach(part)
        with open(upload_path, "rb") as f:
            part = MIMEApplication(f.read(), "octet-stream", _encoder=lambda p: None)
        part.add_header("Content-Disposition", "form-data", name="upload", filename="upload.bin")
        message.attach(part)
        data = message.as_bytes(policy=email.policy.HTTP)
        best_multipart = min(best_multipart, time.perf_counter() - start)
        multipart_size = len(data)
    print("urlencoded %.6f %d" % (best_url, url_size))
    print("multipart %.6f %d" % (best_multipart, multipart_size))


if __name__ == "__main__":
    main()
