#!/usr/bin/env python3
"""Helpers of tools/package.sh that are easier in Python than in the shell.

  package.py fill TEMPLATE NAME=VALUE...   prints TEMPLATE with @NAME@ replaced
  package.py zip OUT.zip DIR EPOCH         zips DIR's contents reproducibly

The zip holds DIR's folders and files sorted by path, each stamped with EPOCH
(UTC, as a zip stores local time without a zone), files 0644 and folders
0755, deflated at level 9: the same tree gives the same bytes on every run.
"""
import os
import re
import sys
import time
import zipfile


def fill(template, pairs):
    with open(template, encoding="utf-8") as f:
        text = f.read()
    for pair in pairs:
        name, _, value = pair.partition("=")
        text = text.replace("@" + name + "@", value)
    left = re.findall(r"@[A-Z_]+@", text)
    if left:
        sys.exit("package.py: %s: nothing given for %s" % (template, " ".join(left)))
    sys.stdout.write(text)


def entry(name, epoch, mode):
    # Zip times start in 1980 and count in two-second steps.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    info = zipfile.ZipInfo(name, date_time=stamp)
    info.create_system = 3  # Unix, so that the modes below are read back
    info.external_attr = mode << 16
    return info


def make_zip(out, root, epoch):
    paths = []
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        for d in dirs:
            paths.append((os.path.normpath(os.path.join(rel, d)), True))
        for f in files:
            paths.append((os.path.normpath(os.path.join(rel, f)), False))
    paths.sort()
    with zipfile.ZipFile(out, "w") as z:
        for path, is_dir in paths:
            name = path.replace(os.sep, "/")
            if is_dir:
                z.writestr(entry(name + "/", epoch, 0o40755), b"")
            else:
                with open(os.path.join(root, path), "rb") as f:
                    data = f.read()
                z.writestr(entry(name, epoch, 0o100644), data,
                           compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)


def main(argv):
    if len(argv) >= 2 and argv[1] == "fill":
        fill(argv[2], argv[3:])
    elif len(argv) == 5 and argv[1] == "zip":
        make_zip(argv[2], argv[3], int(argv[4]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
