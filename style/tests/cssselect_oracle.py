#!/usr/bin/env python3
"""Selector oracle for the style tests: matches CSS selectors against XHTML
trees with cssselect and lxml, and prints their specificities.

Input file: lines "T <xhtml>" (a tree) and "S <selector>".
Output: "S <index> <a> <b> <c>" per selector, then "M <tree> <selector> <i>..."
with the document-order indices of the matching elements (root is 0).
"""
import sys

import cssselect
from lxml import etree


def main():
    trees, selectors = [], []
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("T "):
                trees.append(etree.fromstring(line[2:]))
            elif line.startswith("S "):
                selectors.append(line[2:])
    translator = cssselect.GenericTranslator()
    for i, selector in enumerate(selectors):
        a, b, c = cssselect.parse(selector)[0].specificity()
        print("S", i, a, b, c)
    for t, root in enumerate(trees):
        elements = list(root.iter())
        position = {id(e): n for n, e in enumerate(elements)}
        for s, selector in enumerate(selectors):
            found = root.xpath(translator.css_to_xpath(selector, prefix="descendant-or-self::"))
            print("M", t, s, *sorted(position[id(e)] for e in found))


if __name__ == "__main__":
    main()
