#!/bin/sh
# Installs the Debian packages named (as root) and leaves the machine as it
# found it apart from them: a server among them is neither started nor
# enabled at boot, as Debian's packages of servers otherwise are. The tests
# and benchmarks start their own copies, on ports of their own, when they
# need them; today's nginx would take port 80 and start at every boot.
# Usage: apt-install.sh PACKAGE...
set -e
if [ "$(id -u)" -ne 0 ]; then
    echo "$0: must run as root" >&2
    exit 1
fi
# package:service for each server that a Quorvane script may install.
SERVERS="nginx-light:nginx redis-server:redis-server munge:munge slurm-wlm:slurmctld slurm-wlm:slurmd"
servers=""
for entry in $SERVERS; do
    for p in "$@"; do
        [ "$p" = "${entry%%:*}" ] && servers="$servers ${entry#*:}"
    done
done
# Debian's maintainer scripts ask /usr/sbin/policy-rc.d whether a service may
# start; 101 says no. One the machine has already is left as it is.
policy=/usr/sbin/policy-rc.d
if [ -n "$servers" ] && [ ! -e "$policy" ]; then
    trap 'rm -f "$policy"' EXIT
    printf '#!/bin/sh\n# Written by Quorvane'"'"'s apt-install.sh while it installs: no service starts.\nexit 101\n' >"$policy"
    chmod 755 "$policy"
fi
apt-get update -q
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@"
for service in $servers; do
    if command -v deb-systemd-helper >/dev/null 2>&1; then
        deb-systemd-helper disable "$service.service" >/dev/null 2>&1 || true
    fi
    if command -v update-rc.d >/dev/null 2>&1 && [ -e "/etc/init.d/$service" ]; then
        update-rc.d "$service" disable >/dev/null 2>&1 || true
    fi
    echo "$0: $service is installed, neither running nor started at boot" \
         "(systemctl enable --now $service to have it)" >&2
done
