#!/bin/sh
# Fails when a source file includes what its layer must not know, printing
# each offending line with its file, line number and the rule it breaks:
#
# - a layer above its own. The layers, lowest first:
#       core assets sim server web record match display controls app
#   assets (the embedded pictures and page texts, and their decoders) sits on
#   the ground floor beside core: it may log through core, and everything
#   above may use both, but the world tables know nothing of pictures, so core
#   does not include assets.
# - GL, GLU, GLUT or EGL below the display: core to match (the GL-free
#   library) decide everything a client or browser sees without a display.
# - a path that climbs with ".." or starts at "/": it could reach any layer,
#   so every include names what it includes from the source root.
# - a header of its own folder whose file includes its header back: two
#   files of one folder that include each other are one concern, or one of
#   them should call the other only.
#
# Usage: check_includes.sh SOURCE_DIR
set -u
cd "$1" || exit 2

LAYERS="core assets sim server web record match display controls app"

sources=$(for layer in $LAYERS; do
    [ -d "$layer" ] && find "$layer" -name '*.h' -o -name '*.cpp'
done | sort)
[ -n "$sources" ] || exit 0

# Each include line as "file:line:text"; /dev/null keeps the file name when
# there is only one source.
grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' $sources /dev/null |
awk -v layers="$LAYERS" '
BEGIN {
    n = split(layers, order, " ")
    for (i = 1; i <= n; i++)
        rank[order[i]] = i
    failed = 0
}
function refuse(rule) {
    printf "%s:%s: %s\n    %s\n", file, line, text, rule
    failed = 1
}
{
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    path = text; sub(/^[^<"]*[<"]/, "", path); sub(/[>"].*$/, "", path)
    layer = file; sub(/\/.*/, "", layer)
    top = path; sub(/\/.*/, "", top)

    if (path ~ /^\// || path ~ /(^|\/)\.\.(\/|$)/)
        refuse("includes a path with .. or from /")
    else if ((top in rank) && rank[top] > rank[layer])
        refuse(layer " includes " top ", a layer above it")
    else if ((top == "GL" || top == "EGL") && rank[layer] < rank["display"])
        refuse(layer " is GL-free and includes GL")

    # A header of the same folder: remember who needs whom, by file name
    # without its extension (a header and its source are one module).
    folder = file; sub(/\/[^\/]*$/, "", folder)
    if (index(path, folder "/") == 1 && path ~ /\.h$/) {
        from = file; sub(/\.(h|cpp)$/, "", from)
        to = path; sub(/\.h$/, "", to)
        if (from != to) {
            needs[from " " to] = 1
            where[from " " to] = file ":" line ": " text
        }
    }
}
END {
    for (pair in needs) {
        split(pair, ends, " ")
        back = ends[2] " " ends[1]
        if ((back in needs) && ends[1] < ends[2]) {
            printf "%s\n%s\n    the two include each other\n", where[pair], where[back]
            failed = 1
        }
    }
    exit failed
}'
