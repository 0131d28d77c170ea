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
    also kept the controls that take the focus (see focusable_controls) and the elements whose
    role may be wrong (see role_problems), so a screen at rest need not be walked again to audit
    its names and roles."""

    def __init__(self, seen, focusable, suspects=()):
        super().__init__(seen)
        self.focusable = focusable
        self.suspects = list(suspects)


def read(app, start, focus=True, skip=("menu bar", "tool bar")):
    """One walk of the showing elements under `start`, each element's role, name, states and
    children read once: a Reading of what texts and, with `focus`, focusable_controls return."""
    seen, focusable, suspects = [], [], []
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
        if said and ((role == "image" and not name.strip()) or (role == "frame" and depth > 0) or
                     (role == "filler" and name.strip())):
            suspects.append((acc, role, name, " > ".join(here[-3:])))
        if role == "menu bar":
            return
        for child in _read_children(acc, role, count):
            visit(child, here, depth + 1, said)

    visit(start, [], 0, True)
    return Reading(seen, focusable, suspects)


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
    order, each as (role, name, x, y, width, height, element, presses) read once the walk is over,
    so a page that scrolled under the focus is measured at one place; `presses` is how many Tab
    presses it took to leave the stop (one, unless it keeps the focus for parts a screen reader is
    not told of, as a label with keyboard links does)."""
    stops = [first]
    presses = []
    known = {}
    closed = False
    for _ in range(limit):
        here = stops[-1]

        def moved():
            if holds_focus(here):
                return None
            found = focused_in(app, window, known)
            return found if found is not None and found != here else None

        # A label with links takes a Tab per link before the focus leaves it: counted, and told.
        for attempt in range(8):
            app.key("Tab")
            try:
                nxt = kvgui.wait_until(moved, timeout=1.5 if here.getRoleName() == "label" else 5)
                presses.append(attempt + 1)
                break
            except kvgui.E2EFailure:
                if here.getRoleName() != "label" or attempt == 7:
                    raise kvgui.E2EFailure(f"Tab did not move the focus on from {here.getRoleName()} {here.name!r}")
        if nxt == first:
            closed = True
            break
        stops.append(nxt)
    presses += [1] * (len(stops) - len(presses))
    measured = TabStops()
    measured.closed = closed
    for acc, count in zip(stops, presses):
        box = acc.queryComponent().getExtents(kvgui.pyatspi.DESKTOP_COORDS)
        measured.append((acc.getRoleName(), acc.name or "", box.x, box.y, box.width, box.height, acc, count))
    return measured


class TabStops(list):
    """The stops of a Tab walk in order; `closed` when Tab came back to the first, so the stops are
    a cycle that may be read from any of them (a sheet opens with the focus on a field inside its
    scrolling body, which the cycle reaches after the footer's buttons)."""

    closed = False


def _ancestors(acc, limit=40):
    """The elements `acc` lies in, innermost first, up to its window."""
    chain = []
    for _ in range(limit):
        try:
            acc = acc.parent
        except Exception:  # noqa: BLE001 - gone while we looked
            break
        if acc is None or acc.getRoleName() == "application":
            break
        chain.append(acc)
    return chain


def order_problems(stops):
    """Where the Tab order leaves the reading order: a part reached before the card or row that
    holds it, Tab leaving a card and coming back into it later, Tab going back up within a column
    (the next stop lies wholly above the one before it and shares some of its width; moving to the
    top of the next column is the reading order), and a stop that takes more than one Tab press."""
    problems = []
    chains = [_ancestors(stop[6]) for stop in stops]

    def said(stop):
        return f"{stop[0]} {stop[1]!r}"

    def containment(order):
        """The faults of reading the stops in `order` (indexes): a part before its container, or
        a container left and come back into."""
        found = []
        for at, i in enumerate(order):
            for before, j in enumerate(order):
                if j == i or stops[j][6] not in chains[i]:
                    continue
                if before > at:
                    found.append(f"Tab reaches {said(stops[i])} before {said(stops[j])}, which holds it")
                    continue
                away = next((order[k] for k in range(before + 1, at) if stops[j][6] not in chains[order[k]]), None)
                if away is not None:
                    found.append(f"Tab leaves {said(stops[j])} for {said(stops[away])}, then comes back into it at "
                                 f"{said(stops[i])}")
        return found

    for stop in stops:
        if stop[7] > 1:
            problems.append(f"{said(stop)} takes {stop[7]} Tab presses to leave, the later ones unannounced")
    indexes = list(range(len(stops)))
    readings = [indexes]
    if getattr(stops, "closed", False):
        # A cycle is read from the stop that suits it best: one that lies in no other stop.
        outermost = [i for i in indexes if not any(stops[j][6] in chains[i] for j in indexes if j != i)]
        readings = [indexes[i:] + indexes[:i] for i in outermost] or readings
    def climbs(order):
        """Where Tab goes up within a column reading the stops in `order`."""
        found = []
        for b, a in zip(order, order[1:]):
            _, _, bx, by, bw, bh, outer, _ = stops[b]
            _, _, ax, ay, aw, ah, _, _ = stops[a]
            # A scroll area or a card comes before what it holds, wherever that is scrolled to.
            if outer in chains[a]:
                continue
            overlaps = ax < bx + bw and bx < ax + aw
            if overlaps and ay + ah <= by:
                found.append(f"Tab goes up from {said(stops[b])} to {said(stops[a])}")
        return found

    return problems + min((containment(order) + climbs(order) for order in readings), key=len)


def role_problems(reading):
    """What a screen reader is told wrongly of what it reads (a Reading of a window or sheet): an
    image with no name, read as "image"; a frame, a window's role, inside the window; a name on an
    element of no role, never said unless a label it is labelled by says it."""
    problems = []
    for acc, role, name, path in reading.suspects:
        if role == "image":
            problems.append(f"an image without a name, read as \"image\": {path}")
        elif role == "frame":
            problems.append(f"a frame, a window's role, inside the window: {path}")
        else:
            try:
                labelled = any(r.getRelationType() == kvgui.pyatspi.RELATION_LABELLED_BY for r in acc.getRelationSet())
            except Exception:  # noqa: BLE001 - gone while we looked
                continue
            if not labelled:
                problems.append(f"a name with no role to say it by: {path}")
    # One line each: a list of rows repeats the same one.
    return sorted(set(problems), key=problems.index)
