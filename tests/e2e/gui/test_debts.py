"""Debts & Credit: recording a payment from a card and what reaches the card and the data file."""

import re

import documents

DEBT_ID = "D0000000-0000-4000-8000-000000000001"


def document_with_a_debt():
    document = documents.small_document()
    document["debts"] = [{
        "id": DEBT_ID,
        "counterparty": "Bank Norrow",
        "kind": "I Owe",
        "title": "Car loan",
        "principal": 1000,
        "currency": "USD",
        "interestNote": "",
        "payments": [{
            "id": "D0000000-0000-4000-8000-0000000000A1",
            "date": "2026-01-15T12:00:00Z",
            "amount": 600,
            "note": "",
        }],
        "settled": False,
        "isInstallment": False,
        "installmentAmount": 0,
        "installmentFrequency": "Monthly",
    }]
    return document


def test_recording_a_payment_settles_the_card_and_adds_the_ledger_expense(session):
    session.set_onboarded()
    session.write_data(document_with_a_debt())
    app = session.start_app()
    app.click(app.find("list item", "Debts", within=app.find("list", "Sections")))
    window = app.find("frame", "Quorb")
    app.find("label", "Debts & Credit", within=window)

    card = app.find(None, "Car loan", within=window, description=re.compile(r"\$400\.00 of \$1,000\.00"))
    assert "60% repaid" in card.description
    app.press(app.find("push button", "Record payment", within=card))

    sheet = app.find("dialog", "Record Payment")
    app.set_value(app.find("spin button", "Payment amount", within=sheet), 400)
    app.press(app.child(sheet, "push button", "Record"))
    app.wait_gone("dialog", "Record Payment")

    # Nothing left: the card now reads settled, with its remaining amount and full progress.
    settled = app.find(None, "Car loan", within=window, description=re.compile(r"Settled.*\$0\.00 of \$1,000\.00"))
    assert "100% repaid" in settled.description
    app.stop()

    data = session.read_data()
    debt = data["debts"][0]
    assert debt["settled"] is True
    assert [p["amount"] for p in debt["payments"]] == [600, 400]
    added = [t for t in data["transactions"] if t.get("tags") == ["debt"]]
    assert len(added) == 1, data["transactions"]
    assert added[0]["type"] == "Expense"
    assert added[0]["category"] == "Bills"
    assert added[0]["payee"] == "Bank Norrow"
    assert added[0]["amount"] == 400
    assert added[0]["note"] == "Debt payment: Car loan"
    assert added[0]["accountID"] == documents.CHECKING_ID
