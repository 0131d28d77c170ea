"""Investments: adding a holding, and its value and gain."""

import re

import documents


def open_section(session, section):
    session.set_onboarded()
    session.write_data(documents.small_document())
    app = session.start_app()
    app.click(app.find("list item", section, within=app.find("list", "Sections")))
    return app, app.find("frame", "Quorb")


def test_adding_a_holding_shows_its_value_and_gain(session):
    app, window = open_section(session, "Investments")
    app.find("label", "No investments yet.\nAdd shares or crypto to track their value and feed it into your "
             "net worth. Crypto prices update live; enter stock prices manually.", within=window)

    app.press(app.find("push button", "Add Holding", within=window))
    editor = app.find("dialog", "Add Holding")
    app.set_text(app.find("text", "Name (e.g. Apple, Bitcoin)", within=editor), "Apple")
    app.set_value(app.find("spin button", "Quantity", within=editor), 2)
    app.set_value(app.find("spin button", "Price per unit", within=editor), 150)
    app.set_value(app.find("spin button", "Total invested (cost basis)", within=editor), 250)
    app.press(app.child(editor, "push button", "Add"))
    app.wait_gone("dialog", "Add Holding")

    app.find("label", "Units at price, 2 @ $150.00", within=window)
    app.find("label", "Gain so far, $50.00 (+20%)", within=window)
    # The row of totals reads as one label, each tile's caption with its figures.
    app.find("label", re.compile(r"^Portfolio value, \$300\.00; Invested, \$250\.00; Gain / loss, \$50\.00, \+20%$"),
             within=window)
    app.stop()

    holdings = session.read_data()["holdings"]
    assert len(holdings) == 1, holdings
    assert holdings[0]["name"] == "Apple"
    assert holdings[0]["quantity"] == 2
    assert holdings[0]["currentPrice"] == 150
    assert holdings[0]["costBasis"] == 250
