#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-sanitize and runs it. Any report fails the run: a sanitizer stops the program that
# made it, and the test log is searched for reports a stopped child process left behind.
# Clang builds it (GCC takes several times as long over JUCE's large files with these
# sanitizers). The benchmark, the standalone programs and the resource generators are left
# out: the resources are the ones the plain build in ./build generated, which is brought up to
# date first. Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="$PWD"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"

scripts/build.sh

tree=build-sanitize
if [ ! -f "$tree/build.ninja" ]; then
    # -O1 keeps the instrumented tests quick; line tables give reports their lines.
    CC=clang CXX=clang++ cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="-O1 -gline-tables-only -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only -DNDEBUG" \
        -DNIMBRAL_SANITIZE=address,undefined \
        -DNIMBRAL_BUILD_BENCH=OFF -DNIMBRAL_BUILD_STANDALONE=OFF -DNIMBRAL_RESOURCES_FROM="$PWD/build"
fi
cmake --build "$tree" -j "${NIMBRAL_JOBS:-$(nproc)}"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
ctest --test-dir "$tree" --output-on-failure -j "$(nproc)" "$@" || status=$?

log="$tree/Testing/Temporary/LastTest.log"
pattern="ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:"
if [ -f "$log" ] && grep -qE "$pattern" "$log"; then
    echo "sanitize.sh: the test log holds sanitizer reports:" >&2
    grep -nE "$pattern" "$log" | head -20 >&2
    status=1
fi
exit $status
