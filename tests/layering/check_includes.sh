#!/bin/sh
# Fails when a source file includes a layer it must not know: the simulation
# knows nothing of the server, the web viewer, the display or the controls,
# and the GL-free library (core, sim, server, web, assets, record, match; not the
# program's entry) nothing of the display, the controls or GL. Each offending line is
# printed with its file and line number. An include in those layers that climbs
# with ".." or starts at "/" could reach any layer, so it is refused too: they
# name what they include from the source root.
# Usage: check_includes.sh SOURCE_DIR
set -u
cd "$1" || exit 2
status=0

# forbid "FILES" "INCLUDED-PATH-PATTERN" "what the layer must not know"
forbid() {
    found=$(grep -snE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($2)" $1 /dev/null)
    if [ -n "$found" ]; then
        echo "$3:"
        echo "$found"
        status=1
    fi
}

forbid "sim/*.h sim/*.cpp" "server/|web/|display/|controls/" \
    "the simulation includes the server, the web viewer, the display or the controls"
world=$(ls core/*.h core/*.cpp sim/* server/* web/*.h web/*.cpp assets/*.h assets/*.cpp record/*.h record/*.cpp match/*.h match/*.cpp 2>/dev/null |
    grep -v '^core/main.cpp$')
forbid "$world" "display/|controls/|GL/|EGL/" \
    "the GL-free library includes the display, the controls or GL"
forbid "$world" "/|\.\./|[^\">]*/\.\./" \
    "the GL-free library includes a path with .. or from /"
exit $status
