#!/bin/sh
# Installs what is missing, builds the program into build/ and starts it.
# The window needs a display: run it from a desktop session (or under xvfb-run).
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
exec build/quorvane "$@"
