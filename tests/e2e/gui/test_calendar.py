"""The calendar: the month grid, the day panel and adding on the chosen day."""

import datetime
import re

import audit
import documents


def open_calendar(session):
    session.set_onboarded()
    session.write_data(documents.small_document())
    app = session.start_app()
    app.click(app.find("list item", "Calendar", within=app.find("list", "Sections")))
    window = app.find("frame", "Quorb")
    app.find("label", "Calendar", within=window)
    return app, window


def test_day_panel_shows_today_and_adding_there_reaches_the_data_file(session):
    app, window = open_calendar(session)
    today = datetime.datetime.now(datetime.timezone.utc)
    # Nothing chosen: the panel shows today, with its income of 3,000 and its 12.50 at the bakery.
    app.find("label", "Net: $2,987.50", within=window)
    app.find("list item", re.compile(r"\bBakery Lumen\b"), within=window)
    app.find("label", today.strftime("%B %Y"), within=window)

    next_month = (today.replace(day=1) + datetime.timedelta(days=32)).replace(day=1)
    app.press(app.find("push button", "Next month", within=window))
    app.find("label", next_month.strftime("%B %Y"), within=window)
    app.press(app.find("push button", "Today", within=window))
    app.find("label", today.strftime("%B %Y"), within=window)

    app.press(app.find("push button", "Add a transaction on this day", within=window))
    editor = app.find("dialog", "Add Transaction")
    app.set_text(app.find("text", "Merchant / Where", within=editor), "Kiosk Marrow")
    app.set_value(app.find("spin button", "Amount", within=editor), 7.5)
    app.press(app.child(editor, "push button", "Add"))
    app.wait_gone("dialog", "Add Transaction")
    app.find("label", "Net: $2,980.00", within=window)
    app.find("list item", re.compile(r"\bKiosk Marrow\b"), within=window)
    app.stop()

    added = [t for t in session.read_data()["transactions"] if t["payee"] == "Kiosk Marrow"]
    assert len(added) == 1
    assert added[0]["amount"] == 7.5
    assert added[0]["date"].startswith(today.strftime("%Y-%m-%d"))


def test_clicking_a_day_cell_shows_that_day(session):
    app, window = open_calendar(session)
    today = datetime.datetime.now(datetime.timezone.utc).date()
    # The grid's last cell, 41 days after the Sunday on or before the first: always in the next
    # month, after every transaction of the document.
    first = today.replace(day=1)
    last = first - datetime.timedelta(days=(first.weekday() + 1) % 7) + datetime.timedelta(days=41)
    name = re.compile(rf"^{last.strftime('%A')}, .*\b{last.day}\b.*\b{last.year}\b")
    app.press(app.find("push button", name, within=window))
    app.find("label", "Nothing on this day.\nClick + to add a transaction.", within=window)
    app.find("label", name, within=window)


def day_name(day):
    """How a day's cell and the day panel name `day`."""
    return re.compile(rf"^{day.strftime('%A')}, .*\b{day.day}\b.*\b{day.year}\b")


def test_the_month_is_one_tab_stop_the_arrows_move_through_by_day_and_week(session):
    app, window = open_calendar(session)
    today = datetime.datetime.now(datetime.timezone.utc).date()
    first = today.replace(day=1)
    start = first - datetime.timedelta(days=(first.weekday() + 1) % 7)
    place = (today - start).days
    month = today.strftime("%B %Y")

    def focused():
        return app.wait_until(lambda: audit.focused_in(app, window), what="the focused element")

    def on_day(day):
        here = app.wait_until(lambda: (lambda f: f if f is not None and day_name(day).match(f.name or "") else None)(
            audit.focused_in(app, window)), what=f"the focus on {day}")
        # Chosen as a click chooses it: the day panel shows that day, in the same month.
        app.find("label", day_name(day), within=window)
        app.find("label", month, within=window)
        return here

    app.focus()
    app.focus(app.find("push button", "Next month", within=window))
    # One Tab into the month lands on today; the next leaves the month.
    app.key("Tab")
    on_day(today)
    app.key("Tab")
    app.wait_until(lambda: not day_name(today).match(focused().name or ""), what="the focus to leave the month")
    assert not re.match(r"^[A-Z][a-z]+day, ", focused().name or ""), f"Tab went on to another day: {focused().name!r}"
    app.key("shift+Tab")
    on_day(today)

    # A week down (or up, from the grid's last week), then a day right (or left, from its last day).
    week = 7 if place < 35 else -7
    app.key("Down" if week > 0 else "Up")
    day = today + datetime.timedelta(days=week)
    on_day(day)
    step = 1 if place + week < 41 else -1
    app.key("Right" if step > 0 else "Left")
    on_day(day + datetime.timedelta(days=step))
    app.stop()
