#!/bin/sh
# The client libraries installed as their users install them, from the source
# tree and without the network: the Python client with pip (Debian's Python,
# setuptools and wheel) into a virtual environment and with --user, the JS
# client with npm into a project of its own. Each then imports by its name,
# finds its colour names (a file of the package) and carries the program's
# version.
# Usage: packaging.sh SOURCE_DIR VERSION
set -eu
source=$1
version=$2
python=/usr/bin/python3   # Debian's, whose setuptools builds the package
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-packaging.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "packaging: $*" >&2; exit 1; }
check_python='
import importlib.metadata, sys
import quorvane, quorvane.colors
assert quorvane.colors.NAMES["gold"] == (255, 215, 0), "no colour names"
found = importlib.metadata.version("quorvane")
assert found == sys.argv[1], f"version {found}, not {sys.argv[1]}"
'
pip_install="-m pip install --quiet --no-index --no-build-isolation --disable-pip-version-check"

"$python" -m venv --system-site-packages "$work/venv" || fail "no venv for $python"
"$work/venv/bin/python" $pip_install "$source/clients/python" || fail "pip install ./clients/python failed"
"$work/venv/bin/python" -c "$check_python" "$version" || fail "the pip-installed client is not usable"

# Debian marks its Python as managed by apt; --user then needs it said.
PYTHONUSERBASE=$work/user "$python" $pip_install --user --break-system-packages "$source/clients/python" \
    || fail "pip install --user ./clients/python failed"
(cd "$work" && PYTHONUSERBASE=$work/user "$python" -c "$check_python" "$version") \
    || fail "the client installed with --user is not usable"

mkdir "$work/js"
cd "$work/js"
npm install --offline --no-audit --no-fund --loglevel=error "$source/clients/js" >/dev/null || fail "npm install ./clients/js failed"
node --input-type=module -e '
import { Turtle, parseColor } from "quorvane";
import { createRequire } from "node:module";
const { version } = createRequire(import.meta.url)("quorvane/package.json");
if (typeof Turtle.connect !== "function") throw new Error("no Turtle.connect");
if (parseColor(["gold"]).join() !== [1, 215 / 255, 0].join()) throw new Error("no colour names");
if (version !== process.argv[1]) throw new Error(`version ${version}, not ${process.argv[1]}`);
' "$version" || fail "the npm-installed client is not usable"
echo "packaging: pip (venv and --user) and npm installs import quorvane $version"
