#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to a full test run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
# The widget suites are built and run in the sanitizer build below, not here as well.
"$here/scripts/build.sh" -DKV_WIDGET_SUITES=OFF
build="${KV_BUILD_DIR:-$here/build}"
cd "$build"
export QT_QPA_PLATFORM=offscreen
status=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 || status=$?

# The widget suites, built with AddressSanitizer and UndefinedBehaviorSanitizer in a build of their
# own (scripts/asan.sh), so they run even when a suite above failed.
"$here/scripts/asan.sh" || status=1

# clang-tidy over the C++ files this change touches and a rotating slice of the rest of the tree
# (scripts/tidy.sh says which).
"$here/scripts/tidy.sh" "$build" || status=1

# Every parser of outside input is fuzzed briefly from its seed corpus (scripts/fuzz.sh); the
# fuzz build is a clang build of its own, so it runs even when a suite above failed.
"$here/scripts/fuzz.sh" || status=1
exit "$status"
