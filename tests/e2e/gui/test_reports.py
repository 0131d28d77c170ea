"""The reports page, read as a screen reader reads it: tiles, charts, the audit and saved reports."""

import datetime
import re

import documents


def open_reports(session, document=None):
    session.set_onboarded()
    session.write_data(document or documents.small_document())
    app = session.start_app()
    app.click(app.find("list item", "Reports", within=app.find("list", "Sections")))
    window = app.find("frame", "Quorb")
    app.find("label", "Reports", within=window)
    return app, window


def test_tiles_and_charts_say_their_figures_and_the_income_tile_opens_the_ledger(session):
    app, window = open_reports(session)
    today = datetime.datetime.now(datetime.timezone.utc)
    app.find("label", "Income vs spending \u2014 12 months", within=window)
    app.find(name="Income vs spending \u2014 12 months", description=re.compile(r"income \$3,000\.00"),
             within=window)
    app.find(name="Category trend, top 5 categories", description=re.compile(r"Food: \$"), within=window)
    app.find(name="Year over year", within=window)
    app.find("label", re.compile(r"^No recurring subscription-like charges detected\."), within=window)
    # No AI key: the monthly report cannot be asked for, and the saved list says how to make one.
    app.find("label", re.compile(r"^Click \u201cAI Monthly Report\u201d"), within=window)

    app.click(app.find("radio button", "7 days", within=window))
    app.find("label", "Income vs spending \u2014 7 days", within=window)

    app.press(app.find("push button", "This month in", description="$3,000.00", within=window))
    app.find("label", "Transactions", within=window)
    app.find(name=re.compile(re.escape(today.strftime("%B %Y"))), within=window)
    app.find("list item", re.compile(r"\bEmployer\b"), within=window)
    app.stop()


def test_a_saved_report_is_read_and_deleted(session):
    document = documents.small_document()
    document["reports"] = [{
        "id": "B0000000-0000-4000-8000-000000000001",
        "created": "2026-03-02T09:30:00Z",
        "title": "March 2026 Report",
        "body": "**Spending** fell.\n# Next\n- save more",
    }]
    app, window = open_reports(session, document)
    app.find("label", "March 2026 Report", within=window)
    app.press(app.find("push button", "Read", within=window))
    reader = app.find("dialog", "March 2026 Report")
    app.find(name="March 2026 Report", within=reader)
    app.press(app.child(reader, "push button", "Done"))
    app.wait_gone("dialog", "March 2026 Report")

    app.press(app.find("push button", "Delete report", within=window))
    app.find("label", re.compile(r"^Click \u201cAI Monthly Report\u201d"), within=window)
    app.stop()
    assert session.read_data()["reports"] == []


def test_the_report_reader_opens_on_the_report_and_nothing_unnamed_holds_the_focus(session):
    document = documents.small_document()
    document["reports"] = [{
        "id": "B0000000-0000-4000-8000-000000000002",
        "created": "2026-03-02T09:30:00Z",
        "title": "March 2026 Report",
        "body": "**Spending** fell.\n# Next\n- save more",
    }]
    app, window = open_reports(session, document)
    app.focus()
    app.press(app.find("push button", "Read", within=window))
    reader = app.find("dialog", "March 2026 Report")

    def focused():
        return [(role, acc.name) for acc, role in app._walk(reader, True, 200, False)
                if app.has_state(acc, "focused")]

    # The report's text takes the keyboard, and it alone says it has it (not its viewport).
    app.wait_until(lambda: focused() == [("label", "March 2026 Report")],
                   what="the focus on the report alone, not on an unnamed part of it")
    app.stop()
