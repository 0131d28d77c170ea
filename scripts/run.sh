#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to the running application.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
build="${KV_BUILD_DIR:-$here/build}"
if [ -x "$build/src/app/kestrelvault" ]; then
    exec "$build/src/app/kestrelvault" "$@"
fi
echo "Quorb is built; its window is not part of the build yet."
