"""What a screen-reader user reaches: the popups read whole through the bus."""

import re

import documents

DATE = re.compile(r"^[A-Z][a-z]{2} \d{1,2}, \d{4}$")


def open_ledger(session, tray=False):
    if tray:
        session.start_tray_host()
    session.set_onboarded()
    session.write_data(documents.small_document())
    app = session.start_app()
    app.click(app.find("list item", "Transactions", within=app.find("list", "Sections")))
    window = app.find("frame", "Quorb")
    app.find("list item", re.compile(r"\bBakery Lumen\b"), within=window)
    return app, window


def test_the_tray_popup_reads_and_adds_through_the_bus(session):
    app, window = open_ledger(session, tray=True)
    app.activate_tray_item()
    popup = app.find("frame", "Quick Add")
    # Read as a whole: its heading, its fields by name, its buttons and the net worth under them.
    app.find("label", "Quick Add", within=popup)
    app.find("label", "Net worth: $3,885.30", within=popup)
    for role, name in (("push button", "Add"), ("spin button", "Amount"), ("text", "Merchant")):
        app.find(role, name, within=popup)
    segments = [app.find(None, name, within=popup) for name in ("Expense", "Income")]
    assert app.has_state(segments[0], "checked"), "Expense is not the chosen type"

    app.set_value(app.find("spin button", "Amount", within=popup), 9.25)
    app.set_text(app.find("text", "Merchant", within=popup), "Kiosk Pellor")
    app.press(app.find("push button", "Add", within=popup))
    app.find("label", "Added", within=popup)
    app.find("list item", re.compile(r"\bKiosk Pellor\b"), within=window)

    # Escape closes it, as it closes a popup; the tray opens it again.
    app.focus(app.find("text", "Merchant", within=popup))
    app.key("Escape")
    app.wait_gone("frame", "Quick Add")
    app.activate_tray_item()
    app.find("frame", "Quick Add")
    app.stop()
    added = [t for t in session.read_data()["transactions"] if t["payee"] == "Kiosk Pellor"]
    assert len(added) == 1 and added[0]["amount"] == 9.25, added


def test_the_calendar_popover_reads_through_the_bus(session):
    app, window = open_ledger(session)
    app.press(app.find("push button", "Add", within=window))
    editor = app.find("dialog", "Add Transaction")
    date_button = app.find("push button", DATE, within=editor)
    before = date_button.name

    app.press(date_button)
    popup = app.find("frame", "Date")
    app.find("table", None, within=popup)
    today = app.find("push button", "Today", within=popup)
    app.find("push button", "Done", within=popup)
    # The month shown is named; the day chosen is the field's.
    app.find(None, re.compile(r"^(January|February|March|April|May|June|July|August|September|October|November|"
                              r"December)$"), within=popup)
    app.press(today)
    app.press(app.find("push button", "Done", within=popup))
    app.wait_gone("frame", "Date")
    # The focus comes back to the date button, in the editor still open.
    app.wait_until(lambda: app.has_state(date_button, "focused"), what="the focus back on the date button")

    # Escape closes the calendar and leaves the editor open.
    app.key("space")
    popup = app.find("frame", "Date")
    app.wait_until(lambda: app.find_all(None, None, within=popup) and app.has_state(popup, "active"),
                   what="the calendar to take the keyboard")
    app.key("Escape")
    app.wait_gone("frame", "Date")
    app.find("dialog", "Add Transaction")
    app.wait_until(lambda: app.has_state(date_button, "focused"), what="the focus back on the date button")
    assert date_button.name == before or DATE.match(date_button.name)
    app.stop()
