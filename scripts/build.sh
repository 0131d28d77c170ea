#!/usr/bin/env bash
# Configures and builds everything into build/ (Release with debug info). Arguments go to CMake's
# configure step, e.g. -DKV_WIDGET_SUITES=OFF.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$here/scripts/build-env.sh"
build="${KV_BUILD_DIR:-$here/build}"
# clang, as the sanitizer and fuzz builds: with the precompiled headers its targets share
# (kv_share_precompiled_headers), it compiles this tree in about two thirds of GCC's time.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
