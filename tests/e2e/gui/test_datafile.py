"""The data file the program cannot read: a 3 GB data.json left the window greyed with its spinner
for minutes, saying nothing. The load ends, the window says why, and the file stays as it was."""

import os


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
