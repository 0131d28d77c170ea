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


def focusable_controls(app, start):
    """(element, role, name, path) of every showing element under `start` that takes the focus."""
    found = []

    def visit(acc, path, depth):
        if depth > 40:
            return
        try:
            role = acc.getRoleName()
            name = acc.name or ""
            states = acc.getState()
            count = acc.childCount
        except Exception:  # noqa: BLE001 - gone while we looked
            return
        if not states.contains(kvgui.pyatspi.STATE_SHOWING):
            return
        here = path + [f"{role} {name!r}"]
        if states.contains(kvgui.pyatspi.STATE_FOCUSABLE) and role != "menu bar":
            found.append((acc, role, name, " > ".join(here[-3:])))
        if role == "menu bar":
            return
        for child in _read_children(acc, role, count):
            visit(child, here, depth + 1)

    visit(start, [], 0)
    return found


def unnamed_or_roleless(app, start):
    """What a screen reader cannot say: one line per focusable control without a name or a role."""
    problems = []
    for acc, role, name, path in focusable_controls(app, start):
        if role in NO_ROLE:
            problems.append(f"no role: {path}")
        elif not name.strip():
            # A field may be named by the text it holds only where it is not editable.
            problems.append(f"no name: {path}")
    return problems


def texts(app, start, skip=("menu bar", "tool bar")):
    """What a screen reader reads under `start`: (role, name, text, checked) of every showing
    element, the rows of lists cut at a few; for comparing one state of the screen with another."""
    seen = []
    showing, checked = kvgui.pyatspi.STATE_SHOWING, kvgui.pyatspi.STATE_CHECKED

    def visit(acc, depth):
        if depth > 40:
            return
        try:
            role = acc.getRoleName()
            states = acc.getState()
            if role in skip or not states.contains(showing):
                return
            # A label says its text as its name; a field's text is its own.
            text = app.text_of(acc) if role in ("text", "spin button") else ""
            seen.append((role, acc.name or "", text, states.contains(checked)))
            count = acc.childCount
        except Exception:  # noqa: BLE001 - gone while we looked
            return
        for child in _read_children(acc, role, count):
            visit(child, depth + 1)

    visit(start, 0)
    return seen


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


def focused_in(app, window):
    """The element holding the focus under `window`, rows of lists not searched (a list holds the
    focus itself)."""
    focused, showing = kvgui.pyatspi.STATE_FOCUSED, kvgui.pyatspi.STATE_SHOWING

    def search(acc, depth):
        states = acc.getState()
        if not states.contains(showing):
            return None
        if states.contains(focused):
            return acc
        if depth > 40 or acc.getRoleName() in kvgui.ITEM_CONTAINERS:
            return None
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            found = search(child, depth + 1) if child is not None else None
            if found is not None:
                return found
        return None

    return search(window, 0)


def tab_stops(app, window, first, limit=30):
    """Tab from `first` (focused) until the focus comes back to it or `limit` stops: the stops in
    order, each as (role, name, x, y, width, height) read once the walk is over, so a page that
    scrolled under the focus is measured at one place."""
    stops = [first]
    for _ in range(limit):
        here = stops[-1]

        def moved():
            found = focused_in(app, window)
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
