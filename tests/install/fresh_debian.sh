#!/bin/sh
# Installs the Debian package made from this build into a fresh Debian (see
# debian_root.sh) with `apt-get install ./quorvane_*.deb`, as a user of a new
# machine would, and runs the installed program and the installed Python
# client there. Needs root; exits 77 (skipped) without it.
# Usage: fresh_debian.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
. "$(dirname "$0")/debian_root.sh"
need_root fresh_debian
fail() { echo "fresh_debian: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-debian.XXXXXX")
trap 'rm -rf "$work"' EXIT
make_debian_root "$work/root" || fail "no fresh Debian"

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null 2>&1) || fail "cpack could not make the package"
cp "$work"/package/quorvane_*.deb "$work/root/tmp/"
in_root "$work/root" sh -c 'cd /tmp && apt-get install -y -q ./quorvane_*.deb' >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log" >&2; fail "apt-get install ./quorvane_*.deb failed"; }

version=$(in_root "$work/root" quorvane --version) || fail "the installed program does not run"
echo "$version" | grep -q '^quorvane ' || fail "quorvane --version printed: $version"
in_root "$work/root" python3 -c 'import quorvane; quorvane.Turtle' || fail "the installed Python client does not import"
echo "fresh_debian: installed in a fresh Debian: $version; python3 imports quorvane"
