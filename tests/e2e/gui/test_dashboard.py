"""The dashboard, read as a screen reader reads it: the first page the program shows."""

import re

import documents


def open_dashboard(session):
    session.set_onboarded()
    session.write_data(documents.small_document())
    app = session.start_app()
    window = app.find("frame", "Quorb")
    app.find("label", "Dashboard", within=window)
    return app, window


def test_reads_the_dashboard_of_a_small_document(session):
    app, window = open_dashboard(session)
    # The greeting names the user; the part of day depends on when the case runs.
    app.find("label", re.compile(r"^Good (morning|afternoon|evening), Alex "), within=window)

    # Net worth: the wallet's opening 1,000 plus the month's income less its spending.
    hero = app.find(name="Net worth", within=window)
    app.find("label", "NET WORTH", within=hero)
    app.find(name="$3,885.30", within=hero)
    app.find("label", "ASSETS", within=hero)

    # The month tiles say their figures.
    app.find(name="Income this month", description=re.compile(r"^\$3,000\.00"), within=window)
    app.find(name="Savings rate", description=re.compile(r"%, of income kept$"), within=window)

    # The charts carry their figures in words.
    app.find(name="Spending by category", description=re.compile(r"Food \$"), within=window)
    app.find(name=re.compile(r"^Income vs spending, 6 months"), description=re.compile(r"income \$3,000\.00"),
             within=window)

    # Recent activity lists the newest transactions with their signed amounts.
    recent = app.find("list", "Recent activity", within=window)
    app.find("list item", re.compile(r"^Salary, Employer · .*, \+\$3,000\.00$"), within=recent)
    app.find("list item", re.compile(r"^Food, Bakery Lumen · .*, −\$12\.50$"), within=recent)

    # No budgets and no wishes: those cards are not there at all.
    assert not app.find_all("label", "Budget health", within=window)
    assert not app.find_all("label", "Wishlist progress", within=window)
    app.stop()


def test_ctrl_n_opens_a_new_expense_and_cancel_writes_nothing(session):
    app, window = open_dashboard(session)
    app.find("list", "Recent activity", within=window)
    app.focus()
    app.key("ctrl+n")
    editor = app.find("dialog", "Add Transaction")
    app.press(app.child(editor, "push button", "Cancel"))
    app.wait_gone("dialog", "Add Transaction")
    app.stop()
    assert len(session.read_data()["transactions"]) == 4
