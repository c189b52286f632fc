#!/usr/bin/env bash
# Installs what is missing, builds Stowlet and starts it on a writable copy of the bundled
# sample store (run-store/ in the repository; delete it to start over).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DSTOWLET_BUILD_TESTS=OFF \
    -DSTOWLET_BUILD_BENCH=OFF
cmake --build build/release -j"$(nproc)"

if [ ! -d run-store ]; then
    cp -R examples/store run-store
    echo "Copied the sample store to $PWD/run-store"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Stowlet needs a graphical display, and none is set (DISPLAY is empty)." >&2
    echo "Run this from a desktop session, or start a virtual one first, for example:" >&2
    echo "  apt-get install -y xvfb" >&2
    echo "  Xvfb :99 & sleep 1; DISPLAY=:99 bash scripts/run.sh" >&2
    exit 1
fi

cd run-store
exec ../build/release/src/ui/stowlet
