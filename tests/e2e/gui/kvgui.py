"""Drives the built kestrelvault as a user does, through the accessibility bus.

A Session owns everything one run needs and nothing it shares: a virtual display (Xvfb, on a
display number the server picks itself), a private D-Bus session bus whose only activatable
service is the accessibility bus (so no keyring daemon or notification server can answer and the
application falls back to secrets.json), throwaway XDG folders and HOME, and dead addresses for
every outside service. App is the program running in it, found in the accessibility tree by role
and accessible name.

pyatspi talks to the bus named by the environment at its first use, so one process holds one
session; run_case.py starts a fresh process for every case.
"""

import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SERVICES = ("ANTHROPIC", "OPENAI", "GEMINI", "SHEETS", "FX", "COINGECKO", "FAVICON", "GOOGLE_AUTH",
            "GOOGLE_TOKEN", "PEOPLE")

DEFAULT_TIMEOUT = 10.0
WINDOW_ROLES = ("frame", "dialog", "alert", "window", "file chooser")
ITEM_ROLES = ("list item", "table cell", "tree item", "row header", "column header", "table row")
ITEM_CONTAINERS = ("list", "table", "tree", "tree table")
POLL_INTERVAL = 0.05

# Imported once the session's buses are in the environment (Session.start): the library binds
# to the buses it finds at its first use.
pyatspi = None
Atspi = None


class E2EFailure(AssertionError):
    pass


def _tool(name):
    # Debian's own tools: a pyenv or /usr/local copy earlier on PATH is not what set-up installed.
    for folder in ("/usr/bin", "/usr/libexec", "/bin"):
        path = os.path.join(folder, name)
        if os.access(path, os.X_OK):
            return path
    raise E2EFailure(f"{name} is not installed; run scripts/setup.sh")


def _dead_address():
    # A port that was free a moment ago and that nobody listens on: every request is refused at once.
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return f"http://127.0.0.1:{s.getsockname()[1]}"


def wait_until(condition, timeout=DEFAULT_TIMEOUT, what="condition", on_timeout=None):
    """Polls `condition` until it returns something truthy and returns that; raises E2EFailure
    naming `what` (and the text from `on_timeout`) when the time runs out. Exceptions raised by
    the condition count as "not yet" (the tree changes under our feet) and are reported at the end."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except Exception as e:  # noqa: BLE001 - a widget that went away while we looked
            last_error = e
        if time.monotonic() >= deadline:
            message = f"timed out after {timeout:.1f} s waiting for {what}"
            if last_error is not None:
                message += f" (last error: {last_error!r})"
            if on_timeout is not None:
                message += "\n" + on_timeout()
            raise E2EFailure(message)
        time.sleep(POLL_INTERVAL)


def _name_matches(actual, wanted):
    if wanted is None:
        return True
    if isinstance(wanted, re.Pattern):
        return wanted.search(actual or "") is not None
    if callable(wanted):
        return bool(wanted(actual or ""))
    return (actual or "") == wanted


class Session:
    """A virtual display, a private session bus and throwaway folders for one run of the program."""

    def __init__(self, program, keep_on_failure=True):
        self.program = os.path.abspath(program)
        if not os.access(self.program, os.X_OK):
            raise E2EFailure(f"the program was not built at {self.program}")
        self.keep_on_failure = keep_on_failure
        # Under /tmp: socket paths (the accessibility bus lives in XDG_RUNTIME_DIR) must stay short.
        self.root = tempfile.mkdtemp(prefix="kv-e2e-", dir="/tmp")
        self.home = self._folder("home")
        self.data_home = self._folder("data")
        self.config_home = self._folder("config")
        self.cache_home = self._folder("cache")
        self.runtime_dir = self._folder("run")
        os.chmod(self.runtime_dir, 0o700)
        self.data_dir = os.path.join(self.data_home, "Kestrelvault")
        self.data_file = os.path.join(self.data_dir, "data.json")
        self.config_file = os.path.join(self.config_home, "com.local.kestrelvault.conf")
        self.log_file = os.path.join(self.root, "app.log")
        self.display = None
        self.bus_address = None
        self._xvfb = None
        self._bus = None
        self._tray_host = None
        self.env = None
        self.apps = []

    def _folder(self, name):
        path = os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        return path

    # Data and settings -----------------------------------------------------------------------

    def write_data(self, document):
        """Puts a data file in place before the program starts: a dict (written as JSON), bytes,
        or the path of an existing file."""
        os.makedirs(self.data_dir, mode=0o700, exist_ok=True)
        if isinstance(document, dict):
            payload = json.dumps(document, indent=1).encode()
        elif isinstance(document, (bytes, bytearray)):
            payload = bytes(document)
        else:
            with open(document, "rb") as f:
                payload = f.read()
        with open(self.data_file, "wb") as f:
            f.write(payload)
        os.chmod(self.data_file, 0o600)

    def read_data(self):
        with open(self.data_file, "rb") as f:
            return json.loads(f.read())

    def set_onboarded(self):
        """Skips the first-launch flow, as for a user who finished it earlier."""
        with open(self.config_file, "w") as f:
            f.write("[General]\nquorb.onboarded=true\n")

    def read_settings(self):
        """The user defaults as QSettings writes them (INI): {"section/key": "value"}, General unprefixed."""
        values = {}
        if not os.path.exists(self.config_file):
            return values
        section = "General"
        with open(self.config_file, encoding="utf-8") as f:
            for raw in f:
                line = raw.strip()
                if not line or line.startswith(";"):
                    continue
                if line.startswith("[") and line.endswith("]"):
                    section = line[1:-1]
                    continue
                key, _, value = line.partition("=")
                key = key.strip()
                values[key if section == "General" else f"{section}/{key}"] = value.strip()
        return values

    # Display and buses -----------------------------------------------------------------------

    def start(self):
        global pyatspi, Atspi
        self._start_display()
        self._start_bus()
        self.env = self._program_environment()
        # This process reads the tree through the same buses as the program.
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[key] = self.env[key]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        if pyatspi is None:
            try:
                import pyatspi as module
            except ImportError as e:
                raise E2EFailure(f"pyatspi is missing ({e}); run scripts/setup.sh "
                                 f"(python3-pyatspi, for {sys.executable})") from e
            from gi.repository import Atspi as atspi_module
            pyatspi, Atspi = module, atspi_module
        return self

    def _start_display(self):
        read_end, write_end = os.pipe()
        # Xvfb takes the first free display number and reports it on the pipe, so sessions started
        # at the same time never meet.
        with open(os.path.join(self.root, "xvfb.log"), "wb") as log:
            self._xvfb = subprocess.Popen(
                [_tool("Xvfb"), "-displayfd", str(write_end), "-screen", "0", "1280x900x24", "-nolisten", "tcp",
                 "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log, start_new_session=True)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 10
        os.set_blocking(read_end, False)
        while not number.endswith(b"\n"):
            if self._xvfb.poll() is not None or time.monotonic() > deadline:
                os.close(read_end)
                raise E2EFailure("Xvfb did not start:\n" + self._read(os.path.join(self.root, "xvfb.log")))
            try:
                chunk = os.read(read_end, 16)
                if chunk:
                    number += chunk
                    continue
            except BlockingIOError:
                pass
            time.sleep(0.01)
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def _start_bus(self):
        services = self._folder("dbus-services")
        shutil.copy("/usr/share/dbus-1/services/org.a11y.Bus.service", services)
        config = os.path.join(self.root, "session.conf")
        with open(config, "w") as f:
            f.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <!-- Only the accessibility bus can be started: no keyring, no notification server. -->
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""")
        read_end, write_end = os.pipe()
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": self.display, "XDG_RUNTIME_DIR": self.runtime_dir,
               "HOME": self.home}
        # Its own process group: the accessibility bus it starts goes down with it (stop()).
        with open(os.path.join(self.root, "dbus.log"), "wb") as log:
            self._bus = subprocess.Popen(
                [_tool("dbus-daemon"), "--config-file", config, "--nofork", "--print-address", str(write_end)],
                pass_fds=(write_end,), env=env, stdout=subprocess.DEVNULL, stderr=log, start_new_session=True)
        os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            line = pipe.readline().decode().strip()
        if not line:
            raise E2EFailure("dbus-daemon did not start:\n" + self._read(os.path.join(self.root, "dbus.log")))
        self.bus_address = line

    def start_tray_host(self):
        """Puts a stand-in for the desktop's system tray on the session bus (tray_host.py), so the
        program shows its tray item there. The program looks for a tray as it starts: call this
        before start_app."""
        if self.env is None:
            self.start()
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tray_host.py")
        log = open(os.path.join(self.root, "tray-host.log"), "wb")
        self._tray_host = subprocess.Popen([_tool("python3"), script], env=self.env, stdout=subprocess.PIPE,
                                           stderr=log, start_new_session=True)
        log.close()
        line = self._tray_host.stdout.readline().decode().strip()
        if line != "ready":
            raise E2EFailure("the stand-in tray did not start:\n" + self._read(os.path.join(self.root, "tray-host.log")))

    def _program_environment(self):
        env = {
            "PATH": "/usr/bin:/bin",
            "HOME": self.home,
            "XDG_DATA_HOME": self.data_home,
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_CACHE_HOME": self.cache_home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "XDG_DATA_DIRS": "/usr/local/share:/usr/share",
            "DISPLAY": self.display,
            "DBUS_SESSION_BUS_ADDRESS": self.bus_address,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "TZ": os.environ.get("TZ", "UTC"),
            "LANG": os.environ.get("LANG", "C.UTF-8"),
            "LC_ALL": os.environ.get("LC_ALL", "C.UTF-8"),
        }
        dead = _dead_address()
        for service in SERVICES:
            env[f"QUORB_URL_{service}"] = dead
        return env

    def start_app(self, args=(), extra_env=None, wait_for_window=True):
        if self.env is None:
            self.start()
        app = App(self, args, extra_env or {})
        self.apps.append(app)
        if wait_for_window:
            app.wait_for_window()
            app.wait_until_loaded()
        return app

    def stop(self, failed=False):
        for app in self.apps:
            app.kill()
        for process in (self._tray_host, self._bus, self._xvfb):
            if process is None or process.poll() is not None:
                continue
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        if failed and self.keep_on_failure:
            print(f"e2e: session files kept in {self.root}", file=sys.stderr)
        else:
            shutil.rmtree(self.root, ignore_errors=True)

    @staticmethod
    def _read(path, tail=4000):
        try:
            with open(path, "rb") as f:
                return f.read().decode(errors="replace")[-tail:]
        except OSError:
            return ""

    def app_log(self):
        return self._read(self.log_file)

    def __enter__(self):
        return self.start()

    def __exit__(self, kind, value, trace):
        self.stop(failed=kind is not None)
        return False


class Events:
    """The accessibility events of the given kinds ("object:state-changed:showing", "focus:") that
    the program sends from the moment this is made, in the order it sent them. The program hears of
    the new listener through the bus's registry before this returns, so nothing it sends after is
    missed; wait_for pumps the bus until an event that matches arrives."""

    def __init__(self, app, *kinds):
        from gi.repository import GLib

        self.app = app
        self.kinds = kinds
        self.seen = []
        self._context = GLib.MainContext.default()
        self._listener = Atspi.EventListener.new(self._heard)
        for kind in kinds:
            self._listener.register(kind)
        self._in_step()

    def _heard(self, event):
        try:
            if event.source.get_process_id() != self.app.process.pid:
                return
        except Exception:  # noqa: BLE001 - a source already gone is none of ours to wait for
            return
        self.seen.append(event)

    def _in_step(self):
        """The registry answers a call only after the registrations before it, and tells the program
        of each before that answer; the program then answers a call of ours only after it has
        handled what came before."""
        from gi.repository import Gio, GLib

        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        try:
            bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
                          "GetRegisteredEvents", None, None, Gio.DBusCallFlags.NONE, 5000, None)
        finally:
            bus.close_sync(None)
        self.app.root.get_child_count()
        self.pump()

    def pump(self):
        while self._context.pending():
            self._context.iteration(False)

    def wait_for(self, matches, timeout=DEFAULT_TIMEOUT, what="an event", after=0):
        """The first event from index `after` on for which `matches(event)` holds; waits for it."""

        def found():
            self.pump()
            for event in self.seen[after:]:
                if matches(event):
                    return event
            return None

        def heard():
            lines = []
            for event in self.seen[-20:]:
                try:
                    lines.append(f"{event.type} {event.source.get_role_name()} {event.source.name!r} "
                                 f"{event.detail1}")
                except Exception as e:  # noqa: BLE001
                    lines.append(f"{event.type} <gone: {e!r}>")
            return "events heard (last 20):\n" + "\n".join(lines) + "\n" + self.app.diagnostics()

        return wait_until(found, timeout, what, on_timeout=heard)

    def close(self):
        for kind in self.kinds:
            self._listener.deregister(kind)
        self.pump()


class Tree:
    """Reads an application's accessibility tree: finds elements by role and name, reads their
    texts and states, prints the tree. Every call is a round trip to the program."""

    def __init__(self, root=None):
        self.root = root

    @staticmethod
    def _showing(acc):
        try:
            return acc.getState().contains(pyatspi.STATE_SHOWING)
        except Exception:  # noqa: BLE001
            return False

    def _walk(self, start, showing, max_children, skip_items, max_depth=40):
        """(element, role name) of `start` and what lies under it, depth first in the order a
        screen reader reads; big lists are cut at max_children. Every read is a round trip to the
        program, so each element's role is read once, a hidden element's subtree is never entered,
        the rows of lists are skipped when the caller looks for something else (rows have no
        children), and the walk goes no further than its caller reads."""
        if start is None:
            return
        # Children are pushed in reverse so they pop in reading order; an element is checked for
        # showing only when its turn comes, so a walk stopped early reads no more than it reached.
        stack = [(start, 0)]
        while stack:
            acc, depth = stack.pop()
            try:
                if depth > 0 and showing and not acc.getState().contains(pyatspi.STATE_SHOWING):
                    continue
                role = acc.getRoleName()
            except Exception:  # noqa: BLE001 - gone while we looked
                continue
            yield acc, role
            if depth >= max_depth or (skip_items and depth > 0 and role in ITEM_CONTAINERS):
                continue
            try:
                count = acc.childCount
            except Exception:  # noqa: BLE001
                continue
            children = []
            for i in range(min(count, max_children)):
                try:
                    child = acc.getChildAtIndex(i)
                except Exception:  # noqa: BLE001
                    continue
                if child is not None:
                    children.append((child, depth + 1))
            stack.extend(reversed(children))

    def _matches(self, role=None, name=None, within=None, showing=True, max_children=200, description=None):
        """The elements find_all returns, one at a time, read only as far as the caller takes them."""
        start = within or self.root
        if role in WINDOW_ROLES and start is self.root:
            # Windows and dialogs are the application's own children.
            candidates = ((c, None) for c in self.children(start) if not showing or self._showing(c))
        else:
            candidates = self._walk(start, showing, max_children, skip_items=role is not None and role not in ITEM_ROLES)
        for acc, acc_role in candidates:
            try:
                if role is not None and (acc_role if acc_role is not None else acc.getRoleName()) != role:
                    continue
                if not _name_matches(acc.name, name):
                    continue
                if description is not None and not _name_matches(acc.description, description):
                    continue
            except Exception:  # noqa: BLE001
                continue
            yield acc

    def find_all(self, role=None, name=None, within=None, showing=True, max_children=200, description=None):
        """Every element under `within` (the application) with this role name ("push button",
        "text", "list item", ...) and accessible name (a string, a compiled pattern or a predicate)."""
        return list(self._matches(role, name, within, showing, max_children, description))

    def first(self, role=None, name=None, within=None, showing=True, max_children=200, description=None):
        """The first element find_all would return, or None; the walk stops where it is found."""
        return next(self._matches(role, name, within, showing, max_children, description), None)

    # Reading ---------------------------------------------------------------------------------

    def said(self, acc, depth=0):
        """The labels showing under a notification, in reading order: what Orca reads out of it."""
        texts = []
        for child in self.children(acc):
            if not self._showing(child) or depth > 8:
                continue
            if child.getRoleName() == "label":
                texts.append(child.name or self.text_of(child))
            else:
                texts += self.said(child, depth + 1)
        return texts

    def loose_labels(self, panel):
        """What Orca reads of a panel's labels tied to nothing (as it reads a dialog's): the showing
        labels with no relation, of three words or more; a shorter one, a bare figure, it passes over."""
        found = []
        for acc, role in self._walk(panel, True, 200, skip_items=False):
            if acc is panel or role not in ("label", "static") or acc.getRelationSet():
                continue
            name = acc.name or self.text_of(acc)
            if len(name.split()) >= 3:
                found.append(name)
        return found

    @staticmethod
    def text_of(acc):
        """What a screen reader reads for the element: its text contents, else its name."""
        try:
            text = acc.queryText()
            return text.getText(0, text.characterCount)
        except NotImplementedError:
            return acc.name or ""
        except Exception:  # noqa: BLE001 - no text interface
            return acc.name or ""

    @staticmethod
    def has_state(acc, state):
        """Whether the element is in the state ("selected", "focused", "checked", "selectable", ...)."""
        return acc.getState().contains(getattr(pyatspi, "STATE_" + state.upper().replace(" ", "_")))

    def children(self, acc, limit=200):
        return [c for c in (acc.getChildAtIndex(i) for i in range(min(acc.childCount, limit))) if c is not None]

    def child_names(self, acc, limit=200):
        return [c.name for c in self.children(acc, limit)]

    def open_menus(self):
        """The menus open now, each a popup menu: inside the main window it opens over (after the
        window's own children), else one of the application's windows."""
        tops = self.children(self.root)
        within = [c for top in tops if top.getRoleName() == "frame" for c in self.children(top)[-8:]]
        return [c for c in tops + within if c.getRoleName() == "popup menu" and self._showing(c)]

    # Diagnostics -----------------------------------------------------------------------------

    def dump(self, within=None, showing=True, max_children=40, max_depth=30):
        """The tree as indented lines: [role] 'name' (description) = text, for failure messages."""
        lines = []

        def visit(acc, depth):
            try:
                role = acc.getRoleName()
                name = acc.name
                description = acc.description
                text = self.text_of(acc) if role in ("text", "label", "spin button", "password text") else ""
                count = acc.childCount
            except Exception as e:  # noqa: BLE001
                lines.append("  " * depth + f"<gone: {e!r}>")
                return
            line = "  " * depth + f"[{role}] {name!r}"
            if description:
                line += f" ({description!r})"
            if text and text != name:
                line += f" = {text!r}"
            if count > max_children:
                line += f" … {count} children, first {max_children} shown"
            lines.append(line)
            if depth >= max_depth:
                return
            for i in range(min(count, max_children)):
                try:
                    child = acc.getChildAtIndex(i)
                except Exception:  # noqa: BLE001
                    continue
                if child is None or (showing and not self._showing(child)):
                    continue
                visit(child, depth + 1)

        start = within or self.root
        if start is None:
            return "(no accessibility tree: the program is not on the bus)"
        visit(start, 0)
        return "\n".join(lines)


class App(Tree):
    """The program running in a session: started, waited for, acted on and stopped."""

    def __init__(self, session, args, extra_env):
        self.session = session
        env = dict(session.env)
        env.update(extra_env)
        self._log = open(session.log_file, "ab")
        self.started = time.monotonic()
        self.process = subprocess.Popen([session.program, *args], env=env, stdout=self._log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        super().__init__()

    # Waiting ---------------------------------------------------------------------------------

    def _application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            candidate = desktop.getChildAtIndex(i)
            try:
                if candidate is not None and candidate.get_process_id() == self.process.pid:
                    return candidate
            except Exception:  # noqa: BLE001 - an application leaving the bus
                continue
        return None

    def wait_for_window(self, timeout=20):
        def ready():
            if self.process.poll() is not None:
                raise E2EFailure(f"the program exited with {self.process.returncode} before its window "
                                 f"showed:\n{self.session.app_log()}")
            app = self._application()
            if app is None:
                return None
            # Qt answers from its own state; the library's cache would hide changes between polls.
            app.set_cache_mask(Atspi.Cache.NONE)
            for i in range(app.childCount):
                child = app.getChildAtIndex(i)
                if child is not None and child.getRoleName() == "frame" and self._showing(child):
                    return app
            return None

        try:
            self.root = wait_until(ready, timeout, "the main window on the accessibility bus")
        except E2EFailure as e:
            raise E2EFailure(f"{e}\nprogram output:\n{self.session.app_log()}") from None
        return self.root

    # The layers that cover the window once the document is in, by a control of theirs.
    COVERING_LAYERS = (("push button", "Get started"), ("push button", "Unlock"))

    def wait_until_loaded(self, timeout=DEFAULT_TIMEOUT):
        """The window shows before the document is in, with its content disabled; a click then is
        lost. Waits until the sidebar can be used and returns it, or until onboarding or the lock
        screen covers the window (the content beneath is hidden from a screen reader then) and
        returns None."""
        found = {}

        def ready():
            # One walk looks for the layers and the sidebar at once and ends at whichever tells:
            # a covering layer, or the first sidebar once it can be used (a layer hides it from a
            # screen reader, so a sidebar read out is not covered).
            sidebar = None
            for acc, role in self._walk(self.root, True, 200, skip_items=True):
                if (role, acc.name or "") in self.COVERING_LAYERS:
                    found["sidebar"] = None
                    return True
                if sidebar is None and role == "list" and acc.name == "Sections":
                    sidebar = acc
                    if self.has_state(sidebar, "sensitive"):
                        found["sidebar"] = sidebar
                        return True
            return False

        self.wait_until(ready, timeout, "the document to load")
        return found["sidebar"]

    def find(self, role=None, name=None, within=None, timeout=DEFAULT_TIMEOUT, showing=True, description=None):
        """Waits for the first element that matches (see find_all) and returns it."""
        what = f"{role or 'any role'} named {name!r}" + (f" described {description!r}" if description else "")

        def first():
            self._check_running()
            return self.first(role, name, within, showing, description=description)

        return wait_until(first, timeout, what, on_timeout=self.diagnostics)

    def child(self, parent, role=None, name=None, timeout=DEFAULT_TIMEOUT):
        """Waits for a direct child of `parent` that matches (where a deeper element shares its
        name, such as a sheet's primary button and a field's own "Add")."""

        def first():
            self._check_running()
            for c in self.children(parent):
                if (role is None or c.getRoleName() == role) and _name_matches(c.name, name) and self._showing(c):
                    return c
            return None

        return wait_until(first, timeout, f"a child {role} named {name!r} of {parent.name!r}",
                          on_timeout=self.diagnostics)

    def wait_until(self, condition, timeout=DEFAULT_TIMEOUT, what="condition"):
        def checked():
            self._check_running()
            return condition()

        return wait_until(checked, timeout, what, on_timeout=self.diagnostics)

    def wait_gone(self, role=None, name=None, timeout=DEFAULT_TIMEOUT):
        return self.wait_until(lambda: self.first(role, name) is None, timeout, f"{role} {name!r} to go away")

    # Acting ----------------------------------------------------------------------------------

    def press(self, target, action_names=("Press", "press", "click", "activate", "Toggle", "toggle")):
        """Runs the element's press action (a button, a menu item, a list item)."""
        acc = self._resolve(target)
        action = acc.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        for wanted in action_names:
            if wanted in names:
                animated = acc.getRoleName() == "push button"
                action.doAction(names.index(wanted))
                if animated:
                    self._wait_for_click_to_land(acc)
                return acc
        raise E2EFailure(f"{acc.getRoleName()} {acc.name!r} offers no press action (it offers {names})")

    def _wait_for_click_to_land(self, acc):
        """A push button's press action animates the click: the button shows pressed and clicks
        about 100 ms later. Returning before then lets the next step (new text in a field, say)
        reach the program before the click it was meant to follow."""

        def landed():
            # A press that ends the program (Quit) has landed when the program is gone; whatever the
            # case expects of that ending it checks itself.
            if self.process.poll() is not None:
                return True
            try:
                return not acc.getState().contains(pyatspi.STATE_PRESSED)
            except Exception:  # noqa: BLE001 - the click closed the button's window: it has landed
                return True

        wait_until(landed, DEFAULT_TIMEOUT, f"the press on {acc.name!r} to land", on_timeout=self.diagnostics)

    def set_text(self, target, text):
        """Replaces the field's text through its editable-text interface (the field reports a change
        as if typed)."""
        acc = self._resolve(target)
        editable = acc.queryEditableText()
        if not editable.setTextContents(text):
            raise E2EFailure(f"{acc.getRoleName()} {acc.name!r} refused the text {text!r}")
        self.wait_until(lambda: self.text_of(acc) == text or acc.getRoleName() == "password text",
                        what=f"{acc.name!r} to show {text!r}")
        return acc

    def quick_add(self, amount, merchant):
        """Adds a transaction through File ▸ Quick Add… as a user does: the amount, the merchant,
        then Add."""
        self.press(self.find("menu item", "File"), action_names=("ShowMenu", "Press"))
        self.press(self.find("menu item", "Quick Add\u2026"))
        quick = self.wait_until(lambda: next((c for c in self.children(self.root)
                                              if c.name == "Quick Add" and self._showing(c)), None),
                                what="the Quick Add window")
        self.set_value(self.find("spin button", "Amount", within=quick), amount)
        self.set_text(self.find("text", "Merchant", within=quick), merchant)
        self.press(self.find("push button", "Add", within=quick))
        return quick

    def set_value(self, target, value):
        """Sets a numeric field (spin box, slider) through its value interface."""
        acc = self._resolve(target)
        acc.queryValue().currentValue = float(value)
        self.wait_until(lambda: abs(acc.queryValue().currentValue - float(value)) < 1e-9,
                        what=f"{acc.name!r} to hold {value}")
        return acc

    def focus(self, target=None):
        """Gives the keyboard focus to the element (or to the program's window)."""
        if target is None:
            self._xdotool("search", "--sync", "--onlyvisible", "--pid", str(self.process.pid), "--name", "Quorb",
                          "windowfocus", "--sync")
            return None
        acc = self._resolve(target)
        acc.queryComponent().grabFocus()
        self.wait_until(lambda: acc.getState().contains(pyatspi.STATE_FOCUSED),
                        what=f"{acc.getRoleName()} {acc.name!r} to take the focus (some widgets, such as a "
                             f"combo box, take it only from a click)")
        return acc

    def key(self, *keys):
        """Presses keys as a user does (xdotool names: "ctrl+f", "Return", "Escape") on the focused window."""
        self._xdotool("key", "--clearmodifiers", *keys)

    def type_keys(self, text):
        self._xdotool("type", "--delay", "5", text)

    def click(self, target):
        """Clicks the middle of the element with the mouse."""
        acc = self._resolve(target)
        box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if box.width <= 0 or box.height <= 0:
            raise E2EFailure(f"{acc.getRoleName()} {acc.name!r} has no area on screen to click")
        # No --sync: it waits for the pointer to move, forever when it is already there. The server
        # handles the motion before the click either way.
        self._xdotool("mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2), "click", "1")
        return acc

    def activate_tray_item(self):
        """Clicks the program's tray item as the desktop's tray does: the Activate call of the
        StatusNotifierItem it registered with the stand-in tray (see Session.start_tray_host)."""
        from gi.repository import Gio, GLib

        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

        def item():
            reply = bus.call_sync("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                  "org.freedesktop.DBus.Properties", "Get",
                                  GLib.Variant("(ss)", ("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")),
                                  GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 5000, None)
            items = reply.unpack()[0]
            return items[-1] if items else None

        # Registered by bus name (the item's object then has the standard path) or by name and path.
        registered = self.wait_until(item, what="the program's tray item with the stand-in tray")
        service, slash, path = registered.partition("/")
        bus.call_sync(service, "/" + path if slash else "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                      "Activate", GLib.Variant("(ii)", (0, 0)), None, Gio.DBusCallFlags.NONE, 5000, None)

    def _xdotool(self, *args):
        done = subprocess.run([_tool("xdotool"), *args], env=self.session.env, capture_output=True, timeout=15)
        if done.returncode != 0:
            raise E2EFailure(f"xdotool {' '.join(args)} failed: {done.stderr.decode(errors='replace')}")

    def _resolve(self, target):
        if isinstance(target, tuple):
            return self.find(*target)
        return target

    # Stopping --------------------------------------------------------------------------------

    def stop(self, timeout=10, expect=0):
        """Ends the program as the desktop does at log-out (SIGTERM) and returns its exit status,
        which must be `expect` (None takes any): a program killed by the signal wrote nothing."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                self.kill()
                raise E2EFailure(f"the program did not end within {timeout} s of SIGTERM:\n{self.session.app_log()}")
        self._log.close()
        code = self.process.returncode
        if expect is not None and code != expect:
            how = f"was killed by signal {-code}" if code < 0 else f"exited with {code}"
            raise E2EFailure(f"the program {how} on SIGTERM, not {expect}:\n{self.session.app_log()}")
        return code

    def kill(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()
        if not self._log.closed:
            self._log.close()

    def _check_running(self):
        if self.process.poll() is not None:
            raise E2EFailure(f"the program exited with {self.process.returncode}:\n{self.session.app_log()}")

    # Diagnostics -----------------------------------------------------------------------------

    def diagnostics(self):
        parts = ["accessibility tree (showing elements):"]
        try:
            parts.append(self.dump())
        except Exception as e:  # noqa: BLE001
            parts.append(f"(could not read the tree: {e!r})")
        log = self.session.app_log()
        if log:
            parts.append("program output:\n" + log)
        return "\n".join(parts)
