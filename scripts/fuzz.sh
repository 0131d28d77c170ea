#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan, UBSan) in build-fuzz/ and runs them.
#
#   scripts/fuzz.sh                        build every target and run each briefly (the CI step)
#   scripts/fuzz.sh --build-only           only configure and build every target (test.sh builds
#                                          while the main suites run)
#   scripts/fuzz.sh --run-only             only the brief runs of what is built
#   scripts/fuzz.sh <target> <seconds> [libFuzzer options...]
#                                          one longer run; its corpus grows in
#                                          build-fuzz/fuzz/long/<target>/corpus across runs.
#                                          A target fuzzed for size (fuzz/CMakeLists.txt, SIZED)
#                                          keeps its large inputs and short timeout; options
#                                          given here come after them and win
#   scripts/fuzz.sh --list                 the targets
#
# KV_FUZZ_BUILD_DIR moves the build, KV_FUZZ_JOBS caps parallel compiles and runs (default: all
# cores), KV_FUZZ_SECONDS sets the brief run's length per target (default 20).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$here/scripts/build-env.sh"
build="${KV_FUZZ_BUILD_DIR:-$here/build-fuzz}"
jobs="${KV_FUZZ_JOBS:-$(nproc)}"

targets() {
    find "$here/fuzz/targets" -name '*.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort
}

configure() {
    cmake -S "$here" -B "$build" -G Ninja -DKV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKV_FUZZ_SECONDS="${KV_FUZZ_SECONDS:-20}" >/dev/null
}

case "${1:-}" in
--list)
    targets
    ;;
"" | --build-only | --run-only)
    if [ "${1:-}" != --run-only ]; then
        configure
        cmake --build "$build" --parallel "$jobs" --target fuzz_targets
    fi
    if [ "${1:-}" != --build-only ]; then
        cd "$build"
        ctest -L fuzz --output-on-failure --parallel "$jobs"
    fi
    ;;
*)
    target=$1
    seconds=${2:?usage: scripts/fuzz.sh <target> <seconds> [libFuzzer options...]}
    shift 2
    if ! targets | grep -qx "$target"; then
        echo "fuzz.sh: no target '$target'; the targets are:" >&2
        targets >&2
        exit 2
    fi
    configure
    cmake --build "$build" --parallel "$jobs" --target "fuzz_$target"
    # shellcheck disable=SC2046 # the target's options are words of their own
    exec "$here/fuzz/run_target.sh" --keep "$build/fuzz/fuzz_$target" "$here/fuzz/corpus/$target" \
        "$(cat "$build/fuzz/dict/$target")" "$build/fuzz/long/$target" "$seconds" \
        $(cat "$build/fuzz/options/$target") "$@"
    ;;
esac
