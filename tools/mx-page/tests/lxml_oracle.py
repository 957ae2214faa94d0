"""Pages that once lost content, shown by mx-page and parsed by lxml.

For each page the visible text of the body and the named attributes of the
first element of their tag must be what lxml's HTML parser makes of the same
bytes (lxml's XML parser for the
documents whose DOCTYPE has an internal subset, which its HTML parser does
not read). Usage: lxml_oracle.py MX-PAGE
"""
import os
import re
import subprocess
import sys
import tempfile

import lxml.etree
import lxml.html

# (name, page, oracle, [(tag, attribute)])
CASES = [
    ("empty unquoted href", '<html><body><p><a href=>link</a> after</p></body></html>', "html", [("a", "href")]),
    ("empty unquoted title before a blank", '<html><body><p title= >text</p></body></html>', "html",
     [("p", "title")]),
    ("unquoted value after a blank", '<html><body><p title= id=x>t</p></body></html>', "html", [("p", "title")]),
    ("empty value before the next attribute", '<html><body><p>a<img alt= src="x.png">b</p></body></html>', "html",
     [("img", "alt"), ("img", "src")]),
    ("lower-case public", '<!DOCTYPE html public "-//W3C//DTD XHTML 1.0 Strict//EN" "x.dtd">'
     '<html><body><p>text</p></body></html>', "html", []),
    ("lower-case doctype", '<!doctype html><html><body><p>lower</p></body></html>', "html", []),
    ("unknown keyword", '<!DOCTYPE html FOO "x"><html><body><p>still shown</p></body></html>', "html", []),
    ("internal subset", '<!DOCTYPE html PUBLIC "a" "b" [ <!ENTITY x "]>"> ]>'
     '<html xmlns="http://www.w3.org/1999/xhtml"><body><p>subset</p></body></html>', "xml", []),
    ("comment in the subset", "<!DOCTYPE html [<!-- ] --><!ENTITY y 'z'>]><html><body><p>commented</p></body></html>",
     "xml", []),
]


def normal(text):
    return " ".join(text.split())


def unquote(text):
    return re.sub(r'\\(x[0-9a-f]{2}|n|.)',
                  lambda m: {"n": "\n"}.get(m.group(1), chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x"
                                              else m.group(1)), text)


def ours(mx_page, root, page):
    path = os.path.join(root, "page.html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(page)
    out = subprocess.run([mx_page, "--no-times", path], capture_output=True, text=True, timeout=60,
                         env=dict(os.environ, MARLIX_ROOT=root))
    if out.returncode != 0:
        raise AssertionError("mx-page exited %d: %s" % (out.returncode, out.stderr))
    texts, elements = [], []
    for line in out.stdout.split("\n")[1:]:
        if not line.startswith("  "):
            break
        item = line.strip()
        if item.startswith('"'):
            texts.append(unquote(item[1:-1]))
        else:
            name = item.split(" ", 1)[0]
            attributes = {m.group(1): unquote(m.group(2)) for m in re.finditer(r' ([\w:-]+)="((?:[^"\\]|\\.)*)"', item)}
            elements.append((name, attributes))
    return normal("".join(texts)), elements


def theirs(page, oracle):
    if oracle == "html":
        body = lxml.html.document_fromstring(page).find("body")
    else:
        parser = lxml.etree.XMLParser(recover=True, no_network=True, resolve_entities=False)
        body = lxml.etree.fromstring(page.encode(), parser).xpath("//*[local-name()='body']")[0]
    elements = [(lxml.etree.QName(e).localname, dict(e.attrib)) for e in body.iter() if isinstance(e.tag, str)]
    return normal("".join(body.itertext())), elements


def main():
    mx_page = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        for name, page, oracle, attributes in CASES:
            our_text, our_elements = ours(mx_page, root, page)
            their_text, their_elements = theirs(page, oracle)
            problems = []
            if our_text != their_text:
                problems.append("text %r, lxml %r" % (our_text, their_text))
            # The first element of each tag: ours may end a body with an empty p of its own.
            for tag, attribute in attributes:
                mine = [a.get(attribute) for n, a in our_elements if n == tag][:1]
                lxmls = [a.get(attribute) for n, a in their_elements if n == tag][:1]
                if mine != lxmls:
                    problems.append("%s %s: %r, lxml %r" % (tag, attribute, mine, lxmls))
            if problems:
                failures += 1
                print("FAIL %s: %s" % (name, "; ".join(problems)))
            else:
                print("ok   %s: %r" % (name, our_text))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
