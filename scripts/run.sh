#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to the running application.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KV_BUILD_DIR:-$here/build}"
program="$build/src/app/kestrelvault"
"$here/scripts/setup.sh"
if ! "$here/scripts/build.sh"; then
    echo "run.sh: the build failed (see the errors above); Quorb was not started." >&2
    exit 1
fi
if [ ! -x "$program" ]; then
    echo "run.sh: the build finished but the program was not built at $program; Quorb was not started." >&2
    exit 1
fi
exec "$program" "$@"
