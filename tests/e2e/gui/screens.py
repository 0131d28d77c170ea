"""Ways into the program's screens that several files' cases share."""

import re

import documents


def open_ledger(session, tray=False, document=None):
    """Starts the program on the small document (or `document`, which holds the small document's
    rows) with Transactions chosen; returns once its rows are in (they arrive once the data is
    loaded, which may be after the window shows)."""
    if tray:
        session.start_tray_host()
    session.set_onboarded()
    session.write_data(document if document is not None else documents.small_document())
    app = session.start_app()
    app.click(app.find("list item", "Transactions", within=app.find("list", "Sections")))
    window = app.find("frame", "Quorb")
    app.find("list item", re.compile(r"\bBakery Lumen\b"), within=window)
    return app, window
