#!/usr/bin/python3
"""Times File ▸ Quit with the last save still to be written, as a user meets it: how long the window
stays on screen, how long the GUI thread does not answer meanwhile, and when the process has ended.

    /usr/bin/python3 bench/quit_timing.py <data.json> <kestrelvault> [<kestrelvault> ...]
        [--runs 3] [--cases pending,running]

Name a program `label=path` to print it under that label. Each sample is a fresh program in its own
session as the end-to-end suite starts them (tests/e2e/gui/kvgui.py: Xvfb, a private session bus,
the accessibility bridge on) over a copy of the data file. Once the document is shown and the data
folder has been quiet for a while, it adds one transaction through File ▸ Quick Add… over the bus,
opens the File menu and presses Quit there, in one of two cases:

  pending   at once, while the added transaction waits for its debounced save;
  running   as soon as that save's temporary file appears beside data.json (the save is writing).

From the press it takes (a) until the main window is unmapped or destroyed on the X server, (b) the
longest time the GUI thread gave no answer while the window was on screen, and until the process
ended, (c) until the process ended. The GUI thread is asked twice, independently: the desktop's
_NET_WM_PING sent to the main window every 5 ms (a window manager calls a window that misses it
"not responding"; Qt answers it from the GUI thread's event loop), and the application's root over the
AT-SPI bus, one call after another. A silence counts from the press or the last answer to the next
answer, or to the end of the span. A sample whose save did not wait (pending) or was not running
(running) at the press is taken again. After every sample the data file must hold the added
transaction, the program must have exited with 0 and kept nothing beside the file.

Run it pinned to processors nobody else uses (taskset -c 4,5 ...). Debian's python3: the sessions
come from kvgui.py, which needs python3-pyatspi. Only reports; judges nothing.
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import select
import statistics
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e", "gui"))

PING_INTERVAL = 0.005
SETTLE_SECONDS = 2.0  # the data folder quiet this long before the change: the start's saves are done
ATTEMPTS = 4  # a sample whose save did not line up with its case is taken again, this many times in all


def now():
    return time.monotonic()


# ------------------------------------------------------------------------------------------- X11


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XWindowEvent(ctypes.Structure):
    # XUnmapEvent and XDestroyWindowEvent begin alike: the window that went is `window`.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", _XClientMessage), ("gone", _XWindowEvent),
                ("pad", ctypes.c_long * 24)]


DESTROY_NOTIFY, UNMAP_NOTIFY, CLIENT_MESSAGE = 17, 18, 33
STRUCTURE_NOTIFY_MASK, SUBSTRUCTURE_NOTIFY_MASK = 1 << 17, 1 << 19

_xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XDefaultRootWindow.restype = ctypes.c_ulong
_xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_xlib.XInternAtom.restype = ctypes.c_ulong
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]
_xlib.XFlush.argtypes = [ctypes.c_void_p]
_xlib.XPending.argtypes = [ctypes.c_void_p]
_xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
_xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
# A ping to a window already destroyed comes back as BadWindow; Xlib's own handler would end us.
_XErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_x_errors = _XErrorHandler(lambda display, error: 0)
_xlib.XSetErrorHandler.argtypes = [_XErrorHandler]
_xlib.XInitThreads()
_xlib.XSetErrorHandler(_ignore_x_errors)


class WindowWatch(threading.Thread):
    """Its own connection to the X server: hears the main window unmapped or destroyed (the root's
    SubstructureNotify; there is no window manager to reparent it) and pings it with _NET_WM_PING
    every PING_INTERVAL, noting when each answer came back to the root."""

    def __init__(self, display, window):
        super().__init__(daemon=True)
        self.window = window
        self.gone = None
        self.answers = []
        self.sent = 0
        self._halt = threading.Event()
        self._dpy = _xlib.XOpenDisplay(display.encode())
        if not self._dpy:
            raise RuntimeError(f"cannot open display {display}")
        self._root = _xlib.XDefaultRootWindow(self._dpy)
        self._protocols = _xlib.XInternAtom(self._dpy, b"WM_PROTOCOLS", 0)
        self._ping = _xlib.XInternAtom(self._dpy, b"_NET_WM_PING", 0)
        # Qt sends its answer to the root for StructureNotify (and a window manager's redirect).
        _xlib.XSelectInput(self._dpy, self._root, STRUCTURE_NOTIFY_MASK | SUBSTRUCTURE_NOTIFY_MASK)
        _xlib.XFlush(self._dpy)

    def run(self):
        fd = _xlib.XConnectionNumber(self._dpy)
        event = _XEvent()
        next_ping = now()
        while not self._halt.is_set():
            if self.gone is None and now() >= next_ping:
                self._send_ping()
                next_ping += PING_INTERVAL
            while _xlib.XPending(self._dpy):
                _xlib.XNextEvent(self._dpy, ctypes.byref(event))
                self._heard(event)
            select.select([fd], [], [], max(0.0, min(PING_INTERVAL, next_ping - now())))
        _xlib.XCloseDisplay(self._dpy)

    def _send_ping(self):
        self.sent += 1
        ping = _XEvent()
        ping.client.type = CLIENT_MESSAGE
        ping.client.window = self.window
        ping.client.message_type = self._protocols
        ping.client.format = 32
        ping.client.data[0] = self._ping
        ping.client.data[1] = self.sent  # the timestamp field: which ping this answers
        ping.client.data[2] = self.window
        _xlib.XSendEvent(self._dpy, self.window, 0, 0, ctypes.byref(ping))
        _xlib.XFlush(self._dpy)

    def _heard(self, event):
        at = now()
        if event.type in (UNMAP_NOTIFY, DESTROY_NOTIFY) and event.gone.window == self.window:
            if self.gone is None:
                self.gone = at
        elif (event.type == CLIENT_MESSAGE and event.client.message_type == self._protocols
              and event.client.data[0] == self._ping and event.client.data[2] == self.window):
            self.answers.append(at)

    def stop(self):
        self._halt.set()
        self.join()


# ----------------------------------------------------------------------------------------- AT-SPI


class BusPing(threading.Thread):
    """Asks the application's root for its child count over the accessibility bus, one call after
    another, on a connection of its own; Qt answers from the GUI thread. Notes when each answer came."""

    ROOT = "/org/a11y/atspi/accessible/root"

    def __init__(self, session_bus, pid):
        super().__init__(daemon=True)
        from gi.repository import Gio, GLib

        self._Gio, self._GLib = Gio, GLib
        flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
        session = Gio.DBusConnection.new_for_address_sync(session_bus, flags, None, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        session.close_sync(None)
        self._bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
        self._name = self._bus_name_of(pid)
        self.answers = []
        self._halt = threading.Event()

    def _bus_name_of(self, pid):
        Gio, GLib = self._Gio, self._GLib
        names = self._bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "ListNames", None, GLib.VariantType("(as)"), Gio.DBusCallFlags.NONE, 5000,
                                    None).unpack()[0]
        for name in names:
            if not name.startswith(":"):
                continue
            try:
                owner = self._bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                            "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)),
                                            GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
            except GLib.Error:
                continue
            if owner == pid:
                try:
                    self._ask(name)
                    return name
                except GLib.Error:
                    continue
        raise RuntimeError(f"process {pid} has no accessible root on the accessibility bus")

    def _ask(self, name):
        Gio, GLib = self._Gio, self._GLib
        self._bus.call_sync(name, self.ROOT, "org.freedesktop.DBus.Properties", "Get",
                            GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "ChildCount")), None,
                            Gio.DBusCallFlags.NONE, 60000, None)

    def run(self):
        while not self._halt.is_set():
            try:
                self._ask(self._name)
            except self._GLib.Error:
                break  # the program left the bus
            self.answers.append(now())
            self._halt.wait(PING_INTERVAL)
        self._bus.close_sync(None)

    def stop(self):
        self._halt.set()
        self.join(timeout=5)


# ------------------------------------------------------------------------------------ data folder


class FolderWatch(threading.Thread):
    """inotify on the data folder: when each file there was made, written or renamed into place."""

    IN_CLOSE_WRITE, IN_MOVED_TO, IN_CREATE = 0x8, 0x80, 0x100

    def __init__(self, folder):
        super().__init__(daemon=True)
        self._libc = ctypes.CDLL(None, use_errno=True)
        self._fd = self._libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self._fd < 0 or self._libc.inotify_add_watch(
                self._fd, folder.encode(), self.IN_CLOSE_WRITE | self.IN_MOVED_TO | self.IN_CREATE) < 0:
            raise OSError(ctypes.get_errno(), "inotify on " + folder)
        self.events = []  # (time, mask, name)
        self.changed = threading.Condition()
        self._halt = threading.Event()

    def run(self):
        while not self._halt.is_set():
            ready, _, _ = select.select([self._fd], [], [], 0.05)
            if not ready:
                continue
            at = now()
            try:
                data = os.read(self._fd, 65536)
            except BlockingIOError:
                continue
            offset = 0
            with self.changed:
                while offset < len(data):
                    _, mask, _, length = struct.unpack_from("iIII", data, offset)
                    name = data[offset + 16:offset + 16 + length].rstrip(b"\0").decode(errors="replace")
                    self.events.append((at, mask, name))
                    offset += 16 + length
                self.changed.notify_all()
        os.close(self._fd)

    def stop(self):
        self._halt.set()
        self.join()

    def last_event(self):
        with self.changed:
            return self.events[-1][0] if self.events else None

    def wait_for(self, matches, after, timeout):
        """The time of the first event since `after` for which matches(mask, name) holds, or None."""
        deadline = now() + timeout
        with self.changed:
            while True:
                for at, mask, name in self.events:
                    if at >= after and matches(mask, name):
                        return at
                left = deadline - now()
                if left <= 0:
                    return None
                self.changed.wait(left)

    def first(self, matches, after):
        with self.changed:
            return next((at for at, mask, name in self.events if at >= after and matches(mask, name)), None)


def save_started(mask, name):
    # The save writes a hidden temporary copy beside data.json and renames it over the file.
    return bool(mask & FolderWatch.IN_CREATE) and name.startswith(".data.json.tmp-")


def save_written(mask, name):
    return bool(mask & FolderWatch.IN_MOVED_TO) and name == "data.json"


# ----------------------------------------------------------------------------------------- sample


class ExitWatch(threading.Thread):
    """When the process ended, seen through its pidfd (it stays the session's child to reap)."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self._fd = os.pidfd_open(pid)
        self.ended = None

    def run(self):
        select.select([self._fd], [], [])
        self.ended = now()
        os.close(self._fd)


def longest_silence(start, answers, end):
    """The longest span within [start, end] with no answer: from start or an answer to the next."""
    if end is None or end < start:
        return None
    points = [start] + [t for t in answers if start < t < end] + [end]
    return max(b - a for a, b in zip(points, points[1:]))


def main_window(app):
    found = subprocess.run(["/usr/bin/xdotool", "search", "--onlyvisible", "--pid", str(app.process.pid),
                            "--name", "Quorb"], env=app.session.env, capture_output=True, text=True, timeout=15)
    windows = [int(w) for w in found.stdout.split()]
    if len(windows) != 1:
        raise RuntimeError(f"looked for one main window of the program, found {windows}")
    return windows[0]


def one_sample(program, data, case, tag):
    """One fresh program: the figures of one Quit, as JSON on standard output."""
    import kvgui

    merchant = f"Quit Timing {tag}"
    result = {"case": case, "load": os.getloadavg()[0]}
    with kvgui.Session(program) as session:
        session.write_data(data)
        session.set_onboarded()
        folder = FolderWatch(session.data_dir)
        folder.start()
        app = session.start_app(wait_for_window=False)
        app.wait_for_window(timeout=120)
        app.wait_until_loaded(timeout=120)
        loaded = now()
        # The start may save (due postings, the file's own upgrade): the change comes after.
        while True:
            last = folder.last_event() or loaded
            if now() - max(last, loaded) >= SETTLE_SECONDS:
                break
            if now() - loaded > 60:
                raise RuntimeError("the data folder did not settle within 60 s of the document showing")
            time.sleep(0.1)

        file_menu = app.find("menu item", "File")
        app.press(file_menu, action_names=("ShowMenu",))
        quit_item = app.find("menu item", "Quit")
        app.press(file_menu, action_names=("ShowMenu",))  # closes it again
        app.wait_until(lambda: not app.has_state(quit_item, "showing"), what="the File menu to close")

        window = WindowWatch(session.display, main_window(app))
        bus = BusPing(session.bus_address, app.process.pid)
        ended = ExitWatch(app.process.pid)
        for thread in (window, bus, ended):
            thread.start()

        changed = now()
        app.quick_add(12.34, merchant)
        added = now()
        app.press(file_menu, action_names=("ShowMenu",))
        app.wait_until(lambda: app.has_state(quit_item, "showing"), what="the File menu to open")
        if case == "running":
            if folder.wait_for(save_started, changed, 30) is None:
                raise RuntimeError("the added transaction's save did not start within 30 s")
        pressed = now()
        try:
            app.press(quit_item)
        except Exception as e:  # noqa: BLE001 - the program may end before it answers the press
            result["press_error"] = repr(e)
        result["press_returned_ms"] = (now() - pressed) * 1000
        result["added_to_press_ms"] = (pressed - added) * 1000

        app.process.wait(timeout=300)
        ended.join(timeout=5)
        time.sleep(0.05)  # the last events of the window's end reach the watchers
        window.stop()
        bus.stop()
        folder.stop()
        code = app.stop(expect=None)

        started = folder.first(save_started, changed)
        written = folder.first(save_written, changed)
        if case == "pending":
            result["valid"] = started is None or started > pressed
        else:
            result["valid"] = started is not None and started <= pressed and (written is None or written > pressed)
        result["save_started_ms"] = None if started is None else (started - pressed) * 1000
        result["save_written_ms"] = None if written is None else (written - pressed) * 1000

        gone = window.gone
        result["gone_ms"] = None if gone is None else (gone - pressed) * 1000
        result["exit_ms"] = (ended.ended - pressed) * 1000
        on_screen_end = gone if gone is not None else ended.ended
        silence = longest_silence(pressed, window.answers, on_screen_end)
        result["ping_on_screen_ms"] = None if silence is None else silence * 1000
        silence = longest_silence(pressed, bus.answers, on_screen_end)
        result["bus_on_screen_ms"] = None if silence is None else silence * 1000
        silence = longest_silence(pressed, bus.answers, ended.ended)
        result["bus_to_exit_ms"] = None if silence is None else silence * 1000
        result["pings_answered"] = len(window.answers)

        result["exit_code"] = code
        kept = [name for name in os.listdir(session.data_dir) if name.startswith("data.json.unsaved-")]
        result["kept_beside"] = kept
        try:
            payees = [t.get("payee") for t in session.read_data()["transactions"]]
            result["saved"] = payees.count(merchant) == 1
        except (OSError, ValueError, KeyError) as e:
            result["saved"] = False
            result["read_error"] = repr(e)
        result["log_tail"] = session.app_log()[-600:]
    return result


# ----------------------------------------------------------------------------------------- runner


def run_sample(program, data, case, tag):
    done = subprocess.run([sys.executable, os.path.abspath(__file__), "--sample", program, data, case, tag],
                          capture_output=True, text=True, timeout=900)
    lines = [line for line in done.stdout.splitlines() if line.startswith("{")]
    if done.returncode != 0 or not lines:
        return {"case": case, "failed": (done.stderr or done.stdout)[-3000:]}
    return json.loads(lines[-1])


def fmt(value):
    return "-" if value is None else f"{value:.0f}"


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    return f"{statistics.median(values):.0f} / {max(values):.0f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("data")
    parser.add_argument("programs", nargs="+", help="kestrelvault, or label=path")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cases", default="pending,running")
    parser.add_argument("--json", help="every sample's figures, written as they come")
    args = parser.parse_args()

    programs = []
    for given in args.programs:
        label, _, path = given.rpartition("=")
        programs.append((label or path, os.path.abspath(path)))
    data = os.path.abspath(args.data)
    cases = [c for c in args.cases.split(",") if c]
    samples = {(label, case): [] for label, _ in programs for case in cases}
    every = []
    # Interleaved, so a change in the machine's load falls on every program alike.
    for run in range(1, args.runs + 1):
        for case in cases:
            for label, path in programs:
                for attempt in range(1, ATTEMPTS + 1):
                    tag = f"{run}-{case}-{attempt}-{os.getpid()}"
                    got = run_sample(path, data, case, tag)
                    got.update(program=label, run=run, attempt=attempt)
                    every.append(got)
                    if args.json:
                        with open(args.json, "w") as f:
                            json.dump(every, f, indent=1)
                    if "failed" in got:
                        print(f"{label} {case} run {run}: failed, taken again\n{got['failed']}", flush=True)
                        continue
                    faults = []
                    if not got["saved"]:
                        faults.append("THE ADDED TRANSACTION IS NOT IN data.json")
                    if got["exit_code"] != 0:
                        faults.append(f"exit code {got['exit_code']}")
                    if got["kept_beside"]:
                        faults.append(f"kept beside: {got['kept_beside']}")
                    print(f"{label} {case} run {run}: window gone {fmt(got['gone_ms'])} ms, "
                          f"longest silence on screen {fmt(got['ping_on_screen_ms'])} ms (_NET_WM_PING) / "
                          f"{fmt(got['bus_on_screen_ms'])} ms (AT-SPI), to exit {fmt(got['bus_to_exit_ms'])} ms, "
                          f"exited {fmt(got['exit_ms'])} ms; save started {fmt(got['save_started_ms'])} ms, "
                          f"written {fmt(got['save_written_ms'])} ms; Quit pressed {fmt(got['added_to_press_ms'])} ms "
                          f"after the Add landed; load {got['load']:.2f}"
                          + ("" if got["valid"] else f"; the save did not line up with '{case}', taken again")
                          + ("; " + "; ".join(faults) if faults else ""), flush=True)
                    if got["valid"]:
                        samples[(label, case)].append(got)
                        break

    print("\nmedian / max over the samples, ms from the press of Quit")
    header = ("program", "case", "n", "window gone", "no answer on screen (ping)", "(AT-SPI)",
              "AT-SPI to exit", "exited", "load")
    print(" | ".join(header))
    for (label, case), got in samples.items():
        loads = [g["load"] for g in got]
        print(" | ".join([label, case, str(len(got)), summary([g["gone_ms"] for g in got]),
                          summary([g["ping_on_screen_ms"] for g in got]), summary([g["bus_on_screen_ms"] for g in got]),
                          summary([g["bus_to_exit_ms"] for g in got]), summary([g["exit_ms"] for g in got]),
                          f"{min(loads):.1f}-{max(loads):.1f}" if loads else "-"]))
    faults = [g for g in every if "failed" not in g and (not g["saved"] or g["exit_code"] != 0 or g["kept_beside"])]
    if faults:
        print(f"\n{len(faults)} sample(s) lost the change, kept it beside the file or did not exit with 0; see above")


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "--sample":
        print(json.dumps(one_sample(*sys.argv[2:6])), flush=True)
    else:
        main()
