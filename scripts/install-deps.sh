#!/bin/sh
# Installs the Debian packages that building, running and testing Quorvane need.
# Safe to run again: apt-get skips what is already installed.
set -e
# netcat-openbsd: the README connects a first client with nc.
# libegl-dev, libegl-mesa0: --headless draws offscreen through EGL.
PACKAGES="g++ cmake ninja-build pkg-config freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri zlib1g-dev
 libegl-dev libegl-mesa0 libpng-dev
 libgtest-dev xvfb xauth xdotool x11-apps x11-utils imagemagick iproute2 util-linux python3
 chromium
 clang redis-server wrk nginx-light
 netcat-openbsd"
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
