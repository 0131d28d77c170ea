"""How many accessibility events a user's action sends on the bus. A screen reader asks the program
about every event it gets, and Orca, once more than fifty wait, drops what it takes for news of no
importance, a notification among them: the end of a job that came while it still worked through a
burst was never heard. Each action sends what it changes for a reader, a number that does not grow
with the page's widgets or the document's rows."""

import copy
import datetime
import uuid

import documents
import kvgui

# Every event a screen reader can take: Orca listens to nearly all of them.
KINDS = ("object:", "window:", "focus:")

# The sidebar's sections, each with the title its page shows.
SECTIONS = [
    ("Dashboard", "Dashboard"), ("Transactions", "Transactions"), ("Calendar", "Calendar"),
    ("Accounts", "Accounts"), ("Investments", "Investments"), ("Budgets", "Budgets"),
    ("Recurring", "Recurring"), ("Debts", "Debts & Credit"), ("Reports", "Reports"),
    ("Wishlist", "Wishlist"), ("Goals", "Savings Goals"), ("Contacts", "Contacts"),
    ("AI Assistant", "AI Assistant"), ("Settings", "Settings"), ("Transactions", "Transactions"),
    ("Wishlist", "Wishlist"), ("Dashboard", "Dashboard"),
]

# A page switch tells the sidebar's new choice, the old page gone and the new one there, and the
# fields of the new page their cursors; a job tells its button busy and idle and its end.
PAGE_SWITCH_BOUND = 50
APPLY_RULES_BOUND = 40


def _sent_since(app, events, mark):
    """The events sent from `mark` on, once the program has answered a call of ours (it answers
    only after what it sent before)."""
    app.root.get_child_count()
    events.pump()
    return events.seen[mark:]


def _summary(seen):
    kinds = {}
    for event in seen:
        kinds[event.type] = kinds.get(event.type, 0) + 1
    return ", ".join(f"{kind} {count}" for kind, count in sorted(kinds.items(), key=lambda k: -k[1]))


def test_each_page_switch_sends_a_few_events_whatever_the_page(session):
    session.set_onboarded()
    session.write_data(documents.household_document())
    app = session.start_app()
    window = app.find("frame", "Quorb")
    sections = app.find("list", "Sections")
    events = kvgui.Events(app, *KINDS)
    figures = []
    for section, title in SECTIONS:
        mark = len(events.seen)
        app.click(app.find("list item", section, within=sections))
        app.find("panel", title, within=window)
        seen = _sent_since(app, events, mark)
        figures.append((section, len(seen), _summary(seen)))
    events.close()
    app.stop()
    print("\n".join(f"{section}: {count} ({kinds})" for section, count, kinds in figures))
    over = [(section, count, kinds) for section, count, kinds in figures if count > PAGE_SWITCH_BOUND]
    assert not over, f"page switches over {PAGE_SWITCH_BOUND} events: {over}"


def _ledger_with_rules(count, changed):
    document = copy.deepcopy(documents.small_document())
    today = datetime.datetime.now(datetime.timezone.utc).replace(hour=12, minute=0, second=0, microsecond=0)
    template = document["transactions"][1]
    for n in range(count):
        row = dict(template)
        row["id"] = str(uuid.UUID(int=0xC1000000000040008000000000000000 + n)).upper()
        row["payee"] = f"Ferry Tolvan {n}" if n < changed else f"Baker Imsel {n}"
        row["category"] = "Food"
        row["date"] = (today - datetime.timedelta(days=n % 300)).strftime("%Y-%m-%dT%H:%M:%SZ")
        document["transactions"].append(row)
    document["rules"] = [{"id": "E1000000-0000-4000-8000-000000000001", "contains": "Ferry", "field": "payee",
                          "category": "Transport", "subcategory": "", "enabled": True}]
    return document


def _apply_rules(session, count, changed):
    """The events of each step of applying the rules as a user does: Settings chosen from the
    ledger, the rules sheet opened, Apply pressed until its count is read out."""
    session.write_data(_ledger_with_rules(count, changed))
    app = session.start_app()
    window = app.find("frame", "Quorb")
    sections = app.find("list", "Sections")
    app.click(app.find("list item", "Transactions", within=sections))
    app.find("panel", "Transactions", within=window)
    events = kvgui.Events(app, *KINDS)
    steps = []

    mark = len(events.seen)
    app.click(app.find("list item", "Settings", within=sections))
    button = app.find("push button", "Auto-categorization rules", within=window)
    steps.append(("Settings chosen", _sent_since(app, events, mark)))

    mark = len(events.seen)
    app.press(button)
    sheet = app.find("dialog", "Auto-Categorization Rules")
    apply = app.find("push button", "Apply rules to all existing transactions", within=sheet)
    steps.append(("rules sheet opened", _sent_since(app, events, mark)))

    mark = len(events.seen)
    app.press(apply)
    said = f"Recategorized {changed} transactions by rules"

    def told(event):
        try:
            return (event.type == "object:state-changed:showing" and event.detail1 == 1
                    and event.source.get_role_name() == "notification" and said in app.said(event.source))
        except Exception:  # noqa: BLE001 - a part of the busy sheet, gone since
            return False

    events.wait_for(told, what="the count read out", after=mark, timeout=60)
    app.wait_until(lambda: app.has_state(apply, "sensitive"), what="Apply to be on again")
    steps.append(("Apply rules", _sent_since(app, events, mark)))
    events.close()
    app.stop()
    return [(step, len(seen), _summary(seen)) for step, seen in steps]


def test_applying_rules_sends_a_few_events_whatever_the_rows(session):
    session.set_onboarded()
    figures = {rows: _apply_rules(session, rows, rows * 2 // 9) for rows in (300, 20_000)}
    print("\n".join(f"{rows} rows, {step}: {count} ({kinds})" for rows, steps in figures.items()
                    for step, count, kinds in steps))
    over = [(rows, step, count) for rows, steps in figures.items() for step, count, _ in steps
            if count > APPLY_RULES_BOUND]
    assert not over, f"steps over {APPLY_RULES_BOUND} events: {over}"
