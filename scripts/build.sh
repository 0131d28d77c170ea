#!/usr/bin/env bash
# Configures and builds everything into build/ (Release with debug info). Arguments go to CMake's
# configure step, e.g. -DKV_WIDGET_SUITES=OFF.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$here/scripts/build-env.sh"
build="${KV_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
