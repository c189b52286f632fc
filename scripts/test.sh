#!/usr/bin/env bash
# Installs what is missing, checks the sources' format, then builds Stowlet and runs the whole
# test suite twice: in a normal build, which runs clang-tidy on every source as it compiles it
# (the tidy preset), and in a build with AddressSanitizer and UndefinedBehaviorSanitizer. A
# format or clang-tidy finding fails the run as a failing test does.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
# The window tests look at the real font and Qt's Japanese texts.
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${RUN_PACKAGES[@]}"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== Format (.clang-format)"
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run -Werror

echo "== Normal build, with clang-tidy (.clang-tidy) on every source"
cmake --preset tidy
cmake --build build/tidy -j"$jobs"
ctest --test-dir build/tidy --output-on-failure -j"$jobs"

echo "== Build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DSTOWLET_SANITIZE=ON \
    -DSTOWLET_WERROR=ON -DSTOWLET_BUILD_BENCH=OFF
cmake --build build/sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize --output-on-failure -j"$jobs"

echo "All tests passed in both builds."
