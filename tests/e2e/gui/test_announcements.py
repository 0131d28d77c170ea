"""Messages that come and go reach a screen reader without the focus moving: each kind shows on the
accessibility bus as a notification that starts showing ("object:state-changed:showing" with
detail 1), holding its text in a label. That is what Orca reads out, wherever the focus is: the
word "notification", then the labels inside it."""

import copy
import json
import os
import re

import documents
import kvgui
from fake_ai import FakeAnthropicReply


def _start(session, document=None, key=False, env=None, tray=False):
    document = document or documents.small_document()
    if key:
        document["settings"]["apiKey"] = "sk-ant-e2e"
        document["settings"]["defaultModel"] = "claude-haiku-4-5"
    session.set_onboarded()
    session.write_data(document)
    if tray:
        session.start_tray_host()
    app = session.start_app(extra_env=env or {})
    return app, app.find("frame", "Quorb")


def _open(app, section):
    app.click(app.find("list item", section, within=app.find("list", "Sections")))



def _listen(app):
    return kvgui.Events(app, "object:state-changed:showing")


def _read_out(app, events, text, after):
    """Waits for a notification to start showing with `text` among its labels, after event `after`
    (so one seen before the action does not count); returns the event."""
    read = {}

    def matches(event):
        key = id(event)
        if key not in read:
            try:
                read[key] = (event.detail1 == 1 and event.source.get_role_name() == "notification"
                             and text in app.said(event.source))
            except Exception:  # noqa: BLE001 - gone again: not a reading of this text
                read[key] = False
        return read[key]

    return events.wait_for(matches, what=f"a notification saying {text!r}", after=after, timeout=15)


def test_an_error_line_in_a_sheet_is_read_out(session):
    # The service's address is dead, so the sentence cannot be sent.
    app, window = _start(session, key=True)
    _open(app, "Transactions")
    app.press(app.find("push button", "AI Quick Add", within=window))
    sheet = app.find("dialog", "AI Quick Add")
    events = _listen(app)
    app.set_text(app.find("text", None, within=sheet), "Coffee 4.50 at Quay Lantern")
    mark = len(events.seen)
    app.press(app.find("push button", "Parse with AI", within=sheet))
    event = _read_out(app, events, "Could not connect to the server.", mark)
    # Read as an error, inside the sheet, with the sheet still up.
    label = next(c for c in app.children(event.source) if c.getRoleName() == "label")
    assert label.description == "Error", label.description
    app.find("dialog", "AI Quick Add")
    events.close()
    app.stop()


def test_the_ai_quick_add_hint_is_read_as_plain_text_with_its_field(session):
    # The hint says its sentence without the asterisks of its Markdown, and labels the field it
    # explains: a label tied to nothing is read again with the sheet around it, before each error.
    app, window = _start(session, key=True)
    _open(app, "Transactions")
    app.press(app.find("push button", "AI Quick Add", within=window))
    sheet = app.find("dialog", "AI Quick Add")
    field = app.find("text", "Describe the transaction", within=sheet)
    hint = app.find("label", re.compile(r"^Describe the transaction in plain English"), within=sheet)
    assert "*" not in hint.name and '"spent $42.50 at Trader Joe\'s yesterday"' in hint.name, hint.name
    events = _listen(app)
    for attempt in range(2):
        app.set_text(field, f"Coffee 4.50 at Quay Lantern {attempt}")
        mark = len(events.seen)
        app.press(app.find("push button", "Parse with AI", within=sheet))
        event = _read_out(app, events, "Could not connect to the server.", mark)
        assert app.said(event.source) == ["Could not connect to the server."], app.said(event.source)
        tied = [r for r in hint.getRelationSet() if r.getRelationType() == kvgui.pyatspi.RELATION_LABEL_FOR]
        assert tied and tied[0].getTarget(0) == field, [r.getRelationType() for r in hint.getRelationSet()]
    events.close()
    app.stop()


def test_the_undo_banner_is_read_out_after_each_delete(session):
    app, window = _start(session)
    _open(app, "Transactions")
    events = _listen(app)
    for payee in ("Bakery Lumen", "Cinema Orbit"):
        row = app.find("list item", re.compile(rf"\b{payee}\b"), within=window)
        app.press(row, action_names=("ShowMenu",))
        app.find("menu item", "Delete")
        mark = len(events.seen)
        # Edit, Duplicate, Delete: Up chooses the last.
        app.key("Up", "Return")
        app.wait_gone("menu item", "Delete")
        # The second deletion says what the first said: it is read out all the same.
        _read_out(app, events, "Deleted 1 transaction", mark)
    app.find("push button", "Undo", within=window)
    events.close()
    app.stop()
    payees = [t["payee"] for t in session.read_data()["transactions"]]
    assert "Bakery Lumen" not in payees and "Cinema Orbit" not in payees, payees


def test_the_end_of_a_busy_state_is_read_out_with_the_focus_kept_on_its_button(session):
    fake = FakeAnthropicReply("## March\nSpending fell.", hold=True)
    try:
        app, window = _start(session, key=True, env={"QUORB_URL_ANTHROPIC": fake.url})
        _open(app, "Reports")
        button = app.find("push button", "AI Monthly Report", within=window)
        app.focus()
        app.focus(button)
        events = kvgui.Events(app, "object:state-changed:showing", "object:state-changed:focused")
        mark = len(events.seen)
        app.key("space")
        # While the report is written the button says it is busy and keeps the focus.
        app.wait_until(lambda: button.description == "Busy" and fake.bodies, what="the report to be asked for")
        assert app.has_state(button, "focused")
        fake.release()
        _read_out(app, events, "Done", mark)
        app.find("label", re.compile(r" Report$"), within=window)
        assert button.description != "Busy"
        assert app.has_state(button, "focused") and app.has_state(button, "sensitive")
        # Nothing else took the focus meanwhile.
        moved = [e.source for e in events.seen[mark:]
                 if e.type.startswith("object:state-changed:focused") and e.detail1 == 1]
        assert all(source.name == "AI Monthly Report" for source in moved), [s.name for s in moved]
        events.close()
        app.stop()
    finally:
        fake.close()


def test_added_in_the_quick_add_popup_is_read_out_for_each_add(session):
    app, window = _start(session, tray=True)
    app.activate_tray_item()
    popup = app.find("frame", "Quick Add")
    events = _listen(app)
    for amount, payee in ((9.25, "Kiosk Pellor"), (3.5, "Kiosk Varne")):
        app.set_value(app.find("spin button", "Amount", within=popup), amount)
        app.set_text(app.find("text", "Merchant", within=popup), payee)
        mark = len(events.seen)
        app.press(app.find("push button", "Add", within=popup))
        _read_out(app, events, "Added", mark)
    events.close()
    app.stop()
    payees = [t["payee"] for t in session.read_data()["transactions"]]
    assert "Kiosk Pellor" in payees and "Kiosk Varne" in payees, payees


def test_the_counts_of_a_statement_read_are_read_out(session):
    answer = {
        "bank": "Lumen Bank",
        "matched_account": "checking",
        "transactions": [
            {"date": "2026-01-05", "payee": "Ferry Tolvan", "amount": 7.25, "currency": "", "type": "Expense",
             "note": "", "category": "Transport"},
        ],
    }
    fake = FakeAnthropicReply(json.dumps(answer))
    try:
        statement = os.path.join(session.home, "statement.csv")
        with open(statement, "w", encoding="utf-8") as f:
            f.write("Date,Description,Amount\n05/01/2026,FERRY TOLVAN,-7.25\n")
        app, window = _start(session, key=True, env={"QUORB_URL_ANTHROPIC": fake.url})
        _open(app, "Accounts")
        app.press(app.find("push button", "Import statement", within=window))
        sheet = app.find("dialog", "Import bank statement")
        app.press(app.find("push button", "Choose file\u2026", within=sheet))
        panel = app.find("dialog", "Import")
        app.set_text(app.find("text", None, within=panel), statement)
        app.key("Return")
        app.wait_gone("dialog", "Import")
        editor = app.find("text", "Statement text", within=sheet)
        app.wait_until(lambda: "FERRY TOLVAN" in app.text_of(editor), what="the statement's text to load")
        events = _listen(app)
        mark = len(events.seen)
        app.press(app.find("push button", "Analyze statement", within=sheet))
        _read_out(app, events, "1 found \u00b7 0 look like duplicates \u00b7 1 selected. Edit any row below "
                               "before importing.", mark)
        events.close()
        app.stop()
    finally:
        fake.close()


def test_a_status_line_says_how_many_contacts_a_file_brought(session):
    cards = os.path.join(session.home, "people.vcf")
    with open(cards, "w", encoding="utf-8") as f:
        f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Mara Quell\r\nEMAIL:mara@example.com\r\nEND:VCARD\r\n"
                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Oru Tamsin\r\nEND:VCARD\r\n")
    app, window = _start(session)
    _open(app, "Contacts")
    events = _listen(app)
    mark = len(events.seen)
    app.press(app.find("push button", "Import from a contacts file", within=window))
    panel = app.find("dialog", "Import")
    app.set_text(app.find("text", None, within=panel), cards)
    app.key("Return")
    app.wait_gone("dialog", "Import")
    _read_out(app, events, "Imported 2 contacts from a contacts file.", mark)
    events.close()
    app.stop()


def _bar_values(app, events, after):
    """The values progress bars said they moved to, from event `after` on, once every event the
    program sent before its answer to a call of ours has arrived."""
    app.root.get_child_count()
    events.pump()
    return [round(e.source.queryValue().currentValue) for e in events.seen[after:]
            if e.source.get_role_name() == "progress bar"]


def test_a_bar_that_moves_elsewhere_on_the_screen_says_nothing(session):
    # A budget's bar moves as an expense goes in through the File menu's quick add: the keyboard is
    # in the quick add, so a screen reader hears "Added", not a bare "3 percent".
    document = copy.deepcopy(documents.small_document())
    document["budgets"] = [{"id": "D0000000-0000-4000-8000-000000000001", "category": "Groceries",
                            "subcategory": "", "monthlyLimit": 1000.0, "rollover": False, "note": ""}]
    app, window = _start(session, document=document)
    _open(app, "Budgets")
    app.find("label", "$1,000.00 left this month", within=window)
    events = kvgui.Events(app, "object:property-change:accessible-value")
    mark = len(events.seen)
    app.quick_add(30, "Kiosk Tamber")
    app.find("label", "$970.00 left this month", within=window)
    assert _bar_values(app, events, mark) == []
    events.close()
    app.stop()


def test_a_bar_where_the_user_is_says_its_new_value(session):
    # Savings added on a wish's card with the keyboard: the card's bar, where the keyboard is, says
    # where it stands now.
    document = copy.deepcopy(documents.small_document())
    document["wishlist"] = [{"id": "B0000000-0000-4000-8000-000000000001", "name": "Lamp Orvel", "price": 200.0,
                             "saved": 20.0, "currency": "USD", "priority": "High", "url": "", "note": "",
                             "image": "", "desc": ""}]
    app, window = _start(session, document=document)
    _open(app, "Wishlist")
    app.find("label", "$20.00 saved \u00b7 10%", within=window)
    events = kvgui.Events(app, "object:property-change:accessible-value")
    mark = len(events.seen)
    app.focus(app.find("text", "Add savings", within=window))
    app.type_keys("30")
    app.key("Tab")
    app.wait_until(lambda: app.has_state(app.find("push button", "Add", within=window), "focused"),
                   what="the card's Add to take the focus")
    app.key("space")
    app.find("label", "$50.00 saved \u00b7 25%", within=window)
    assert _bar_values(app, events, mark) == [25], _bar_values(app, events, mark)
    events.close()
    app.stop()


def test_each_refused_rate_is_read_out_after_the_field_tab_reached(session):
    # Tab out of a rate field refuses a negative rate and takes the keyboard to the next field. The
    # refusal is told after that field's arrival, whose reading would otherwise cut it short, and
    # the second refusal in a row as the first, whether or not its line still shows.
    document = documents.small_document()
    document["fxRates"] = {"USD": 1, "EUR": 0.9, "GBP": 0.8}
    app, window = _start(session, document)
    _open(app, "Settings")
    app.press(app.find("push button", "Edit exchange rates\u2026", within=window))
    sheet = app.find("dialog", "Exchange Rates")
    eur = app.find(None, "rate of EUR", within=sheet)
    gbp = app.find(None, "rate of GBP", within=sheet)
    refusal = "EUR not kept: a rate must be more than 0."
    events = kvgui.Events(app, "object:state-changed:showing", "object:state-changed:focused")
    for attempt in (1, 2):
        app.focus(eur)
        app.key("ctrl+a", "minus", "2")
        app.wait_until(lambda: app.text_of(eur) == "-2", what="-2 typed")
        mark = len(events.seen)
        app.key("Tab")
        told = _read_out(app, events, refusal, mark)
        arrived = events.wait_for(lambda e: e.detail1 == 1 and e.type == "object:state-changed:focused"
                                  and e.source == gbp, what="the GBP field told focused", after=mark)
        assert events.seen.index(arrived) < events.seen.index(told), \
            f"refusal {attempt} told before the field Tab reached, whose reading cuts it short"
    events.close()
    app.stop()
    assert session.read_data()["fxRates"]["EUR"] == 0.9
