#!/bin/sh
# The include check itself, on small trees: each case puts one include line in
# one file and expects the check's status (1 refused, 0 accepted).
# Usage: test_check_includes.sh CHECK_SCRIPT
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failed=0

# expect STATUS FILE INCLUDE-LINE
expect() {
    rm -rf "$tree"/*
    mkdir -p "$tree/$(dirname "$2")"
    printf '%s\n' "$3" >"$tree/$2"
    "$check" "$tree" >/dev/null
    got=$?
    if [ "$got" -ne "$1" ]; then
        echo "FAIL: $2 with '$3': status $got, expected $1"
        failed=1
    fi
}

expect 1 sim/coins.cpp '#include "web/routing.h"'
expect 1 sim/coins.cpp '#include "../web/routing.h"'
expect 1 sim/coins.cpp '#  include "sim/../server/connections.h"'
expect 1 web/routing.cpp '#include "../display/frame.h"'
expect 1 core/world.cpp '#include "/src/display/frame.h"'
expect 1 record/field_recording.cpp '#include <GL/gl.h>'
expect 0 sim/coins.cpp '#include "sim/geometry.h"'
expect 0 sim/coins.cpp '#include <cmath>'
expect 0 core/main.cpp '#include "display/window.h"'
expect 0 display/frame.cpp '#include "../controls/screen_capture.h"'
exit $failed
