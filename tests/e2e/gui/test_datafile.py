"""The data file the program cannot read: a 3 GB data.json left the window greyed with its spinner
for minutes, saying nothing. The load ends, the window says why, and the file stays as it was."""

import json
import os
import re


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
