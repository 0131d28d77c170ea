"""The dashboard, read as a screen reader reads it: the first page the program shows."""

import re

import documents
import kvgui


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
    app.find("label", "Net worth, $3,885.30", within=hero)
    app.find("label", re.compile(r"^Assets, \$3,885\.30; Liabilities, "), within=hero)

    # The month tiles say their figures.
    app.find("label", "Income this month, $3,000.00", within=window)
    app.find("label", re.compile(r"^Savings rate, \d+%, of income kept$"), within=window)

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


def _loose_labels(app, panel):
    """What Orca reads of a panel's labels tied to nothing (see Tree.loose_labels)."""
    return app.loose_labels(panel)


MONEY = r"\$[\d,]+\.\d\d"


def test_the_top_row_is_read_with_each_figure_beside_its_caption(session):
    # Read as loose labels, the tiles said "INCOME THIS MONTH SPENT THIS MONTH NET CASH FLOW" and
    # the hero "Up … over 6 months" alone: each figure was a short label of its own. Each caption
    # now comes with its figure, as one label, and no figure became a Tab stop.
    app, window = open_dashboard(session)
    hero = app.find(name="Net worth", within=window)
    tiles = app.find(name=re.compile(r"^Income this month\b"), within=window).parent
    expected = {
        "tiles": [rf"Income this month, {MONEY}", rf"Spent this month, {MONEY}", rf"Net cash flow, -?{MONEY}",
                  r"Savings rate, (-?\d+%|\u2014), of income kept"],
        "hero": [rf"(Up|Down) {MONEY} over 6 months", rf"Net worth, {MONEY}",
                 rf"Assets, {MONEY}; Liabilities, {MONEY}; Safe, -?{MONEY}"],
    }
    for what, panel in (("tiles", tiles), ("hero", hero)):
        def read_whole():
            read = _loose_labels(app, panel)
            matched = [p for p in expected[what] if any(re.fullmatch(p, name) for name in read)]
            return len(read) == len(expected[what]) == len(matched)

        # The figures come in with the document, after the window shows.
        kvgui.wait_until(read_whole, what=f"the {what} read with their figures",
                         on_timeout=lambda: f"{what} read as {_loose_labels(app, panel)}")
        stops = [acc.name for acc, _ in app._walk(panel, True, 200, skip_items=False)
                 if app.has_state(acc, "focusable")]
        assert stops == [], (what, stops)
    app.stop()
