"""The ledger: adding through the editor and what reaches the data file."""

import os
import re
import shutil

import documents
from screens import open_ledger


def row(payee):
    # A ledger row is named by its texts, the payee among them.
    return re.compile(rf"\b{re.escape(payee)}\b")


def add_transaction(app, window, payee, amount):
    """Transactions → Add → payee and amount → the editor's Add; returns once the editor closed."""
    app.press(app.find("push button", "Add", within=window))
    editor = app.find("dialog", "Add Transaction")
    app.set_text(app.find("text", "Merchant / Where", within=editor), payee)
    app.set_value(app.find("spin button", "Amount", within=editor), amount)
    # The sheet's primary button, not the "Add" of its tag field.
    app.press(app.child(editor, "push button", "Add"))
    app.wait_gone("dialog", "Add Transaction")


def test_added_transaction_is_in_the_data_file_after_sigterm(session):
    app, window = open_ledger(session)
    app.find("label", "Net: $2,885.30", within=window)

    add_transaction(app, window, "Ferry Quillon", 42.75)
    app.find("list item", row("Ferry Quillon"), within=window)
    app.find("label", "Net: $2,842.55", within=window)

    # Ended as soon as the editor closes, mostly before the save timer (400 ms) fires: the pending
    # save must be written on SIGTERM.
    add_transaction(app, window, "Tram Velloc", 7.10)
    app.stop()

    transactions = session.read_data()["transactions"]
    payees = [t["payee"] for t in transactions]
    assert len(transactions) == 6, f"data.json holds {payees}"
    for payee, amount in (("Ferry Quillon", 42.75), ("Tram Velloc", 7.10)):
        added = [t for t in transactions if t["payee"] == payee]
        assert len(added) == 1, f"{payee} is not once in data.json: {payees}"
        assert added[0]["amount"] == amount
        assert added[0]["type"] == "Expense"
        assert added[0]["currency"] == "USD"


def test_a_double_click_on_an_unselected_row_edits_that_row(session):
    app, window = open_ledger(session)
    for payee, gap_ms in (("Grocer Halvard", 40), ("Cinema Orbit", 120), ("Bakery Lumen", 200)):
        target = app.find("list item", row(payee), within=window)
        assert not app.has_state(target, "selected"), f"{payee} is selected before the double click"
        box = target.queryComponent().getExtents(0)  # desktop coordinates
        # The pointer's two clicks at one spot, as a hand makes them: nothing may move in between.
        app._xdotool("mousemove", str(box.x + box.width // 3), str(box.y + box.height // 2),
                     "click", "--repeat", "2", "--delay", str(gap_ms), "1")
        editor = app.find("dialog", "Edit Transaction")
        payee_field = app.find("text", "Merchant / Where", within=editor)
        assert app.text_of(payee_field) == payee, f"the editor opened on {app.text_of(payee_field)!r}"
        app.key("Escape")
        app.wait_gone("dialog", "Edit Transaction")
        app.focus()
        app.press(app.find("push button", "Clear selection", within=window))
    app.stop()


def test_pictures_that_build_a_gigabyte_leave_the_ledger_answering(session):
    """Three HEIC pictures of a few hundred bytes, each building 16384 x 16384 pixels (by saying so,
    by the canvas of its grid, by its coded stream), as transactions' pictures: the ledger shows
    their rows, keeps answering, and the program ends on SIGTERM with what was added saved."""
    document = documents.small_document()
    pictures = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures", "pictures")
    attachments = os.path.join(session.data_dir, "attachments")
    os.makedirs(attachments, mode=0o700, exist_ok=True)
    names = ["huge-declared.heic", "huge-canvas.heic", "huge-stream.heic"]
    for transaction, name in zip(document["transactions"][1:], names):
        shutil.copy(os.path.join(pictures, name), os.path.join(attachments, name))
        transaction["image"] = name
    session.set_onboarded()
    session.write_data(document)
    app = session.start_app()
    app.click(app.find("list item", "Transactions", within=app.find("list", "Sections")))
    window = app.find("frame", "Quorb")
    for payee in ("Bakery Lumen", "Grocer Halvard", "Cinema Orbit"):
        app.find("list item", row(payee), within=window)

    add_transaction(app, window, "Ferry Quillon", 42.75)
    app.find("list item", row("Ferry Quillon"), within=window)
    app.stop()
    payees = [t["payee"] for t in session.read_data()["transactions"]]
    assert "Ferry Quillon" in payees
