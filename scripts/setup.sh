#!/usr/bin/env bash
# Installs every Debian package Quorb needs to build, run and test, and the pinned npm
# packages of the end-to-end tests. Safe to run again: it only installs what is missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The one list of Debian packages, read by the build's package check (`setup.sh --list`): every
# package whose files the build or the tests use must be here or be pulled in by one that is.
packages=(
    build-essential cmake ninja-build ccache pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-multimedia-dev qt6-svg-dev
    qt6-qpa-plugins qt6-image-formats-plugins libgl-dev libegl-dev libglu1-mesa-dev
    qtkeychain-qt6-dev libpam0g-dev libpoppler-qt6-dev libzip-dev poppler-utils libheif-dev
    libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us pocketsphinx-testdata
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev libfuzzer-14-dev llvm-14 llvm lld clang-format clang-tidy
    libssl3 ca-certificates fontconfig fonts-dejavu-core fonts-noto-ui-core fonts-noto-color-emoji
    xvfb xauth espeak-ng sox
    dbus-daemon dbus-x11 at-spi2-core python3 python3-pyatspi xdotool
)
# Node.js runs the MCP end-to-end client; any Node 18+ that is already present will do, so these
# are installed only when the command is missing (command:package).
command_packages=(node:nodejs npm:npm)

if [ "${1:-}" = "--list" ]; then
    printf '%s\n' "${packages[@]}" "${command_packages[@]#*:}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
for entry in "${command_packages[@]}"; do
    if ! command -v "${entry%%:*}" >/dev/null 2>&1; then
        missing+=("${entry#*:}")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    echo "setup: installing ${missing[*]}"
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Pinned npm packages of the end-to-end tests, installed from the committed lockfile.
for dir in "$here"/tests/e2e/*/; do
    [ -f "$dir/package-lock.json" ] || continue
    stamp="$dir/node_modules/.lock-stamp"
    if [ ! -f "$stamp" ] || ! cmp -s "$dir/package-lock.json" "$stamp"; then
        echo "setup: npm ci in ${dir#"$here"/}"
        (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
        cp "$dir/package-lock.json" "$stamp"
    fi
done
