#!/usr/bin/env bash
# Installs what the build needs from Debian 12's packages and builds every deliverable
# (VST3 bundles, standalone programs, tests, benchmark) into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build ccache pkg-config
    juce-modules-source libjack-jackd2-dev libfftw3-dev
    libgtest-dev libgmock-dev
    fonts-roboto-unhinted fonts-dejavu-core fonts-manrope fonts-cabin
    fonts-lato fonts-league-spartan fonts-yanone-kaffeesatz fonts-open-sans
    fonts-bebas-neue fonts-allerta
    clang-19 libclang-rt-19-dev llvm-19
    xvfb xauth libgl1-mesa-dri jackd2
    lv2-dev sordi lilv-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update
    # Through env, because sudo drops the caller's environment: jackd2's question about
    # real-time priority must take its default instead of waiting for an answer.
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

exec scripts/build.sh
