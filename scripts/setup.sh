#!/usr/bin/env bash
# Installs what the build needs on Debian 12 (as root), fetches PDF-Writer and
# configures the build folder. Quick when nothing has changed.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${TALVENOR_BUILD_DIR:-$root/build}"
build_type="${TALVENOR_BUILD_TYPE:-Debug}"

packages=(
    cmake ninja-build g++ pkg-config git ca-certificates openssl patch
    juce-modules-source
    libfreetype-dev zlib1g-dev libjpeg-dev libpng-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
    libfontconfig1-dev libasound2-dev
    libexpat1-dev
    libgtest-dev libbenchmark-dev
    fonts-liberation
    fonts-dejavu-core fonts-lohit-deva fonts-droid-fallback fonts-nanum
    libharfbuzz-dev libicu-dev
    xvfb xauth qpdf poppler-utils
    xdotool xclip
)

command -v npm > /dev/null || packages+=(npm)

# The fuzzing target of the XML reader needs clang and its libFuzzer runtime.
[ "${TALVENOR_SETUP_FUZZ:-0}" = 1 ] && packages+=(clang libclang-rt-14-dev)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

"$root/scripts/fetch-pdfwriter.sh"

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" > /dev/null
