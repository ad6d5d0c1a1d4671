#!/usr/bin/env bash
# Installs what is missing, builds, and starts the window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh build run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHAPCHIGI_BUILD_TESTS=OFF -DHAPCHIGI_BUILD_GUI=ON >/dev/null
cmake --build build -j"$(nproc)" --target hapchigi
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "run.sh: no display to show the window on." >&2
    echo "  Start it from a desktop session, or under a virtual one:" >&2
    echo "    apt-get install xvfb && xvfb-run -a ./run.sh" >&2
    exit 1
fi
exec build/hapchigi "$@"
