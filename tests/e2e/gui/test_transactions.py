"""The ledger: adding through the editor and what reaches the data file."""

import documents


def open_ledger(session):
    session.set_onboarded()
    session.write_data(documents.small_document())
    app = session.start_app()
    app.click(app.find("list item", "Transactions", within=app.find("list", "Sections")))
    window = app.find("frame", "Quorb")
    app.find("label", "Transactions", within=window)
    # Rows arrive once the data is loaded, which may be after the window shows.
    app.find("list item", "Bakery Lumen", within=window)
    return app, window


def test_added_transaction_is_in_the_data_file_after_sigterm(session):
    app, window = open_ledger(session)
    app.find("label", "Net: $2,885.30", within=window)

    app.press(app.find("push button", "Add", within=window))
    editor = app.find("dialog", "Add Transaction")
    app.set_text(app.find("text", "Merchant / Where", within=editor), "Ferry Quillon")
    app.set_value(app.find("spin button", "Amount", within=editor), 42.75)
    app.press(app.child(editor, "push button", "Add"))
    app.wait_gone("dialog", "Add Transaction")

    app.find("list item", "Ferry Quillon", within=window)
    app.find("label", "Net: $2,842.55", within=window)
    # At once: the pending save must be written on SIGTERM, not only by the save timer.
    assert app.stop() == 0

    transactions = session.read_data()["transactions"]
    added = [t for t in transactions if t["payee"] == "Ferry Quillon"]
    assert len(added) == 1, f"data.json holds {[t['payee'] for t in transactions]}"
    assert added[0]["amount"] == 42.75
    assert added[0]["type"] == "Expense"
    assert added[0]["currency"] == "USD"
    assert len(transactions) == 5
