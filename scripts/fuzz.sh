#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded time
# (FUZZ_SECONDS, default 60). New inputs go to build/fuzz/work/<target>; an input that makes a
# target fail is written to build/fuzz/crash-<target>-* and should be fixed, then kept in
# fuzz/corpus/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

seconds=${FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSTOWLET_FUZZ=ON -DSTOWLET_BUILD_TESTS=OFF -DSTOWLET_BUILD_BENCH=OFF
cmake --build build/fuzz -j"$(nproc)"

targets=${*:-$(ls fuzz/targets | sed 's/\.cpp$//')}
status=0
for t in $targets; do
    work=build/fuzz/work/$t
    mkdir -p "$work"
    echo "== $t for ${seconds}s"
    if ! QT_QPA_PLATFORM=offscreen ./build/fuzz/fuzz/"$t" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=4096 -artifact_prefix="build/fuzz/crash-$t-" \
        -print_final_stats=1 "$work" "fuzz/corpus/$t" 2>&1 | tail -n 12; then
        status=1
    fi
done
exit $status
