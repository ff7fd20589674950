#!/bin/sh
# Runs one end-to-end test module (a Python unittest file) in a private network
# namespace of its own: the program's fixed ports are then free in every test,
# and CTest may run the modules in parallel. Unprivileged users get the
# namespace through a user namespace (unshare -r), root without one. Where
# that is not allowed, the module runs in the shared network instead, one
# module at a time under a lock, and needs ports 2222 and 2280 to be free.
set -eu
if [ $# -ne 1 ]; then
    echo "usage: $0 tests/e2e/test_something.py" >&2
    exit 2
fi
test_file=$1
# Root needs no user namespace, and keeps the other users of this computer,
# which the tests of what another user may do run as.
if [ "$(id -u)" = 0 ] && unshare -n sh -c 'ip link set lo up' 2>/dev/null; then
    exec unshare -n sh -c 'ip link set lo up && exec python3 "$1"' sh "$test_file"
fi
if unshare -rn sh -c 'ip link set lo up' 2>/dev/null; then
    exec unshare -rn sh -c 'ip link set lo up && exec python3 "$1"' sh "$test_file"
fi
echo "run_isolated.sh: no private network namespace here (unshare -rn failed);" \
     "running $test_file in the shared network, one module at a time" >&2
exec flock "${TMPDIR:-/tmp}/quorvane-e2e.lock" python3 "$test_file"
