#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over C++ files the build compiles. Checked one by one, a file takes
# 10-15 s on two cores, nearly all of it parsing Qt's headers, so a run checks:
#   - the files a change touches, one by one: those changed since the merge base with origin/main,
#     or since the last commit when there is no such base (a fresh clone of main); a changed header
#     brings in the source file of the same name;
#   - and one slice of the rest of the tree, batch by batch (below): every unity batch of the build
#     whose place in the sorted list of batches, modulo the number of slices, is the number of
#     commits in HEAD modulo the number of slices. Each commit moves to the next slice, so
#     successive runs go over the whole tree and a finding that slips in shows within a few
#     landings, not when the next person happens to touch the file.
# A change after which any file may hold a new finding checks the whole tree instead: one to
# .clang-tidy, other compilers than those the tree was last checked with (scripts/tidy-toolchain.txt),
# or one to a shared header (included, directly or not, by a quarter of the files or more).
# Batch by batch, each unity batch of the build is one clang-tidy run that parses the Qt headers once
# for its files (the whole tree in a few minutes on two cores, not an hour; a slice of about twenty
# files in some ten seconds, where one by one they took three minutes of processor time); a finding
# in any file of a batch is reported at that file.
#
#   scripts/tidy.sh [build dir] [base commit]   the change and the slice, or the whole tree (the CI step)
#   scripts/tidy.sh --all [build dir]           the whole tree (before a release note, after a
#                                               toolchain update: then write scripts/tidy-toolchain.txt
#                                               anew with scripts/tidy.sh --toolchain)
#   scripts/tidy.sh --toolchain                 the compilers' versions, as tidy-toolchain.txt holds them
#
# KV_TIDY_SLICES sets the number of slices (default 40, about three batches of twenty files in all;
# 0 turns the slice off), KV_TIDY_JOBS the parallel runs (default: all cores),
# KV_TIDY_PER_FILE=1 checks the whole tree file by file.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# What decides clang-tidy's findings besides the tree: clang-tidy itself and the compiler whose
# commands and headers it is given. First lines only: later ones name the machine's processor.
toolchain() {
    echo "clang-tidy: $(clang-tidy --version | grep -m1 -i version | sed 's/^ *//')"
    echo "clang++: $(clang++ --version | head -1)"
}
if [ "${1:-}" = "--toolchain" ]; then
    toolchain
    exit
fi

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
batches="$build/tidy-batches-db"
mkdir -p "$db" "$batches"
sanitizer_build="${KV_ASAN_BUILD_DIR:-$here/build-asan}"
sanitizer_db="$sanitizer_build/compile_commands.json"
[ -f "$sanitizer_db" ] || sanitizer_db=""
python3 - "$db/compile_commands.json" "$batches/compile_commands.json" "$build/compile_commands.json" \
    ${sanitizer_db:+"$sanitizer_db"} <<'PY'
import json, re, sys
entries, batch_entries = [], []
seen, batch_seen = set(), set()


def add(one):
    if one["file"] not in seen:
        seen.add(one["file"])
        entries.append(one)


for source in sys.argv[3:]:
    for e in json.load(open(source)):
        if e["file"] not in batch_seen:
            batch_seen.add(e["file"])
            batch_entries.append(e)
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
json.dump(batch_entries, open(sys.argv[2], "w"), indent=0)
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

quiet_stderr() {
    grep -v "warnings generated\|Suppressed .* warnings\|Use -header-filter\|^$" >&2
}

run_tidy() {
    printf '%s\n' "$@" | xargs -P "$jobs" -n 1 \
        clang-tidy -p "$db" --quiet --extra-arg=-Wno-unknown-warning-option 2> >(quiet_stderr)
}

# The runs that check the tree batch by batch, sorted: each unity batch of the tree's files once, and
# every file of the tree outside a batch.
batch_units() {
    python3 - "$batches/compile_commands.json" "$here" "${tree[@]}" <<'PY'
import json, re, sys
db, here, tree = sys.argv[1], sys.argv[2], set(sys.argv[3:])
batched, out = set(), []
for e in json.load(open(db)):
    if re.search(r"/Unity/unity_[^/]*$", e["file"]):
        mine = [f[len(here) + 1:] for f in re.findall(r'^#include "([^"]+)"', open(e["file"]).read(), re.M)
                if f.startswith(here + "/")]
        # The main build's batches come first; a sanitizer build's batch only for the files none
        # of them holds (the widget suites).
        mine = [f for f in mine if f in tree and f not in batched]
        if mine:
            batched.update(mine)
            out.append(e["file"])
out += sorted(tree - batched)
print("\n".join(sorted(out)))
PY
}

# Checks the batches and files given, as batch_units names them. A batch includes its sources by
# design, which is the one thing bugprone-suspicious-include would say of it.
run_tidy_batches() {
    [ $# -gt 0 ] || return 0
    printf '%s\n' "$@" | xargs -P "$jobs" -n 1 \
        clang-tidy -p "$batches" --quiet --extra-arg=-Wno-unknown-warning-option \
        --checks=-bugprone-suspicious-include 2> >(quiet_stderr)
}

whole_tree() {
    if [ "${KV_TIDY_PER_FILE:-0}" = 1 ]; then
        echo "tidy: all ${#tree[@]} files, one by one"
        run_tidy "${tree[@]}"
    else
        local all_units=()
        mapfile -t all_units < <(batch_units)
        echo "tidy: the whole tree, ${#tree[@]} files in ${#all_units[@]} runs"
        run_tidy_batches "${all_units[@]}"
    fi
}

mapfile -t tree < <(compiled)
if [ "$all" = 1 ]; then
    whole_tree
    exit
fi

units=()
slice_units=()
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

        # Changes after which any file may hold a new finding.
        why=""
        if ! git diff --quiet "$base" -- .clang-tidy; then
            why=".clang-tidy changed"
        elif [ "$(toolchain)" != "$(cat scripts/tidy-toolchain.txt 2>/dev/null)" ]; then
            why="the compilers are not those of scripts/tidy-toolchain.txt ($(toolchain | tr '\n' ';'))"
        else
            why="$(python3 - "$here" "${#tree[@]}" "${changed[@]}" <<'PY'
import os, re, subprocess, sys
here, count, changed = sys.argv[1], int(sys.argv[2]), [f for f in sys.argv[3:] if f.endswith(".h")]
if changed:
    files = subprocess.run(["git", "-C", here, "ls-files", "*.cpp", "*.h"], capture_output=True,
                           text=True).stdout.split()
    includers = {}
    for f in files:
        try:
            text = open(os.path.join(here, f), errors="ignore").read()
        except OSError:
            continue
        for name in re.findall(r'^#include "([^"]+)"', text, re.M):
            for candidate in (os.path.join(os.path.dirname(f), name), os.path.join("src", name),
                              os.path.join("tests/support", name)):
                if os.path.isfile(os.path.join(here, candidate)):
                    includers.setdefault(os.path.normpath(candidate), set()).add(f)
                    break
    for header in changed:
        seen, todo = set(), [header]
        while todo:
            for f in includers.get(todo.pop(), ()):
                if f not in seen:
                    seen.add(f)
                    todo.append(f)
        sources = sum(1 for f in seen if f.endswith(".cpp"))
        if 4 * sources >= count:
            print(f"{header} is shared ({sources} of {count} files include it)")
            break
PY
)"
        fi
        if [ -n "$why" ]; then
            echo "tidy: $why"
            whole_tree
            exit
        fi
    fi
    if [ "$slices" -gt 0 ]; then
        slice=$(( $(git rev-list --count HEAD) % slices ))
        mapfile -t all_units < <(batch_units)
        for i in "${!all_units[@]}"; do
            [ $(( i % slices )) -eq "$slice" ] && slice_units+=("${all_units[$i]}")
        done
        echo "tidy: slice $slice of $slices (${#slice_units[@]} of ${#all_units[@]} batches and files outside one)"
    fi
else
    echo "tidy: not a git checkout; no changes or slice to pick"
fi

# Only what the build compiles, each once.
mapfile -t units < <(printf '%s\n' "${units[@]}" | LC_ALL=C sort -u | grep -xFf <(printf '%s\n' "${tree[@]}") || true)
if [ ${#units[@]} -eq 0 ] && [ ${#slice_units[@]} -eq 0 ]; then
    echo "tidy: nothing to check"
    exit 0
fi
if [ ${#units[@]} -gt 0 ]; then
    echo "tidy: checking ${#units[@]} changed file(s)"
    run_tidy "${units[@]}"
fi
run_tidy_batches "${slice_units[@]}"
