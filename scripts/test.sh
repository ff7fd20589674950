#!/bin/sh
# Installs what is missing, builds everything into build/ and runs every test:
# the unit tests and the end-to-end tests of the real program under Xvfb.
# Fails as soon as a stage fails.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
cd build
ctest --output-on-failure -j "$(nproc)"
