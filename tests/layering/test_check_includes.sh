#!/bin/sh
# The include check itself, on small trees: each case writes one include line
# into each of one or two files and expects the check's status (1 refused,
# 0 accepted).
# Usage: test_check_includes.sh CHECK_SCRIPT
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failed=0

# expect STATUS FILE INCLUDE-LINE [FILE INCLUDE-LINE]
expect() {
    want=$1
    shift
    rm -rf "$tree"/*
    cases=""
    while [ $# -ge 2 ]; do
        mkdir -p "$tree/$(dirname "$1")"
        printf '%s\n' "$2" >"$tree/$1"
        cases="$cases $1 with '$2';"
        shift 2
    done
    "$check" "$tree" >/dev/null
    got=$?
    if [ "$got" -ne "$want" ]; then
        echo "FAIL:$cases status $got, expected $want"
        failed=1
    fi
}

# Each layer may include its own and those below it, never one above.
expect 0 sim/coins.cpp '#include "sim/geometry.h"'
expect 0 sim/coins.cpp '#include <cmath>'
expect 0 assets/card_sheet.cpp '#include "core/log.h"'
expect 0 server/commands.cpp '#include "sim/coins.h"'
expect 0 record/replay_player.cpp '#include "web/replay_document.h"'
expect 0 match/match_results.cpp '#include "web/json_documents.h"'
expect 0 display/overlays.cpp '#include "assets/sprites.h"'
expect 0 controls/keyboard.cpp '#include "display/screen_capture.h"'
expect 0 app/main.cpp '#include "controls/keyboard.h"'
expect 1 core/world.cpp '#include "sim/trail_queue.h"'
expect 1 core/world.cpp '#include "assets/sprites.h"'
expect 1 assets/sprites.cpp '#include "sim/geometry.h"'
expect 1 sim/coins.cpp '#include "server/replies.h"'
expect 1 server/replies.cpp '#include "web/routing.h"'
expect 1 web/routing.cpp '#include "record/replay_player.h"'
expect 1 record/replay_frame.cpp '#include "match/match_round.h"'
expect 1 match/match_round.cpp '#include "display/frame.h"'
expect 1 display/frame.cpp '#include "controls/keyboard.h"'
expect 1 controls/keyboard.cpp '#include "app/main_loop.h"'
expect 1 sim/coins.h '#  include <web/routing.h>'

# The program's entry and wiring in app/ may include every layer; core none above it.
expect 0 app/main.cpp '#include "display/window.h"'
expect 0 app/field_source.cpp '#include "record/field_recording.h"'
expect 1 core/log.cpp '#include "display/window.h"'
expect 1 record/replay_player.cpp '#include "app/field_source.h"'

# GL only from the display up.
expect 1 record/field_recording.cpp '#include <GL/gl.h>'
expect 1 match/match_round.cpp '#include <EGL/egl.h>'
expect 0 display/offscreen.cpp '#include <EGL/egl.h>'
expect 0 controls/menu.cpp '#include <GL/glut.h>'

# No include climbs out of the source root's names, in any layer.
expect 1 sim/coins.cpp '#include "../web/routing.h"'
expect 1 sim/coins.cpp '#  include "sim/../server/connections.h"'
expect 1 core/world.cpp '#include "/src/display/frame.h"'
expect 1 display/frame.cpp '#include "../controls/keyboard.h"'
expect 1 app/main.cpp '#include "../core/world.h"'

# Two modules of one folder may not include each other, by header or source.
expect 1 sim/battle.cpp '#include "sim/robots.h"' sim/robots.cpp '#include "sim/battle.h"'
expect 1 server/framing.h '#include "server/commands.h"' server/commands.cpp '#include "server/framing.h"'
expect 0 sim/battle.cpp '#include "sim/robots.h"' sim/robots.cpp '#include "sim/firing.h"'
expect 0 sim/battle.cpp '#include "sim/battle.h"' sim/battle.h '#include "sim/draw_ops.h"'
exit $failed
