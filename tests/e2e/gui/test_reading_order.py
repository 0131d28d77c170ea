"""Rows and cards a page keeps and moves after a change are handed on by the bus in the order the
screen shows them: recent activity after an add, budgets after an edit that changes their usage
order, the wishlist after a priority change, debts after Mark settled."""

import re

import audit
import kvgui


def open_page(session, page):
    session.set_onboarded()
    session.write_data(audit.FIXTURE)
    app = session.start_app()
    sidebar = app.find("list", "Sections")
    app.click(app.find("list item", page, within=sidebar))
    app.wait_until(lambda: app.has_state(app.find("list item", page, within=sidebar), "selected"),
                   what=f"{page} to be selected")
    return app, app.find("frame", "Quorb")


def read_and_shown(app, container, role):
    """The names of `container`'s children of `role`, as the bus lists them and as the screen
    shows them (top to bottom, then left to right), once the screen is at rest (cards slide)."""

    def places():
        children = [c for c in app.children(container) if c.getRoleName() == role and app._showing(c)]
        placed = []
        for child in children:
            box = child.queryComponent().getExtents(kvgui.pyatspi.DESKTOP_COORDS)
            placed.append((child.name, box.y, box.x))
        return placed

    placed = audit.settled(app, places, quiet=(0.5,))
    read = [name for name, _, _ in placed]
    shown = [name for name, _, _ in sorted(placed, key=lambda entry: (entry[1], entry[2]))]
    return read, shown


def edit_through_the_menu(app, card):
    """The card's or row's menu, as the Menu key opens it, and its Edit: the editor that opens."""
    app.press(card, action_names=("ShowMenu",))
    menu = app.wait_until(lambda: next(iter(app.open_menus()), None), what=f"the menu of {card.name!r}")
    app.press(app.find("menu item", "Edit", within=menu))


def test_recent_activity_after_an_add(session):
    app, window = open_page(session, "Dashboard")
    activity = app.find("list", "Recent activity", within=window)
    app.press(app.find("push button", "Add Transaction", within=window))
    editor = app.find("dialog", "Add Transaction")
    app.set_text(app.find("text", "Merchant / Where", within=editor), "Kiosk Marrow")
    app.set_value(app.find("spin button", "Amount", within=editor), 7.5)
    app.press(app.child(editor, "push button", "Add"))
    app.wait_gone("dialog", "Add Transaction")
    app.find("list item", re.compile(r"\bKiosk Marrow\b"), within=activity)
    read, shown = read_and_shown(app, activity, "list item")
    assert "Kiosk Marrow" in shown[0], shown
    assert read == shown, f"the bus lists {read}\nthe screen shows {shown}"
    app.stop()


def test_budgets_after_an_edit_that_changes_the_usage_order(session):
    app, window = open_page(session, "Budgets")
    rent = app.find("panel", "Rent", within=window)
    rows = rent.parent
    _, before = read_and_shown(app, rows, "panel")
    assert before[0] == "Rent", before
    # A limit of 100 million: Rent, over budget, becomes one of the least used and its row moves down.
    edit_through_the_menu(app, rent)
    editor = app.find("dialog", "Edit Budget")
    app.set_value(app.find("spin button", "Monthly limit", within=editor), 100000000)
    app.press(app.child(editor, "push button", "Save"))
    app.wait_gone("dialog", "Edit Budget")
    app.wait_until(lambda: read_and_shown(app, rows, "panel")[1][0] != "Rent", what="Rent to move down")
    read, shown = read_and_shown(app, rows, "panel")
    assert read == shown, f"the bus lists {read}\nthe screen shows {shown}"
    app.stop()


def test_wishlist_after_a_priority_change(session):
    app, window = open_page(session, "Wishlist")
    last = app.find("panel", re.compile(r" Wish 4$"), within=window)
    cards = last.parent
    edit_through_the_menu(app, last)
    editor = app.find("dialog", "Edit Wish")
    # Dream, the highest priority, from the picker's list: the card moves to the front.
    picker = app.find("combo box", re.compile(r"Low$"), within=editor)
    app.click(picker)
    app.click(app.find("list item", re.compile(r"Dream$"), within=picker))
    app.wait_until(lambda: picker.name.endswith("Dream"), what="Dream chosen")
    app.press(app.child(editor, "push button", "Save"))
    app.wait_gone("dialog", "Edit Wish")
    app.wait_until(lambda: any(name.endswith(" Wish 4") for name in read_and_shown(app, cards, "panel")[1][:2]),
                   what="Wish 4 among the dreams in front")
    read, shown = read_and_shown(app, cards, "panel")
    assert read == shown, f"the bus lists {read}\nthe screen shows {shown}"
    app.stop()


def test_debts_after_mark_settled(session):
    app, window = open_page(session, "Debts")
    first = app.find("panel", "Loan 0", within=window)
    column = first.parent
    app.press(first, action_names=("ShowMenu",))
    menu = app.wait_until(lambda: next(iter(app.open_menus()), None), what="the card's menu")
    app.press(app.find("menu item", "Mark settled", within=menu))
    app.wait_until(lambda: read_and_shown(app, column, "panel")[1][-1] == "Loan 0", what="Loan 0 last")
    read, shown = read_and_shown(app, column, "panel")
    assert read == shown, f"the bus lists {read}\nthe screen shows {shown}"
    app.stop()
