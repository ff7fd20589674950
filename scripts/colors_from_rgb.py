#!/usr/bin/env python3
"""Writes clients/colors.json, the colour names of the client libraries:
the names that Python's turtle module accepts through its window toolkit
(Tk 8.6), each as 0..255 components under its key (lower case, no blanks:
"Alice Blue", "aliceblue" and "AliceBlue" are one colour). They are the
window system's colour database (rgb.txt, as Debian's x11-common installs
it) as the toolkit reads it: Tk 8.6 gives five names the web's values, and
the other value a name of its own with x11 before it (web before the web's),
knows eight more of the web's names, and not the vendor's DebianRed (checked
against Tk's winfo rgb under Xvfb when this was written). Run once when the
database changes; the table is checked in.

    scripts/colors_from_rgb.py [/usr/share/X11/rgb.txt] > clients/colors.json
"""

import json
import subprocess
import sys

DATABASE = "/usr/share/X11/rgb.txt"
# The toolkit's own changes to the database.
WEB_VALUES = {"gray": [128, 128, 128], "grey": [128, 128, 128], "green": [0, 128, 0],
              "maroon": [128, 0, 0], "purple": [128, 0, 128]}
WEB_NAMES = {"aqua": [0, 255, 255], "crimson": [220, 20, 60], "fuchsia": [255, 0, 255],
             "indigo": [75, 0, 130], "lime": [0, 255, 0], "olive": [128, 128, 0],
             "silver": [192, 192, 192], "teal": [0, 128, 128]}
NOT_IN_THE_TOOLKIT = {"debianred"}


def read_database(path):
    names = {}
    with open(path) as database:
        for row in database:
            if row.startswith("!") or not row.strip():
                continue
            red, green, blue, name = row.split(None, 3)
            names.setdefault(name.strip().lower().replace(" ", ""), [int(red), int(green), int(blue)])
    return names


def as_the_toolkit_reads(names):
    out = {name: rgb for name, rgb in names.items() if name not in NOT_IN_THE_TOOLKIT}
    for name, web in WEB_VALUES.items():
        out["x11" + name] = names[name]
        out["web" + name] = web
        out[name] = web
    out.update(WEB_NAMES)
    return out


def package_version():
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", "x11-common"],
                              capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def main(path):
    names = as_the_toolkit_reads(read_database(path))
    source = (f"{path} of x11-common {package_version()} as Tk 8.6 reads it, "
              "by scripts/colors_from_rgb.py")
    lines = [f'{{"_source": {json.dumps(source)},']
    lines += [f"  {json.dumps(name)}: {json.dumps(rgb)}," for name, rgb in sorted(names.items())]
    lines[-1] = lines[-1].rstrip(",")
    print("\n".join(lines) + "\n}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else DATABASE)
