#!/usr/bin/python3
"""The manual's builder and checker on small manuals, each broken in one way
that a page, facts.json or a hand-edited output could really be broken.
A clean fixture must build and pass; each broken one must fail with a
message that says what to fix."""
import importlib.util
import json
import os
import shutil
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "manual")


def load(name):
    found = importlib.util.spec_from_file_location(name, os.path.join(TOOLS, name + ".py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


builder = load("build_manual")
checker = load("check_manual")

FACTS = {
    "version": "9.8.7",
    "params": [
        {"index": 0, "name": "Pitch", "id": "pitch", "kind": "continuous", "unit": "Hz",
         "min": "1", "max": "5000", "off": "", "on": "", "comment": "Carrier.", "default": "440"},
        {"index": 1, "name": "Sync", "id": "sync", "kind": "switch", "unit": "", "min": "",
         "max": "", "off": "Off", "on": "On", "comment": "Tempo.", "default": "Off"},
    ],
    "shapes": ["Sine", "Square"],
    "notes": [{"name": "1/1", "quarters": "4"}, {"name": "1/4", "quarters": "1"}],
    "programs": [{"number": 1, "name": "First", "values": {"pitch": "440Hz", "sync": "Off"}}],
    "size_menu": ["Auto", "100%", "Use this size for new editors"],
    "scales": [100],
    "editor": {"width": 308, "height": 214},
    "controls": [{"number": 1, "key": "pitch", "param": "pitch", "rect": [0, 0, 10, 10],
                  "picture": "pictures/control-pitch.png"}],
    "program_pictures": [1],
}

INDEX = """# Front {{version}}

{{contents}}

![The knob]({{control:pitch:picture}})

Pitch goes from {{param:pitch:range}}; a beat is {{note-of:1}}.
"""
OTHER = """# Other

{{table:params}}

See [the front](index.md#front-987) and {{menu:size:last}}.
"""


class Fixture:
    """A source folder with two pages, facts, a style sheet and a picture."""

    def __init__(self, root):
        self.src = os.path.join(root, "src")
        self.out = os.path.join(root, "out")
        os.makedirs(os.path.join(self.src, "pictures"))
        self.facts = json.loads(json.dumps(FACTS))
        self.pages = {"index.md": INDEX, "other.md": OTHER}
        self.order = ["index.md", "other.md"]

    def write(self):
        with open(os.path.join(self.src, "facts.json"), "w", encoding="utf-8") as f:
            json.dump(self.facts, f)
        for name, text in self.pages.items():
            with open(os.path.join(self.src, name), "w", encoding="utf-8") as f:
                f.write(text)
        with open(os.path.join(self.src, "pages.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(self.order) + "\n")
        with open(os.path.join(self.src, "manual.css"), "w", encoding="utf-8") as f:
            f.write("body { color: black; }\n")
        with open(os.path.join(self.src, "pictures", "control-pitch.png"), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
        with open(os.path.join(self.src, "pictures", "unused.png"), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")

    def build(self):
        self.write()
        return builder.build(self.src, self.out)


def remove_param(fx, pid):
    fx.facts["params"] = [p for p in fx.facts["params"] if p["id"] != pid]
    for p in fx.facts["programs"]:
        p["values"].pop(pid, None)


# (what is broken, how, a piece of the message that must come)
BUILD_FAULTS = [
    ("a placeholder nobody knows",
     lambda fx: fx.pages.update({"other.md": OTHER + "\n{{colour:red}}\n"}),
     "other.md:7: {{colour:red}}: unknown placeholder"),
    # The reason the placeholders exist: a removed parameter must not stay in the text.
    ("a parameter the page names is gone from the code",
     lambda fx: remove_param(fx, "pitch"),
     'index.md:7: {{param:pitch:range}}: facts.json has no parameter "pitch"'),
    ("a control the page names is gone",
     lambda fx: fx.facts["controls"].clear(),
     'index.md:5: {{control:pitch:picture}}: facts.json has no control "pitch"'),
    ("a note length no note has any more",
     lambda fx: fx.facts["notes"].pop(),
     "no note value lasts 1 quarter notes"),
    ("a table inside a sentence",
     lambda fx: fx.pages.update({"other.md": "# Other\n\nAll: {{table:params}}\n"}),
     "a table stands on a line of its own"),
    ("braces that are no placeholder",
     lambda fx: fx.pages.update({"other.md": "# Other\n\nSee {{param:pitch:name}\n"}),
     "other.md:3: a {{ or }} that is no placeholder"),
    ("a page pages.txt does not list",
     lambda fx: fx.pages.update({"extra.md": "# Extra\n"}),
     "pages.txt does not list extra.md"),
    ("a page without a title",
     lambda fx: fx.pages.update({"other.md": "No title here.\n"}),
     "other.md has no title"),
    ("facts.json without its programs",
     lambda fx: fx.facts.pop("programs"),
     'has no "programs"'),
]

# (what a hand-edited or badly built output holds, file, change, message piece)
CHECK_FAULTS = [
    ("a script", "other.html", ("</main>", "<script>alert(1)</script></main>"), "holds a script"),
    ("a picture from the web", "other.html",
     ("</main>", '<img src="https://example.org/x.png" alt="x" /></main>'), "leaves the folder"),
    ("a picture from the root", "other.html",
     ("</main>", '<img src="/usr/share/x.png" alt="x" /></main>'), "leaves the folder"),
    ("a link out of the folder", "other.html",
     ("</main>", '<a href="../src/index.md">up</a></main>'), "leaves the folder"),
    ("a link to a page not built", "other.html",
     ("</main>", '<a href="gone.html">gone</a></main>'), "gone.html: no such file"),
    ("a link to a heading not there", "other.html",
     ('index.html#front-987', 'index.html#front-986'), "no such id there"),
    ("a page that is not well-formed", "other.html", ("</main>", "<p><b>bold</p></main>"),
     "not well-formed XML"),
    ("an event attribute", "other.html", ("<main>", '<main onclick="go()">'),
     "event attribute onclick"),
    ("a picture without alt text", "other.html",
     ("</main>", '<img src="pictures/control-pitch.png" /></main>'), "has no alt text"),
    ("a placeholder left in a page", "other.html", ("</main>", "<p>{{version}}</p></main>"),
     "placeholder {{version}} was not filled in"),
    ("a style sheet that imports", "manual.css", ("body", "@import url(https://x.org/a.css);\nbody"),
     "imports a style sheet"),
    ("a web font", "manual.css", ("body", "@font-face { src: url(http://x.org/f.woff); }\nbody"),
     "leaves the folder"),
]


class Build(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.fx = Fixture(self.root)

    def tearDown(self):
        shutil.rmtree(self.root)

    def test_clean_fixture_builds_and_passes(self):
        self.assertEqual(self.fx.build(), [])
        c = checker.Checker(self.fx.out)
        c.run()
        self.assertEqual(c.faults, [])
        # Only the picture a page shows is copied.
        self.assertEqual(sorted(os.listdir(os.path.join(self.fx.out, "pictures"))),
                         ["control-pitch.png"])
        with open(os.path.join(self.fx.out, "index.html"), encoding="utf-8") as f:
            page = f.read()
        self.assertIn("1 to 5000 Hz", page)
        self.assertIn("a beat is 1/4", page)
        self.assertIn('<a href="other.html">Other</a>', page)

    def test_same_input_gives_same_bytes(self):
        self.fx.build()
        first = self.pages()
        self.fx.build()
        self.assertEqual(first, self.pages())

    def pages(self):
        pages = {}
        for name in sorted(os.listdir(self.fx.out)):
            if name.endswith(".html"):
                with open(os.path.join(self.fx.out, name), "rb") as f:
                    pages[name] = f.read()
        return pages

    def test_facts_read_as_text_not_markup(self):
        self.fx.facts["params"][0]["name"] = "<b>Pitch</b> & *loud* | x"
        self.fx.pages["index.md"] = "# Front {{version}}\n\n{{contents}}\n\nName: {{param:pitch:name}}\n"
        self.fx.build()
        c = checker.Checker(self.fx.out)
        c.run()
        self.assertEqual(c.faults, [])
        with open(os.path.join(self.fx.out, "index.html"), encoding="utf-8") as f:
            self.assertIn("Name: &lt;b&gt;Pitch&lt;/b&gt; &amp; *loud* | x", f.read())

    def test_refuses_to_replace_a_folder_that_is_no_manual(self):
        os.makedirs(self.fx.out)
        with open(os.path.join(self.fx.out, "thesis.txt"), "w") as f:
            f.write("keep me")
        with self.assertRaisesRegex(builder.ManualError, "not replacing it"):
            self.fx.build()
        self.assertTrue(os.path.isfile(os.path.join(self.fx.out, "thesis.txt")))

    def test_each_broken_source_stops_the_build_saying_what(self):
        for what, breaks, message in BUILD_FAULTS:
            with self.subTest(what):
                root = tempfile.mkdtemp(dir=self.root)
                fx = Fixture(root)
                breaks(fx)
                with self.assertRaises(builder.ManualError) as caught:
                    fx.build()
                self.assertIn(message, str(caught.exception))

    def test_a_missing_picture_is_named_by_builder_and_checker(self):
        self.fx.write()
        os.remove(os.path.join(self.fx.src, "pictures", "control-pitch.png"))
        self.assertEqual(builder.build(self.fx.src, self.fx.out), ["pictures/control-pitch.png"])
        c = checker.Checker(self.fx.out)
        c.run()
        self.assertEqual(c.faults, ["index.html: picture pictures/control-pitch.png: no such file"])


class Check(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.fx = Fixture(self.root)
        self.fx.build()

    def tearDown(self):
        shutil.rmtree(self.root)

    def faults_after(self, name, old, new):
        path = os.path.join(self.fx.out, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(old, text)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new, 1))
        c = checker.Checker(self.fx.out)
        c.run()
        return c.faults

    def test_each_fault_is_named_with_its_file(self):
        for what, name, (old, new), message in CHECK_FAULTS:
            with self.subTest(what):
                self.fx.build()
                faults = self.faults_after(name, old, new)
                self.assertTrue(any(f.startswith(name + ":") and message in f for f in faults),
                                "%s: %s" % (what, faults))

    def test_a_file_no_page_reaches(self):
        with open(os.path.join(self.fx.out, "pictures", "stray.png"), "wb") as f:
            f.write(b"\x89PNG")
        c = checker.Checker(self.fx.out)
        c.run()
        self.assertEqual(c.faults, ["pictures/stray.png: no page shows or links it"])

    def test_an_svg_that_runs_or_loads(self):
        cases = [
            ('<script>alert(1)</script>', "holds a script"),
            ('<image href="http://x.org/a.png" width="1" height="1"/>', "holds a image element"),
            ('<rect style="fill: url(http://x.org/p)" width="1" height="1"/>',
             "loads through its style"),
        ]
        for body, message in cases:
            with self.subTest(body):
                self.fx.build()
                svg = os.path.join(self.fx.out, "pictures", "plot.svg")
                with open(svg, "w", encoding="utf-8") as f:
                    f.write('<svg xmlns="http://www.w3.org/2000/svg">%s</svg>' % body)
                self.faults_after("other.html", "</main>",
                                  '<img src="pictures/plot.svg" alt="plot" /></main>')
                c = checker.Checker(self.fx.out)
                c.run()
                self.assertTrue(any(f.startswith("pictures/plot.svg:") and message in f
                                    for f in c.faults), c.faults)


if __name__ == "__main__":
    unittest.main(verbosity=1)
