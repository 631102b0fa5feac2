#!/usr/bin/env bash
# Builds the test suite with sanitizers and runs it. Any report fails the run: a sanitizer stops
# the program that made it, and the test log is searched for reports a stopped child process left
# behind.
#
#   scripts/sanitize.sh [address|thread] [ctest arguments...]
#
# address (the default): AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer over the
# whole suite, in ./build-sanitize. thread: ThreadSanitizer, in ./build-tsan, over the tests that
# run a plug-in's processor on threads of a host beside its message thread: the hosted bundle
# tests (suites <Product>Bundle or <Product>Host, and every product's hosted state-load test by
# the name they share, whatever its suite, each once for every built plug-in format), the
# real-time checks and the call counter's own tests (NIMBRAL_TSAN_FILTER, a GoogleTest filter,
# chooses others; "*" runs the whole suite). With that default selection the run fails when a
# product's test executable has no state-load test of that name in it for a built format.
# NIMBRAL_SANITIZER_CANARIES=1 runs only the canaries instead, programs with a real fault of each
# kind the sanitizers report: the run must then fail with their reports.
#
# Clang 19 builds it (NIMBRAL_SANITIZER_CLANG names another release). GCC takes several times as
# long over JUCE's large files with these sanitizers; the runtimes of clang 16 and earlier take a
# dynamic TLS block that happens to start 16 bytes into a page for one with the header glibc
# dropped in 2.25, and their leak scan then reads a garbage range and crashes at exit, in a
# process that has loaded and unloaded plug-in bundles (tests/sanitizers checks it). The
# benchmark, the standalone programs and the resource generators are left out: the resources are
# the ones the plain build in ./build generated, which is brought up to date first.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=address
case "${1:-}" in
    address|thread) mode=$1; shift ;;
esac

export CCACHE_BASEDIR="$PWD"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"

clang_release="${NIMBRAL_SANITIZER_CLANG:-19}"

scripts/build.sh

if [ "$mode" = address ]; then
    tree=build-sanitize
    sanitizers=address,undefined
else
    tree=build-tsan
    sanitizers=thread
fi

if [ ! -f "$tree/build.ninja" ]; then
    # -O1 for the programs that link no JUCE (the canaries' faults stay as written); JUCE's
    # consumers take their level from nimbral_juce. Line tables give reports their lines.
    CC="clang-$clang_release" CXX="clang++-$clang_release" cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="-O1 -gline-tables-only -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only -DNDEBUG" \
        -DNIMBRAL_SANITIZE="$sanitizers" \
        -DNIMBRAL_BUILD_BENCH=OFF -DNIMBRAL_BUILD_STANDALONE=OFF -DNIMBRAL_RESOURCES_FROM="$PWD/build"
fi
canaries="${NIMBRAL_SANITIZER_CANARIES:-0}"
selection=(-LE canary)
[ "$canaries" = 1 ] && selection=(-L canary)
targets=()
# The test each product has that loads states through its bundle from a thread of its own while
# the message thread runs timers and an audio thread plays, once for each built plug-in format
# (a value-parameterised test's full name is [Prefix/]Suite.Test/Format).
stateLoadTest=StatesLoadedBesideItsMessageThreadWhileParametersMoveRestoreAndPlayFinite
# Left out: Tessaro's test of every parameter jumping before every block, one thread's work,
# which takes some 16 minutes under the sanitizer through its VST3 bundle alone (the rest of the
# selection, through both formats, adds up to some 12 minutes of tests).
defaultThreadFilter="*.$stateLoadTest:*.$stateLoadTest/*:*Bundle.*:*Host.*:*RealTime.*:TestSupport.*"
defaultThreadFilter+="-*TessaroHost.EveryParameterJumpingBeforeEveryBlockStaysFiniteAndBounded*"
if [ "$mode" = thread ]; then
    filter="${NIMBRAL_TSAN_FILTER:-$defaultThreadFilter}"
    if [ "$canaries" = 1 ]; then
        targets=(nimbral_sanitizer_canary)
    elif [ "$filter" != "*" ]; then
        # Each test executable runs its shard in one process, so the filter goes to them all:
        # only the products' and the test support's executables have such tests.
        export GTEST_FILTER="$filter"
        targets=(nimbral_product_tests nimbral_support_tests)
        selection+=(-L '^(product_tests|nimbral_support_tests)$')
    fi
fi

cmake --build "$tree" -j "${NIMBRAL_JOBS:-$(nproc)}" ${targets[@]:+--target "${targets[@]}"}

# Reports name functions and lines through the symbolizer of the same release.
symbolizer="external_symbolizer_path=$(command -v "llvm-symbolizer-$clang_release" || command -v llvm-symbolizer || true)"
if [ "$mode" = address ]; then
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0:$symbolizer"
    export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/leak.supp"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:$symbolizer"
    pattern="ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:"
else
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/thread.supp:$symbolizer"
    pattern="(WARNING|ERROR): ThreadSanitizer"
fi

status=0

if [ "$mode" = thread ] && [ "$canaries" != 1 ] && [ "$filter" = "$defaultThreadFilter" ]; then
    # Every product's state-load test must be in the selection for every format the tree
    # builds, whatever its suite is called. The listing names a test of a format
    # "  <test>/<format>  # GetParam() = <format>" under its suite.
    formats=(VST3)
    grep -qE '^NIMBRAL_BUILD_LV2:BOOL=(ON|TRUE|YES|1)$' "$tree/CMakeCache.txt" && formats+=(LV2)
    products=("$tree"/products/*/*_tests)
    [ -x "${products[0]}" ] || { echo "sanitize.sh: no product test executables in $tree/products" >&2; exit 1; }
    for executable in "${products[@]}"; do
        listed=$("$executable" --gtest_list_tests --gtest_filter="$filter" 2>/dev/null) || listed=""
        for format in "${formats[@]}"; do
            if ! grep -qE "^  $stateLoadTest/$format( .*)?$" <<< "$listed"; then
                echo "sanitize.sh: ${executable#"$tree"/} selects no $stateLoadTest test for $format" >&2
                status=1
            fi
        done
    done
fi

ctest --test-dir "$tree" --output-on-failure -j "$(nproc)" "${selection[@]}" "$@" || status=$?

log="$tree/Testing/Temporary/LastTest.log"
if [ -f "$log" ] && grep -qE "$pattern" "$log"; then
    echo "sanitize.sh: the test log holds sanitizer reports:" >&2
    grep -nE "$pattern" "$log" | head -20 >&2
    status=1
fi
exit $status
