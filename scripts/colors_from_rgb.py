#!/usr/bin/env python3
"""Writes clients/colors.json, the colour names of the client libraries,
from the window system's colour database (rgb.txt, as Debian's x11-common
installs it): the names that Python's turtle module accepts through its
window toolkit, each as 0..255 components under its key (lower case, no
blanks: "Alice Blue", "aliceblue" and "AliceBlue" are one colour). Run once
when the database changes; the table is checked in.

    scripts/colors_from_rgb.py [/usr/share/X11/rgb.txt] > clients/colors.json
"""

import json
import subprocess
import sys

DATABASE = "/usr/share/X11/rgb.txt"


def read_database(path):
    names = {}
    with open(path) as database:
        for row in database:
            if row.startswith("!") or not row.strip():
                continue
            red, green, blue, name = row.split(None, 3)
            names.setdefault(name.strip().lower().replace(" ", ""), [int(red), int(green), int(blue)])
    return names


def package_version():
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", "x11-common"],
                              capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def main(path):
    names = read_database(path)
    source = f"{path} of x11-common {package_version()}, by scripts/colors_from_rgb.py"
    lines = [f'{{"_source": {json.dumps(source)},']
    lines += [f"  {json.dumps(name)}: {json.dumps(rgb)}," for name, rgb in sorted(names.items())]
    lines[-1] = lines[-1].rstrip(",")
    print("\n".join(lines) + "\n}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else DATABASE)
