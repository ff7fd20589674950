#!/bin/sh
# scripts/apt-install.sh in a fresh Debian (see debian_root.sh) installs the
# servers that the tests use, nginx and redis-server, and leaves them as the
# machine was: not running, port 80 free, and not started at boot (neither by
# systemd's links nor by the init scripts' ones). Needs root; exits 77
# (skipped) without it.
# Usage: servers_left_off.sh SOURCE_DIR
set -eu
source=$(cd "$1" && pwd)
. "$(dirname "$0")/debian_root.sh"
need_root servers_left_off
fail() { echo "servers_left_off: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-debian.XXXXXX")
root=$work/root
servers_in_root() {
    for pid in $(pgrep -x nginx || true) $(pgrep -x redis-server || true); do
        [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && echo "$pid"
    done
    return 0
}
stop_servers() {
    # Whatever a failed run started in the root.
    for pid in $(servers_in_root); do
        kill "$pid" 2>/dev/null || true
    done
}
trap 'stop_servers; rm -rf "$work"' EXIT
make_debian_root "$root" || fail "no fresh Debian"

# What a booted machine has and a bare chroot lacks, without which Debian's
# maintainer scripts start no service: an init and a runlevel.
printf '#!/bin/sh\necho N 2\n' >"$root/sbin/runlevel"
printf '#!/bin/sh\nexit 1\n' >"$root/sbin/init"
chmod 755 "$root/sbin/runlevel" "$root/sbin/init"
cp "$source/scripts/apt-install.sh" "$root/tmp/"
in_root "$root" /tmp/apt-install.sh nginx-light redis-server >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log" >&2; fail "apt-install.sh failed"; }
[ ! -e "$root/usr/sbin/policy-rc.d" ] || fail "apt-install.sh left its policy-rc.d behind"
running=$(servers_in_root)
[ -z "$running" ] || fail "running: $(ps -o args= -p "$(echo $running | tr ' ' ,)")"
for service in nginx redis-server; do
    for link in "$root"/etc/systemd/system/*.wants/"$service.service" "$root"/etc/rc[2345].d/S*"$service"; do
        [ ! -e "$link" ] || fail "$service starts at boot: ${link#$root}"
    done
    grep -q "$service is installed, neither running nor started at boot" "$work/apt.log" \
        || fail "apt-install.sh did not say what it did with $service"
done
echo "servers_left_off: nginx and redis-server installed, neither running nor started at boot"
