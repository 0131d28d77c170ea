"""A figure is never a label of its own: it is read with its caption wherever it shows. Orca reads a
card or a page by its name and its loose labels of three words or more; a bare figure ("$600.00",
"4") is passed over, and a figure of three words with no caption ("$106.65 / $200.00") is heard with
nothing to say what it is."""

import re

import documents
import kvgui
from test_event_bursts import SECTIONS


def _bare_figure(text):
    """Digits and no letter: a figure with nothing to say what it is."""
    return bool(re.search(r"\d", text)) and not re.search(r"[^\W\d_]", text)


def test_no_page_shows_a_figure_without_its_caption(session):
    session.set_onboarded()
    session.write_data(documents.household_document())
    app = session.start_app()
    window = app.find("frame", "Quorb")
    sections = app.find("list", "Sections")
    bare = []
    for section, title in dict(SECTIONS).items():
        app.click(app.find("list item", section, within=sections))
        # The page is built in one go: its figures are in once its heading shows.
        app.find("panel", title, within=window)
        for acc, role in app._walk(window, True, 400, skip_items=True):
            if role not in ("label", "static", "heading"):
                continue
            text = acc.name or app.text_of(acc)
            if _bare_figure(text):
                bare.append(f"{section}: {text!r} in {acc.parent.getRoleName()} {acc.parent.name!r}")
    app.stop()
    assert not bare, "figures read without their caption:\n" + "\n".join(bare)


# Where the figures were heard without their captions: each card read as Orca reads it on arrival,
# by its loose labels, says each figure beside its caption (None: the window, for cards that take
# no focus).
HEARD = [
    ("Wishlist", "\U0001F525 Carbon gravel bicycle", ["Wish price, $600.00", "$150.00 saved \u00b7 25%"]),
    ("Recurring", "Recurring", ["Items, 3; Bills / mo, $912.00; Income / mo, $3,000.00; Net / mo, $2,088.00; "
                                "Bills / yr, $10,944.00"]),
    ("Recurring", "Rent", ["Expense amount, \u2212$900.00"]),
    ("Dashboard", None, ["Food, $99.90 / $200.00", "Carbon gravel bicycle, $150.00 / $600.00"]),
    ("Budgets", "Food", ["Food, $99.90 / $200.00"]),
    ("Goals", "Boat Fund", ["Boat Fund, $250.00 / $1,000.00"]),
    ("Accounts", "Checking", ["Current balance, $3,781.90"]),
    ("Investments", "Apple", ["Units at price, 2 @ $150.00", "Current value, $300.00", "Gain so far, $50.00 (+20%)"]),
]


def test_each_figure_is_heard_beside_its_caption(session):
    session.set_onboarded()
    session.write_data(documents.household_document())
    app = session.start_app()
    window = app.find("frame", "Quorb")
    sections = app.find("list", "Sections")
    for section, panel, wanted in HEARD:
        app.click(app.find("list item", section, within=sections))
        card = app.find("panel", panel, within=window) if panel else window

        def heard(card=card, wanted=wanted):
            read = app.loose_labels(card)
            return read if all(w in read for w in wanted) else None

        kvgui.wait_until(heard, what=f"{section}: {wanted} among the loose labels of {panel or 'the window'}",
                         on_timeout=lambda card=card: f"read: {app.loose_labels(card)}")
    app.stop()
