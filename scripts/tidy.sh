#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the C++ files a change touches: those changed since the merge
# base with origin/main, or since the last commit when there is no such base (a fresh clone of
# main). A changed header brings in the source file of the same name. The whole tree takes
# 10-15 s a file on two cores, far too long for every run.
#   scripts/tidy.sh [build dir] [base commit]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${KV_BUILD_DIR:-$here/build}}"
cd "$here"

if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy: no $build/compile_commands.json; build first" >&2
    exit 1
fi
if ! git rev-parse --git-dir >/dev/null 2>&1; then
    echo "tidy: not a git checkout; nothing to compare with"
    exit 0
fi

base="${2:-}"
if [ -z "$base" ]; then
    base="$(git merge-base HEAD origin/main 2>/dev/null || true)"
    if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
        base="$(git rev-parse -q --verify HEAD~1 || true)"
    fi
fi
if [ -z "$base" ]; then
    echo "tidy: no earlier commit to compare with"
    exit 0
fi

# Changed files that still exist, committed or not.
mapfile -t changed < <({ git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h'; \
                         git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
units=()
for f in "${changed[@]}"; do
    case "$f" in
        *.cpp) units+=("$f") ;;
        *.h) [ -f "${f%.h}.cpp" ] && units+=("${f%.h}.cpp") ;;
    esac
done
# Only what the build compiles (the fuzz targets are in a build of their own).
mapfile -t units < <(printf '%s\n' "${units[@]}" | sort -u | while read -r f; do
    [ -n "$f" ] && grep -q "\"file\": \"$here/$f\"" "$build/compile_commands.json" && echo "$f"
done)
if [ ${#units[@]} -eq 0 ]; then
    echo "tidy: no C++ source changed since ${base:0:12}"
    exit 0
fi
echo "tidy: ${#units[@]} file(s) changed since ${base:0:12}"
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 1 \
    clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option 2> >(grep -v "warnings generated\|Suppressed .* warnings\|Use -header-filter\|^$" >&2)
