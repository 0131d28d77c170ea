#!/usr/bin/python3
"""Times QuorbMCP as a whole process: start, initialize, one get_overview, end of input.

mcp_timing.py <quorb-mcp> <data.json> [runs]

Each run starts a fresh process over the given data file (through QUORB_DATA_FILE), writes the
three messages to its standard input, closes it and waits for the process to end. Prints each
run's wall time and peak memory, their medians, and the peak against the file's size, after one
run that is not counted (it brings the file into the page cache). Only reports; judges nothing.
"""

import json
import os
import statistics
import subprocess
import sys
import time

MESSAGES = [
    {"jsonrpc": "2.0", "id": 1, "method": "initialize",
     "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                "clientInfo": {"name": "mcp-timing", "version": "1"}}},
    {"jsonrpc": "2.0", "method": "notifications/initialized"},
    {"jsonrpc": "2.0", "id": 2, "method": "tools/call", "params": {"name": "get_overview", "arguments": {}}},
]


def one_run(program, data):
    """Wall seconds, peak MiB of the process, and whether get_overview answered."""
    request = "".join(json.dumps(m) + "\n" for m in MESSAGES).encode()
    env = dict(os.environ, QUORB_DATA_FILE=data)
    started = time.perf_counter()
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=env)
    process.stdin.write(request)
    process.stdin.close()
    out = process.stdout.read()
    # wait4 gives this child's own peak, which the usage of all children together would not.
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - started
    process.returncode = os.waitstatus_to_exitcode(status)
    answered = any(json.loads(line).get("id") == 2 and "result" in json.loads(line)
                   for line in out.splitlines() if line.strip())
    return wall, usage.ru_maxrss / 1024, answered


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, data = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    file_mib = os.path.getsize(data) / 2**20
    one_run(program, data)
    walls, peaks = [], []
    for i in range(runs):
        wall, peak, answered = one_run(program, data)
        print(f"run {i + 1}: {wall * 1000:.0f} ms, peak {peak:.1f} MiB{'' if answered else ' (no answer)'}")
        walls.append(wall)
        peaks.append(peak)
    peak = statistics.median(peaks)
    print(f"median: {statistics.median(walls) * 1000:.0f} ms, peak {peak:.1f} MiB "
          f"({peak / file_mib:.2f}x the {file_mib:.1f} MiB file)")


if __name__ == "__main__":
    main()
