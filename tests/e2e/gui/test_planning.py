"""Budgets, Recurring, Savings Goals and Wishlist: adding through their editors, the wishlist's
savings field, and what reaches the data file."""

import copy
import datetime
import re

import documents

WISH_ID = "B0000000-0000-4000-8000-000000000001"
GOAL_ID = "C0000000-0000-4000-8000-000000000001"


def _iso(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%SZ")


def planning_document():
    doc = copy.deepcopy(documents.small_document())
    later = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(days=400)
    doc["wishlist"] = [{
        "id": WISH_ID, "name": "Lamp Orvel", "price": 200.0, "saved": 20.0, "currency": "USD",
        "priority": "High", "url": "", "note": "", "image": "", "desc": "",
    }]
    doc["goals"] = [{
        "id": GOAL_ID, "name": "Boat Fund", "target": 1000.0, "saved": 1500.0, "currency": "USD",
        "targetDate": _iso(later), "recurring": False, "desc": "",
    }]
    return doc


def open_section(session, section, title):
    session.set_onboarded()
    session.write_data(planning_document())
    app = session.start_app()
    app.click(app.find("list item", section, within=app.find("list", "Sections")))
    window = app.find("frame", "Quorb")
    app.find("label", title, within=window)
    return app, window


def test_adding_a_budget(session):
    app, window = open_section(session, "Budgets", "Budgets")
    app.find("label", re.compile(r"^No budgets yet\."), within=window)
    app.press(app.find("push button", "Add Budget", within=window))
    editor = app.find("dialog", "Add Budget")
    app.set_value(app.find("spin button", "Monthly limit", within=editor), 250)
    app.press(app.child(editor, "push button", "Add"))
    app.wait_gone("dialog", "Add Budget")
    # "Other" has no spending in the document: the whole limit is left.
    app.find("label", "$250.00 left this month", within=window)
    app.stop()
    budgets = session.read_data()["budgets"]
    assert len(budgets) == 1, budgets
    assert budgets[0]["category"] == "Other" and budgets[0]["monthlyLimit"] == 250


def test_adding_a_recurring_item(session):
    app, window = open_section(session, "Recurring", "Recurring")
    app.press(app.find("push button", "Add", within=window))
    editor = app.find("dialog", "Add Recurring")
    app.set_text(app.find("text", "Name", within=editor), "Gym Pellar")
    app.set_value(app.find("spin button", "Amount", within=editor), 30)
    app.press(app.child(editor, "push button", "Add"))
    app.wait_gone("dialog", "Add Recurring")
    app.find("label", "Gym Pellar", within=window)
    app.find("label", "Expense amount, \u2212$30.00", within=window)
    app.find("label", "100% of bills", within=window)
    app.stop()
    items = session.read_data()["recurring"]
    assert [r["name"] for r in items] == ["Gym Pellar"], items
    assert items[0]["amount"] == 30 and items[0]["type"] == "Expense" and items[0]["category"] == "Bills"
    assert items[0]["frequency"] == "Monthly" and items[0]["enabled"] is True


def test_goals_show_their_status_and_a_new_goal_is_stored(session):
    app, window = open_section(session, "Goals", "Savings Goals")
    app.find("label", "Boat Fund", within=window)
    app.find("label", "Boat Fund, $1,500.00 / $1,000.00", within=window)
    app.press(app.find("push button", "Add Goal", within=window))
    editor = app.find("dialog", "Add Goal")
    app.set_value(app.find("spin button", "Target amount", within=editor), 800)
    app.press(app.child(editor, "push button", "Add"))
    app.wait_gone("dialog", "Add Goal")
    app.find("label", "Emergency Fund, $0.00 / $800.00", within=window)
    app.stop()
    goals = session.read_data()["goals"]
    assert [g["name"] for g in goals] == ["Boat Fund", "Emergency Fund"], goals
    assert goals[1]["target"] == 800 and goals[1]["currency"] == "USD" and goals[1].get("targetDate") is None


def test_adding_savings_to_a_wish(session):
    app, window = open_section(session, "Wishlist", "Wishlist")
    app.find("label", "$20.00 saved \u00b7 10%", within=window)
    field = app.find("text", "Add savings", within=window)
    app.set_text(field, "12,5")
    app.press(app.find("push button", "Add", within=window))
    # A decimal comma is not a number here: nothing is added and the text stays.
    app.find("label", "$20.00 saved \u00b7 10%", within=window)
    app.set_text(field, "30")
    app.press(app.find("push button", "Add", within=window))
    app.find("label", "$50.00 saved \u00b7 25%", within=window)
    app.stop()
    wishes = session.read_data()["wishlist"]
    assert wishes[0]["id"] == WISH_ID and wishes[0]["saved"] == 50, wishes
