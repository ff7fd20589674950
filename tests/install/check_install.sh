#!/bin/sh
# Installs the build into a scratch prefix as `cmake --install` does and
# checks what lands there: the program (which runs from there), its desktop
# entry naming it, and its man page (compressed, as Debian keeps them), which
# renders without warnings and names every option the program's --help lists
# and every port.
# Usage: check_install.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "check_install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
program=$prefix/bin/quorvane
desktop=$prefix/share/applications/quorvane.desktop
page=$prefix/share/man/man1/quorvane.1.gz
for f in "$program" "$desktop" "$page"; do
    [ -f "$f" ] || fail "not installed: ${f#$prefix/}"
done
[ -x "$program" ] || fail "bin/quorvane is not executable"

env -u DISPLAY "$program" --version | grep -q '^quorvane ' || fail "the installed program does not run"

for key in Type=Application Name=Quorvane Exec=quorvane; do
    grep -qx "$key" "$desktop" || fail "the desktop entry has no $key"
done

gunzip -c "$page" > "$prefix/quorvane.1" || fail "the man page is not gzip-compressed"
page=$prefix/quorvane.1
version=$(env -u DISPLAY "$program" --version | cut -d' ' -f2)
grep -q "^\.TH QUORVANE 1 [0-9]* \"quorvane $version\"" "$page" || fail "the man page does not name version $version"
warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff cannot render the man page"
[ -z "$warnings" ] || fail "the man page renders with warnings: $warnings"
for option in $(env -u DISPLAY "$program" --help | grep -oE '^  --[a-z-]+'); do
    escaped=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
    grep -q "^\.[BI]*R* *$escaped\( \|$\)" "$page" || fail "the man page does not describe $option"
done
for port in 2222 2280 2281; do
    grep -q "^\.B $port\$" "$page" || fail "the man page does not describe port $port"
done
echo "check_install: the program, its desktop entry and its man page are installed"
