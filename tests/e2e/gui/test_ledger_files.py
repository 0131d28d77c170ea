"""The ledger's Import / Export menu driven over the accessibility bus: a file item answers the
screen reader's action at once and opens its panel afterwards, a second action stacks no second
panel, and a chosen file is imported."""

import os

from screens import open_ledger


def _open_menus(app):
    return app.open_menus()


def _open_file_menu(app, window):
    """Opens the Import / Export menu with a click on its button and returns the menu as the bus
    shows it."""
    app.click(app.find(None, "Import / Export", within=window))
    return app.wait_until(lambda: next(iter(_open_menus(app)), None), what="the Import / Export menu on the bus")


def _activate(item):
    """The item's own action, as a screen reader runs it; the call must come back by itself."""
    action = item.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    assert action.doAction(names.index("Press")), f"{item.name!r} refused its action"


def _panels(app):
    return app.find_all("dialog", "Import")


def test_import_csv_answers_the_bus_at_once_and_stacks_no_second_panel(session):
    app, window = open_ledger(session)
    before = len(session.read_data()["transactions"])
    item = app.find("menu item", "Import CSV\u2026", within=_open_file_menu(app, window))

    # The call returns while the panel has yet to come up; had the item run the panel inside the
    # call, it would return only once the panel closed, and nobody here closes it.
    _activate(item)
    panel = app.find("dialog", "Import")

    # Asked again while the panel is up (a screen reader retrying): still one panel.
    _activate(item)
    app.find("dialog", "Import")
    assert len(_panels(app)) == 1, app.dump()

    app.press(app.find("push button", "Cancel", within=panel))
    app.wait_gone("dialog", "Import")
    if _open_menus(app):
        app.key("Escape")
        app.wait_until(lambda: not _open_menus(app), what="the menu to close")

    # Chosen for real: the file is read and its rows come in with the summary.
    statement = os.path.join(session.home, "bank.csv")
    with open(statement, "w", encoding="utf-8") as f:
        f.write("Date,Description,Amount\n2026-01-05,Ferry Tolvan,7.25\n2026-01-06,Kiosk Pellor,n/a\n"
                "2026-01-07,Quay Lantern,12.00\n")
    _activate(app.find("menu item", "Import CSV\u2026", within=_open_file_menu(app, window)))
    panel = app.find("dialog", "Import")
    app.set_text(app.find("text", None, within=panel), statement)
    app.key("Return")
    app.wait_gone("dialog", "Import")
    app.find("label", "Imported 2 transactions from bank.csv. 1 row could not be read and was skipped.")
    app.stop()
    payees = [t["payee"] for t in session.read_data()["transactions"]]
    assert len(payees) == before + 2
    assert "Ferry Tolvan" in payees and "Quay Lantern" in payees
