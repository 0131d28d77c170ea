#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over C++ files the build compiles. A whole-tree pass takes 10-15 s a
# file on two cores (about an hour), far too long for every run, so a run checks:
#   - the files a change touches: those changed since the merge base with origin/main, or since the
#     last commit when there is no such base (a fresh clone of main); a changed header brings in the
#     source file of the same name;
#   - and one slice of the rest of the tree: every file whose place in the sorted list, modulo the
#     number of slices, is the number of commits in HEAD modulo the number of slices. Each commit
#     moves to the next slice, so successive runs go over the whole tree and a finding that slips in
#     (a newer check, a header changed elsewhere) shows within a few landings, not when the next
#     person happens to touch the file.
#
#   scripts/tidy.sh [build dir] [base commit]   the changed files and the slice (the CI step)
#   scripts/tidy.sh --all [build dir]           every file the build compiles (a scheduled pass)
#
# KV_TIDY_SLICES sets the number of slices (default 40, about 15 files, 1.5 to 2 minutes on two
# cores; 0 turns the slice off), KV_TIDY_JOBS the parallel runs (default: all cores).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
all=0
if [ "${1:-}" = "--all" ]; then
    all=1
    shift
fi
build="${1:-${KV_BUILD_DIR:-$here/build}}"
slices="${KV_TIDY_SLICES:-40}"
jobs="${KV_TIDY_JOBS:-$(nproc)}"
cd "$here"

if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy: no $build/compile_commands.json; build first" >&2
    exit 1
fi

# A build that compiles its files in batches lists only the batches; clang-tidy checks each file on
# its own, with its batch's command. The widget suites may be compiled only in the sanitizer build
# (scripts/test.sh): its files come from there, every other file from the build given.
db="$build/tidy-db"
mkdir -p "$db"
sanitizer_build="${KV_ASAN_BUILD_DIR:-$here/build-asan}"
sanitizer_db="$sanitizer_build/compile_commands.json"
[ -f "$sanitizer_db" ] || sanitizer_db=""
python3 - "$db/compile_commands.json" "$build/compile_commands.json" ${sanitizer_db:+"$sanitizer_db"} <<'PY'
import json, re, sys
entries = []
seen = set()


def add(one):
    if one["file"] not in seen:
        seen.add(one["file"])
        entries.append(one)


for source in sys.argv[2:]:
    for e in json.load(open(source)):
        if not re.search(r"/Unity/unity_[^/]*$", e["file"]):
            add(e)
            continue
        for f in re.findall(r'^#include "([^"]+)"', open(e["file"]).read(), re.M):
            one = dict(e, file=f)
            if "command" in one:
                one["command"] = one["command"].replace(e["file"], f)
            if "arguments" in one:
                one["arguments"] = [f if a == e["file"] else a for a in one["arguments"]]
            add(one)
json.dump(entries, open(sys.argv[1], "w"), indent=0)
PY

# Every C++ file of this tree the build compiles, relative to the tree (not what moc or rcc
# generate into the build; the fuzz targets are in a build of their own).
compiled() {
    grep -o '"file": "[^"]*\.cpp"' "$db/compile_commands.json" | sed 's/^"file": "//; s/"$//' |
        while read -r f; do
            case "$f" in
                "$here"/*) f="${f#"$here"/}" ;;
                *) continue ;;
            esac
            case "$f" in
                "${build#"$here"/}"/*) ;;
                "${sanitizer_build#"$here"/}"/*) ;;
                */*_autogen/*) ;;
                *) [ -f "$f" ] && echo "$f" ;;
            esac
        done | LC_ALL=C sort -u
}

run_tidy() {
    printf '%s\n' "$@" | xargs -P "$jobs" -n 1 \
        clang-tidy -p "$db" --quiet --extra-arg=-Wno-unknown-warning-option 2> >(grep -v "warnings generated\|Suppressed .* warnings\|Use -header-filter\|^$" >&2)
}

mapfile -t tree < <(compiled)
if [ "$all" = 1 ]; then
    echo "tidy: all ${#tree[@]} files"
    run_tidy "${tree[@]}"
    exit
fi

units=()
if git rev-parse --git-dir >/dev/null 2>&1; then
    base="${2:-}"
    if [ -z "$base" ]; then
        base="$(git merge-base HEAD origin/main 2>/dev/null || true)"
        if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
            base="$(git rev-parse -q --verify HEAD~1 || true)"
        fi
    fi
    if [ -n "$base" ]; then
        # Changed files that still exist, committed or not.
        mapfile -t changed < <({ git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h'; \
                                 git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
        for f in "${changed[@]}"; do
            case "$f" in
                *.cpp) units+=("$f") ;;
                *.h) [ -f "${f%.h}.cpp" ] && units+=("${f%.h}.cpp") ;;
            esac
        done
        echo "tidy: ${#units[@]} file(s) changed since ${base:0:12}"
    fi
    if [ "$slices" -gt 0 ]; then
        slice=$(( $(git rev-list --count HEAD) % slices ))
        before=${#units[@]}
        for i in "${!tree[@]}"; do
            [ $(( i % slices )) -eq "$slice" ] && units+=("${tree[$i]}")
        done
        echo "tidy: slice $slice of $slices ($(( ${#units[@]} - before )) files)"
    fi
else
    echo "tidy: not a git checkout; no changes or slice to pick"
fi

# Only what the build compiles, each once.
mapfile -t units < <(printf '%s\n' "${units[@]}" | LC_ALL=C sort -u | grep -xFf <(printf '%s\n' "${tree[@]}") || true)
if [ ${#units[@]} -eq 0 ]; then
    echo "tidy: nothing to check"
    exit 0
fi
echo "tidy: checking ${#units[@]} file(s)"
run_tidy "${units[@]}"
