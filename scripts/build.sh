#!/usr/bin/env bash
# Configures (once) and builds everything into ./build. A compiler cache keeps rebuilds and
# fresh clones on the same machine fast.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="$PWD"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"

if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build -j "${NIMBRAL_JOBS:-$(nproc)}" ${NIMBRAL_TARGETS:+--target $NIMBRAL_TARGETS}
