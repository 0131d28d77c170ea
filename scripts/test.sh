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

# The widget suites are built with AddressSanitizer and UndefinedBehaviorSanitizer in a build of
# their own (scripts/asan.sh) while the main suites run, at the lowest priority: the end-to-end cases
# spend much of their time waiting for the program to answer, and the build takes only the processor
# time they leave. Its output follows theirs. It runs in a process group of its own, so that a run
# stopped early (Ctrl+C, a failed step) stops the build with it.
asan_log="$(mktemp)"
setsid nice -n 19 "$here/scripts/asan.sh" --build-only >"$asan_log" 2>&1 &
asan_build=$!
trap 'kill -- -"$asan_build" 2>/dev/null || true; rm -f "$asan_log"' EXIT

ctest --output-on-failure --parallel "$(nproc)" --timeout 600 || status=$?

# The widget suites run even when a suite above failed.
asan_built=0
wait "$asan_build" || asan_built=$?
# Its process group is gone; its number may be another's by the end.
trap 'rm -f "$asan_log"' EXIT
cat "$asan_log"
if [ "$asan_built" -eq 0 ]; then
    "$here/scripts/asan.sh" --run-only || status=1
else
    echo "test.sh: the sanitizer build failed (above); its suites did not run" >&2
    status=1
fi

# clang-tidy over the C++ files this change touches and a rotating slice of the rest of the tree
# (scripts/tidy.sh says which).
"$here/scripts/tidy.sh" "$build" || status=1

# Every parser of outside input is fuzzed briefly from its seed corpus (scripts/fuzz.sh); the
# fuzz build is a clang build of its own, so it runs even when a suite above failed.
"$here/scripts/fuzz.sh" || status=1
exit "$status"
