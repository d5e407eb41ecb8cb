#!/usr/bin/env bash
# Sets everything up, builds the plug-in and launches its Standalone app.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${TALVENOR_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
cmake --build "$build_dir" --target Talvenor_Standalone Talvenor_VST3 Talvenor_LV2

exec "$build_dir/Talvenor_artefacts/${TALVENOR_BUILD_TYPE:-Debug}/Standalone/Talvenor-P" "$@"
