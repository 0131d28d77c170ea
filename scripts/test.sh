#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to a full test run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
# The widget suites are built and run in the sanitizer build below, not here as well; the benchmark
# programs, which no suite runs, are built beside the main suites.
"$here/scripts/build.sh" -DKV_WIDGET_SUITES=OFF -DKV_BENCH_IN_ALL=OFF
build="${KV_BUILD_DIR:-$here/build}"
cd "$build"
export QT_QPA_PLATFORM=offscreen
status=0

# While the main suites run, the steps that only build or check the sources run one after another
# beside them at the lowest priority: the end-to-end cases spend much of their time waiting for the
# program to answer, and these steps take only the processor time they leave. In order: the
# sanitizer build of the widget suites (scripts/asan.sh), whose suites run first once the main
# suites are done; clang-tidy over the C++ files this change touches and a rotating slice of the
# rest of the tree (scripts/tidy.sh says which; it reads the sanitizer build's commands for the
# widget suites, so it comes after that build); the fuzz build (scripts/fuzz.sh), whose targets run
# last; and the benchmark programs, built so they keep compiling. Each step keeps its output and
# its exit status in files of its own, shown after the suites. They run in a process group of their
# own, so that a run stopped early (Ctrl+C, a failed step) stops them with it. A session of their own
# is also a scheduling group of its own where the kernel groups by session (autogroup), and there
# nice alone weighs nothing against the suites' group, which then got only half the processors: the
# group's own nice is set too.
steps="$(mktemp -d)"
setsid nice -n 19 bash -c '
    { echo 19 >/proc/self/autogroup; } 2>/dev/null || true
    here=$1 steps=$2 build=$3
    step() {
        local name=$1
        shift
        "$@" >"$steps/$name.log" 2>&1 && echo 0 >"$steps/$name.status" || echo $? >"$steps/$name.status"
    }
    step asan "$here/scripts/asan.sh" --build-only
    step tidy "$here/scripts/tidy.sh" "$build"
    step fuzz "$here/scripts/fuzz.sh" --build-only
    step benches cmake --build "$build" --parallel "$(nproc)" --target benches
' test.sh "$here" "$steps" "$build" &
beside=$!
trap 'kill -- -"$beside" 2>/dev/null || true; rm -rf "$steps"' EXIT

# Waits until the step beside the suites has finished, shows its output, and gives its status.
finished() {
    while [ ! -s "$steps/$1.status" ]; do
        if ! kill -0 "$beside" 2>/dev/null && [ ! -s "$steps/$1.status" ]; then
            echo "test.sh: the step '$1' beside the suites did not finish" >&2
            return 1
        fi
        sleep 1
    done
    cat "$steps/$1.log"
    return "$(cat "$steps/$1.status")"
}

ctest --output-on-failure --parallel "$(nproc)" --timeout 600 || status=$?

# The widget suites run even when a suite above failed.
if finished asan; then
    "$here/scripts/asan.sh" --run-only || status=1
else
    echo "test.sh: the sanitizer build failed (above); its suites did not run" >&2
    status=1
fi

finished tidy || status=1

# The fuzz runs last a fixed time each, so nothing else runs beside them: the benchmark programs
# are waited for first.
if ! finished benches; then
    echo "test.sh: the benchmark programs no longer build (above)" >&2
    status=1
fi
wait "$beside" || true
# Its process group is gone; its number may be another's by the end.
trap 'rm -rf "$steps"' EXIT

# Every parser of outside input is fuzzed briefly from its seed corpus; the fuzz build is a clang
# build of its own, so it runs even when a suite above failed.
if finished fuzz; then
    "$here/scripts/fuzz.sh" --run-only || status=1
else
    echo "test.sh: the fuzz build failed (above); its targets did not run" >&2
    status=1
fi
exit "$status"
