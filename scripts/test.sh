#!/bin/sh
# Installs what is missing, builds everything into build/ and runs every test:
# the unit tests and the end-to-end tests of the real program under Xvfb, then
# the sanitizer stage (scripts/sanitize.sh) and the fuzz stage (scripts/fuzz.sh,
# each target for FUZZ_SECONDS). Fails as soon as a stage fails. Under CI
# (CI=true) a compiler warning fails the build too: this one with g++, the
# fuzz stage's with clang.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
QUORVANE_WERROR=OFF
[ "${CI:-}" = true ] && QUORVANE_WERROR=ON
export QUORVANE_WERROR
cmake -S . -B build -G Ninja -DBUILD_TESTING=ON -DQUORVANE_WERROR="$QUORVANE_WERROR"
cmake --build build -j "$(nproc)"
(cd build && ctest --output-on-failure -j "$(nproc)")
scripts/sanitize.sh
scripts/fuzz.sh
