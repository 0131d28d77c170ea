"""The first-launch flow over an empty data folder."""

import os
import re
import stat


def test_finish_writes_the_settings(session):
    app = session.start_app()
    app.press(app.find("push button", "Get started"))

    app.set_text(app.find("text", "What should I call you?"), "Ama Mensah")
    # On Linux a combo box is named by its current text. In its open list, keyboard search picks
    # the code as typed and Return takes it.
    currency = app.find("combo box", re.compile(r"^[A-Z]{3} — "))
    app.click(currency)
    app.find("list item", re.compile(r"^USD — "), within=currency)
    app.type_keys("AED")
    app.key("Return")
    app.wait_until(lambda: currency.name.startswith("AED — "), what="the currency list to show AED")
    app.press(app.find("push button", "Next"))

    app.set_text(app.find("password text", "Anthropic API key"), "sk-ant-e2e-not-a-real-key")
    app.press(app.find("push button", "Finish"))
    app.wait_gone("push button", "Finish")
    app.wait_until(lambda: session.read_settings().get("quorb.onboarded") == "true",
                   what="quorb.onboarded in the user defaults")
    app.stop()

    settings = session.read_data()["settings"]
    assert settings["userName"] == "Ama Mensah"
    assert settings["baseCurrency"] == "AED"
    assert session.read_data()["fxRates"].get("AED") == 1
    # The key went to the secret store: no keyring answers on this bus, so its file.
    assert settings.get("apiKey", "") == "", "the API key was written into data.json"
    secrets = os.path.join(session.data_dir, "secrets.json")
    with open(secrets, encoding="utf-8") as f:
        assert "sk-ant-e2e-not-a-real-key" in f.read()
    assert stat.S_IMODE(os.stat(secrets).st_mode) == 0o600


def test_onboarding_does_not_come_back(session):
    session.set_onboarded()
    app = session.start_app()
    app.find("label", "Dashboard")
    assert not app.find_all("push button", "Get started")
    app.stop()


def test_onboarding_holds_the_keyboard_and_the_screen_reader(session):
    app = session.start_app()
    start = app.find("push button", "Get started")
    # Nothing of the window beneath is read out while the layer covers it.
    assert not app.find_all("list", "Sections"), "the sidebar is read out under onboarding"
    assert not app.find_all("label", "Dashboard"), "the dashboard is read out under onboarding"

    app.focus()
    app.focus(start)
    for key in ["Tab"] * 6 + ["shift+Tab"] * 6:
        app.key(key)
        # The welcome page has one control: Tab and Shift+Tab come back to it every time.
        app.wait_until(lambda: app.has_state(start, "focused"),
                       what=f"{key} to keep the focus on Get started")
    app.stop()
