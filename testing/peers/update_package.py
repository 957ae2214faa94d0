#!/usr/bin/python3
"""Makes a signed update package for the online-update tests.

update_package.py OUT VERSION SIGNER_CERT SIGNER_KEY [PATH=TEXT ...]

The files' paths are taken as given (backslashes separate folders); the
signature is made by `openssl cms -sign` (detached, DER) over the header and
the files, as the device's installer expects it.
"""
import os
import struct
import subprocess
import sys
import tempfile


def build(version, files):
    parts = [int(p) for p in version.split(".")]
    content = struct.pack(">H", len(files))
    for path, data in files:
        name = path.encode("utf-8")
        content += struct.pack(">H", len(name)) + name + struct.pack(">I", len(data)) + data
    return b"MXUP" + struct.pack(">4H", *parts) + struct.pack(">I", len(content)) + content


def sign(signed, cert, key):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "signed.bin")
        target = os.path.join(folder, "signature.der")
        with open(source, "wb") as f:
            f.write(signed)
        subprocess.run(["openssl", "cms", "-sign", "-binary", "-outform", "DER", "-in", source,
                        "-signer", cert, "-inkey", key, "-out", target], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(target, "rb") as f:
            return f.read()


def main():
    out, version, cert, key = sys.argv[1:5]
    files = []
    for spec in sys.argv[5:]:
        path, _, text = spec.partition("=")
        files.append((path, text.encode("utf-8")))
    signed = build(version, files)
    signature = sign(signed, cert, key)
    with open(out, "wb") as f:
        f.write(signed + struct.pack(">I", len(signature)) + signature)


if __name__ == "__main__":
    main()
