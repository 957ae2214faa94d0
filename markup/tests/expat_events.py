#!/usr/bin/env python3
"""Prints the element and text events of a well-formed XML file, as seen by
expat: one line per start tag (S name, then TAB-separated name=value pairs),
end tag (E name) and run of text (T text). Adjacent text is joined and runs of
white space only are left out; backslash, newline and tab are escaped."""
import sys
import xml.parsers.expat


def escape(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def main(path):
    lines = []
    text = []

    def flush():
        joined = "".join(text)
        text.clear()
        if joined.strip(" \t\r\n"):
            lines.append("T " + escape(joined))

    def start(name, attributes):
        flush()
        pairs = ["%s=%s" % (escape(attributes[i]), escape(attributes[i + 1]))
                 for i in range(0, len(attributes), 2)]
        lines.append("\t".join(["S " + name] + pairs))

    def end(name):
        flush()
        lines.append("E " + name)

    parser = xml.parsers.expat.ParserCreate()
    parser.ordered_attributes = True
    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = text.append
    with open(path, "rb") as f:
        parser.ParseFile(f)
    flush()
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
