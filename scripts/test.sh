#!/bin/sh
# Installs what is missing, builds everything into build/ and runs every test:
# the unit tests and the end-to-end tests of the real program under Xvfb, then
# the sanitizer stage (scripts/sanitize.sh) and the fuzz stage (scripts/fuzz.sh,
# each target for FUZZ_SECONDS). Fails as soon as a stage fails.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
cmake -S . -B build -G Ninja -DBUILD_TESTING=ON
cmake --build build -j "$(nproc)"
(cd build && ctest --output-on-failure -j "$(nproc)")
scripts/sanitize.sh
scripts/fuzz.sh
