#!/usr/bin/env bash
# Draws the main window after a search on a copy of the bundled sample store, on a virtual
# X display of its own, and saves the picture as docs/screenshot.png; then opens the popup on
# a result, pages it once and saves docs/popup.png.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
# Xvfb comes with the test tools.
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${RUN_PACKAGES[@]}"

cmake -S . -B build/screenshot -DCMAKE_BUILD_TYPE=Release -DSTOWLET_BUILD_BENCH=OFF
cmake --build build/screenshot -j"$(nproc)" --target stowlet_screenshot

store=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$store"
}
trap cleanup EXIT
cp -R examples/store/. "$store/"

# The first display number that nobody uses.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done

mkdir -p docs
DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
    build/screenshot/tests/ui/stowlet_screenshot "$store" docs/screenshot.png docs/popup.png
