"""Buttons that open a menu, and the items of menus, pressed through the accessibility bus as a
screen reader presses them: the call comes back at once and the menu opens afterwards, one menu
however often the press comes, and an item closes its menu as a click does and then does its work
(a panel, an editor, a window that opens with the keyboard on its first field)."""

import re

import documents
import kvgui
import test_planning


def _press_returns_and_opens_one_menu(app, button, what):
    """The button's press, twice as a reader retrying: one menu opens, read with its items."""
    # Had the menu run inside the press, the call would come back only once the menu closed, and
    # nobody here closes it: the bus call would fail on its own time limit.
    app.press(button)
    app.press(button)
    menu = app.wait_until(lambda: next(iter(app.open_menus()), None), what=f"the menu of {what}")
    assert app.has_state(button, "expanded"), f"{what} does not say its menu is open"
    app.press(button)
    app.wait_until(lambda: app.children(menu), what=f"the items of the menu of {what}")
    assert len(app.open_menus()) == 1, app.dump()
    return menu


def _press_item_and_see_the_menu_close(app, menu, item):
    app.press(app.find("menu item", item, within=menu))
    app.wait_until(lambda: not app.open_menus(), what=f"the menu to close once {item!r} was pressed")


def test_a_menu_button_answers_at_once_and_its_item_closes_the_menu(session):
    session.set_onboarded()
    session.write_data(test_planning.planning_document())
    app = session.start_app()
    sidebar = app.find("list", "Sections")
    window = app.find("frame", "Quorb")

    # The ledger's "Import / Export": Export CSV… closes the menu, then asks where to save.
    app.click(app.find("list item", "Transactions", within=sidebar))
    app.find("list item", re.compile(r"\bBakery Lumen\b"), within=window)
    button = app.find("push button", "Import / Export", within=window)
    menu = _press_returns_and_opens_one_menu(app, button, "Import / Export")
    _press_item_and_see_the_menu_close(app, menu, "Export CSV\u2026")
    panel = app.find("dialog", "Export")
    app.press(app.find("push button", "Cancel", within=panel))
    app.wait_gone("dialog", "Export")

    # A wish card's "…": Edit closes the menu, then opens the editor.
    app.click(app.find("list item", "Wishlist", within=sidebar))
    app.find("label", "$20.00 saved \u00b7 10%", within=window)
    button = app.find("push button", "More", within=window)
    menu = _press_returns_and_opens_one_menu(app, button, "the wish card")
    _press_item_and_see_the_menu_close(app, menu, "Edit")
    editor = app.find("dialog", "Edit Wish")
    app.press(app.find("push button", "Cancel", within=editor))
    app.wait_gone("dialog", "Edit Wish")
    assert not app.open_menus(), app.dump()
    app.stop()


def test_quick_add_from_the_file_menu_opens_with_the_keyboard_on_its_amount(session):
    # No tray here, so the window's File menu offers Quick Add; no window manager either, which on a
    # desktop would hand the new window the keyboard.
    session.set_onboarded()
    session.write_data(documents.small_document())
    app = session.start_app()
    app.find("label", "Dashboard")
    app.press(app.find("menu item", "File"), action_names=("ShowMenu",))
    menu = app.wait_until(lambda: next(iter(app.open_menus()), None), what="the File menu")
    _press_item_and_see_the_menu_close(app, menu, "Quick Add\u2026")
    window = app.find("dialog", "Quick Add")
    amount = app.find("spin button", "Amount", within=window)
    app.wait_until(lambda: app.has_state(amount, "focused"), what="the keyboard on the amount")
    # Keys go where the focus is said to be.
    app.key("ctrl+a")
    app.type_keys("7.25")
    app.wait_until(lambda: abs(amount.queryValue().currentValue - 7.25) < 1e-9, what="the typed amount")
    app.stop()


def test_an_item_that_opens_nothing_still_closes_its_menu(session):
    # "Duplicate" on a ledger row opens no window that would take the menu away with it: the menu
    # closes because the item was pressed, as a click closes it, and the copy comes in.
    session.set_onboarded()
    session.write_data(documents.small_document())
    app = session.start_app()
    app.click(app.find("list item", "Transactions", within=app.find("list", "Sections")))
    window = app.find("frame", "Quorb")
    row = app.find("list item", re.compile(r"\bBakery Lumen\b"), within=window)
    app.press(row, action_names=("ShowMenu",))
    menu = app.wait_until(lambda: next(iter(app.open_menus()), None), what="the row's menu")
    _press_item_and_see_the_menu_close(app, menu, "Duplicate")
    app.wait_until(lambda: len(app.find_all("list item", re.compile(r"\bBakery Lumen\b"), within=window)) == 2,
                   what="the copy in the ledger")
    app.stop()
    payees = [t["payee"] for t in session.read_data()["transactions"]]
    assert payees.count("Bakery Lumen") == 2, payees


def _told_focused(event, role):
    try:
        return (event.type.startswith("object:state-changed:focused") and event.detail1 == 1
                and event.source.get_role_name() == role)
    except Exception:  # noqa: BLE001 - gone again: not a reading of it
        return False


# A row or card reached by the keyboard and the key that opens its menu: (section, role, name, key).
_KEYBOARD_MENUS = (
    ("Transactions", "list item", re.compile(r"\bBakery Lumen\b"), "Menu"),
    ("Contacts", "list item", re.compile(r"\bMara Quell\b"), "shift+F10"),
    ("Wishlist", "panel", re.compile(r"Lamp Orvel$"), "shift+F10"),
    ("Goals", "panel", "Boat Fund", "Menu"),
)


def test_a_menu_opened_from_the_keyboard_reads_its_first_item_at_once(session):
    # As every desktop toolkit opens a keyboard menu: its first item is active, so a screen reader
    # reads it before any arrow is pressed. A right click opens the same menu with none active.
    document = test_planning.planning_document()
    document["contacts"] = [{"id": "C0000000-0000-4000-8000-000000000001", "name": "Mara Quell", "email": "",
                             "phone": "", "source": "manual", "googleResourceName": ""}]
    session.set_onboarded()
    session.write_data(document)
    app = session.start_app()
    sidebar = app.find("list", "Sections")
    window = app.find("frame", "Quorb")
    app.focus()
    events = kvgui.Events(app, "object:state-changed:focused")
    for section, role, name, key in _KEYBOARD_MENUS:
        app.click(app.find("list item", section, within=sidebar))
        target = app.find(role, name, within=window)
        if role == "list item":
            app.click(target)
            app.wait_until(lambda: app.has_state(target, "focused"), what=f"the {section} row to hold the keyboard")
        else:
            app.focus(target)
        mark = len(events.seen)
        app.key(key)
        told = events.wait_for(lambda e: _told_focused(e, "menu item"), after=mark,
                               what=f"the first item of the {section} menu told focused")
        assert told.source.name == "Edit", (section, told.source.name)
        menu = app.wait_until(lambda: next(iter(app.open_menus()), None), what=f"the {section} menu")
        assert app.has_state(app.find("menu item", "Edit", within=menu), "focused"), app.dump(within=menu)
        app.key("Escape")
        app.wait_until(lambda: not app.open_menus(), what=f"the {section} menu to close")

    # The mouse: the ledger row's menu opens with no item active and nothing told.
    app.click(app.find("list item", "Transactions", within=sidebar))
    row = app.find("list item", re.compile(r"\bBakery Lumen\b"), within=window)
    mark = len(events.seen)
    box = row.queryComponent().getExtents(kvgui.pyatspi.DESKTOP_COORDS)
    app._xdotool("mousemove", str(box.x + 20), str(box.y + box.height // 2), "click", "3")
    menu = app.wait_until(lambda: next(iter(app.open_menus()), None), what="the row's menu opened by the mouse")
    items = app.children(menu)
    assert [item.name for item in items] == ["Edit", "Duplicate", "Delete"], app.dump(within=menu)
    assert not [item.name for item in items if app.has_state(item, "focused")], app.dump(within=menu)
    events.pump()
    assert not [e for e in events.seen[mark:] if _told_focused(e, "menu item")]
    app.key("Escape")
    app.wait_until(lambda: not app.open_menus(), what="the mouse's menu to close")
    events.close()
    app.stop()


def test_a_keyboard_menu_opens_and_closes_without_the_window_said_again(session):
    # Qt tells the main window active each time a menu opens over it and as it closes, with no
    # deactivation between; Orca took that for the user's switch to the window and said "Quorb
    # frame." over the menu's first item or the row the keyboard came back to.
    document = test_planning.planning_document()
    document["contacts"] = [{"id": "C0000000-0000-4000-8000-000000000001", "name": "Mara Quell", "email": "",
                             "phone": "", "source": "manual", "googleResourceName": ""}]
    session.set_onboarded()
    session.write_data(document)
    app = session.start_app()
    sidebar = app.find("list", "Sections")
    window = app.find("frame", "Quorb")
    app.focus()
    app.wait_until(lambda: app.has_state(window, "active"), what="the window to be active")
    events = kvgui.Events(app, "window:activate", "object:state-changed:focused")
    for section, role, name, key in _KEYBOARD_MENUS:
        app.click(app.find("list item", section, within=sidebar))
        target = app.find(role, name, within=window)
        if role == "list item":
            app.click(target)
            app.wait_until(lambda: app.has_state(target, "focused"), what=f"the {section} row to hold the keyboard")
        else:
            app.focus(target)
        mark = len(events.seen)
        app.key(key)
        events.wait_for(lambda e: _told_focused(e, "menu item"), after=mark, what=f"the {section} menu's item")
        app.key("Escape")
        app.wait_until(lambda: not app.open_menus() and app.has_state(target, "focused"),
                       what=f"the {section} {role} to hold the keyboard again")
        app.root.get_child_count()
        events.pump()
        activated = [e for e in events.seen[mark:] if e.type == "window:activate"]
        assert not activated, f"{section}: the window told active again as its menu opened or closed"
    events.close()
    app.stop()


def _told_focused_named(event, role, name):
    try:
        return _told_focused(event, role) and event.source.name == name
    except Exception:  # noqa: BLE001 - gone again: not a reading of it
        return False


# Each way to a row's menu, on each list whose rows have Delete as their menu's last item.
_ROW_DELETES = tuple((section, route) for section in ("Transactions", "Contacts")
                     for route in ("Menu", "shift+F10", "right click"))


def _delete_from_the_row_menu(app, events, row, route, what):
    """Opens the row's menu by `route` and chooses Delete; returns the events' mark as it is chosen."""
    mark = len(events.seen)
    if route == "right click":
        box = row.queryComponent().getExtents(kvgui.pyatspi.DESKTOP_COORDS)
        app._xdotool("mousemove", str(box.x + 20), str(box.y + box.height // 2), "click", "3")
        menu = app.wait_until(lambda: next(iter(app.open_menus()), None), what=f"the menu of {what}")
        delete = app.find("menu item", "Delete", within=menu)
        mark = len(events.seen)
        app.press(delete)
        return mark
    app.key(route)
    events.wait_for(lambda e: _told_focused(e, "menu item"), after=mark, what=f"the menu of {what}")
    app.key("Up")  # round from the first item to the last
    events.wait_for(lambda e: _told_focused_named(e, "menu item", "Delete"), after=mark, what=f"Delete in {what}")
    mark = len(events.seen)
    app.key("Return")
    return mark


def test_after_delete_from_a_row_menu_the_row_in_its_place_is_read(session):
    # The row deleted leaves the list; the keyboard stays on the row that took its place, and a
    # screen reader must read that row as the menu's work ends, or the user is left on a row
    # whose name was never said.
    document = documents.household_document()
    document["contacts"] = [{"id": f"C0000000-0000-4000-8000-00000000000{n}", "name": name, "email": "",
                             "phone": "", "source": "manual", "googleResourceName": ""}
                            for n, name in enumerate(("Ivo Strand", "Mara Quell", "Nell Arden", "Pia Rowe"))]
    session.set_onboarded()
    session.write_data(document)
    app = session.start_app()
    sidebar = app.find("list", "Sections")
    window = app.find("frame", "Quorb")
    app.focus()
    events = kvgui.Events(app, "object:state-changed:focused")
    for section, route in _ROW_DELETES:
        what = f"a {section} row, by {route}"
        app.click(app.find("list item", section, within=sidebar))
        rows = app.find("list", section, within=window)
        listed = [r for r in app.children(rows) if r.getRoleName() == "list item"]
        row, following = listed[0].name, listed[1].name
        app.click(listed[0])
        app.wait_until(lambda: app.has_state(listed[0], "focused"), what=f"{what}: the row to hold the keyboard")
        mark = _delete_from_the_row_menu(app, events, listed[0], route, what)
        events.wait_for(lambda e: _told_focused_named(e, "list item", following), after=mark,
                        what=f"{what}: {following!r}, in the place of {row!r}, told focused")
        place = app.find("list item", following, within=rows)
        app.wait_until(lambda: not app.open_menus() and app.has_state(place, "focused"),
                       what=f"{what}: {following!r} to hold the keyboard")
        assert not [r for r in app.children(rows) if r.name == row], f"{what}: {row!r} is still listed"
        events.pump()
        told = [e for e in events.seen[mark:] if _told_focused(e, "list item") or _told_focused(e, "menu item")]
        assert told and told[-1].source.name == following, (what, [e.source.name for e in told])
    events.close()
    app.stop()


def _ancestors(acc):
    """The containers of `acc` up to the application, nearest first, as a reader walks them."""
    chain = []
    parent = acc.parent
    while parent is not None and parent.getRoleName() != "application" and len(chain) < 50:
        chain.append(parent)
        parent = parent.parent
    return chain


def test_a_keyboard_menu_closes_onto_its_row_without_the_window_named(session):
    # As the keyboard comes back from a menu's item, a screen reader names every container of the
    # place it lands that the item it left is not inside. A menu taken for a window of its own had
    # Orca say the main window's name ("Quorb", then the page and the list) before the row, after
    # Escape and after Delete alike: the menu's items must be inside the window it opened over.
    document = test_planning.planning_document()
    document["contacts"] = [{"id": "C0000000-0000-4000-8000-000000000001", "name": "Mara Quell", "email": "",
                             "phone": "", "source": "manual", "googleResourceName": ""}]
    session.set_onboarded()
    session.write_data(document)
    app = session.start_app()
    sidebar = app.find("list", "Sections")
    window = app.find("frame", "Quorb")
    app.focus()
    events = kvgui.Events(app, "object:state-changed:focused")
    for section, role, name, key in _KEYBOARD_MENUS:
        app.click(app.find("list item", section, within=sidebar))
        target = app.find(role, name, within=window)
        if role == "list item":
            app.click(target)
            app.wait_until(lambda: app.has_state(target, "focused"), what=f"the {section} row to hold the keyboard")
        else:
            app.focus(target)
        mark = len(events.seen)
        app.key(key)
        told = events.wait_for(lambda e: _told_focused(e, "menu item"), after=mark, what=f"the {section} menu's item")
        item = told.source
        left = _ancestors(item)
        named = [(a.getRoleName(), a.name) for a in left]
        app.key("Escape")
        app.wait_until(lambda: not app.open_menus() and app.has_state(target, "focused"),
                       what=f"the {section} {role} to hold the keyboard again")
        assert window in left, (f"{section}: the menu item the keyboard left is not inside the window, so a "
                                f"reader names the window again as the keyboard comes back; its containers: {named}")
    events.close()
    app.stop()
