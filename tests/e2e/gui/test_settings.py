"""Settings: a key and the base currency, set through the page, survive a restart; the key lives in
the secret store, never in data.json."""

import os
import re
import stat

import documents

KEY_FIELD = "Claude (Anthropic) key — starts with sk-ant-"
KEY = "sk-ant-e2e-settings-key"


def open_settings(app):
    app.click(app.find("list item", "Settings", within=app.find("list", "Sections")))
    return app.find("frame", "Quorb")


def test_a_key_and_the_base_currency_survive_a_restart(session):
    session.set_onboarded()
    document = documents.small_document()
    # The rate service is out of reach: the table must know the new base to re-base on it.
    document["fxRates"]["GHS"] = 0.125
    session.write_data(document)
    app = session.start_app()
    window = open_settings(app)
    app.find("label", re.compile(r"^Tip: most providers give free starter credit"), within=window)

    # On Linux a combo box is named by its current text; keyboard search in its open list picks.
    currency = app.find("combo box", "USD — $ US Dollar", within=window)
    app.click(currency)
    app.find("list item", re.compile(r"^USD — "), within=currency)
    app.type_keys("GHS")
    app.key("Return")
    app.wait_until(lambda: currency.name.startswith("GHS — "), what="the base currency to become GHS")

    app.set_text(app.find("password text", KEY_FIELD, within=window), KEY)
    app.find("label", re.compile(r"^You're set up\."), within=window)
    app.stop()

    data = session.read_data()
    assert data["settings"]["baseCurrency"] == "GHS"
    assert data["fxRates"].get("GHS") == 1
    assert data["fxRates"].get("USD") == 8
    assert data["settings"].get("apiKey", "") == "", "the key was written into data.json"
    secrets = os.path.join(session.data_dir, "secrets.json")
    with open(secrets, encoding="utf-8") as f:
        assert KEY in f.read()
    assert stat.S_IMODE(os.stat(secrets).st_mode) == 0o600

    # Read back after a restart: the page shows both.
    app = session.start_app()
    window = open_settings(app)
    app.find("combo box", re.compile(r"^GHS — "), within=window)
    app.find("label", re.compile(r"^You're set up\."), within=window)
    # A password field hides its text from the reader too; its description says a key is there.
    app.find("password text", KEY_FIELD, within=window, description="Key set")
    app.stop()
    assert session.read_data()["settings"].get("apiKey", "") == ""
