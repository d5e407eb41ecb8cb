#!/usr/bin/env bash
# Draws the editor, as the plug-in and the Standalone app show it, once with a
# new document and once with a filled one, into docs/editor-default.png and
# docs/editor-filled.png. Needs xvfb-run; the pictures do not depend on the
# desktop's fonts or theme (the UI font is embedded).
#
# usage: scripts/screenshot.sh [build directory, default: build]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi

cmake --build "$build" --target talvenor_tests

mkdir -p "$root/docs"
TALVENOR_SCREENSHOT_DIR="$root/docs" \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/tests/talvenor_tests" --gtest_filter='ThemeScreenshots.*' --gtest_brief=1

echo "Wrote $root/docs/editor-default.png and $root/docs/editor-filled.png"
