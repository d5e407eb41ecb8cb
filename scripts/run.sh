#!/usr/bin/env bash
# Sets everything up, builds the plug-in and launches its Standalone app.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"

# The app is an X11 program (on Wayland it runs through XWayland, which sets
# DISPLAY): without a display it cannot open its window.
if [ -z "${DISPLAY:-}" ]; then
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        echo "run.sh: the Standalone app needs an X11 display (XWayland on a Wayland desktop), and DISPLAY is not set." >&2
    else
        echo "run.sh: the Standalone app needs a graphical display, and there is none (DISPLAY is not set)." >&2
        echo "Run it from a desktop session, or under a virtual display: xvfb-run -a ./scripts/run.sh" >&2
    fi
    exit 1
fi

build_dir="${TALVENOR_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
cmake --build "$build_dir" --target Talvenor_Standalone Talvenor_VST3 Talvenor_LV2

exec "$build_dir/Talvenor_artefacts/${TALVENOR_BUILD_TYPE:-Debug}/Standalone/Talvenor-P" "$@"
