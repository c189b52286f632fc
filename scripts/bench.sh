#!/usr/bin/env bash
# Installs what is missing, builds Stowlet for speed and runs every benchmark. Each prints its
# program's time beside a baseline that does only the unavoidable work, and their ratio.
# Pass benchmark names (search searchpaint cold viewer popup popup_window transfer copy move
# posttext startup memory) to run only those.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DSTOWLET_BUILD_TESTS=OFF \
    -DSTOWLET_BUILD_BENCH=ON
cmake --build build/bench -j"$(nproc)"

names=${*:-search searchpaint cold viewer popup popup_window transfer copy move posttext startup memory}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
for name in $names; do
    echo "== $name"
    ./build/bench/bench/bench_"$name" --benchmark_color=false | tee "$logs/$name"
done

# Every ratio with its goal once more, all together, so that a run is judged at a glance.
echo
echo "== Every ratio beside its goal"
for name in $names; do
    grep -hE ' (met|MISSED)$|skipped' "$logs/$name" | sed "s/^/$name: /"
done
met=$(cat "$logs"/* | grep -cE ' met$' || true)
missed=$(cat "$logs"/* | grep -cE ' MISSED$' || true)
echo "goals met: $met, missed: $missed"
