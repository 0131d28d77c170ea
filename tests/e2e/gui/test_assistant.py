"""The AI Assistant: a question streamed to a fake Anthropic service and answered piece by piece."""

import json

import documents
import kvgui
from fake_ai import FakeAnthropic


def open_assistant(session, fake, base_currency="EUR"):
    document = documents.small_document(base_currency=base_currency)
    # The stored symbol still says dollars; the assistant must tell the model the base currency's.
    document["settings"].update({"apiKey": "sk-e2e-key", "currencySymbol": "$"})
    session.set_onboarded()
    session.write_data(document)
    app = session.start_app(extra_env={"QUORB_URL_ANTHROPIC": fake.url})
    app.click(app.find("list item", "AI Assistant", within=app.find("list", "Sections")))
    window = app.find("frame", "Quorb")
    app.find("label", "AI Assistant", within=window)
    return app, window


def test_a_question_is_answered_by_the_streamed_reply(session):
    fake = FakeAnthropic(["A", "B", "C"])
    try:
        app, window = open_assistant(session, fake)
        app.find("label", "Ask anything about your money. I can see your transactions, budgets, wishlist, and goals.",
                 within=window)
        app.set_text(app.find("text", "Ask about your money…", within=window), "How am I doing?")
        app.press(app.find("push button", "Send", within=window))
        app.find("label", "ABC", within=window)
        app.find("label", "How am I doing?", within=window)
        app.stop()
    finally:
        fake.close()
    assert len(fake.bodies) == 1, json.dumps(fake.bodies)[:3000]
    body = fake.bodies[0]
    assert body["model"] == "claude-opus-4-8"
    assert body["max_tokens"] == 8000
    assert body["stream"] is True
    assert body["messages"] == [{"role": "user", "content": "How am I doing?"}]
    assert "The user's name is Alex. Currency symbol: €.\n\nFINANCIAL SNAPSHOT" in body["system"], body["system"]
    assert "inside a desktop app" in body["system"]
    # The chat changes nothing in the data file, and the key stays out of it.
    assert session.read_data()["settings"].get("apiKey", "") == ""


def test_a_suggestion_sends_its_prompt_in_its_mode(session):
    fake = FakeAnthropic(["Mostly ", "**dining**."])
    try:
        app, window = open_assistant(session, fake, base_currency="USD")
        app.press(app.find("push button", "What if I cut dining 30%? 🔮", within=window))
        app.find("label", "Mostly dining.", within=window)
        app.stop()
    finally:
        fake.close()
    assert len(fake.bodies) == 1, json.dumps(fake.bodies)[:3000]
    assert fake.bodies[0]["system"].startswith("You are Quorb in FORECAST mode")
    assert fake.bodies[0]["messages"][0]["content"].startswith("What if I cut my dining spending by 30%?")


def _focus_event(events, role, name, after):
    """Waits for the focus to come to the element with this role and name, after event `after`."""
    def matches(event):
        try:
            return (event.type.startswith("object:state-changed:focused") and event.detail1 == 1
                    and event.source.get_role_name() == role and event.source.name == name)
        except Exception:  # noqa: BLE001 - gone again
            return False

    return events.wait_for(matches, what=f"the focus on {role} {name!r}", after=after)


def test_the_keyboard_chooses_roast_and_forecast_sending_only_their_opening_requests(session):
    def reply(request):
        mode = request.get("system", "").split(" mode")[0].rsplit(" ", 1)[-1]
        return [mode.title(), " opens."]

    fake = FakeAnthropic(reply)
    try:
        app, window = open_assistant(session, fake)
        app.focus()
        events = kvgui.Events(app, "object:state-changed:focused")
        # Into the page from the sections list: the mode picker's one stop is the chosen mode, Chat.
        app.focus(app.find("list", "Sections"))
        mark = len(events.seen)
        app.key("Tab")
        _focus_event(events, "radio button", "Chat", mark)

        # The arrows pass Coach and stop on Roast, choosing neither; Space chooses Roast.
        mark = len(events.seen)
        app.key("Right")
        app.key("Right")
        roast = _focus_event(events, "radio button", "Roast", mark).source
        assert not app.has_state(roast, "checked")
        assert app.has_state(app.find("radio button", "Chat", within=window), "checked")
        app.key("space")
        app.find("label", "Roast opens.", within=window, timeout=15)
        assert app.has_state(roast, "checked")

        # Clear empties the conversation; Shift+Tab comes back to the picker at Roast, the chosen
        # mode; End goes to Forecast and Return chooses it.
        mark = len(events.seen)
        app.key("Tab", "Tab")
        _focus_event(events, "push button", "Clear", mark)
        app.key("space")
        app.wait_gone("label", "Roast opens.")
        mark = len(events.seen)
        app.key("shift+Tab", "shift+Tab")
        _focus_event(events, "radio button", "Roast", mark)
        mark = len(events.seen)
        app.key("End")
        _focus_event(events, "radio button", "Forecast", mark)
        app.key("Return")
        app.find("label", "Forecast opens.", within=window, timeout=15)
        events.close()
        app.stop()
    finally:
        fake.close()
    sent = [(body["system"].split(" mode")[0], body["messages"]) for body in fake.bodies]
    assert sent == [
        ("You are Quorb in ROAST", [{"role": "user", "content": "Roast my spending. Don't hold back."}]),
        ("You are Quorb in FORECAST", [{"role": "user", "content": "Forecast my finances for the next 3-6 months."}]),
    ], json.dumps(fake.bodies)[:3000]
