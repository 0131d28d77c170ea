#!/usr/bin/env bash
# Times the application's start-up under Xvfb: when the window is first on screen ("startup-ms")
# and when it is first painted with the document in ("loaded-ms", the first paint after the start's
# PageShown step), over a data file of your choice, and the peak memory of the process by then.
#   bench/startup-timing.sh <kestrelvault binary> <data.json or "empty"> [runs] [section]
# Each run gets its own session bus (no keyring answers, as on a desktop without one) and a fresh home with the file copied in and onboarding marked done; prints one line
# per run and the medians. The section (a page title, default "Transactions") is the one shown.
set -euo pipefail

app=${1:?binary}
data=${2:?data file or empty}
runs=${3:-5}
section=${4:-Transactions}
display=:$((90 + RANDOM % 9))

Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1

median() { sort -n | awk '{a[NR]=$1} END {if (NR == 0) print "-"; else print a[int((NR + 1) / 2)]}'; }

window=()
loaded=()
peaks=()
for ((i = 1; i <= runs; i++)); do
    home=$(mktemp -d)
    mkdir -p "$home/data/Kestrelvault" "$home/config" "$home/runtime"
    chmod 700 "$home/runtime"
    if [[ "$data" != empty ]]; then
        cp "$data" "$home/data/Kestrelvault/data.json"
    fi
    printf '[General]\nquorb.onboarded=true\n' >"$home/config/com.local.kestrelvault.conf"
    log="$home/stderr.txt"
    HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
        DISPLAY="$display" QT_QPA_PLATFORM=xcb KV_REPORT_STARTUP=1 KV_STARTUP_SECTION="$section" \
        dbus-run-session -- sh -c 'echo $$ >"$0"; exec "$1"' "$home/pid" "$app" 2>"$log" &
    session=$!
    for _ in $(seq 1 ${KV_TIMING_WAIT_TICKS:-300}); do
        if grep -q "loaded-ms" "$log" 2>/dev/null; then
            break
        fi
        sleep 0.05
    done
    # The peak memory so far, taken as the document shows (before the first save).
    peak=$(awk '/^VmHWM:/ {print int($2 / 1024)}' "/proc/$(cat "$home/pid")/status" 2>/dev/null || true)
    sleep 0.3
    kill "$(cat "$home/pid")" 2>/dev/null || true
    wait "$session" 2>/dev/null || true
    w=$(grep -m1 -o 'startup-ms: [0-9]*' "$log" | awk '{print $2}' || true)
    l=$(grep -m1 -o 'loaded-ms: [0-9]*' "$log" | awk '{print $2}' || true)
    echo "run $i: window ${w:--} ms, document shown ${l:--} ms, peak ${peak:--} MiB"
    [[ -n "$w" ]] && window+=("$w")
    [[ -n "$l" ]] && loaded+=("$l")
    [[ -n "$peak" ]] && peaks+=("$peak")
    rm -rf "$home"
done
echo "median: window $(printf '%s\n' "${window[@]}" | median) ms, document shown $(printf '%s\n' "${loaded[@]:-}" | median) ms, peak $(printf '%s\n' "${peaks[@]:-}" | median) MiB"
