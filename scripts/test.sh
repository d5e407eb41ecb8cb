#!/usr/bin/env bash
# Sets everything up, builds the plug-in and the tests, and runs every test
# under a virtual X server. Extra arguments go to ctest (e.g. -R Report).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${TALVENOR_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
cmake --build "$build_dir"

# The plug-in keeps a logo file under the user's configuration folder: the
# tests get a home of their own.
test_home="$(mktemp -d)"
trap 'rm -rf "$test_home"' EXIT

HOME="$test_home" xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@"
