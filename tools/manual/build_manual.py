#!/usr/bin/python3
"""Builds the user's manual: docs/manual/*.md into a folder of XHTML pages.

  build_manual.py SRC_DIR OUT_DIR

SRC_DIR holds the pages (Markdown), pages.txt (their order: one file name a
line), manual.css, facts.json (the product's names and numbers, made from
the code by gyre-manual-pictures) and pictures/. OUT_DIR receives one .html
page per Markdown page, manual.css, and those pictures the pages show.
Nothing in the output loads anything from elsewhere, and nothing runs: the
folder opens from the disk in any browser.

Pages name facts through placeholders, so that a changed table changes the
manual when it is built again (see README.md beside this script):

  {{version}}                      the version
  {{param:ID:FIELD}}               FIELD: name unit min max default off on
                                   comment kind index range
  {{control:KEY:FIELD}}            FIELD: number name picture
  {{program:N:name}}               program N's name
  {{program:N:ID}}                 program N's value of parameter ID, as shown
  {{program-picture:K}}            the K-th program picture's program number
  {{shape:K}}  {{shapes}}          the K-th shape (from 1), all of them
  {{note:K}}  {{note-of:Q}}        the K-th note value; the one of Q quarters
  {{count:params|notes|programs|shapes|scales|controls}}
  {{scale:min}}  {{scale:max}}  {{scales}}
  {{menu:size}}  {{menu:size:K|last}}  the size menu's entries, the K-th, the last
  {{editor:width}}  {{editor:height}}
  {{table:params|notes|programs|program-pictures|controls}}  on a line alone
  {{contents}}                     the pages' list, on a line alone

An unknown placeholder, or one that names something facts.json does not
have, stops the build with the page and line, so a page cannot go on
speaking of a control or parameter that is gone. The same input gives the
same bytes. Needs Debian's python3-markdown (tools/setup.sh installs it).
"""
import html
import html.entities
import json
import os
import re
import shutil
import sys

try:
    import markdown
except ImportError:
    sys.exit("build_manual.py: python3-markdown is missing (tools/setup.sh installs it)")

PLACEHOLDER = re.compile(r"\{\{([^{}]*)\}\}")
PARAM_FIELDS = ("name", "unit", "min", "max", "default", "off", "on", "comment", "kind")
CONTROL_NAMES = {
    # What the editor's controls are called in the text; the keys are
    # facts.json's, and a key missing here stops the build.
    "pad": "Waveform pad",
    "shapes": "Shape buttons",
    "pitch": "Pitch (Tone) knob and field",
    "depth": "Depth knob and field",
    "speed": "Speed knob, field and note menu",
    "sync": "Sync button",
    "speed-on": "On button (Enable Speed)",
    "mono": "Mono button",
    "output": "Output slider and field",
    "mix": "Mix slider and field",
    "credits": "Title (credits)",
}


class ManualError(Exception):
    pass


def md_text(value):
    """A fact as Markdown text: it must read as itself, not as markup."""
    value = str(value)
    value = value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return re.sub(r"([\\`*_\[\]|])", r"\\\1", value)


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    for row in rows:
        lines.append("| " + " | ".join(row) + " |")
    return "\n".join(lines)


class Facts:
    def __init__(self, path):
        try:
            with open(path, encoding="utf-8") as f:
                self.data = json.load(f)
        except (OSError, ValueError) as e:
            raise ManualError("%s: %s" % (path, e))
        for key in ("version", "params", "shapes", "notes", "programs", "size_menu", "scales",
                    "editor", "controls"):
            if key not in self.data:
                raise ManualError("%s has no \"%s\"" % (path, key))
        self.params = {p["id"]: p for p in self.data["params"]}
        self.controls = {c["key"]: c for c in self.data["controls"]}
        self.programs = {str(p["number"]): p for p in self.data["programs"]}

    # --- lookups that name what is missing

    def param(self, pid):
        if pid not in self.params:
            raise ManualError("facts.json has no parameter \"%s\" (it has %s)"
                              % (pid, ", ".join(sorted(self.params))))
        return self.params[pid]

    def control(self, key):
        if key not in self.controls:
            raise ManualError("facts.json has no control \"%s\" (it has %s)"
                              % (key, ", ".join(c["key"] for c in self.data["controls"])))
        return self.controls[key]

    def program(self, number):
        if number not in self.programs:
            raise ManualError("facts.json has no program %s" % number)
        return self.programs[number]

    def nth(self, items, what, k):
        if not k.isdigit() or not 1 <= int(k) <= len(items):
            raise ManualError("there is no %s %s (facts.json has %d)" % (what, k, len(items)))
        return items[int(k) - 1]

    def control_name(self, key):
        self.control(key)
        if key not in CONTROL_NAMES:
            raise ManualError("control \"%s\" has no name in build_manual.py's CONTROL_NAMES"
                              % key)
        return CONTROL_NAMES[key]

    def param_range(self, p):
        if p["kind"] == "switch":
            return "%s or %s" % (p["off"], p["on"])
        if p["kind"] == "shape":
            return ", ".join(self.data["shapes"])
        return "%s to %s %s" % (p["min"], p["max"], p["unit"])

    # --- inline values

    def inline(self, parts):
        head, args = parts[0], parts[1:]
        if head == "version" and not args:
            return md_text(self.data["version"])
        if head == "param" and len(args) == 2:
            p = self.param(args[0])
            field = args[1]
            if field == "range":
                return md_text(self.param_range(p))
            if field == "index":
                return str(p["index"])
            if field in PARAM_FIELDS:
                return md_text(p[field])
            raise ManualError("a parameter has no field \"%s\"" % field)
        if head == "control" and len(args) == 2:
            c = self.control(args[0])
            if args[1] == "number":
                return str(c["number"])
            if args[1] == "picture":
                return c["picture"]
            if args[1] == "name":
                return md_text(self.control_name(args[0]))
            raise ManualError("a control has no field \"%s\"" % args[1])
        if head == "program" and len(args) == 2:
            p = self.program(args[0])
            if args[1] == "name":
                return md_text(p["name"])
            self.param(args[1])
            return md_text(p["values"][args[1]])
        if head == "program-picture" and len(args) == 1:
            chosen = self.data.get("program_pictures", [])
            return str(self.nth(chosen, "program picture", args[0]))
        if head == "shape" and len(args) == 1:
            return md_text(self.nth(self.data["shapes"], "shape", args[0]))
        if head == "shapes" and not args:
            return md_text(", ".join(self.data["shapes"]))
        if head == "note" and len(args) == 1:
            return md_text(self.nth(self.data["notes"], "note value", args[0])["name"])
        if head == "note-of" and len(args) == 1:
            for n in self.data["notes"]:
                if float(n["quarters"]) == float(args[0]):
                    return md_text(n["name"])
            raise ManualError("no note value lasts %s quarter notes" % args[0])
        if head == "count" and len(args) == 1:
            lists = {"params": "params", "notes": "notes", "programs": "programs",
                     "shapes": "shapes", "scales": "scales", "controls": "controls"}
            if args[0] in lists:
                return str(len(self.data[lists[args[0]]]))
        if head == "scale" and args in (["min"], ["max"]):
            scales = self.data["scales"]
            return str(min(scales) if args[0] == "min" else max(scales))
        if head == "scales" and not args:
            return md_text(", ".join("%d %%" % s for s in self.data["scales"]))
        if head == "menu" and args and args[0] == "size":
            entries = self.data["size_menu"]
            if len(args) == 1:
                return ", ".join("**%s**" % md_text(e) for e in entries)
            if args[1:] == ["last"]:
                return md_text(entries[-1])
            if len(args) == 2:
                return md_text(self.nth(entries, "size menu entry", args[1]))
        if head == "editor" and args in (["width"], ["height"]):
            return str(self.data["editor"][args[0]])
        raise ManualError("unknown placeholder")

    # --- blocks

    def block(self, what):
        d = self.data
        if what == "params":
            rows = []
            for p in d["params"]:
                rows.append([str(p["index"] + 1), md_text(p["name"]), md_text(self.param_range(p)),
                             md_text(p["default"] + (" " + p["unit"] if p["unit"] else "")),
                             md_text(p["comment"])])
            return table(["#", "Parameter", "Range", "Default", "What it does"], rows)
        if what == "notes":
            rows = [[str(k + 1), md_text(n["name"]), md_text(n["quarters"])]
                    for k, n in enumerate(d["notes"])]
            return table(["#", "Note value", "Length in quarter notes (beats)"], rows)
        if what == "programs":
            ids = [p["id"] for p in d["params"]]
            header = ["#", "Program"] + [md_text(self.params[i]["name"]) for i in ids]
            rows = [[str(p["number"]), md_text(p["name"])] + [md_text(p["values"][i]) for i in ids]
                    for p in d["programs"]]
            return table(header, rows)
        if what == "program-pictures":
            cells = []
            for n in d.get("program_pictures", []):
                p = self.program(str(n))
                cells.append(("%d: %s" % (p["number"], md_text(p["name"])),
                              "![Program %d, %s](pictures/program-%d.png)"
                              % (p["number"], md_text(p["name"]), p["number"])))
            if not cells:
                raise ManualError("facts.json chooses no program pictures")
            return table([c[0] for c in cells], [[c[1] for c in cells]])
        if what == "controls":
            rows = []
            for c in d["controls"]:
                # "params" lists every parameter a control sets (the pad sets
                # two); older facts give only "param".
                ids = c.get("params") or ([c["param"]] if c.get("param") else [])
                sets = ", ".join(md_text(self.param(i)["name"]) for i in ids) or "&#8212;"
                rows.append([str(c["number"]), md_text(self.control_name(c["key"])), sets])
            return table(["#", "Control", "Parameter it sets"], rows)
        raise ManualError("unknown table")


def substitute(facts, text, where, contents):
    out = []
    for number, line in enumerate(text.split("\n"), 1):
        def one(m, alone=False):
            parts = m.group(1).strip().split(":")
            try:
                if parts[0] == "table" and len(parts) == 2:
                    if not alone:
                        raise ManualError("a table stands on a line of its own")
                    return facts.block(parts[1])
                if parts == ["contents"]:
                    if not alone:
                        raise ManualError("the contents stand on a line of its own")
                    return contents
                return facts.inline(parts)
            except ManualError as e:
                raise ManualError("%s:%d: %s: %s; update the page or facts.json"
                                  % (where, number, m.group(0), e))
        whole = PLACEHOLDER.fullmatch(line.strip())
        if whole:
            out.append(one(whole, alone=True))
        else:
            out.append(PLACEHOLDER.sub(one, line))
        rest = PLACEHOLDER.sub("", line)
        if "{{" in rest or "}}" in rest:
            raise ManualError("%s:%d: a {{ or }} that is no placeholder" % (where, number))
    return "\n".join(out)


def read_order(src):
    path = os.path.join(src, "pages.txt")
    try:
        with open(path, encoding="utf-8") as f:
            order = [l.strip() for l in f if l.strip() and not l.startswith("#")]
    except OSError as e:
        raise ManualError("%s: %s" % (path, e))
    pages = sorted(n for n in os.listdir(src) if n.endswith(".md") and n != "README.md")
    missing = [n for n in order if n not in pages]
    unlisted = [n for n in pages if n not in order]
    if missing:
        raise ManualError("pages.txt lists %s, which is not there" % ", ".join(missing))
    if unlisted:
        raise ManualError("pages.txt does not list %s" % ", ".join(unlisted))
    if not order or order[0] != "index.md":
        raise ManualError("pages.txt must begin with index.md")
    return order


def title_of(text, name):
    for line in text.split("\n"):
        if line.startswith("# "):
            return line[2:].strip()
    raise ManualError("%s has no title (a first line \"# ...\")" % name)


def xml_entities(text):
    """Named entities other than XML's five become numeric ones, so the
    pages stay well-formed XML without a DTD."""
    def one(m):
        name = m.group(1)
        if name in ("amp", "lt", "gt", "quot", "apos"):
            return m.group(0)
        if name in html.entities.name2codepoint:
            return "&#%d;" % html.entities.name2codepoint[name]
        raise ManualError("unknown entity &%s;" % name)
    return re.sub(r"&([A-Za-z][A-Za-z0-9]*);", one, text)


def local_links(body):
    """Links to pages point at their .html; every other target stays."""
    return re.sub(r'href="([a-z0-9-]+)\.md(#[^"]*)?"',
                  lambda m: 'href="%s.html%s"' % (m.group(1), m.group(2) or ""), body)


PAGE = """<!DOCTYPE html>
<html xmlns="http://www.w3.org/1999/xhtml" lang="en" xml:lang="en">
<head>
<meta charset="utf-8" />
<meta name="viewport" content="width=device-width, initial-scale=1" />
<title>{title}</title>
<link rel="stylesheet" href="manual.css" />
</head>
<body>
<header>
<p class="product"><a href="index.html">Gyre {version}</a>: the manual</p>
<nav>
<ul>
{nav}
</ul>
</nav>
</header>
<main>
{body}
</main>
<footer>
<p>{prev}{next}</p>
</footer>
</body>
</html>
"""


def build(src, out):
    facts = Facts(os.path.join(src, "facts.json"))
    order = read_order(src)
    texts = {}
    titles = {}
    for name in order:
        with open(os.path.join(src, name), encoding="utf-8") as f:
            texts[name] = f.read()
        # A title may name facts too; the header and contents show it as text.
        title = substitute(facts, title_of(texts[name], name), os.path.join(src, name), "")
        titles[name] = html.unescape(re.sub(r"\\(.)", r"\1", title))
    contents = "\n".join("- [%s](%s)" % (md_text(titles[n]), n) for n in order[1:])

    pages = {}
    for k, name in enumerate(order):
        text = substitute(facts, texts[name], os.path.join(src, name), contents)
        md = markdown.Markdown(extensions=["tables", "toc", "attr_list", "def_list"],
                               output_format="xhtml",
                               extension_configs={"toc": {"permalink": False}})
        body = local_links(xml_entities(md.convert(text)))
        stem = name[:-3]
        nav = []
        for n in order:
            attr = ' class="here"' if n == name else ""
            nav.append('<li%s><a href="%s.html">%s</a></li>'
                       % (attr, n[:-3], html.escape(titles[n], quote=False)))
        prev = next_ = ""
        if k > 0:
            prev = '<a href="%s.html">Back: %s</a>' % (
                order[k - 1][:-3], html.escape(titles[order[k - 1]], quote=False))
        if k + 1 < len(order):
            next_ = '%s<a href="%s.html">Next: %s</a>' % (
                " | " if prev else "", order[k + 1][:-3],
                html.escape(titles[order[k + 1]], quote=False))
        pages[stem + ".html"] = PAGE.format(
            title=html.escape("Gyre: " + titles[name], quote=False),
            version=html.escape(facts.data["version"]), nav="\n".join(nav), body=body,
            prev=prev, next=next_)

    # The pictures the pages show, and only those.
    wanted = set()
    for text in pages.values():
        for target in re.findall(r'<img [^>]*src="([^"]+)"', text):
            wanted.add(target)
    missing = sorted(t for t in wanted if not os.path.isfile(os.path.join(src, t)))

    if os.path.exists(out):
        if os.listdir(out) and not os.path.isfile(os.path.join(out, "index.html")):
            raise ManualError("%s is not empty and holds no manual: not replacing it" % out)
        shutil.rmtree(out)
    os.makedirs(out)
    for name in sorted(pages):
        with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(pages[name])
    shutil.copyfile(os.path.join(src, "manual.css"), os.path.join(out, "manual.css"))
    for target in sorted(wanted):
        source = os.path.join(src, target)
        if not os.path.isfile(source):
            continue
        os.makedirs(os.path.dirname(os.path.join(out, target)), exist_ok=True)
        shutil.copyfile(source, os.path.join(out, target))
    return missing


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    try:
        missing = build(argv[1], argv[2])
    except ManualError as e:
        sys.exit("build_manual.py: %s" % e)
    for target in missing:
        # The checker fails on these; the pages are still worth reading.
        print("build_manual.py: note: %s is not in %s yet" % (target, argv[1]))


if __name__ == "__main__":
    main(sys.argv)
