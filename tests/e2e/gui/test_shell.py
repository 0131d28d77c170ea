"""The window's frame: the sidebar of sections and the global search."""

import re

import documents

SECTIONS = ["Dashboard", "Transactions", "Calendar", "Accounts", "Investments", "Budgets", "Recurring", "Debts",
            "Reports", "Wishlist", "Goals", "Contacts", "AI Assistant", "Settings"]


def open_app(session):
    session.set_onboarded()
    session.write_data(documents.small_document())
    app = session.start_app()
    # The window may show before the data is in: wait for the first page.
    app.find("label", "Dashboard")
    return app


def test_sidebar_lists_the_fourteen_sections(session):
    app = open_app(session)
    sidebar = app.find("list", "Sections")
    items = app.children(sidebar)
    names = [item.name for item in items]
    listed = [name for name in names if name in SECTIONS]
    assert listed == SECTIONS, f"the sidebar lists {names}"
    for item in items:
        if item.name in SECTIONS:
            assert app.has_state(item, "selectable"), f"{item.name!r} cannot be chosen"
    # A chosen section shows as selected and its page opens.
    app.click(app.find("list item", "Goals", within=sidebar))
    app.wait_until(lambda: app.has_state(app.find("list item", "Goals", within=sidebar), "selected"),
                   what="Goals to be selected")
    # The page's own title: "Savings Goals" once the goals page is in, "Goals" on a placeholder.
    app.find("label", re.compile(r"\bGoals$"), within=app.find("frame", "Quorb"))
    app.stop()


def test_ctrl_f_and_a_hit_open_its_section(session):
    app = open_app(session)
    cases = [
        # query, hit shown (its title among its texts), page it opens
        ("Lumen", re.compile(r"\bBakery Lumen\b"), "Transactions"),
        ("Checking", re.compile(r"\bChecking\b"), "Accounts"),
    ]
    for query, hit, page in cases:
        app.focus()
        app.key("ctrl+f")
        sheet = app.find("dialog", "Search")
        field = app.find("text", "Search everything", within=sheet)
        app.find("label", "Type at least 2 characters to search across everything.", within=sheet)
        app.set_text(field, query)
        row = app.find("list item", hit, within=sheet)
        app.click(row)
        app.wait_gone("dialog", "Search")
        window = app.find("frame", "Quorb")
        app.find("label", page, within=window)
        sidebar = app.find("list", "Sections")
        app.wait_until(lambda: app.has_state(app.find("list item", page, within=sidebar), "selected"),
                       what=f"{page} to be selected in the sidebar")
    app.stop()


def _shown_menus(app):
    """The menus open now: each a popup menu on the bus."""
    return app.open_menus()


def _offered(app, menu):
    return [item.name for item in app.children(menu)
            if item.getRoleName() == "menu item" and app.has_state(item, "enabled")]


def _locked_menu_bar_offers_only_quit(session, onboarded):
    document = documents.small_document()
    document["settings"]["requireBiometricUnlock"] = True
    if onboarded:
        session.set_onboarded()
    session.write_data(document)
    app = session.start_app()
    app.find("push button", "Unlock")
    # The lock comes first: onboarding, which shows the stored settings and writes them, waits
    # until the password has opened it.
    assert app.first("push button", "Get started") is None, app.dump()
    app.focus()
    for title, keys, offered in (("File", "alt+f", ["Quit"]), ("Edit", "alt+e", [])):
        for way in ("pointer", "keys"):
            if way == "pointer":
                app.click(app.find("menu item", title))
            else:
                app.key(keys)
            menu = app.wait_until(lambda: next(iter(_shown_menus(app)), None),
                                  what=f"the {title} menu opened by the {way}")
            assert _offered(app, menu) == offered, f"{title} by the {way}: {_offered(app, menu)}"
            app.key("Escape")
            app.wait_until(lambda: not _shown_menus(app), what=f"the {title} menu to close")
            app.key("Escape")
    app.stop()


def test_while_locked_the_menu_bar_offers_only_quit_to_the_pointer_and_the_keys(session):
    _locked_menu_bar_offers_only_quit(session, onboarded=True)


def test_locked_before_onboarding_the_lock_comes_first_and_the_menu_bar_offers_only_quit(session):
    _locked_menu_bar_offers_only_quit(session, onboarded=False)
