#!/bin/sh
# Installs the Debian packages that Quorvane needs: with no argument what
# building and running it need (scripts/run.sh), with --test also what its
# tests and benchmarks need (scripts/test.sh). Safe to run again: apt-get
# skips what is already installed.
set -e
# python3: the build embeds the viewer's files with a script.
# libegl-dev, libegl-mesa0: --headless draws offscreen through EGL.
# nlohmann-json3-dev: match files are read with its JSON parser.
# netcat-openbsd: the README connects a first client with nc.
PACKAGES="g++ cmake ninja-build pkg-config freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri zlib1g-dev
 libegl-dev libegl-mesa0 libpng-dev nlohmann-json3-dev python3
 netcat-openbsd"
# The tests (GoogleTest, Xvfb and its tools, network namespaces, Chromium for
# the browser test, groff for the man page), the fuzzing (clang) and the
# benchmarks' anchors (redis-server, wrk, nginx).
TEST_PACKAGES="libgtest-dev xvfb xauth xdotool x11-apps x11-utils imagemagick iproute2 util-linux
 chromium groff-base
 clang redis-server wrk nginx-light"
case "${1:-}" in
    "") ;;
    --test) PACKAGES="$PACKAGES $TEST_PACKAGES" ;;
    *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac
# Node.js and npm only where the machine has none of its own.
command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES nodejs npm"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "installing:$missing" >&2
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $missing
