#!/bin/sh
# Builds the tests under the sanitizers and runs them: the unit and end-to-end
# tests under AddressSanitizer with UndefinedBehaviorSanitizer (build-asan/),
# the end-to-end tests of the threaded paths (turtle server, web server, the
# frame against both, in the window and in the headless frame loop, the
# control socket and the teacher page) under
# ThreadSanitizer (build-tsan/); the tests that time
# the window's drawing or pick menu entries by mouse are too slow for its
# instrumented frames. The minute-long load test and the browser tests (whose
# page waits time out on two cores beside an instrumented program: the viewer
# and the fields behind nginx) run only in the plain build, and so does the
# package installed into a fresh Debian. Any sanitizer report fails the stage and is printed.
set -e
cd "$(dirname "$0")/.."
reports=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-sanitizers.XXXXXX")
trap 'rm -rf "$reports"' EXIT
jobs=$(nproc)
THREADED='^e2e\.(headless\.)?test_(connections|commands|faults|log|web_http|web_field|web_crowd|coins|sensors|battle|maze|modes|headless|replay|match|class|teacher|erase)$'

show_reports() {
    found=$(find "$reports" -type f -size +0 | head -n 20)
    [ -z "$found" ] && return 0
    for f in $found; do echo "=== $f"; head -n 80 "$f"; done
    echo "sanitize: reports above" >&2
    return 1
}

cmake --preset asan >/dev/null
cmake --build build-asan -j "$jobs"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
# The unit tests with the leak checker. The program itself is not checked for
# leaks: at its exit the only blocks left belong to the unloaded GL driver.
# The package installed into a fresh Debian (label debian) is the plain
# build's test: a chroot has no /proc for the leak checker.
(cd build-asan && ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1" \
    ctest --output-on-failure -j "$jobs" -LE 'e2e|debian') || { show_reports; exit 1; }
(cd build-asan && ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=0" \
    ctest --output-on-failure -j "$jobs" -L e2e -E 'load|web_browser|web_nginx_fields') || { show_reports; exit 1; }
show_reports

cmake --preset tsan >/dev/null
cmake --build build-tsan -j "$jobs"
(cd build-tsan && TSAN_OPTIONS="suppressions=$PWD/../tests/sanitizers/tsan.supp:halt_on_error=1:log_path=$reports/tsan" \
    ctest --output-on-failure -j "$jobs" -R "$THREADED") || { show_reports; exit 1; }
show_reports
echo "sanitize: no reports"
