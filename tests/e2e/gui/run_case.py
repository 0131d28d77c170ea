#!/usr/bin/python3
"""Runs one end-to-end case in a fresh session: run_case.py <kestrelvault> <case file> <test function>.

Every case gets its own process, display, buses and folders, so cases may run in parallel.
On failure it prints the error, the accessibility tree at that moment and the program's output.
"""

import importlib.util
import os
import signal
import sys
import time
import traceback

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import kvgui  # noqa: E402


class CaseStopped(BaseException):
    """The case's time is up, or CTest stopped it. Not an Exception: the walks treat any Exception
    from the bus as "not yet" and poll on, which would let a case run past its limit."""


def load(path):
    location = importlib.util.spec_from_file_location(os.path.splitext(os.path.basename(path))[0], path)
    module = importlib.util.module_from_spec(location)
    location.loader.exec_module(module)
    return module


def main(argv):
    if len(argv) != 4:
        print("usage: run_case.py <kestrelvault> <case file> <test function>", file=sys.stderr)
        return 2
    program, case_file, function = argv[1:]
    case = getattr(load(case_file), function, None)
    if case is None:
        print(f"{case_file} has no {function}", file=sys.stderr)
        return 2
    started = time.monotonic()
    failed = True
    session = None

    # Ends the case with its diagnostics and a clean stop, before CTest's own time limit kills it
    # (KV_E2E_CASE_SECONDS, 50 by default) or when CTest stops it.
    def give_up(signum, frame):
        raise CaseStopped(f"the case was stopped ({signal.Signals(signum).name}) after "
                               f"{time.monotonic() - started:.1f} s")

    signal.signal(signal.SIGALRM, give_up)
    signal.signal(signal.SIGTERM, give_up)
    signal.alarm(int(os.environ.get("KV_E2E_CASE_SECONDS", "50")))
    try:
        session = kvgui.Session(program)
        session.start()
        case(session)
        failed = False
    except kvgui.E2EFailure as e:
        print(f"FAILED {function}: {e}", file=sys.stderr)
    except CaseStopped as e:
        print(f"FAILED {function}: {e}", file=sys.stderr)
        if session is not None:
            for app in session.apps:
                print(app.diagnostics(), file=sys.stderr)
    except Exception:  # noqa: BLE001 - report the case, whatever broke
        traceback.print_exc()
        if session is not None:
            for app in session.apps:
                print(app.diagnostics(), file=sys.stderr)
    finally:
        signal.alarm(0)
        if session is not None:
            session.stop(failed=failed)
    print(f"{function}: {'failed' if failed else 'passed'} in {time.monotonic() - started:.2f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
