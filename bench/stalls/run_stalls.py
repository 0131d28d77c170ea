#!/usr/bin/python3
"""Runs bench_stalls as the figures of a user's actions are taken: a fresh program per sample, each
under its own virtual display and private session bus as the end-to-end suite starts them, with Qt's
AT-SPI bridge off and on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and the accessibility bus), pinned to
two processors, and prints each action's longest stall as min / median / max over the samples.

    /usr/bin/python3 bench/stalls/run_stalls.py build-rel/bench/bench_stalls [--runs 3] [--cpus 0,1]
        [--modes off,on] [--json out.json] [--starts nokey,key,key+lock,key+month,key+sync]

Besides the runs of every action, each start named in --starts (words of KV_STALLS_START joined by
'+') takes its own fresh starts of the start-up alone: a data file without an AI key (the common
start), one that still holds an AI key, with the lock on, after a month away (30 recurring postings
due), in a sync folder. Every start-up is measured from the window's first answer (its first expose),
where a user's first click meets it.

QuorbMCP is looked for beside the benchmark's build (src/mcp/quorb-mcp), or where KV_QUORB_MCP says.
Debian's python3: the sessions come from tests/e2e/gui/kvgui.py, which needs python3-pyatspi.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e", "gui"))

import kvgui  # noqa: E402

BRIDGE_KEYS = ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY")


def start_accessibility_bus(session_bus):
    """The accessibility bus comes up when a client first asks for it, as a screen reader does; Qt's
    bridge starts once it is there. (pyatspi would ask the first session's bus only.)"""
    from gi.repository import Gio
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    bus = Gio.DBusConnection.new_for_address_sync(session_bus, flags, None, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
                  Gio.DBusCallFlags.NONE, 10000, None)
    bus.close_sync(None)


def one_run(bench, mode, cpus, mcp, extra, start="", transactions=None):
    """One fresh program: the benchmark's JSON report. `start` is KV_STALLS_START (what the data file
    and the settings hold at start-up)."""
    with kvgui.Session(bench) as session:
        env = dict(session.env)
        if mode == "off":
            for key in BRIDGE_KEYS:
                env.pop(key, None)
        else:
            start_accessibility_bus(session.bus_address)
        env["KV_QUORB_MCP"] = mcp
        if start:
            env["KV_STALLS_START"] = start
        if transactions:
            env["KV_STALLS_TRANSACTIONS"] = str(transactions)
        out = os.path.join(session.root, "stalls.json")
        command = [bench, "--benchmark_out=" + out, "--benchmark_out_format=json"] + extra
        if cpus:
            command = ["taskset", "-c", cpus] + command
        with open(os.path.join(session.root, "bench.log"), "wb") as log:
            finished = subprocess.run(command, env=env, stdout=log, stderr=subprocess.STDOUT, timeout=1800)
        if finished.returncode != 0 or not os.path.exists(out):
            # One failed sample costs that sample: the others still make the table.
            log = os.path.join(session.root, "bench.log")
            said = session.app_log() or (open(log, errors="replace").read()[-4000:] if os.path.exists(log) else "")
            print(said, file=sys.stderr)
            print(f"bench_stalls failed ({finished.returncode}); this sample is left out", file=sys.stderr)
            return None
        with open(out) as f:
            return json.load(f)


def spread(values):
    if not values:
        return "—"
    return f"{min(values):.0f} / {statistics.median(values):.0f} / {max(values):.0f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bench")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cpus", default="0,1", help="processors to pin to ('' for none)")
    parser.add_argument("--modes", default="off,on")
    parser.add_argument("--json", help="also write every sample here")
    parser.add_argument("--transactions", type=int, help="the ledger's size (KV_STALLS_TRANSACTIONS; 100,000 by default)")
    parser.add_argument("--filter", help="only the actions whose names match (the later ones may need the earlier)")
    parser.add_argument("--starts", default="nokey,key,key+lock,key+month,key+sync",
                        help="start-ups measured on their own ('' for none)")
    args = parser.parse_args()
    bench = os.path.abspath(args.bench)
    mcp = os.environ.get("KV_QUORB_MCP") or os.path.normpath(
        os.path.join(os.path.dirname(bench), "..", "src", "mcp", "quorb-mcp"))

    order = []
    labels = {}
    samples = {}  # (name, mode, counter) -> [ms]
    errors = {}
    start_labels = {"nokey": "no AI key in the data file", "key": "an AI key still in the data file", "lock": "the lock on",
                    "month": "a month away (30 recurring postings)", "sync": "the data file in a sync folder"}
    plans = [("", args.filter, "")]
    for start in filter(None, args.starts.split(",")):
        words = start.split("+")
        plans.append((",".join(words), "BM_StartUp/|BM_IdleFloor", "start-up with " + ", ".join(start_labels.get(w, w) for w in words)))
    for start, only, title in plans:
        for mode in args.modes.split(","):
            for i in range(args.runs):
                print(f"{start or 'every action'}: bridge {mode}, run {i + 1} of {args.runs}", file=sys.stderr, flush=True)
                extra = ["--benchmark_filter=" + only] if only else []
                report = one_run(bench, mode, args.cpus, mcp, extra, start, args.transactions)
                if report is None:
                    errors.setdefault(f"{start or 'every action'}", []).append(f"{mode}: run {i + 1} failed")
                    continue
                for b in report["benchmarks"]:
                    base = b["name"].split("/")[0]
                    name = base + (f"[{start}]" if start else "")
                    if name not in labels:
                        order.append(name)
                        labels[name] = (title if base == "BM_StartUp" else f"{b.get('label', base)}, {start}") \
                            if title else b.get("label", name)
                    if b.get("error_occurred"):
                        errors.setdefault(name, []).append(f"{mode}: {b.get('error_message')}")
                        continue
                    if mode == "on" and b.get("bridge", 1) != 1:
                        errors.setdefault(name, []).append("on: the bridge did not come up")
                    for counter in ("stall_ms", "stall_cpu_ms", "bus_ms"):
                        if counter in b:
                            samples.setdefault((name, mode, counter), []).append(b[counter])
                if args.json:  # kept as it grows, so a run cut short still leaves its samples
                    with open(args.json, "w") as f:
                        json.dump({f"{n}|{m}|{c}": v for (n, m, c), v in samples.items()}, f, indent=1)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({f"{n}|{m}|{c}": v for (n, m, c), v in samples.items()}, f, indent=1)

    print(f"Longest stall in ms, min / median / max of {args.runs} fresh starts"
          + (f", pinned to processors {args.cpus}" if args.cpus else ""))
    print()
    print("| action | bridge off: event loop | bridge on: event loop | bridge on: AT-SPI extents "
          "| bridge on: GUI thread's processor time in its costliest wait |")
    print("|---|---|---|---|---|")
    for name in order:
        row = [spread(samples.get((name, "off", "stall_ms"), [])), spread(samples.get((name, "on", "stall_ms"), [])),
               spread(samples.get((name, "on", "bus_ms"), [])), spread(samples.get((name, "on", "stall_cpu_ms"), []))]
        print(f"| {labels[name]} | " + " | ".join(row) + " |")
    for name, problems in errors.items():
        print(f"\n{labels.get(name, name)}: " + "; ".join(problems))


if __name__ == "__main__":
    main()
