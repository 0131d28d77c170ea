"""What a keyboard-only user with a screen reader hears as the keyboard arrives somewhere and
changes something: every text field is read as it arrives, a picker's new choice is said at once,
a wish's picture opens from the keyboard, the date popover names the day that has the focus, and a
page set aside shows nothing of itself. Read from the bus's events, as Orca reads them."""

import copy
import datetime
import re

import documents
import kvgui

WISH = {"id": "B0000000-0000-4000-8000-000000000001", "name": "Lamp Orvel", "price": 200.0, "saved": 20.0,
        "currency": "USD", "priority": "High", "url": "https://example.com/lamp-orvel", "note": "",
        "image": "lamp-orvel.png", "desc": ""}


def _start(session, document=None):
    session.set_onboarded()
    session.write_data(document or documents.small_document())
    app = session.start_app()
    return app, app.find("frame", "Quorb")


def _with_wish():
    document = copy.deepcopy(documents.small_document())
    document["wishlist"] = [dict(WISH)]
    return document


def _open(app, section):
    app.click(app.find("list item", section, within=app.find("list", "Sections")))


def _arrived(event):
    return event.type.startswith("object:state-changed:focused") and event.detail1 == 1


def _tab_until(app, events, reached, keys=("Tab",), limit=40):
    """Presses `keys` until `reached(accessible)` holds for the element that took the focus;
    returns (that element, the index of the first event the last press caused)."""
    for _ in range(limit):
        mark = len(events.seen)
        app.key(*keys)
        event = events.wait_for(_arrived, after=mark, what="the focus to move")
        if reached(event.source):
            return event.source, mark
    raise kvgui.E2EFailure(f"{limit} presses of {keys} did not reach the element")


def _named(role, name):
    def matches(acc):
        try:
            return acc.getRoleName() == role and kvgui._name_matches(acc.name, name)
        except Exception:  # noqa: BLE001 - gone again
            return False
    return matches



def _read_out(app, events, text, after):
    """Waits for a notification to start showing with `text` among its labels after event `after`."""
    def matches(event):
        try:
            return (event.type.startswith("object:state-changed:showing") and event.detail1 == 1
                    and event.source.get_role_name() == "notification" and text in app.said(event.source))
        except Exception:  # noqa: BLE001 - gone again: not a reading of this text
            return False

    return events.wait_for(matches, what=f"a notification saying {text!r}", after=after, timeout=15)


# Fields on pages, each reached with Tab from its section in the sidebar: (section, field).
FIELDS = (
    ("Transactions", "Search transactions"),
    ("Contacts", "Search contacts\u2026"),
    ("Wishlist", "Add savings"),
)


def test_a_text_field_is_read_as_it_arrives(session):
    # Orca takes a caret move in a focused field for the keyboard's arrival and drops the focus
    # event after it: the field's focus must come before any caret move of its own. Each field is
    # reached twice, the second time back from the control after it.
    app, window = _start(session, _with_wish())
    events = kvgui.Events(app, "object:state-changed:focused", "object:text-caret-moved",
                          "object:text-selection-changed")
    for section, name in FIELDS:
        _open(app, section)
        app.find("text", name, within=window)
        app.focus()
        for keys in (("Tab",), ("shift+Tab",)):
            field, mark = _tab_until(app, events, _named("text", name), keys)
            app.root.get_child_count()  # every event the arrival caused is in
            events.pump()
            own = [e for e in events.seen[mark:] if e.source == field]
            told = next(i for i, e in enumerate(own) if _arrived(e))
            # A selection change before it is not taken for the arrival; a caret move is.
            assert not any(e.type.startswith("object:text-caret-moved") for e in own[:told]), \
                (section, keys, [(e.type, e.detail1) for e in own])
            mark = len(events.seen)
            app.key("Tab")  # on, so Shift+Tab comes back to it
            events.wait_for(lambda e: _arrived(e) and e.source != field, after=mark,
                            what="the focus to leave the field")
    events.close()
    app.stop()


def _picker_changes(app, events, box, key="Down", presses=3):
    for _ in range(presses):
        before = box.name
        mark = len(events.seen)
        app.key(key)
        app.wait_until(lambda: box.name != before, what="the picker's choice to change")
        _read_out(app, events, box.name, mark)


def test_a_picker_changed_by_keys_says_its_new_choice(session):
    # The ledger's Category filter and, in a sheet, the budget editor's category: each arrow on the
    # closed box is heard at once.
    app, window = _start(session)
    events = kvgui.Events(app, "object:state-changed:focused", "object:state-changed:showing")
    _open(app, "Transactions")
    app.find("list item", re.compile(r"\bBakery Lumen\b"), within=window)
    app.focus()
    box, _ = _tab_until(app, events, _named("combo box", "All"))
    _picker_changes(app, events, box)
    _open(app, "Budgets")
    app.press(app.find("push button", "Add Budget", within=window))
    editor = app.find("dialog", "Add Budget")
    box, _ = _tab_until(app, events, lambda acc: acc.getRoleName() == "combo box")
    # It opens on the last category, "Other".
    _picker_changes(app, events, box, key="Up", presses=2)
    app.key("Escape")
    app.wait_gone("dialog", "Add Budget")
    # A choice made in the open list is read by the list: the box says nothing more of it.
    events.close()
    app.stop()


def _lightbox(app):
    return app.find("dialog", re.compile(r"Lamp Orvel"))


def test_a_wish_picture_opens_from_the_keyboard(session):
    app, window = _start(session, _with_wish())
    events = kvgui.Events(app, "object:state-changed:focused")
    _open(app, "Wishlist")
    app.find("label", "$20.00 saved \u00b7 10%", within=window)
    app.focus()
    band, _ = _tab_until(app, events, _named("push button", "Tap to enlarge"))
    for key in ("Return", "space"):
        app.key(key)
        box = _lightbox(app)
        # The product link is within reach there.
        app.find(None, "Open link", within=box)
        app.key("Escape")
        app.wait_gone("dialog", re.compile(r"Lamp Orvel"))
        # The window comes back to the front (no window manager here to do it), with the keyboard
        # where it was.
        app.focus()
        app.wait_until(lambda: app.has_state(band, "focused"), what="the focus back on the picture")
    # The card's menu keeps to the card's own actions: the picture is the band's to open.
    app.press(app.find("push button", "More", within=window), action_names=("Press", "ShowMenu"))
    menu = app.wait_until(lambda: next(iter(app.open_menus()), None), what="the card's menu on the bus")
    items = [item.name for item in app.children(menu) if item.getRoleName() == "menu item"]
    assert items == ["Edit", "Ask AI: can I afford it?", "Delete"], items
    app.key("Escape")
    app.wait_until(lambda: not app.open_menus(), what="the closed menu to leave the bus")
    events.close()
    app.stop()


def _shown_under_hidden(app, start):
    """Elements that say they show under an element that does not: what a screen reader's flat or
    mouse review reads though nothing of it is drawn."""
    found = []
    stack = [(start, False, 0)]
    while stack:
        acc, hidden_above, depth = stack.pop()
        try:
            showing = app._showing(acc)
            if showing and hidden_above:
                found.append(f"{acc.getRoleName()} {acc.name!r}")
            count = acc.childCount
        except Exception:  # noqa: BLE001 - gone while we looked
            continue
        if depth > 40:
            continue
        for i in range(min(count, 300)):
            try:
                child = acc.getChildAtIndex(i)
            except Exception:  # noqa: BLE001
                continue
            if child is not None:
                stack.append((child, hidden_above or not showing, depth + 1))
    return found


def test_a_page_set_aside_shows_nothing_of_itself(session):
    app, window = _start(session)
    _open(app, "Transactions")
    app.find("list item", re.compile(r"\bBakery Lumen\b"), within=window)
    field = app.find("text", "Search transactions", within=window)
    app.set_text(field, "Lumen")
    app.find("push button", "Clear search", within=window)
    app.set_text(field, "")
    app.wait_until(lambda: app.first("list item", re.compile(r"\bCinema Orbit\b"), within=window),
                   what="every row back")
    _open(app, "Dashboard")
    app.wait_gone("text", "Search transactions")
    shown = _shown_under_hidden(app, window)
    assert shown == [], shown[:20]
    _open(app, "Transactions")
    app.find("list item", re.compile(r"\bBakery Lumen\b"), within=window)
    shown = _shown_under_hidden(app, window)
    assert shown == [], shown[:20]
    # Beside an empty field, the clear button is not on screen.
    assert app.first("push button", "Clear search", within=window) is None
    app.stop()


def _long_date(day):
    return f"{day:%A}, {day:%B} {day.day}, {day.year}"


def test_the_date_popover_names_the_day_that_has_the_focus(session):
    # As the Calendar page's grid does: the whole date, and what the day is, as the popover opens
    # and at each arrow; nothing of it holds the focus once it is closed.
    app, window = _start(session)
    _open(app, "Transactions")
    app.find("list item", re.compile(r"\bBakery Lumen\b"), within=window)
    app.press(app.find("push button", "Add", within=window))
    editor = app.find("dialog", "Add Transaction")
    date_button = app.find("push button", re.compile(r"^[A-Z][a-z]{2} \d{1,2}, \d{4}$"), within=editor)
    events = kvgui.Events(app, "object:state-changed:focused")
    mark = len(events.seen)
    app.press(date_button)
    popup = app.find("frame", "Date")
    # A new transaction is dated today, as the program's clock and time zone have it.
    today = datetime.datetime.strptime(date_button.name, "%b %d, %Y").date()
    opened = events.wait_for(lambda e: _arrived(e) and e.source.name == _long_date(today), after=mark,
                             what=f"{_long_date(today)} told focused")
    assert opened.source.description == "Today, Selected", opened.source.description
    app.wait_until(lambda: app.has_state(popup, "active"), what="the calendar to take the keyboard")
    day = today
    for step, key in ((1, "Right"), (7, "Down")):
        day += datetime.timedelta(days=step)
        mark = len(events.seen)
        app.key(key)
        moved = events.wait_for(lambda e: _arrived(e) and e.source.name == _long_date(day), after=mark,
                                what=f"{_long_date(day)} told focused")
        assert moved.source.description == "Selected", moved.source.description
    app.key("Escape")
    app.wait_gone("frame", "Date")
    held = [f"{acc.getRoleName()} {acc.name!r}" for acc in app.find_all(within=popup, showing=False)
            if app.has_state(acc, "focused") or app._showing(acc)]
    assert held == [], held
    app.stop()


def test_the_keyboard_comes_into_a_page_without_an_unnamed_pane(session):
    # A page that shows its list or its empty state in turn holds them in a stack; Orca said
    # "layered pane", with no name, each time the keyboard came into the page.
    app, window = _start(session, _with_wish())
    for section in ("Wishlist", "Transactions", "Contacts"):
        _open(app, section)
        app.wait_until(lambda: app.first("label", section, within=window), what=f"the {section} page")
        unnamed = [acc for acc in app.find_all("layered pane", within=window) if not acc.name]
        assert unnamed == [], (section, len(unnamed))
    app.stop()


def test_an_alert_holds_the_focus_on_its_button_alone(session):
    # An unreadable data file is refused with an alert; its OK holds the keyboard, and only it.
    session.set_onboarded()
    session.write_data(b"{not json")
    app = session.start_app()
    alert = app.find("alert", "Error")
    ok = app.find("push button", "OK", within=alert)
    app.wait_until(lambda: app.has_state(ok, "focused"), what="OK to hold the keyboard")
    focused = [f"{acc.getRoleName()} {acc.name!r}" for acc in app.find_all(within=alert)
               if app.has_state(acc, "focused")]
    assert focused == ["push button 'OK'"], focused
    app.press(ok)
    app.wait_gone("alert", "Error")
    app.stop()


def _with_contact():
    document = copy.deepcopy(documents.small_document())
    document["contacts"] = [{"id": "C0000000-0000-4000-8000-000000000001", "name": "Mara Quell", "email": "",
                             "phone": "", "source": "manual", "googleResourceName": ""}]
    return document


# A save from a list's editor: (section, the row the keyboard is on, how the editor opens (Return on
# the row, or a screen reader's press on the page's button, which leaves the keyboard in the list),
# the editor, what is typed into it ((role, name, value) ...), its primary, the saved record's row).
SAVES = (
    ("Transactions", re.compile(r"\bBakery Lumen\b"), "Return", "Edit Transaction",
     (("spin button", "Amount", 13.75),), "Save", re.compile(r"^Bakery Lumen, Food, \u2212\$13\.75")),
    ("Transactions", re.compile(r"\bBakery Lumen\b"), "Add", "Add Transaction",
     (("text", "Merchant / Where", "Kiosk Marrow"), ("spin button", "Amount", 7.5)), "Add",
     re.compile(r"^Kiosk Marrow, ")),
    ("Contacts", re.compile(r"\bMara Quell\b"), "Return", "Edit Contact",
     (("text", "Name", "Mara Quellen"),), "Save", re.compile(r"^Mara Quellen\b")),
    ("Contacts", re.compile(r"\bMara Quell"), "Add Contact", "Add Contact",
     (("text", "Name", "Abel Orrin"),), "Add", re.compile(r"^Abel Orrin\b")),
)


def test_after_a_save_the_list_reads_the_saved_row(session):
    # The list takes the keyboard back as the editor closes; Qt told only the list, and a screen
    # reader said its name and no row. The saved record's row is now the current one and is told
    # focused after the list, so it is what the reader reads.
    app, window = _start(session, _with_contact())
    app.focus()
    events = kvgui.Events(app, "object:state-changed:focused")
    for section, row_name, opener, title, typed, primary, saved in SAVES:
        _open(app, section)
        row = app.find("list item", row_name, within=window)
        app.click(row)
        app.wait_until(lambda: app.has_state(row, "focused"), what=f"the {section} row to hold the keyboard")
        if opener == "Return":
            app.key("Return")
        else:
            app.press(app.find("push button", opener, within=window))
        sheet = app.find("dialog", title)
        for role, name, value in typed:
            field = app.find(role, name, within=sheet)
            app.set_value(field, value) if role == "spin button" else app.set_text(field, value)
        app.press(app.child(sheet, "push button", primary))
        app.wait_gone("dialog", title)
        mark = len(events.seen)
        # No window manager here to give the window the keyboard back, as a desktop's does.
        app.focus()
        told = events.wait_for(lambda e: _arrived(e) and e.source.get_role_name() == "list item"
                               and saved.search(e.source.name or ""), after=mark,
                               what=f"the saved {section} row told focused ({title})")
        app.root.get_child_count()
        events.pump()
        last = [e for e in events.seen[mark:] if _arrived(e)][-1]
        assert last.source == told.source, (title, last.source.get_role_name(), last.source.name)
        assert app.has_state(told.source, "focused"), title
    events.close()
    app.stop()


# A planning page whose rows are each a Tab stop: (section, its last header button, its first row,
# a figure of that row as it is read).
_CARD_PAGES = (
    ("Budgets", "Add Budget", "Food", "Food, $99.90 / $200.00"),
    ("Goals", "Add Goal", "Boat Fund", "Boat Fund, $250.00 / $1,000.00"),
    ("Wishlist", "Add Wish", "\U0001F525 Carbon gravel bicycle", "Wish price, $600.00"),
)


def _read_on_arrival(app, acc):
    """What Orca reads of an element the keyboard reaches beside its name: a panel's (or a dialog's)
    loose labels; a layered pane, its name alone."""
    return app.loose_labels(acc) if acc.getRoleName() in ("panel", "dialog") else []


def test_the_first_row_of_a_planning_page_is_read_once_as_the_keyboard_reaches_it(session):
    # The scrolling column of a page of rows is a Tab stop of its own; read as a panel, Orca read
    # every row's labels as the keyboard reached it, and the first row again as the next Tab
    # reached that row. The column is read by its name, each row as the keyboard reaches it.
    app, window = _start(session, documents.household_document())
    app.focus()
    events = kvgui.Events(app, "object:state-changed:focused")
    for section, button, first, figure in _CARD_PAGES:
        _open(app, section)
        app.focus(app.find("push button", button, within=window))
        column, _ = _tab_until(app, events, lambda acc: acc.getRoleName() != "push button")
        assert figure not in _read_on_arrival(app, column), \
            f"{section}: {figure!r} read as the keyboard reached {column.getRoleName()} {column.name!r}"
        row, _ = _tab_until(app, events, lambda acc: acc.name == first)
        assert figure in app.loose_labels(row), (section, app.loose_labels(row))
    events.close()
    app.stop()
