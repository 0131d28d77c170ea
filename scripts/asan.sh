#!/usr/bin/env bash
# Builds the widget suites with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ (clang) and
# runs them (the CI step after the main suites). Only the suites under tests/gui and the libraries
# they link are compiled (cmake/SanitizeBuild.cmake says why); the first report of memory misuse or
# undefined behaviour stops that suite and fails the run. Extra arguments go to ctest, e.g.
#
#   scripts/asan.sh -R '^gui\.wallets$'
#   scripts/asan.sh --build-only          only configure and build (test.sh builds while other suites run)
#   scripts/asan.sh --run-only [args]     only run what is built
#
# KV_ASAN_BUILD_DIR moves the build, KV_ASAN_JOBS caps parallel compiles and runs (default: all cores).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$here/scripts/build-env.sh"
build="${KV_ASAN_BUILD_DIR:-$here/build-asan}"
jobs="${KV_ASAN_JOBS:-$(nproc)}"
steps=both
case "${1:-}" in
--build-only) steps=build; shift ;;
--run-only) steps=run; shift ;;
esac

if [ "$steps" != run ]; then
    # clang instruments and compiles this build in well under GCC's time (cmake/SanitizeBuild.cmake).
    cmake -S "$here" -B "$build" -G Ninja -DKV_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    cmake --build "$build" --parallel "$jobs"
fi
if [ "$steps" != build ]; then
    cd "$build"
    export QT_QPA_PLATFORM=offscreen
    ctest --output-on-failure --parallel "$jobs" --timeout 600 "$@"
fi
