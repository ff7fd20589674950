#!/bin/sh
# Builds the libFuzzer targets of fuzz/ with clang (ASan and UBSan on) into
# build-fuzz/ and runs each for a bounded time, FUZZ_SECONDS (30 unless set,
# which keeps the whole of scripts/test.sh short on a 2-core machine).
# QUORVANE_WERROR=ON (as scripts/test.sh sets it under CI) makes a compiler
# warning fail the build.
# A crash or a failed check stops the run with the fuzzer's report and leaves
# the input that caused it in build-fuzz/artifacts/.
set -e
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
cmake --preset fuzz -DQUORVANE_WERROR="${QUORVANE_WERROR:-OFF}" >/dev/null
cmake --build build-fuzz -j "$(nproc)"
mkdir -p build-fuzz/artifacts
passed=0
for target in build-fuzz/fuzz/*_fuzz; do
    name=$(basename "$target")
    corpus=build-fuzz/corpus/$name
    mkdir -p "$corpus"
    dict=""
    seeds=""
    # Committed inputs, among them those of faults found before, run first.
    [ -d "fuzz/corpus/$name" ] && seeds="fuzz/corpus/$name"
    [ -f "fuzz/${name}.dict" ] && dict="-dict=fuzz/${name}.dict"
    echo "fuzz: $name for $seconds s"
    "$target" $dict -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix=build-fuzz/artifacts/"$name"- "$corpus" $seeds 2>build-fuzz/"$name".log \
        || { tail -n 60 build-fuzz/"$name".log; echo "fuzz: $passed passed, 1 failed ($name)"; exit 1; }
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' build-fuzz/"$name".log | tr '\n' ' '
    echo
    passed=$((passed + 1))
done
echo "fuzz: $passed passed, 0 failed"
