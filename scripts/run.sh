#!/bin/sh
# Installs what building and running need, builds the program into build/
# (without its tests) and starts it with the given options. The window needs
# a display: run it from a desktop session, or pass --headless.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DBUILD_TESTING=OFF
cmake --build build -j "$(nproc)"
exec build/quorvane "$@"
