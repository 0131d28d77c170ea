"""What a screen-reader or keyboard-only user reaches: the popups read whole through the bus, an
audit of every page and sheet, and the ledger and the assistant driven with the keyboard alone."""

import json
import re
import subprocess

import audit
import documents
import kvgui
from fake_ai import FakeAnthropic
from screens import open_ledger

DATE = re.compile(r"^[A-Z][a-z]{2} \d{1,2}, \d{4}$")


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
    # The grid of days, read as the Calendar page's grid is: a group of days.
    app.find("panel", "Days", within=popup)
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
    app.wait_until(lambda: app.first(None, None, within=popup) is not None and app.has_state(popup, "active"),
                   what="the calendar to take the keyboard")
    app.key("Escape")
    app.wait_gone("frame", "Date")
    app.find("dialog", "Add Transaction")
    app.wait_until(lambda: app.has_state(date_button, "focused"), what="the focus back on the date button")
    assert date_button.name == before or DATE.match(date_button.name)
    app.stop()


# The audit: every page of a rich document and every sheet its buttons open. A control that takes
# the focus must have a name and a role; a button, toggle or radio pressed through its accessible
# action must leave the screen and the data file as a click does.
# page: (buttons that open a sheet, (role, name[, the control that undoes it]) of switches to compare)
AUDITED = {
    "Dashboard": (["Add Transaction", "AI Quick Add"], []),
    "Transactions": (["Add"], []),
    "Calendar": (["Add a transaction on this day"], [("push button", "Next month", ("push button", "Previous month"))]),
    "Accounts": (["Add Wallet", "Transfer", "Import statement"], []),
    "Investments": (["Add Holding"], []),
    "Budgets": (["Add Budget", "AI Import"], []),
    "Recurring": (["Add"], [("check box", "Rent")]),
    "Debts": (["Add Debt", "Record payment"], []),
    "Reports": (["Read"], [("radio button", "30 days")]),
    "Wishlist": (["Add Wish"], []),
    "Goals": (["Add Goal"], []),
    "Contacts": (["Add Contact"], []),
    "AI Assistant": ([], [("radio button", "Coach")]),
    "Settings": (["Edit exchange rates…", "Manage categories & subcategories", "Auto-categorization rules",
                  "Merchant logos"],
                 [("check box", "Round up purchases into a goal"),
                  ("check box", "Enable notifications (bills, budgets, anomalies)")]),
}


def _windows(app):
    return [c for c in app.children(app.root) if c.getRoleName() in ("dialog", "alert") and app._showing(c)]


def _data_without_ids(session):
    # Records added by each path get ids of their own; everything else must match.
    def strip(value):
        if isinstance(value, dict):
            return {k: strip(v) for k, v in value.items() if not k.lower().endswith("id") and k != "date"}
        if isinstance(value, list):
            return [strip(v) for v in value]
        return value

    raw = audit.data_bytes(session)
    return json.dumps(strip(json.loads(raw)), sort_keys=True) if raw else ""


def audit_sheet(app, sheet, reading):
    """What is wrong with a sheet at rest: its names, roles and Tab order, from where the focus is
    as it opens around to it again."""
    problems = audit.unnamed_or_roleless(app, sheet, reading) + audit.role_problems(reading)
    first = audit.focused_in(app, sheet)
    if first is None:
        return problems + ["it opens with nothing holding the keyboard"]
    problems += audit.order_problems(audit.tab_stops(app, sheet, first, limit=40))
    return problems


def _open_sheet(app, window, opener, by_action, problems, page):
    """Opens the sheet behind `opener` (through its action or with the mouse), audits it, closes it
    and returns its name and what it shows."""
    before = {w.name for w in _windows(app)}
    button = app.find("push button", opener, within=window)
    if by_action:
        app.press(button)
    else:
        audit.click_in_view(app, window, button)
    sheet = _new_window(app, before, f"the sheet behind {opener!r} on {page}")
    # The sheet at rest is read once more by the audit of its names and roles: the last reading
    # already holds its controls.
    reading = audit.settled(app, lambda: audit.read(app, sheet), quiet=(0.4,))
    if by_action:
        problems += [f"{page} › {sheet.name}: {p}" for p in audit_sheet(app, sheet, reading)]
    name = sheet.name
    _close_sheet(app, sheet)
    return name, reading


def _compare_switch(app, session, window, switch, problems, page):
    role, name, back = (switch + (None,))[:3]

    def control():
        return app.find(role, name, within=window)

    def back_target():
        # A radio goes back by choosing the one chosen before, a button by its opposite, anything
        # else by a second click.
        if back is not None:
            return lambda: app.find(*back, within=window)
        if role != "radio button":
            return lambda: control()
        parent = control().parent
        chosen = next(c.name for c in app.children(parent) if app.has_state(c, "checked"))
        return lambda: app.find(role, chosen, within=window)

    def read():
        # The screen at rest, and the data file written 400 ms after a change.
        return audit.settled(app, lambda: audit.texts(app, window), lambda: _data_without_ids(session),
                             quiet=(0.4, 0.8))

    restore = back_target()
    start = read()
    app.press(control())
    by_action = read()
    audit.click_in_view(app, window, restore())
    undone = read()
    if undone != start:
        problems.append(f"{page}: a click did not undo {role} {name!r} pressed through its action: "
                        + (audit.differences(start[0], undone[0]) if undone[0] != start[0] else "the data file"))
        return
    audit.click_in_view(app, window, control())
    by_click = read()
    audit.click_in_view(app, window, restore())
    if by_action[0] != by_click[0]:
        problems.append(f"{page}: {role} {name!r} shows other texts by its action than by a click: "
                        + audit.differences(by_action[0], by_click[0]))
    if by_action[1] != by_click[1]:
        problems.append(f"{page}: {role} {name!r} writes another data file by its action than by a click")
    if by_action == start and role != "push button":
        problems.append(f"{page}: {role} {name!r} changed nothing through its action")


def audit_page(session, page, sheets=True, switches=True, page_checks=None):
    """Audits `page`: its names, roles and Tab order (`page_checks`, by default whenever its sheets
    are audited), the sheets behind `sheets` (all of the page's, none, or a list of openers) and its
    switches. A page with much to open is split over several cases, so each stays well within its
    time limit on a busy machine."""
    session.set_onboarded()
    session.write_data(audit.FIXTURE)
    app = session.start_app()
    sidebar = app.find("list", "Sections")
    window = app.find("frame", "Quorb")
    app.click(app.find("list item", page, within=sidebar))
    app.wait_until(lambda: app.has_state(app.find("list item", page, within=sidebar), "selected"),
                   what=f"{page} to be selected")
    if page_checks is None:
        page_checks = sheets is True
    all_sheets, all_switches = AUDITED[page]
    sheets = all_sheets if sheets is True else list(sheets or [])
    switches = all_switches if switches else []
    for opener in sheets:
        app.find("push button", opener, within=window)
    reading = audit.settled(app, lambda: audit.read(app, window, focus=page_checks))
    problems = []
    if page_checks:
        # Names, roles and the Tab order of the page, read in one case of the page only.
        problems += [f"{page}: {p}" for p in audit.unnamed_or_roleless(app, window, reading)]
        problems += [f"{page}: {p}" for p in audit.role_problems(reading)]
        app.focus()
        app.focus(sidebar)
        stops = audit.tab_stops(app, window, sidebar)
        problems += [f"{page}: {p}" for p in audit.order_problems(stops)]
    for opener in sheets:
        by_action = _open_sheet(app, window, opener, True, problems, page)
        by_click = _open_sheet(app, window, opener, False, problems, page)
        if by_action != by_click:
            problems.append(f"{page}: {opener!r} opens {by_action[0]!r} by its action and {by_click[0]!r} by a "
                            f"click; " + audit.differences(by_action[1], by_click[1]))
    for switch in switches:
        _compare_switch(app, session, window, switch, problems, page)
    app.stop()
    assert not problems, "\n".join(problems)


def test_audit_dashboard(session):
    audit_page(session, "Dashboard")


def test_audit_transactions(session):
    audit_page(session, "Transactions")


def test_audit_calendar(session):
    audit_page(session, "Calendar", switches=False)


def test_audit_calendar_switches(session):
    audit_page(session, "Calendar", sheets=False)


def test_audit_accounts(session):
    audit_page(session, "Accounts")


def test_audit_investments(session):
    audit_page(session, "Investments")


def test_audit_budgets(session):
    audit_page(session, "Budgets")


def test_audit_recurring(session):
    audit_page(session, "Recurring", switches=False)


def test_audit_recurring_switches(session):
    audit_page(session, "Recurring", sheets=False)


def test_audit_debts(session):
    audit_page(session, "Debts")


def test_audit_reports(session):
    audit_page(session, "Reports", switches=False)


def test_audit_reports_switches(session):
    audit_page(session, "Reports", sheets=False)


def test_audit_wishlist(session):
    audit_page(session, "Wishlist")


def test_audit_goals(session):
    audit_page(session, "Goals")


def test_audit_contacts(session):
    audit_page(session, "Contacts")


def test_audit_assistant(session):
    audit_page(session, "AI Assistant")


def test_audit_settings(session):
    audit_page(session, "Settings", AUDITED["Settings"][0][:2], switches=False, page_checks=True)


def test_audit_settings_lists(session):
    audit_page(session, "Settings", AUDITED["Settings"][0][2:], switches=False)


def test_audit_settings_switches(session):
    audit_page(session, "Settings", sheets=False)


# The editors behind the rows and cards, opened as a keyboard user opens them: the row's or card's
# menu (its ShowMenu action, what the Menu key does), then the menu's Edit.
# page: (role, name) of the row or card whose editor is audited
EDITED = {
    "Transactions": ("list item", None),
    "Accounts": ("panel", "Ally Savings"),
    "Investments": ("panel", "Apple"),
    "Debts": ("panel", "Loan 0"),
    "Budgets": ("panel", "Rent"),
    "Recurring": ("panel", "Rent"),
    "Goals": ("panel", "Emergency Fund"),
    "Wishlist": ("panel", re.compile(r"\bWish 0$")),
    "Contacts": ("list item", re.compile(r"^Ama Mensah 0\b")),
}


def _open_page(session, page):
    session.set_onboarded()
    session.write_data(audit.FIXTURE)
    app = session.start_app()
    sidebar = app.find("list", "Sections")
    window = app.find("frame", "Quorb")
    app.click(app.find("list item", page, within=sidebar))
    app.wait_until(lambda: app.has_state(app.find("list item", page, within=sidebar), "selected"),
                   what=f"{page} to be selected")
    return app, window


def _new_window(app, before, what):
    return app.wait_until(lambda: next((w for w in _windows(app) if w.name not in before), None), what=what)


def _close_sheet(app, sheet):
    """Closes a sheet as a user does, by its Cancel, Done or Close, and waits until it is gone."""
    name = sheet.name
    closer = app.first("push button", re.compile(r"^(Cancel|Done|Close)$"), within=sheet)
    if closer is not None:
        app.press(closer)
    else:
        # The sheet holds the keyboard: Escape goes to it.
        app.key("Escape")
    app.wait_until(lambda: name not in {w.name for w in _windows(app)}, what=f"{name!r} to close")


def _audit_window(app, sheet, problems, where):
    """Audits the sheet or window that just opened, once it is at rest, and closes it."""
    reading = audit.settled(app, lambda: audit.read(app, sheet), quiet=(0.4,))
    problems += [f"{where} › {sheet.name}: {p}" for p in audit_sheet(app, sheet, reading)]
    _close_sheet(app, sheet)


def audit_editors(session, pages):
    problems = []
    app, window = _open_page(session, pages[0])
    sidebar = app.find("list", "Sections")
    for page in pages:
        app.click(app.find("list item", page, within=sidebar))
        app.wait_until(lambda: app.has_state(app.find("list item", page, within=sidebar), "selected"),
                       what=f"{page} to be selected")
        role, name = EDITED[page]
        card = app.find(role, name, within=window)
        before = {w.name for w in _windows(app)}
        app.press(card, action_names=("ShowMenu",))
        menu = app.wait_until(lambda: next(iter(_open_menus(app)), None), what=f"the menu of {card.name!r}")
        app.press(app.find("menu item", "Edit", within=menu))
        sheet = _new_window(app, before, f"the editor of {card.name!r} on {page}")
        _audit_window(app, sheet, problems, page)
    app.stop()
    assert not problems, "\n".join(problems)


def test_audit_editors_of_money(session):
    audit_editors(session, ["Transactions", "Accounts", "Investments", "Debts"])


def test_audit_editors_of_plans(session):
    audit_editors(session, ["Budgets", "Recurring", "Goals"])


def test_audit_editors_of_wishes_and_contacts(session):
    audit_editors(session, ["Wishlist", "Contacts"])


def test_audit_afford(session):
    # "Afford?" on a wish answers in a sheet of its own; with no key set it says how to set one.
    app, window = _open_page(session, "Wishlist")
    card = app.find("panel", EDITED["Wishlist"][1], within=window)
    before = {w.name for w in _windows(app)}
    app.press(app.find("push button", "Afford?", within=card))
    problems = []
    _audit_window(app, _new_window(app, before, "the affordability answer"), problems, "Wishlist")
    app.stop()
    assert not problems, "\n".join(problems)


def test_audit_search_and_quick_add(session):
    app, window = _open_page(session, "Dashboard")
    problems = []
    # Search, with hits listed.
    app.focus()
    app.key("ctrl+f")
    search = app.find("dialog", "Search")
    app.set_text(app.find("text", "Search everything", within=search), "Wish")
    app.find("list item", re.compile(r"\bWish 0\b"), within=search)
    _audit_window(app, search, problems, "Dashboard")
    # Quick Add from the window's menu, where no tray holds it.
    before = {w.name for w in _windows(app)}
    app.press(app.find("menu item", "File"), action_names=("ShowMenu", "Press"))
    menu = app.wait_until(lambda: next(iter(_open_menus(app)), None), what="the File menu")
    app.press(app.find("menu item", "Quick Add…", within=menu))
    _audit_window(app, _new_window(app, before, "Quick Add"), problems, "File")
    app.stop()
    assert not problems, "\n".join(problems)


# The keyboard alone: every step below is a key press; the bus is only read.
def _focused(app, known=None):
    """The element that holds the keyboard focus, in whichever window is active. A list holds the
    focus itself (its current row is the selected one), so rows are not searched. `known`: see
    audit.focused_in."""
    for top in app.children(app.root):
        if app.has_state(top, "active"):
            return audit.focused_in(app, top, known)
    return None


def _arrow_to(app, within, role, name, key="Down", presses=30):
    """Presses an arrow key in the focused list or group until the element has been chosen."""
    for _ in range(presses):
        found = app.first(role, name, within=within)
        if found is not None and (app.has_state(found, "selected") or app.has_state(found, "checked")):
            return found
        app.key(key)
    raise kvgui.E2EFailure(f"{key} never chose {role} {name!r}")


def _tab_to(app, role, name, key="Tab", presses=40):
    """Presses Tab (or `key`) until the focused element has this role and name; returns it."""
    known = {}
    for _ in range(presses):
        here = _focused(app, known)
        if here is not None and here.getRoleName() == role and kvgui._name_matches(here.name, name):
            return here
        app.key(key)

        def moved():
            if here is not None and audit.holds_focus(here):
                return False
            now = _focused(app, known)
            return now is not None and now != here

        app.wait_until(moved, timeout=3,
                       what=f"{key} to move the focus on from {here.name if here else None!r}")
    raise kvgui.E2EFailure(f"{key} never reached {role} {name!r}")


def _wait_for_focus(app, role, name):
    """Waits, pressing nothing, until the focused element has this role and name; returns it."""
    def here():
        focused = _focused(app)
        if focused is not None and focused.getRoleName() == role and kvgui._name_matches(focused.name, name):
            return focused
        return None

    return app.wait_until(here, what=f"the focus on {role} {name!r}")


def _shown_windows(app):
    done = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.process.pid), "--name", ""],
                          env=app.session.env, capture_output=True, timeout=15)
    return set(done.stdout.split())


def _open_row_menu(app):
    """The Menu key on the focused row. A menu is a popup, seen on the bus only through the focus
    of its items, so its window coming up on the display tells that it opened."""
    before = _shown_windows(app)
    app.key("Menu")
    app.wait_until(lambda: _shown_windows(app) - before, what="the row's menu to open")


def _open_menus(app):
    """The menus open now, each read inside the window it opens over."""
    return app.open_menus()


def test_a_row_menu_reads_whole_through_the_bus(session):
    # The Menu key on a ledger row opens its menu inside the window on the bus:
    # a popup menu whose items a screen reader reads by role and name before choosing one.
    app, window = open_ledger(session)
    app.focus()
    row_name = re.compile(r"\bBakery Lumen\b")
    row = app.find("list item", row_name, within=window)
    ledger = _tab_to(app, "list", row.parent.name)
    _arrow_to(app, ledger, "list item", row_name)
    assert not _open_menus(app), "a menu is read before any was opened"

    app.key("Menu")
    menu = app.wait_until(lambda: next(iter(_open_menus(app)), None), what="the row's menu on the bus")
    items = [(item.getRoleName(), item.name) for item in app.children(menu)]
    assert items == [("menu item", "Edit"), ("menu item", "Duplicate"), ("menu item", "Delete")], items

    # Escape closes it, and it leaves the bus with it.
    app.key("Escape")
    app.wait_until(lambda: not _open_menus(app), what="the closed menu to leave the bus")

    # Opened again and chosen with the keys: it opens on its first item, which edits the row.
    app.key("Menu")
    app.wait_until(lambda: _open_menus(app), what="the row's menu on the bus again")
    app.key("Return")
    editor = app.find("dialog", "Edit Transaction")
    app.find("text", "Merchant / Where", within=editor)
    app.wait_until(lambda: not _open_menus(app), what="the chosen menu to leave the bus")
    app.stop()


def _window_manager_refocus(app):
    # No window manager runs on the virtual display: the one a desktop runs gives the keyboard back
    # to the window when a sheet over it closes. xdotool does that here, and the window puts the
    # focus back where it was.
    app.focus()


def test_the_keyboard_alone_adds_edits_deletes_undoes_and_roasts(session):
    def reply(request):
        mode = request.get("system", "").split(" mode")[0].rsplit(" ", 1)[-1]
        return [mode.title(), " says: ", "your cinema habit is a plot twist."]

    fake = FakeAnthropic(reply)
    try:
        document = documents.small_document()
        document["settings"]["apiKey"] = "sk-e2e-key"
        session.set_onboarded()
        session.write_data(document)
        app = session.start_app(extra_env={"QUORB_URL_ANTHROPIC": fake.url})
        window = app.find("frame", "Quorb")
        app.focus()

        # Add: Ctrl+N on the dashboard opens the editor on the amount; the merchant is one Shift+Tab
        # before it. Type, Return.
        app.key("ctrl+n")
        app.find("dialog", "Add Transaction")
        _wait_for_focus(app, "spin button", "Amount")
        _tab_to(app, "text", "Merchant / Where", key="shift+Tab")
        app.type_keys("Quay Lantern")
        _tab_to(app, "spin button", "Amount")
        app.key("ctrl+a")
        app.type_keys("23.40")
        app.key("Return")
        app.wait_gone("dialog", "Add Transaction")
        _window_manager_refocus(app)
        app.wait_until(lambda: any(t["payee"] == "Quay Lantern" for t in session.read_data()["transactions"]),
                       what="the added transaction in the data file")

        # To the ledger: the sidebar with Tab, the section with the arrows.
        sidebar = _tab_to(app, "list", "Sections")
        _arrow_to(app, sidebar, "list item", "Transactions")
        ledger_row = re.compile(r"\bQuay Lantern\b")
        row = app.find("list item", ledger_row, within=window)
        ledger = _tab_to(app, "list", row.parent.name)
        _arrow_to(app, ledger, "list item", ledger_row)

        # Edit through the row's menu (the Menu key), then Return to save.
        # Edit, Duplicate, Delete: the menu opens on the first, as keyboard menus do; Up goes round
        # to the last.
        _open_row_menu(app)
        app.key("Return")
        app.find("dialog", re.compile(r"^Edit"))
        _wait_for_focus(app, "spin button", "Amount")
        app.key("ctrl+a")
        app.type_keys("31.05")
        app.key("Return")
        app.wait_gone("dialog", re.compile(r"^Edit"))
        _window_manager_refocus(app)
        app.wait_until(lambda: [t["amount"] for t in session.read_data()["transactions"]
                                if t["payee"] == "Quay Lantern"] == [31.05], what="the edited amount in the data file")

        # Delete through the menu, then Undo on the banner.
        _tab_to(app, "list", ledger.name)
        _arrow_to(app, ledger, "list item", ledger_row)
        _open_row_menu(app)
        app.key("Up")
        app.key("Return")
        app.wait_until(lambda: not any(t["payee"] == "Quay Lantern" for t in session.read_data()["transactions"]),
                       what="the deletion in the data file")
        _tab_to(app, "push button", "Undo")
        app.key("space")
        app.wait_until(lambda: [t["amount"] for t in session.read_data()["transactions"]
                                if t["payee"] == "Quay Lantern"] == [31.05], what="the undone deletion in the data file")

        # The assistant in Roast mode: its reply is read out.
        _tab_to(app, "list", "Sections", key="shift+Tab")
        _arrow_to(app, sidebar, "list item", "AI Assistant")
        # The arrows pass over Coach and choose nothing; Space chooses Roast, which opens the
        # conversation with its own first message.
        _tab_to(app, "radio button", "Chat")
        app.key("Right")
        app.key("Right")
        _wait_for_focus(app, "radio button", "Roast")
        app.key("space")
        roasted = "Roast says: your cinema habit is a plot twist."
        app.find("label", roasted, within=window, timeout=15)
        # The next question goes on in Roast.
        _tab_to(app, "text", "Ask about your money…")
        app.type_keys("Be honest.")
        app.key("Return")
        app.find("label", "Be honest.", within=window)
        app.wait_until(lambda: len(app.find_all("label", roasted, within=window)) == 2, timeout=15,
                       what="Roast's answer to the question")
        app.stop()
    finally:
        fake.close()
    assert len(fake.bodies) == 2, json.dumps(fake.bodies)[:2000]
    assert all(body["system"].startswith("You are Quorb in ROAST mode") for body in fake.bodies), \
        json.dumps(fake.bodies)[:2000]
    assert fake.bodies[0]["messages"] == [{"role": "user", "content": "Roast my spending. Don't hold back."}]
    assert fake.bodies[-1]["messages"][-1] == {"role": "user", "content": "Be honest."}


def _cycle_stays_within(app, allowed, presses=8):
    """Tab and Shift+Tab `presses` times each: the focus must stay on the controls named in
    `allowed` ((role, name) pairs), never reaching what a covering layer hides."""
    seen = set()
    known = {}
    for key in ["Tab"] * presses + ["shift+Tab"] * presses:
        app.key(key)
        here = app.wait_until(lambda: _focused(app, known), what=f"a focused control after {key}")
        where = (here.getRoleName(), here.name)
        assert where in allowed, f"{key} reached {where}, behind the covering layer (allowed: {allowed})"
        seen.add(where)
    return seen


def test_tab_cycles_within_onboarding(session):
    # Onboarding's second page: its fields and buttons, and nothing of the window beneath.
    app = session.start_app()
    app.press(app.find("push button", "Get started"))
    name = app.find("text", "What should I call you?")
    app.focus()
    app.focus(name)
    page = {("text", "What should I call you?")}
    page |= {(c.getRoleName(), c.name) for c in app.find_all("combo box", re.compile(r"^[A-Z]{3} — "))}
    page |= {(b.getRoleName(), b.name) for b in app.find_all("push button") if b.name != "Search"}
    seen = _cycle_stays_within(app, page)
    assert ("push button", "Next") in seen, seen
    app.stop()


def test_tab_cycles_within_the_lock_screen(session):
    document = documents.small_document()
    document["settings"]["requireBiometricUnlock"] = True
    session.set_onboarded()
    session.write_data(document)
    app = session.start_app()
    unlock = app.find("push button", "Unlock")
    assert not app.find_all("list", "Sections"), "the sidebar is read out under the lock screen"
    app.focus()
    lock = {("push button", "Unlock")} | {(f.getRoleName(), f.name) for f in app.find_all("password text")}
    app.focus(unlock)
    seen = _cycle_stays_within(app, lock)
    assert len(seen) == len(lock), f"Tab reached {seen} of {lock}"
    app.stop()


MONEY = r"\$[\d,]+\.\d\d"
# Each page's row of tiles: the captions as the tiles show them, each with the figure it holds
# (the wallet's 3,885.30 and the holding's 300 count in net worth and assets).
TILE_ROWS = [
    ("Accounts", [("Net worth", r"\$4,185\.30"), ("Assets", r"\$4,185\.30"), ("Liabilities", r"\$0\.00")]),
    ("Investments", [("Portfolio value", r"\$300\.00"), ("Invested", r"\$250\.00"), ("Gain / loss", r"\$50\.00")]),
    ("Reports", [("Last 12 mo spend", MONEY), ("Prior 12 mo spend", MONEY), ("Change", r"[+-]?\d+%")]),
]


def test_every_tile_row_is_heard_with_each_figure_beside_its_caption(session):
    # A tile with a one-word caption read alone ("Assets, $3,885.30") is a label of two words,
    # which Orca passes over among a page's loose labels: the caption went unheard with its figure.
    # Each row is now read as one label, every caption beside its figure, and takes no Tab stop.
    document = documents.small_document()
    document["holdings"] = [{
        "id": "A0000000-0000-4000-8000-0000000000B1", "kind": "Stock", "name": "Apple", "symbol": "AAPL",
        "quantity": 2, "currentPrice": 150, "costBasis": 250, "currency": "USD",
    }]
    session.set_onboarded()
    session.write_data(document)
    app = session.start_app()
    window = app.find("frame", "Quorb")
    sections = app.find("list", "Sections")
    for section, tiles in TILE_ROWS:
        app.click(app.find("list item", section, within=sections))
        wanted = [re.compile(rf"(^|; ){re.escape(caption)}, {figure}(,|;|$)") for caption, figure in tiles]

        def heard(wanted=wanted):
            read = app.loose_labels(window)
            found = [next((name for name in read if pattern.search(name)), None) for pattern in wanted]
            return found if all(found) else None

        said = kvgui.wait_until(heard, what=f"{section}: every tile heard with its figure",
                                on_timeout=lambda: f"{section} read as {app.loose_labels(window)}")
        for name in set(said):
            label = app.find("label", name, within=window)
            assert not app.has_state(label, "focusable"), (section, name)
    app.stop()
