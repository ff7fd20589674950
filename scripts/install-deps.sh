#!/bin/sh
# Installs the Debian packages that Quorvane needs: with no argument what
# building and running it need (scripts/run.sh), with --test also what its
# tests need (scripts/test.sh), with --bench also what the benchmarks measure
# against (bench/run). Only what is missing is installed, by
# scripts/apt-install.sh, which leaves the servers among them off.
set -e
# python3: the build embeds the viewer's files with a script.
# libegl-dev, libegl-mesa0: --headless draws offscreen through EGL.
# nlohmann-json3-dev: match files are read with its JSON parser.
# netcat-openbsd: the README connects a first client with nc.
PACKAGES="g++ cmake ninja-build pkg-config freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri zlib1g-dev
 libegl-dev libegl-mesa0 libpng-dev nlohmann-json3-dev python3
 netcat-openbsd"
# The tests (GoogleTest, Xvfb and its tools, network namespaces, Chromium for
# the browser test, groff for the man page, nginx in front of the viewer,
# Python's turtle module and its demo programs as the turtle client's reference),
# the fuzzing (clang), and the packages' tests: the Debian package (dpkg-dev
# and file for its dependencies, lintian, debootstrap for a fresh Debian),
# the service units (systemd-analyze), the clients' installs with pip, and
# the one-node Slurm cluster of the tournament test (slurm-wlm, munge).
TEST_PACKAGES="libgtest-dev xvfb xauth xdotool x11-apps x11-utils imagemagick iproute2 util-linux
 chromium groff-base nginx-light python3.11-examples python3-tk
 clang
 dpkg-dev file lintian debootstrap systemd python3-pip python3-venv python3-setuptools python3-wheel
 slurm-wlm munge"
# The benchmarks' anchors.
BENCH_PACKAGES="redis-server wrk"
case "${1:-}" in
    "") ;;
    --test) PACKAGES="$PACKAGES $TEST_PACKAGES" ;;
    --bench) PACKAGES="$PACKAGES $TEST_PACKAGES $BENCH_PACKAGES" ;;
    *) echo "usage: $0 [--test | --bench]" >&2; exit 2 ;;
esac
# Node.js and npm only where the machine has none of its own.
command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES nodejs npm"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing" >&2
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -eq 0 ]; then
    exec "$here/apt-install.sh" $missing
fi
# A Debian installed with a root password has no sudo for its users.
if command -v sudo >/dev/null 2>&1 && sudo -v; then
    exec sudo "$here/apt-install.sh" $missing
fi
echo "$0: installing packages needs root, and sudo is not set up for $(id -un):" \
     "run this as root, for example: su - -c 'cd $(pwd) && $0 $*'" >&2
exit 1
