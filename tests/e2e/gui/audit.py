"""The accessibility audit's reading of a window: every control a keyboard user can reach must
have a name and a role a screen reader can say."""

import os

import kvgui

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures", "model",
                       "full-canonical.json")
# Roles that say nothing of what a control is.
NO_ROLE = ("unknown", "invalid", "filler", "redundant object")
# Containers whose children are read through the container (rows of a list, cells of a table):
# a few are enough to see how they are named.
ROWS_READ = 12


def _read_children(acc, role, count):
    """The children of `acc` a reading walks: all of them, but only the first rows of a list."""
    limit = ROWS_READ if role in kvgui.ITEM_CONTAINERS else 400
    for i in range(min(count, limit)):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:  # noqa: BLE001 - gone while we looked
            continue
        if child is not None:
            yield child


class Reading(list):
    """What a screen reader reads under an element (see texts), compared as such; the same walk
    also kept the controls that take the focus (see focusable_controls), so a screen at rest need
    not be walked again to audit its names and roles."""

    def __init__(self, seen, focusable):
        super().__init__(seen)
        self.focusable = focusable


def read(app, start, focus=True, skip=("menu bar", "tool bar")):
    """One walk of the showing elements under `start`, each element's role, name, states and
    children read once: a Reading of what texts and, with `focus`, focusable_controls return."""
    seen, focusable = [], []
    showing, checked = kvgui.pyatspi.STATE_SHOWING, kvgui.pyatspi.STATE_CHECKED
    takes_focus = kvgui.pyatspi.STATE_FOCUSABLE

    def visit(acc, path, depth, said):
        if depth > 40:
            return
        try:
            # The states first: a hidden element and all under it cost one read.
            states = acc.getState()
            if not states.contains(showing):
                return
            role = acc.getRoleName()
            if not focus and role in skip:
                return
            name = acc.name or ""
            # Menu and tool bars are not read as the screen's content, but their controls take
            # the focus all the same.
            said = said and role not in skip
            if said:
                # A label says its text as its name; a field's text is its own.
                text = app.text_of(acc) if role in ("text", "spin button") else ""
                seen.append((role, name, text, states.contains(checked)))
            count = acc.childCount
        except Exception:  # noqa: BLE001 - gone while we looked
            return
        here = path + [f"{role} {name!r}"]
        if states.contains(takes_focus) and role != "menu bar":
            focusable.append((acc, role, name, " > ".join(here[-3:])))
        if role == "menu bar":
            return
        for child in _read_children(acc, role, count):
            visit(child, here, depth + 1, said)

    visit(start, [], 0, True)
    return Reading(seen, focusable)


def focusable_controls(app, start, reading=None):
    """(element, role, name, path) of every showing element under `start` that takes the focus;
    from `reading` (a read of `start`) where the screen was just read."""
    return (reading if reading is not None else read(app, start)).focusable


def unnamed_or_roleless(app, start, reading=None):
    """What a screen reader cannot say: one line per focusable control without a name or a role."""
    problems = []
    for acc, role, name, path in focusable_controls(app, start, reading):
        if role in NO_ROLE:
            problems.append(f"no role: {path}")
        elif not name.strip():
            # A field may be named by the text it holds only where it is not editable.
            problems.append(f"no name: {path}")
    return problems


def texts(app, start):
    """What a screen reader reads under `start`: (role, name, text, checked) of every showing
    element, the rows of lists cut at a few, menu and tool bars left out; for comparing one state
    of the screen with another."""
    return read(app, start, focus=False)


def settled(app, *reads, quiet=(0.6,), timeout=15.0):
    """The answers of `reads` once each has stayed the same for its `quiet` seconds (the last
    figure repeats): numbers that count up, a list that fills, the data file written 400 ms after
    a change have all come to rest."""
    import time

    quiet = list(quiet) + [quiet[-1]] * (len(reads) - len(quiet))
    last = [object()] * len(reads)
    since = [0.0] * len(reads)
    deadline = time.monotonic() + timeout
    while True:
        now = time.monotonic()
        for i, read in enumerate(reads):
            value = read()
            if value != last[i]:
                last[i], since[i] = value, now
        if all(now - since[i] >= quiet[i] for i in range(len(reads))):
            return last[0] if len(reads) == 1 else tuple(last)
        if now > deadline:
            raise kvgui.E2EFailure(f"the screen did not come to rest within {timeout} s")
        time.sleep(kvgui.POLL_INTERVAL * 2)


def data_bytes(session):
    try:
        with open(session.data_file, "rb") as f:
            return f.read()
    except OSError:
        return b""


def differences(before, after, limit=8):
    """The first few entries of two readings that differ, for a failure message."""
    gone = [entry for entry in before if entry not in after]
    new = [entry for entry in after if entry not in before]
    return f"only by its action: {gone[:limit]}; only by a click: {new[:limit]}"


def click_in_view(app, window, acc):
    """Clicks the element with the mouse, first turning the wheel over the page until the element
    is within the window, as a user scrolls to a control below the fold."""
    def box():
        return acc.queryComponent().getExtents(kvgui.pyatspi.DESKTOP_COORDS)

    frame = window.queryComponent().getExtents(kvgui.pyatspi.DESKTOP_COORDS)

    def visible_rows():
        # The element is visible only where every container around it is: a page's header sits
        # above its scrolling body, and an element scrolled under it reports a place all the same.
        top, bottom = frame.y + 60, frame.y + frame.height - 20
        outer = acc.parent
        while outer is not None and outer != window:
            area = outer.queryComponent().getExtents(kvgui.pyatspi.DESKTOP_COORDS)
            if area.width > 0 and area.height > 0:
                top, bottom = max(top, area.y), min(bottom, area.y + area.height)
            outer = outer.parent
        return top, bottom

    for _ in range(60):
        where = box()
        top, bottom = visible_rows()
        if where.y >= top and where.y + where.height <= bottom:
            if acc.getRoleName() not in ("check box", "radio button"):
                return app.click(acc)
            # A check box answers on its box and its text only, which sit at its left end.
            x, y = where.x + min(where.width // 2, 8), where.y + where.height // 2
            app._xdotool("mousemove", str(x), str(y), "click", "1")
            return acc
        button = "5" if where.y + where.height > bottom else "4"
        # Over the page's scroll bar at the window's right edge: a field under the pointer would
        # take the wheel for its own value.
        app._xdotool("mousemove", str(frame.x + frame.width - 5), str(frame.y + frame.height // 2), "click", button)
        app.wait_until(lambda: box().y != where.y, what="the page to scroll")
    raise kvgui.E2EFailure(f"{acc.getRoleName()} {acc.name!r} could not be scrolled into the window")


def focused_in(app, window, known=None):
    """The element holding the focus under `window`, rows of lists not searched (a list holds the
    focus itself).

    `known` (a dict kept by the caller between searches of one screen) holds the children each
    element had at an earlier search: the states are read afresh every time, but an element's
    children are not asked for again. The focus moves far more often than the tree changes, and
    where it did change the search through what was known finds no focus (or meets an element
    that is gone) and the tree is searched afresh."""
    focused, showing = kvgui.pyatspi.STATE_FOCUSED, kvgui.pyatspi.STATE_SHOWING

    def search(acc, depth, reuse):
        states = acc.getState()
        if not states.contains(showing):
            return None
        if states.contains(focused):
            return acc
        if depth > 40:
            return None
        children = known.get(acc) if reuse else None
        if children is None:
            count = acc.childCount
            # Only a container's role matters (its rows are not searched): a leaf's is never read.
            if count == 0 or acc.getRoleName() in kvgui.ITEM_CONTAINERS:
                children = []
            else:
                children = [c for c in (acc.getChildAtIndex(i) for i in range(count)) if c is not None]
            if known is not None:
                known[acc] = children
        for child in children:
            found = search(child, depth + 1, reuse)
            if found is not None:
                return found
        return None

    if known:
        try:
            found = search(window, 0, True)
            if found is not None:
                return found
        except Exception:  # noqa: BLE001 - an element known before is gone: read the tree again
            pass
    return search(window, 0, False)


def holds_focus(acc):
    """Whether `acc` still shows and holds the focus: one read, where finding the focus again is
    a walk. The program has one focus widget, so while the last one holds it, a key meant to move
    the focus on has not been handled yet."""
    try:
        states = acc.getState()
        return states.contains(kvgui.pyatspi.STATE_FOCUSED) and states.contains(kvgui.pyatspi.STATE_SHOWING)
    except Exception:  # noqa: BLE001 - gone: the focus is elsewhere
        return False


def tab_stops(app, window, first, limit=30):
    """Tab from `first` (focused) until the focus comes back to it or `limit` stops: the stops in
    order, each as (role, name, x, y, width, height) read once the walk is over, so a page that
    scrolled under the focus is measured at one place."""
    stops = [first]
    known = {}
    for _ in range(limit):
        here = stops[-1]

        def moved():
            if holds_focus(here):
                return None
            found = focused_in(app, window, known)
            return found if found is not None and found != here else None

        # A label with links takes a Tab per link before the focus leaves it.
        for attempt in range(8):
            app.key("Tab")
            try:
                nxt = kvgui.wait_until(moved, timeout=1.5 if here.getRoleName() == "label" else 5)
                break
            except kvgui.E2EFailure:
                if here.getRoleName() != "label" or attempt == 7:
                    raise kvgui.E2EFailure(f"Tab did not move the focus on from {here.getRoleName()} {here.name!r}")
        if nxt == first:
            break
        stops.append(nxt)
    measured = []
    for acc in stops:
        box = acc.queryComponent().getExtents(kvgui.pyatspi.DESKTOP_COORDS)
        measured.append((acc.getRoleName(), acc.name or "", box.x, box.y, box.width, box.height, acc))
    return measured


def _inside(acc, container):
    for _ in range(40):
        acc = acc.parent
        if acc is None:
            return False
        if acc == container:
            return True
    return False


def order_problems(stops):
    """Where Tab goes back up within a column: the next stop lies wholly above the one before it
    and shares some of its width. Moving to the top of the next column is the reading order."""
    problems = []
    for before, after in zip(stops, stops[1:]):
        _, _, bx, by, bw, bh, outer = before
        _, _, ax, ay, aw, ah, inner = after
        # A scroll area comes before what it holds, wherever that is scrolled to.
        if _inside(inner, outer):
            continue
        overlaps = ax < bx + bw and bx < ax + aw
        if overlaps and ay + ah <= by:
            problems.append(f"Tab goes up from {before[0]} {before[1]!r} to {after[0]} {after[1]!r}")
    return problems
