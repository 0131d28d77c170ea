#!/usr/bin/python3
"""Click-to-text figures of the real program on a large document, as a user sees them.

timing.py <kestrelvault> <kv_gen_document> [transactions] [runs]

Each run starts the program on a generated document and measures, through the accessibility bus:
launch until the window is on the bus, launch until the first page shows, a click on
Transactions until the ledger shows rows, and a press on the editor's Add until the "Net: "
text changes. The medians are printed. Figures are reported, never judged: the test fails only
when the program does not get there at all.
"""

import json
import os
import re
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import kvgui  # noqa: E402

LONG = 120.0


def one_run(program, generated):
    kvgui.POLL_INTERVAL = 0.01
    figures = {}
    session = kvgui.Session(program)
    failed = True
    try:
        session.start()
        session.set_onboarded()
        session.write_data(generated)
        started = time.monotonic()
        app = session.start_app(extra_env={"KV_REPORT_STARTUP": "1"}, wait_for_window=False)
        app.wait_for_window(timeout=LONG)
        figures["launch → window on the bus"] = time.monotonic() - started
        window = app.find("frame", "Quorb", timeout=LONG)
        app.find("label", "Dashboard", within=window, timeout=LONG)
        figures["launch → first page"] = time.monotonic() - started

        sidebar = app.wait_until_loaded(timeout=LONG)
        figures["launch → document loaded"] = time.monotonic() - started
        item = app.find("list item", "Transactions", within=sidebar)
        def ledger_rows():
            for candidate in app.find_all("list", within=window, max_children=20):
                if candidate.name != "Sections" and candidate.childCount > 0:
                    return app.find_all("list item", within=candidate, max_children=3)
            return None

        clicked = time.monotonic()
        app.click(item)
        app.wait_until(ledger_rows, timeout=LONG, what="ledger rows")
        figures["click Transactions → ledger rows"] = time.monotonic() - clicked

        net = app.find("label", re.compile(r"^Net: "), within=window, timeout=LONG)
        before = net.name
        app.press(app.find("push button", "Add", within=window))
        editor = app.find("dialog", "Add Transaction", timeout=LONG)
        app.set_text(app.find("text", "Merchant / Where", within=editor), "Timing Ferry")
        app.set_value(app.find("spin button", "Amount", within=editor), 1.25)
        add = app.child(editor, "push button", "Add")
        pressed = time.monotonic()
        app.press(add)
        # The label itself is asked, not the whole tree: a walk would cost more than the change.
        app.wait_until(lambda: net.name != before, timeout=LONG, what="the Net text to change")
        figures["press Add → Net text changes"] = time.monotonic() - pressed
        app.stop(timeout=LONG)
        match = re.search(r"startup-ms: (\d+)", session.app_log())
        if match:
            figures["launch → first paint (in-process)"] = int(match.group(1)) / 1000.0
        failed = False
    finally:
        session.stop(failed=failed)
    return figures


def main(argv):
    if len(argv) == 4 and argv[1] == "--one-run":
        # The accessibility library binds to the first buses it meets: one session per process.
        try:
            print("FIGURES " + json.dumps(one_run(argv[2], argv[3])))
        except kvgui.E2EFailure as e:
            print(f"FAILED: {e}", file=sys.stderr)
            return 1
        return 0
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, generator = argv[1], argv[2]
    count = int(argv[3]) if len(argv) > 3 else 100000
    runs = int(argv[4]) if len(argv) > 4 else 3
    generated = f"/tmp/kv-e2e-timing-{os.getpid()}.json"
    try:
        subprocess.run([generator, str(count), generated], check=True)
        print(f"document: {count} transactions, {os.path.getsize(generated) / 1e6:.1f} MB")
        results = []
        for n in range(runs):
            done = subprocess.run([sys.executable, os.path.abspath(__file__), "--one-run", program, generated],
                                  stdout=subprocess.PIPE, text=True)
            line = next((x for x in done.stdout.splitlines() if x.startswith("FIGURES ")), None)
            if done.returncode != 0 or line is None:
                raise kvgui.E2EFailure(f"run {n + 1} did not finish:\n{done.stdout}")
            figures = json.loads(line[len("FIGURES "):])
            print(f"run {n + 1}: " + ", ".join(f"{k} {v * 1000:.0f} ms" for k, v in figures.items()))
            results.append(figures)
    except kvgui.E2EFailure as e:
        print(f"FAILED: {e}", file=sys.stderr)
        return 1
    finally:
        if os.path.exists(generated):
            os.unlink(generated)
    print(f"median of {runs} runs (reported, never judged):")
    for key in results[0]:
        values = [r[key] for r in results if key in r]
        print(f"  {key}: {statistics.median(values) * 1000:.0f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
