#!/bin/sh
# Runs one fuzz target for a fixed time. CTest's fuzz.<target> tests run it on a fresh copy of the
# seed corpus; with --keep (scripts/fuzz.sh <target> <seconds>) the work corpus is kept and grows
# from run to run, the seeds being only read. A crash, hang, out-of-memory or sanitizer report fails
# the run and leaves the input in <work>/artifacts.
# usage: run_target.sh [--keep] <program> <seed corpus> <dictionary or -> <work folder> <seconds> [libFuzzer options]
# The options given come after the defaults below, so they win (a target fuzzed for size shortens
# -timeout). The program runs in the work folder, where libFuzzer writes what it leaves in its
# working directory (the fuzz-<n>.log of each job of -jobs or -workers): relative paths in the
# options given count from there.
set -eu
keep=no
if [ "${1:-}" = --keep ]; then
    keep=yes
    shift
fi
program=$1 seeds=$2 dict=$3 work=$4 seconds=$5
shift 5

if [ "$keep" = no ]; then
    rm -rf "$work"
fi
mkdir -p "$work/corpus" "$work/artifacts"
absolute() {
    case "$1" in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s/%s\n' "$(pwd)" "$1" ;;
    esac
}
program=$(absolute "$program")
seeds=$(absolute "$seeds")
work=$(absolute "$work")
if [ "$dict" != - ]; then
    dict=$(absolute "$dict")
fi
if [ "$keep" = no ]; then
    cp -R "$seeds/." "$work/corpus/"
    set -- "$@" "$work/corpus"
else
    set -- "$@" "$work/corpus" "$seeds"
fi

set -- -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$@"
if [ "$dict" != - ]; then
    set -- -dict="$dict" "$@"
fi

export TZ=UTC LANG=C.UTF-8 LC_ALL=C.UTF-8
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for symbolizer in /usr/lib/llvm-14/bin/llvm-symbolizer /usr/bin/llvm-symbolizer-14; do
    if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x "$symbolizer" ]; then
        export ASAN_SYMBOLIZER_PATH="$symbolizer"
    fi
done

status=0
(cd "$work" && exec "$program" "$@") || status=$?
if [ "$status" -ne 0 ]; then
    echo "fuzz: $(basename "$program") failed (exit $status); the input that did it:" >&2
    ls -l "$work/artifacts" >&2
    echo "fuzz: replay it with: $program <that file>" >&2
fi
exit "$status"
