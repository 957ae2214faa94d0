#!/usr/bin/env python3
"""Reads a request body the way a server's form library does and prints its
fields, one a line: the name, the file name (or "-" for a text field), the
value and the part's content type ("none" without one), separated by tabs;
names, file names and values as the hex of their UTF-8 (values: raw) bytes.

Usage: form_body_parser.py BODY_FILE CONTENT_TYPE CHARSET
URL-encoded bodies go through urllib.parse.parse_qsl with the charset;
multipart bodies through email.parser.BytesParser, values as raw bytes.
"""
import email.parser
import email.policy
import sys
import urllib.parse


def main():
    path, content_type, charset = sys.argv[1:4]
    with open(path, "rb") as f:
        body = f.read()
    if content_type.startswith("multipart/form-data"):
        message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
            b"Content-Type: " + content_type.encode("ascii") + b"\r\n\r\n" + body)
        if not message.is_multipart():
            print("NOT MULTIPART")
            return 1
        for part in message.iter_parts():
            disposition = part.get("Content-Disposition", "")
            name = part.get_param("name", header="content-disposition")
            filename = part.get_param("filename", header="content-disposition")
            payload = part.get_payload(decode=True) or b""
            print("%s\t%s\t%s\t%s" % (name.encode("utf-8").hex(),
                                     "-" if filename is None else filename.encode("utf-8").hex(), payload.hex(),
                                     part.get_content_type() if "Content-Type" in part else "none"))
            del disposition
        defects = [d for p in message.walk() for d in p.defects]
        if defects:
            print("DEFECTS %r" % defects)
    else:
        for name, value in urllib.parse.parse_qsl(body.decode("ascii"), keep_blank_values=True,
                                                   strict_parsing=True, encoding=charset):
            print("%s\t-\t%s\tnone" % (name.encode("utf-8").hex(), value.encode("utf-8").hex()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
