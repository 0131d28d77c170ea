"""The data file the program cannot read: a 3 GB data.json left the window greyed with its spinner
for minutes, saying nothing. The load ends, the window says why, and the file stays as it was."""

import json
import os
import re

import documents


def test_a_data_file_too_large_to_read_ends_loading_says_so_and_stays(session):
    session.set_onboarded()
    os.makedirs(session.data_dir, mode=0o700, exist_ok=True)
    with open(session.data_file, "wb") as f:
        f.truncate(3 << 30)  # sparse: three gigabytes that take no disk
    before = os.stat(session.data_file)

    app = session.start_app()
    alert = app.find("alert", "Error")
    app.find("label", "The data file is 3.0 GB, larger than the 256 MB Quorb reads. It will not be overwritten.",
             within=alert)
    app.press(app.find("push button", "OK", within=alert))
    app.wait_gone("alert", "Error")
    # Loading is over: the sections answer.
    app.click(app.find("list item", "Transactions", within=app.find("list", "Sections")))
    app.find("push button", "Add")
    app.stop()

    after = os.stat(session.data_file)
    assert (after.st_ino, after.st_size, after.st_mtime_ns) == (before.st_ino, before.st_size, before.st_mtime_ns)


def test_quit_keeps_a_change_the_unread_file_cannot_take_beside_it_and_says_where(session):
    # The data file is too large to read, so every save of it is refused: a transaction added then
    # lived only in memory, and File > Quit ended the program without a word. It is written beside
    # the data file, and the program says where before it ends.
    session.set_onboarded()
    os.makedirs(session.data_dir, mode=0o700, exist_ok=True)
    with open(session.data_file, "wb") as f:
        f.truncate(3 << 30)
    before = os.stat(session.data_file)

    app = session.start_app()
    alert = app.find("alert", "Error")
    app.press(app.find("push button", "OK", within=alert))
    app.wait_gone("alert", "Error")

    app.quick_add(30, "Kiosk Tamber")
    alert = app.find("alert", "Error")
    app.find("label", re.compile(r"^Save failed: .* It was not replaced\.$"), within=alert)
    app.press(app.find("push button", "OK", within=alert))
    app.wait_gone("alert", "Error")

    app.press(app.find("menu item", "File"), action_names=("ShowMenu", "Press"))
    app.press(app.find("menu item", "Quit"))
    told = app.find("alert", "Changes Kept Beside the Data File")
    kept = [name for name in os.listdir(session.data_dir) if name.startswith("data.json.unsaved-")]
    assert len(kept) == 1, os.listdir(session.data_dir)
    kept_path = os.path.join(session.data_dir, kept[0])
    app.find("label", re.compile(re.escape(kept_path)), within=told)
    app.press(app.find("push button", "Quit", within=told))
    app.process.wait(timeout=10)
    app.stop()

    after = os.stat(session.data_file)
    assert (after.st_ino, after.st_size, after.st_mtime_ns) == (before.st_ino, before.st_size, before.st_mtime_ns)
    assert os.stat(kept_path).st_mode & 0o777 == 0o600
    with open(kept_path, "rb") as f:
        payees = [t["payee"] for t in json.loads(f.read())["transactions"]]
    assert payees == ["Kiosk Tamber"], payees


def test_a_change_kept_at_quit_is_offered_at_the_next_start_and_brought_in_beside_another_devices(session):
    # The data file is marked read-only, so every save of it fails: a transaction added then is kept
    # at File > Quit in a file of its own beside it. Another device adds a transaction to the data
    # file before the next start, which offers the kept change back; brought in, both are in the data
    # file and the kept file is gone. Before, no later start mentioned the kept file.
    session.set_onboarded()
    document = documents.small_document()
    session.write_data(document)
    os.chmod(session.data_file, 0o400)

    app = session.start_app()
    alert = app.find("alert", "Error")
    app.find("label", re.compile(r"^Save failed: The data file is read-only\."), within=alert)
    app.press(app.find("push button", "OK", within=alert))
    app.wait_gone("alert", "Error")
    app.quick_add(30, "Kiosk Tamber")
    alert = app.find("alert", "Error")
    app.press(app.find("push button", "OK", within=alert))
    app.wait_gone("alert", "Error")
    app.press(app.find("menu item", "File"), action_names=("ShowMenu", "Press"))
    app.press(app.find("menu item", "Quit"))
    told = app.find("alert", "Changes Kept Beside the Data File")
    kept = [name for name in os.listdir(session.data_dir) if name.startswith("data.json.unsaved-")]
    assert len(kept) == 1, os.listdir(session.data_dir)
    kept_path = os.path.join(session.data_dir, kept[0])
    app.press(app.find("push button", "Quit", within=told))
    app.process.wait(timeout=10)
    app.stop()

    # Another device, through the sync service, before the next start.
    os.chmod(session.data_file, 0o600)
    elsewhere = session.read_data()
    assert "Kiosk Tamber" not in [t["payee"] for t in elsewhere["transactions"]]
    added = dict(elsewhere["transactions"][0])
    added["id"] = "B0000000-0000-4000-8000-000000000001"
    added["payee"] = "Ferry Nordlys"
    added["amount"] = 9.5
    added["type"] = "Expense"
    elsewhere["transactions"].append(added)
    session.write_data(elsewhere)

    app = session.start_app()
    offer = app.find("alert", "Bring in the changes kept when Quorb quit?")
    app.find("label", re.compile(re.escape(kept_path)), within=offer)
    app.press(app.find("push button", "Bring In", within=offer))
    app.wait_gone("alert", "Bring in the changes kept when Quorb quit?")
    app.wait_until(lambda: not os.path.exists(kept_path), what="the kept file brought in and saved")
    app.stop()

    payees = [t["payee"] for t in session.read_data()["transactions"]]
    assert "Kiosk Tamber" in payees and "Ferry Nordlys" in payees, payees
