#!/usr/bin/python3
"""Checks a built manual the way a user will open it: from the disk, offline.

  check_manual.py OUT_DIR

Fails, naming every fault with its file, when:
  - a page is not well-formed XML, or is not an XHTML page (html, head with
    a title, body);
  - a page or picture holds a script, an event attribute (onclick=...), an
    embedded frame or object, or a placeholder that was never filled in;
  - a link or picture points outside the folder (http:, https:, file:, a
    path from the root, ../ beyond the folder) or to a file that is not
    there, or a link's #part names no id of the page it points to;
  - a picture has no alt text;
  - the style sheet imports anything or loads anything but files of the
    folder, or an SVG picture loads anything at all;
  - a file in the folder is shown or linked by no page, or index.html or
    manual.css is missing.
Python's standard library only.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET
from urllib.parse import unquote, urlsplit

XHTML = "{http://www.w3.org/1999/xhtml}"
SVG = "{http://www.w3.org/2000/svg}"
XLINK_HREF = "{http://www.w3.org/1999/xlink}href"
FORBIDDEN = ("script", "iframe", "object", "embed", "frame", "frameset", "applet", "base")
PLACEHOLDER = re.compile(r"\{\{[^{}]*\}\}")


def local(tag):
    return tag.split("}", 1)[-1]


class Checker:
    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.faults = []
        self.ids = {}          # page -> set of ids
        self.links = []        # (from, target, fragment, what)
        self.used = set()      # files reached from a page

    def fault(self, where, text):
        self.faults.append("%s: %s" % (where, text))

    def rel(self, path):
        return os.path.relpath(path, self.root).replace(os.sep, "/")

    # A target relative to the page, or None when it leaves the folder.
    def resolve(self, page, target):
        path = os.path.normpath(os.path.join(os.path.dirname(page), unquote(target)))
        if path != self.root and not path.startswith(self.root + os.sep):
            return None
        return path

    def reference(self, page, value, what):
        where = self.rel(page)
        parts = urlsplit(value)
        if parts.scheme or parts.netloc or value.startswith("/") or value.startswith("\\"):
            self.fault(where, "%s %s leaves the folder" % (what, value))
            return
        if parts.query:
            self.fault(where, "%s %s carries a query" % (what, value))
        target = page if not parts.path else self.resolve(page, parts.path)
        if target is None:
            self.fault(where, "%s %s leaves the folder" % (what, value))
            return
        if not os.path.isfile(target):
            self.fault(where, "%s %s: no such file" % (what, value))
            return
        self.used.add(target)
        if parts.fragment:
            self.links.append((where, target, parts.fragment, what))

    def scan_text(self, path, text):
        where = self.rel(path)
        for m in PLACEHOLDER.finditer(text):
            self.fault(where, "placeholder %s was not filled in" % m.group(0))
        if re.search(r"<\s*script", text, re.I):
            self.fault(where, "holds a script")

    def check_attributes(self, path, element):
        for name, value in element.attrib.items():
            if local(name).lower().startswith("on"):
                self.fault(self.rel(path), "%s has an event attribute %s"
                           % (local(element.tag), local(name)))
            if local(name) == "style" and "url(" in value:
                self.fault(self.rel(path), "%s loads through its style" % local(element.tag))

    def parse(self, path):
        """The file's text, scanned, and its XML tree (None when it is not
        well-formed)."""
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.scan_text(path, text)
        try:
            return text, ET.fromstring(text)
        except ET.ParseError as e:
            self.fault(self.rel(path), "not well-formed XML: %s" % e)
            return text, None

    def check_page(self, path):
        where = self.rel(path)
        text, tree = self.parse(path)
        if tree is None:
            return
        if tree.tag != XHTML + "html":
            self.fault(where, "the root is %s, not XHTML's html" % tree.tag)
        head = tree.find(XHTML + "head")
        if head is None or head.find(XHTML + "title") is None:
            self.fault(where, "no head with a title")
        if tree.find(XHTML + "body") is None:
            self.fault(where, "no body")
        ids = set()
        for element in tree.iter():
            tag = local(element.tag)
            if tag in FORBIDDEN:
                self.fault(where, "holds a %s element" % tag)
            self.check_attributes(path, element)
            if "id" in element.attrib:
                if element.attrib["id"] in ids:
                    self.fault(where, "id %s twice" % element.attrib["id"])
                ids.add(element.attrib["id"])
            if tag == "a" and "href" in element.attrib:
                self.reference(path, element.attrib["href"], "link")
            elif tag == "img":
                if "src" not in element.attrib:
                    self.fault(where, "a picture without src")
                else:
                    self.reference(path, element.attrib["src"], "picture")
                if not element.attrib.get("alt", "").strip():
                    self.fault(where, "picture %s has no alt text" % element.attrib.get("src"))
            elif tag == "link":
                if element.attrib.get("rel") != "stylesheet":
                    self.fault(where, "a link element other than the style sheet")
                self.reference(path, element.attrib.get("href", ""), "style sheet")
            elif tag in ("source", "video", "audio", "track", "input", "form", "area"):
                self.fault(where, "holds a %s element" % tag)
            elif "src" in element.attrib:
                self.reference(path, element.attrib["src"], "%s src" % tag)
        self.ids[path] = ids

    def check_css(self, path):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.scan_text(path, text)
        if "@import" in text:
            self.fault(self.rel(path), "imports a style sheet")
        for m in re.finditer(r"url\(\s*['\"]?([^'\")]*)", text):
            self.reference(path, m.group(1).strip(), "style url")

    def check_svg(self, path):
        where = self.rel(path)
        text, tree = self.parse(path)
        if tree is None:
            return
        if tree.tag != SVG + "svg":
            self.fault(where, "the root is %s, not svg" % tree.tag)
        for element in tree.iter():
            tag = local(element.tag)
            if tag in FORBIDDEN or tag in ("foreignObject", "image", "use"):
                self.fault(where, "holds a %s element" % tag)
            self.check_attributes(path, element)
            for name in ("href", XLINK_HREF, "src"):
                if name in element.attrib:
                    self.fault(where, "%s loads %s" % (tag, element.attrib[name]))
        if re.search(r"url\(\s*['\"]?(?!#)", text) or "@import" in text:
            self.fault(where, "loads through a style")

    def run(self):
        if not os.path.isdir(self.root):
            self.fault(self.root, "no such folder")
            return
        files = []
        for folder, dirs, names in os.walk(self.root):
            dirs.sort()
            files += [os.path.join(folder, n) for n in sorted(names)]
        for required in ("index.html", "manual.css"):
            if os.path.join(self.root, required) not in files:
                self.fault(required, "missing")
        for path in files:
            if path.endswith(".html"):
                self.check_page(path)
            elif path.endswith(".css"):
                self.check_css(path)
            elif path.endswith(".svg"):
                self.check_svg(path)
            elif not path.endswith(".png"):
                self.fault(self.rel(path), "a kind of file the manual does not ship")
        for where, target, fragment, what in self.links:
            if target.endswith(".html") and fragment not in self.ids.get(target, set()):
                self.fault(where, "%s to %s#%s: no such id there" % (what, self.rel(target), fragment))
        index = os.path.join(self.root, "index.html")
        for path in files:
            if path != index and path not in self.used:
                self.fault(self.rel(path), "no page shows or links it")


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    checker = Checker(argv[1])
    checker.run()
    for line in checker.faults:
        print("check_manual.py: %s" % line)
    if checker.faults:
        sys.exit("check_manual.py: %d fault(s) in %s" % (len(checker.faults), argv[1]))
    print("check_manual.py: %s is whole, offline and script-free" % argv[1])


if __name__ == "__main__":
    main(sys.argv)
