# Sourced by the tests that need a fresh Debian: make_debian_root DIR unpacks
# a minimal debootstrap of the release this machine runs into DIR, ready for
# apt-get (in_root DIR COMMAND... runs there). The packages debootstrap
# fetches are kept in a tarball in $QUORVANE_CACHE (/var/cache/quorvane-tests
# unless set), so only the first run downloads them. Needs root: a caller
# without it exits 77 (skipped) through need_root.
need_root() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "$1: needs root (debootstrap and chroot); skipped" >&2
        exit 77
    fi
}

make_debian_root() {
    root=$1
    release=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mirror=${QUORVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
    cache=${QUORVANE_CACHE:-/var/cache/quorvane-tests}
    tarball=$cache/debootstrap-$release-minbase.tgz
    log=$root.log
    if [ ! -s "$tarball" ]; then
        mkdir -p "$cache"
        debootstrap --variant=minbase --make-tarball="$tarball.$$" "$release" "$root.download" "$mirror" \
            >"$log" 2>&1 || { cat "$log" >&2; echo "debootstrap could not fetch $release" >&2; return 1; }
        mv "$tarball.$$" "$tarball"
        rm -rf "$root.download"
    fi
    debootstrap --variant=minbase --unpack-tarball="$tarball" "$release" "$root" "$mirror" \
        >"$log" 2>&1 || { cat "$log" >&2; echo "debootstrap could not unpack $tarball" >&2; return 1; }
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    in_root "$root" apt-get update -q >"$log" 2>&1 || { cat "$log" >&2; echo "apt-get update failed" >&2; return 1; }
}

in_root() {
    root=$1
    shift
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"
}
