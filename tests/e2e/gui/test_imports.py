"""Statement import: a small statement file read by a fake AI service on 127.0.0.1 and imported
into a wallet."""

import json
import os

import documents
from fake_ai import FakeAnthropicReply


def test_importing_a_statement_file_into_a_wallet(session):
    answer = {
        "bank": "Lumen Bank",
        "matched_account": "checking",
        "transactions": [
            {"date": "2026-01-05", "payee": "Ferry Tolvan", "amount": 7.25, "currency": "", "type": "Expense",
             "note": "", "category": "Transport"},
            {"date": "2026-01-06", "payee": "Refund Desk", "amount": 40, "currency": "", "type": "Income",
             "note": "", "category": "Other"},
        ],
    }
    fake = FakeAnthropicReply(json.dumps(answer))
    try:
        session.set_onboarded()
        document = documents.small_document()
        document["settings"]["apiKey"] = "sk-ant-e2e"
        document["settings"]["defaultModel"] = "claude-haiku-4-5"
        session.write_data(document)
        statement = os.path.join(session.home, "statement.csv")
        with open(statement, "w", encoding="utf-8") as f:
            f.write("Date,Description,Amount\n05/01/2026,FERRY TOLVAN,-7.25\n06/01/2026,REFUND DESK,40.00\n")

        app = session.start_app(
            extra_env={"QUORB_URL_ANTHROPIC": fake.url})
        app.click(app.find("list item", "Accounts", within=app.find("list", "Sections")))
        window = app.find("frame", "Quorb")
        app.press(app.find("push button", "Import statement", within=window))
        sheet = app.find("dialog", "Import bank statement")

        app.press(app.find("push button", "Choose file\u2026", within=sheet))
        panel = app.find("dialog", "Import")
        app.set_text(app.find("text", None, within=panel), statement)
        app.key("Return")
        app.wait_gone("dialog", "Import")
        app.find("label", "statement.csv", within=sheet)
        # The file is read off the GUI thread; its text in the editor is the sign it is in.
        editor = app.find("text", "Statement text", within=sheet)
        app.wait_until(lambda: "FERRY TOLVAN" in app.text_of(editor), what="the statement's text to load")

        app.press(app.find("push button", "Analyze statement", within=sheet))
        app.find("label", "Lumen Bank", within=sheet)
        app.find("label", "2 found \u00b7 0 look like duplicates \u00b7 2 selected. Edit any row below before "
                          "importing.", within=sheet)
        app.find("combo box", "Checking", within=sheet)
        app.press(app.find("push button", "Import 2", within=sheet))
        alert = app.find("alert", "Imported")
        app.find("label", "Imported 2 transactions into Checking.", within=alert)
        app.press(app.find("push button", "Done", within=alert))
        app.wait_gone("dialog", "Import bank statement")
        app.stop()
    finally:
        fake.close()

    assert any("FERRY TOLVAN" in json.dumps(body) for body in fake.bodies), fake.bodies
    data = session.read_data()
    imported = [t for t in data["transactions"] if t["payee"] in ("Ferry Tolvan", "Refund Desk")]
    assert len(imported) == 2, data["transactions"]
    for t in imported:
        assert t["accountID"] == documents.CHECKING_ID
    assert {t["type"] for t in imported} == {"Expense", "Income"}
