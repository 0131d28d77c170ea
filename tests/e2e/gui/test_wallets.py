"""Accounts: adding a wallet and a transfer, and the balances they show."""

import re

import documents


def open_section(session, section, document=None):
    session.set_onboarded()
    session.write_data(document or documents.small_document())
    app = session.start_app()
    app.click(app.find("list item", section, within=app.find("list", "Sections")))
    window = app.find("frame", "Quorb")
    return app, window


def test_adding_a_wallet_and_a_transfer_moves_the_balances(session):
    app, window = open_section(session, "Accounts")
    # Opening 1,000 plus this month's salary and expenses of the small document.
    app.find("label", "Current balance, $3,885.30", within=window)
    # The row of totals reads as one label, each tile's caption with its figure.
    app.find("label", re.compile(r"^Net worth, \$3,885\.30; Assets, \$3,885\.30; Liabilities, \$0\.00\b"),
             within=window)

    app.press(app.find("push button", "Add Wallet", within=window))
    editor = app.find("dialog", "Add Wallet")
    app.set_text(app.find("text", "Name (e.g. Chase Checking, MTN MoMo)", within=editor), "Savings")
    app.set_value(app.find("spin button", "Current / opening balance", within=editor), 250)
    app.press(app.child(editor, "push button", "Add"))
    app.wait_gone("dialog", "Add Wallet")
    app.find("label", "Savings", within=window)
    app.find("label", "Current balance, $250.00", within=window)

    app.press(app.find("push button", "Transfer", within=window))
    sheet = app.find("dialog", "Transfer Between Wallets")
    # "From" starts on the first wallet and "To" on the second.
    app.find("combo box", "Checking", within=sheet)
    app.find("combo box", "Savings", within=sheet)
    app.set_value(app.find("spin button", "Amount", within=sheet), 100)
    app.press(app.child(sheet, "push button", "Transfer"))
    app.wait_gone("dialog", "Transfer Between Wallets")

    app.find("label", "Current balance, $3,785.30", within=window)
    app.find("label", "Current balance, $350.00", within=window)
    # Moving money between two counted wallets leaves net worth where it was: 3,885.30 + 250.
    app.find("label", re.compile(r"^Net worth, \$4,135\.30; "), within=window)
    app.stop()

    data = session.read_data()
    savings = [a for a in data["accounts"] if a["name"] == "Savings"]
    assert len(savings) == 1, data["accounts"]
    assert savings[0]["openingBalance"] == 250
    assert savings[0]["type"] == "Checking"
    assert savings[0]["currency"] == "USD"
    transfers = [t for t in data["transactions"] if t["type"] == "Transfer"]
    assert len(transfers) == 1, transfers
    t = transfers[0]
    assert t["accountID"] == documents.CHECKING_ID
    assert t["transferAccountID"] == savings[0]["id"]
    assert t["amount"] == 100
    assert t["currency"] == "USD"
    assert t["payee"] == "Transfer" and t["category"] == "Transfer"
