"""The public names of the three client libraries, read from their code:
Python's by importing the package (quorvane's __all__, the public members of
the classes it exports, and the turtle module's __all__ with its turtles'
and screen's methods), Node.js's by importing the module (its exports and the
public members of the classes among them), C's from the header (every qv_ and
QV_ name it defines).

    python3 tests/docs/client_names.py     # one line each: client name
"""

import inspect
import json
import re
import subprocess
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
CLIENTS = REPO / "clients"

JS_NAMES = """
const module = await import(process.argv[1]);
const names = new Set(Object.keys(module));
for (const value of Object.values(module)) {
  if (typeof value !== "function" || !value.prototype) continue;
  for (const owner of [value, value.prototype]) {
    for (const name of Object.getOwnPropertyNames(owner)) {
      if (!name.startsWith("_") && !["length", "name", "prototype", "constructor"].includes(name)) names.add(name);
    }
  }
}
console.log(JSON.stringify([...names]));
"""


def public_members(cls):
    """The public attributes a class defines or inherits from the package."""
    names = set()
    for klass in inspect.getmro(cls):
        if klass.__module__.startswith("quorvane"):
            names |= {n for n in vars(klass) if not n.startswith("_")}
    return names


def python_names():
    sys.path.insert(0, str(CLIENTS / "python"))
    import quorvane
    import quorvane.turtle as turtle_module
    names = set()
    for module in (quorvane, turtle_module):
        for name in module.__all__:
            names.add(name)
            value = getattr(module, name)
            if inspect.isclass(value):
                names |= public_members(value)
    names |= public_members(type(turtle_module.Screen()))
    return names


def js_names():
    found = subprocess.run(["node", "--input-type=module", "-e", JS_NAMES,
                            (CLIENTS / "js" / "quorvane.mjs").as_uri()],
                           capture_output=True, text=True, check=True, timeout=60)
    return set(json.loads(found.stdout))


def c_names():
    header = (CLIENTS / "c" / "quorvane_client.h").read_text()
    header = re.sub(r"/\*.*?\*/|//[^\n]*", "", header, flags=re.S)   # comments name no definitions
    names = set(re.findall(r"\b(qv_\w+)\s*\(", header))
    names |= set(re.findall(r"#define\s+(QV_\w+)", header))
    names |= set(re.findall(r"\b(QV_\w+)\s*=", header))
    names |= set(re.findall(r"\btypedef\s+struct\s+\w+\s*\{.*?\}\s*(qv_\w+)\s*;", header, flags=re.S))
    names -= {"QV_PRINTF_LIKE", "QV_SCANF_LIKE"} - set(re.findall(r"#define\s+(QV_\w+)", header))
    return names


def all_names():
    return {"python": python_names(), "js": js_names(), "c": c_names()}


if __name__ == "__main__":
    for client, names in all_names().items():
        for name in sorted(names):
            print(client, name)
