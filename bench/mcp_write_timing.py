#!/usr/bin/python3
"""Times one QuorbMCP write as a whole process: start, initialize, one add_transaction (or
add_to_goal), end of input.

mcp_write_timing.py <quorb-mcp> <data.json> [runs] [--tool add_to_goal --goal NAME]

Each run copies the given data file into a fresh folder (the write changes it), starts a fresh
process over the copy (through QUORB_DATA_FILE, with its own XDG_DATA_HOME for the lock), writes the
three messages to its standard input, closes it and waits for the process to end. Prints each run's
wall time, processor time (user + system) and peak memory, their medians, the machine's load average
before the runs, and whether the written file parses (checked by a process of its own). One run that is not counted comes first (it
brings the program and the file into the page cache). Only reports; judges nothing.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def messages(tool, goal):
    if tool == "add_to_goal":
        arguments = {"goal": goal, "amount": 25}
    else:
        arguments = {"amount": 12.5, "payee": "Timing", "category": "Food", "note": "bench", "account": "Cash"}
    return [
        {"jsonrpc": "2.0", "id": 1, "method": "initialize",
         "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                    "clientInfo": {"name": "mcp-write-timing", "version": "1"}}},
        {"jsonrpc": "2.0", "method": "notifications/initialized"},
        {"jsonrpc": "2.0", "id": 2, "method": "tools/call", "params": {"name": tool, "arguments": arguments}},
    ]


def one_run(program, data, request):
    """Wall seconds, processor seconds, peak MiB of the process, the reply text, the written path."""
    folder = tempfile.mkdtemp(prefix="mcp-write-")
    target = os.path.join(folder, "data.json")
    shutil.copyfile(data, target)
    # The copy is read from the page cache, as a file the application saved a moment ago is.
    with open(target, "rb") as f:
        while f.read(1 << 24):
            pass
    env = dict(os.environ, QUORB_DATA_FILE=target, XDG_DATA_HOME=os.path.join(folder, "xdg"))
    started = time.perf_counter()
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=env)
    process.stdin.write(request)
    process.stdin.close()
    out = process.stdout.read()
    # wait4 gives this child's own figures, which the usage of all children together would not.
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - started
    process.returncode = os.waitstatus_to_exitcode(status)
    text = ""
    for line in out.splitlines():
        if line.strip():
            reply = json.loads(line)
            if reply.get("id") == 2 and "result" in reply:
                text = reply["result"]["content"][0]["text"]
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024, text, folder


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("data")
    parser.add_argument("runs", nargs="?", type=int, default=5)
    parser.add_argument("--tool", default="add_transaction", choices=["add_transaction", "add_to_goal"])
    parser.add_argument("--goal", default="Emergency Fund")
    args = parser.parse_args()

    request = "".join(json.dumps(m) + "\n" for m in messages(args.tool, args.goal)).encode()
    file_mib = os.path.getsize(args.data) / 2**20
    print(f"{args.tool} on {args.data} ({file_mib:.1f} MiB); load average before: "
          f"{' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    _, _, _, text, folder = one_run(args.program, args.data, request)
    print(f"reply: {text}")
    # Parsed in a process of its own: a parse here would grow this process, and a child forked from
    # it counts the parent's pages in its own peak until it starts the program.
    written = os.path.join(folder, "data.json")
    parses = subprocess.run([sys.executable, "-c", "import json, sys; json.load(open(sys.argv[1], 'rb'))", written])
    print(f"the written file {'parses' if parses.returncode == 0 else 'DOES NOT PARSE'} as JSON")
    shutil.rmtree(folder)
    walls, cpus, peaks = [], [], []
    for i in range(args.runs):
        wall, cpu, peak, text, folder = one_run(args.program, args.data, request)
        shutil.rmtree(folder)
        print(f"run {i + 1}: {wall * 1000:.0f} ms wall, {cpu * 1000:.0f} ms processor, peak {peak:.1f} MiB"
              f"{'' if text.startswith('Added') else ' (' + text + ')'}")
        walls.append(wall)
        cpus.append(cpu)
        peaks.append(peak)
    print(f"median: {statistics.median(walls) * 1000:.0f} ms wall, {statistics.median(cpus) * 1000:.0f} ms "
          f"processor, peak {statistics.median(peaks):.1f} MiB; load average after: "
          f"{' '.join(f'{x:.2f}' for x in os.getloadavg())}")


if __name__ == "__main__":
    main()
