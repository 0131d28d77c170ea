#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file is not formatted as .clang-format says.
# Fix with: clang-format -i <file>
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"
command -v clang-format >/dev/null || { echo "clang-format is missing; run scripts/setup.sh"; exit 1; }
if git rev-parse --git-dir >/dev/null 2>&1; then
    list() { git ls-files -z -- '*.cpp' '*.h'; }
else
    list() { find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0; }
fi
bad="$(list | xargs -0 -r -P "$(nproc)" -n 40 clang-format --dry-run --Werror 2>&1 | grep 'error: code should be clang-formatted' | cut -d: -f1 | sort -u || true)"
if [ -n "$bad" ]; then
    echo "not formatted (clang-format -i <file>):"
    echo "$bad"
    exit 1
fi
