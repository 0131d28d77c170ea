"""How a job's end reaches a screen reader: once, saying what happened, where the user is. What
Orca reads out is read from the bus as it would: a notification that starts showing, read a moment
later (by then a bar that came and went says nothing but "notification"), and an alert that opens."""

import copy
import datetime
import os
import re
import uuid

import documents
import kvgui
from fake_ai import FakeAnthropicReply
from screens import open_ledger



class _Hearing:
    """What a screen reader reads out of what shows, read as each event comes in (a reader reads a
    notification at once; words kept until the next key are gone once a key is pressed):
    ("notification", [its labels]) for each notification, no labels where it was hidden before it
    was read, and ("alert", name) for each alert."""

    def __init__(self, app):
        self.app = app
        self.events = kvgui.Events(app, "object:state-changed:showing")
        self.heard = []
        self._read = 0

    def mark(self):
        return len(self.since(None))

    def since(self, mark):
        """What was heard from `mark` (an earlier mark()) on, once every event the program sent
        before its answer to a call of ours is in."""
        self.app.root.get_child_count()
        self.events.pump()
        for event in self.events.seen[self._read:]:
            self._read += 1
            if event.detail1 != 1:
                continue
            try:
                role = event.source.get_role_name()
            except Exception:  # noqa: BLE001 - gone (a closed file panel's parts): no reader tells what it was
                continue
            if role == "notification":
                try:
                    self.heard.append(("notification", self.app.said(event.source)))
                except Exception:  # noqa: BLE001
                    self.heard.append(("notification", []))
            elif role == "alert":
                self.heard.append(("alert", event.source.name))
        return self.heard[mark or 0:]

    def close(self):
        self.events.close()


def _problems(heard):
    """A bare "notification" and a "Done" that follows the end's own message are faults."""
    problems = []
    for kind, what in heard:
        if kind == "notification" and not what:
            problems.append("a notification with nothing to read")
        if kind == "notification" and "Done" in what:
            problems.append("\"Done\"")
    return problems


def _open_menus(app):
    return app.open_menus()


def _choose_import(app, window, path):
    """Import CSV… from the ledger's Import / Export menu, with `path` typed into its panel."""
    app.click(app.find(None, "Import / Export", within=window))
    menu = app.wait_until(lambda: next(iter(_open_menus(app)), None), what="the Import / Export menu")
    app.press(app.find("menu item", "Import CSV\u2026", within=menu))
    panel = app.find("dialog", "Import")
    app.set_text(app.find("text", None, within=panel), path)
    app.key("Return")
    app.wait_gone("dialog", "Import")


def _bank_file(session, name, rows, day=None):
    """A bank's export of `rows` expenses of 1.25 to 400.25, over January's first 28 days or all on
    `day` (a date text)."""
    path = os.path.join(session.home, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write("Date,Description,Amount\n")
        for n in range(rows):
            f.write(f"{day or f'2026-01-{1 + n % 28:02d}'},Shop Varne {n},{1 + n % 400}.25\n")
    return path


_CROWDED_DAY = "2026-01-15"


def _crowded_day_document(count):
    """The small document with `count` more expenses on one day, none of them like a row of the bank
    files here (each over 1,000): an import of a file of that day checks each of its rows against
    every one of them for a duplicate, which keeps it in its preparation for seconds however fast
    the machine, so its Cancel is there to be pressed. A file of rows spread over the month went
    through whole before the walk of the window found the button once (160,000 rows, a busy run)."""
    document = documents.small_document()
    model = next(t for t in document["transactions"] if t["type"] == "Expense")
    for n in range(count):
        stored = dict(model)
        stored["id"] = str(uuid.UUID(int=0xC0000000000040008000000000000000 + n)).upper()
        stored["date"] = f"{_CROWDED_DAY}T12:00:00Z"
        stored["payee"] = f"Stall Orrin {n}"
        stored["amount"] = 1000.5 + n
        document["transactions"].append(stored)
    return document


def test_an_import_ends_in_one_announcement_that_says_what_happened(session):
    app, window = open_ledger(session)
    refused = os.path.join(session.home, "refused.csv")
    with open(refused, "wb") as f:
        f.write(b"Date,Amount\n\xff\xfe,1\n")
    cases = [
        ("a small file", _bank_file(session, "small.csv", 3), "Import complete"),
        ("a file that is not text", refused, "Error"),
        ("160,000 rows", _bank_file(session, "large.csv", 160_000), "Import complete"),
    ]
    hearing = _Hearing(app)
    for what, path, title in cases:
        mark = hearing.mark()
        _choose_import(app, window, path)
        alert = app.find("alert", title, timeout=60)
        heard = hearing.since(mark)
        assert not _problems(heard), f"{what}: {_problems(heard)} in {heard}"
        assert [h for h in heard if h[0] == "alert"] == [("alert", title)], f"{what}: {heard}"
        app.press(app.find("push button", "OK", within=alert))
        app.wait_gone("alert", title)
    hearing.close()
    app.stop()


def test_cancel_on_the_import_bar_says_no_done(session):
    app, window = open_ledger(session, document=_crowded_day_document(8_000))
    before = len(session.read_data()["transactions"])
    path = _bank_file(session, "large.csv", 160_000, day=_CROWDED_DAY)
    hearing = _Hearing(app)
    mark = hearing.mark()
    _choose_import(app, window, path)
    app.press(app.find("push button", "Cancel", within=window))
    app.wait_gone("push button", "Cancel")
    hearing.since(mark)
    # The ledger answers the bus again with its items on: whatever the end of the import said has
    # been sent by then.
    app.click(app.find(None, "Import / Export", within=window))
    menu = app.wait_until(lambda: next(iter(_open_menus(app)), None), what="the Import / Export menu")
    app.wait_until(lambda: app.has_state(app.find("menu item", "Import CSV\u2026", within=menu), "sensitive"),
                   what="the import items to be on again")
    app.key("Escape")
    heard = hearing.since(mark)
    assert not _problems(heard), f"{_problems(heard)} in {heard}"
    assert not [h for h in heard if h[0] == "alert"], heard
    hearing.close()
    app.stop()
    assert len(session.read_data()["transactions"]) == before


# Where Orca does not look for loose labels, as it reads a dialog.
_NOT_LOOKED_INTO = ("combo box", "list box", "menu", "menu bar", "scroll pane", "split pane", "table", "tree",
                    "tree table")


def _loose_labels(app, dialog):
    """The labels Orca reads after a dialog's name whenever it reads something inside it (a
    notification that shows included): showing, tied to nothing, of three words or more, and not
    the name of the dialog or of their parent."""
    found = []
    for acc, role in app._walk(dialog, True, 200, skip_items=False):
        if acc is dialog or role not in ("label", "static"):
            continue
        if acc.getRelationSet():
            continue
        name = acc.name or app.text_of(acc)
        if name in (dialog.name, acc.parent.name) or len(name.split()) < 3 or name in dialog.name:
            continue
        found.append(name)
    return found


def test_each_ai_quick_add_failure_is_read_out_once(session):
    # The fake service answers with text that is no transaction: each parse fails the same way.
    fake = FakeAnthropicReply("I cannot tell what was bought here.")
    try:
        session.set_onboarded()
        document = documents.small_document()
        document["settings"]["apiKey"] = "sk-ant-e2e"
        document["settings"]["defaultModel"] = "claude-haiku-4-5"
        session.write_data(document)
        app = session.start_app(extra_env={"QUORB_URL_ANTHROPIC": fake.url})
        app.click(app.find("list item", "Transactions", within=app.find("list", "Sections")))
        window = app.find("frame", "Quorb")
        app.press(app.find("push button", "AI Quick Add", within=window))
        sheet = app.find("dialog", "AI Quick Add")
        field = app.find("text", "Describe the transaction", within=sheet)
        hearing = _Hearing(app)
        for attempt in range(2):
            app.set_text(field, f"Lamp for the hall {attempt}")
            mark = hearing.mark()
            app.press(app.find("push button", "Parse with AI", within=sheet))
            message = app.find("label", re.compile("."), within=sheet, description="Error").name
            # The sheet answers the bus with the parse over: all it said of it has been sent.
            app.wait_until(lambda: app.has_state(app.find("push button", "Parse with AI", within=sheet),
                                                 "sensitive"), what="Parse to be on again")
            heard = hearing.since(mark)
            said = [what for kind, what in heard if kind == "notification"]
            assert said == [[message]], f"attempt {attempt + 1}: {heard}"
            # Orca reads a notification inside a dialog after the dialog's name and loose labels.
            loose = _loose_labels(app, sheet)
            assert message not in loose, f"attempt {attempt + 1}: read with the sheet too: {loose}"
        hearing.close()
        app.stop()
    finally:
        fake.close()


def test_every_refused_password_is_read_out(session):
    document = copy.deepcopy(documents.small_document())
    document["settings"]["requireBiometricUnlock"] = True
    session.set_onboarded()
    session.write_data(document)
    app = session.start_app()
    unlock = app.find("push button", "Unlock")
    field = app.find("password text", "Password")
    events = kvgui.Events(app, "object:state-changed:showing")
    texts = []
    for attempt in range(2):
        app.set_text(field, "not the password")
        mark = len(events.seen)
        app.press(unlock)
        # The same refusal each time: the second must be heard as the first was.
        event = events.wait_for(lambda e: e.detail1 == 1 and e.source.get_role_name() == "notification",
                                what=f"the refusal of try {attempt + 1} to be read out", after=mark, timeout=20)
        texts.append(app.said(event.source))
    assert texts[0] and texts[0] == texts[1], texts
    events.close()
    app.stop()


def _rules_document(count):
    document = copy.deepcopy(documents.small_document())
    today = datetime.datetime.now(datetime.timezone.utc).replace(hour=12, minute=0, second=0, microsecond=0)
    template = document["transactions"][1]
    for n in range(count):
        row = dict(template)
        row["id"] = str(uuid.UUID(int=0xC0000000000040008000000000000000 + n)).upper()
        row["payee"] = f"Ferry Tolvan {n}"
        row["category"] = "Food"
        row["date"] = (today - datetime.timedelta(days=n % 300)).strftime("%Y-%m-%dT%H:%M:%SZ")
        document["transactions"].append(row)
    document["rules"] = [{"id": "E0000000-0000-4000-8000-000000000001", "contains": "Ferry", "field": "payee",
                          "category": "Transport", "subcategory": "", "enabled": True}]
    return document


def test_apply_rules_reads_out_its_count_in_the_rules_sheet(session):
    session.set_onboarded()
    session.write_data(_rules_document(5000))
    app = session.start_app()
    app.click(app.find("list item", "Settings", within=app.find("list", "Sections")))
    window = app.find("frame", "Quorb")
    app.press(app.find("push button", "Auto-categorization rules", within=window))
    sheet = app.find("dialog", "Auto-Categorization Rules")
    hearing = _Hearing(app)
    mark = hearing.mark()
    app.press(app.find("push button", "Apply rules to all existing transactions", within=sheet))
    count = ("notification", ["Recategorized 5000 transactions by rules"])
    app.wait_until(lambda: count in hearing.since(mark), timeout=30, what="the count read out")
    # Heard with the sheet still up, where the user pressed the button, and only once.
    app.find("dialog", "Auto-Categorization Rules")
    heard = hearing.since(mark)
    assert heard.count(count) == 1 and not _problems(heard), heard
    hearing.close()
    app.stop()
    moved = [t for t in session.read_data()["transactions"] if t["payee"].startswith("Ferry Tolvan")]
    assert len(moved) == 5000 and all(t["category"] == "Transport" for t in moved)


def test_search_reads_out_its_count_once_typing_pauses(session):
    app, window = open_ledger(session)
    app.press(app.find("push button", "Search", within=window))
    sheet = app.find("dialog", "Search")
    app.focus(app.find("text", "Search everything", within=sheet))
    hearing = _Hearing(app)
    for typed, count in (("Bakery Lu", "1 result"), ("\b\b\b\b\b\b\b\bZzq", "No matches for \u201cBZzq\u201d.")):
        mark = hearing.mark()
        app.type_keys(typed)
        app.wait_until(lambda: ("notification", [count]) in hearing.since(mark), what=f"{count!r} read out")
        said = [what for kind, what in hearing.since(mark) if kind == "notification"]
        assert said == [[count]], said
        # Orca reads a notification inside a dialog after the dialog's name and loose labels: the
        # no-match text the dialog shows is not read there a second time.
        loose = _loose_labels(app, sheet)
        assert count not in loose, f"read with the dialog too: {loose}"
    hearing.close()
    app.stop()


def _labels_under(app, acc):
    return [a.name or app.text_of(a) for a, role in app._walk(acc, True, 200, skip_items=False)
            if a is not acc and role == "label"]


def test_budget_goal_and_wish_rows_read_each_figure_once(session):
    # A row's figures are its own labels, read after its name; its description adds only what
    # nothing else says (the state its colour shows).
    document = copy.deepcopy(documents.small_document())
    later = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(days=400)
    document["budgets"] = [{"id": "D0000000-0000-4000-8000-000000000001", "category": "Groceries",
                            "subcategory": "", "monthlyLimit": 1000.0, "rollover": False, "note": ""}]
    document["goals"] = [{"id": "D0000000-0000-4000-8000-000000000002", "name": "Boat Fund", "target": 1000.0,
                          "saved": 250.0, "currency": "USD", "targetDate": later.strftime("%Y-%m-%dT%H:%M:%SZ"),
                          "recurring": False, "desc": ""}]
    document["wishlist"] = [{"id": "D0000000-0000-4000-8000-000000000003", "name": "Lamp Orvel", "price": 200.0,
                             "saved": 20.0, "currency": "USD", "priority": "High", "url": "", "note": "",
                             "image": "", "desc": "", "targetDate": later.strftime("%Y-%m-%dT%H:%M:%SZ")}]
    session.set_onboarded()
    session.write_data(document)
    app = session.start_app()
    for section, row_name, figure in (("Budgets", "Groceries", "$1,000.00 left this month"),
                                      ("Goals", "Boat Fund", "Boat Fund, $250.00 / $1,000.00"),
                                      ("Wishlist", "\U0001F525 Lamp Orvel", "$20.00 saved \u00b7 10%")):
        app.click(app.find("list item", section, within=app.find("list", "Sections")))
        window = app.find("frame", "Quorb")
        app.find("label", figure, within=window)
        rows = [r for r in app.find_all(None, row_name, within=window) if app.children(r)]
        assert rows, app.dump()
        for row in rows:
            said = [text for text in _labels_under(app, row) if text and any(c.isdigit() for c in text)]
            assert said, f"{section}: no figure among the labels of {row_name!r}"
            repeated = [text for text in said if text in (row.description or "")]
            assert not repeated, f"{section}: {row_name!r} reads {repeated} again in {row.description!r}"
    app.stop()


def test_return_on_a_ledger_row_or_a_contact_row_opens_its_editor(session):
    document = copy.deepcopy(documents.small_document())
    document["contacts"] = [{"id": "C0000000-0000-4000-8000-000000000001", "name": "Mara Quell", "email": "",
                             "phone": "", "source": "manual", "googleResourceName": ""}]
    session.set_onboarded()
    session.write_data(document)
    app = session.start_app()
    app.focus()
    for section, row, editor in (("Transactions", re.compile(r"\bBakery Lumen\b"), "Edit Transaction"),
                                 ("Contacts", re.compile(r"\bMara Quell\b"), "Edit Contact")):
        app.click(app.find("list item", section, within=app.find("list", "Sections")))
        window = app.find("frame", "Quorb")
        item = app.find("list item", row, within=window)
        app.click(item)
        app.wait_until(lambda: app.has_state(item.parent, "focused") or app.has_state(item, "focused"),
                       what=f"the {section} list to take the keyboard")
        app.key("Return")
        sheet = app.find("dialog", editor)
        app.press(app.find("push button", "Cancel", within=sheet))
        app.wait_gone("dialog", editor)
    app.stop()


def test_add_split_hands_the_keyboard_to_the_new_part(session):
    # The parts are listed in order and the button follows them: the new part is the last row,
    # right above the button, and its category picker takes the keyboard saying which part it is.
    app, window = open_ledger(session)
    app.press(app.find("push button", "Add", within=window))
    sheet = app.find("dialog", "Add Transaction")
    app.press(app.find("check box", "Split across categories", within=sheet))
    add = app.find("push button", "Add split", within=sheet)
    app.focus(add)
    events = kvgui.Events(app, "object:state-changed:focused")

    def pickers():
        return [c for c in app.find_all("combo box", None, within=sheet)
                if re.fullmatch(r"Split \d+ category", c.description or "")]

    def top(acc):
        return acc.queryComponent().getExtents(kvgui.pyatspi.DESKTOP_COORDS).y

    for parts in (1, 2, 3):
        mark = len(events.seen)
        app.key("space")
        told = events.wait_for(lambda e: e.detail1 == 1 and e.source.get_role_name() == "combo box"
                               and e.source.description == f"Split {parts} category", after=mark,
                               what=f"the picker of part {parts} told focused")
        app.wait_until(lambda: len(pickers()) == parts, what=f"{parts} parts")
        shown = pickers()
        assert [c.description for c in shown] == [f"Split {n} category" for n in range(1, parts + 1)], \
            [c.description for c in shown]
        assert app.has_state(shown[-1], "focused") and told.source == shown[-1]
        tops = [top(c) for c in shown]
        assert tops == sorted(tops) and tops[-1] < top(add), (tops, top(add))
        app.focus(add)
    events.close()
    app.stop()
