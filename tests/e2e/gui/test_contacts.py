"""Contacts: signing in to Google against fakes on 127.0.0.1 and seeing the synced people."""

import http.server
import json
import os
import stat
import threading
import urllib.parse

import documents

# The browser the program opens: follows the authorization page's redirect back to the program's
# loopback listener, as a person clicking "Allow" does.
BROWSER = """#!/usr/bin/python3
import sys, urllib.request
urllib.request.urlopen(sys.argv[-1], timeout=10).read()
"""


class QuietHandler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply_json(self, value):
        reply = json.dumps(value).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


class Fakes:
    """The Google authorization, token and People endpoints, each on its own 127.0.0.1 port."""

    def __init__(self):
        self.token_forms = []
        self.people_auth = []
        self.servers = []
        self.auth = self._serve(self._auth_handler())
        self.token = self._serve(self._token_handler())
        self.people = self._serve(self._people_handler())

    def _serve(self, handler):
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.servers.append(server)
        return f"http://127.0.0.1:{server.server_address[1]}"

    def close(self):
        for server in self.servers:
            server.shutdown()

    def _auth_handler(self):
        class Auth(QuietHandler):
            def do_GET(self):
                query = urllib.parse.parse_qs(urllib.parse.urlparse(self.path).query)
                target = query["redirect_uri"][0] + "/?" + urllib.parse.urlencode(
                    {"code": "e2e-code", "state": query["state"][0], "scope": query["scope"][0]})
                self.send_response(302)
                self.send_header("Location", target)
                self.send_header("Content-Length", "0")
                self.end_headers()
        return Auth

    def _token_handler(self):
        fakes = self

        class Token(QuietHandler):
            def do_POST(self):
                body = self.rfile.read(int(self.headers["Content-Length"])).decode()
                fakes.token_forms.append(urllib.parse.parse_qs(body))
                self.reply_json({"access_token": "e2e-access", "expires_in": 3600,
                                 "refresh_token": "e2e-refresh"})
        return Token

    def _people_handler(self):
        fakes = self

        class People(QuietHandler):
            def do_GET(self):
                fakes.people_auth.append(self.headers.get("Authorization"))
                query = urllib.parse.parse_qs(urllib.parse.urlparse(self.path).query)
                if "pageToken" in query:
                    page = {"connections": [{"resourceName": "people/c2",
                                             "names": [{"displayName": "Brigid Orla"}],
                                             "phoneNumbers": [{"value": "+353 1 555 0101"}]}]}
                else:
                    page = {"connections": [{"resourceName": "people/c1",
                                             "names": [{"displayName": "Aster Vale"}],
                                             "emailAddresses": [{"value": "aster@vale.example"}]}],
                            "nextPageToken": "page-2"}
                self.reply_json(page)
        return People


def test_signing_in_from_settings_shows_the_synced_contacts(session):
    fakes = Fakes()
    try:
        browser = os.path.join(session.root, "browser.py")
        with open(browser, "w") as f:
            f.write(BROWSER)
        os.chmod(browser, stat.S_IRWXU)

        document = documents.small_document()
        document["contacts"] = [{"id": "C0000000-0000-4000-8000-000000000001", "name": "Manual Moss",
                                 "email": "", "phone": "", "source": "manual", "googleResourceName": ""}]
        session.set_onboarded()
        session.write_data(document)
        app = session.start_app(extra_env={
            "BROWSER": browser, "DEFAULT_BROWSER": browser,
            "QUORB_URL_GOOGLE_AUTH": fakes.auth, "QUORB_URL_GOOGLE_TOKEN": fakes.token,
            "QUORB_URL_PEOPLE": fakes.people})
        sections = app.find("list", "Sections")
        app.click(app.find("list item", "Contacts", within=sections))
        window = app.find("frame", "Quorb")
        app.find("label", "Google Contacts not connected", within=window)
        app.find("label", "1 contacts", within=window)

        # Connecting is done in Settings.
        app.click(app.find("list item", "Settings", within=sections))
        app.set_text(app.find("text", "Google OAuth Client ID", within=window), "e2e-client.apps")
        app.set_text(app.find("password text", "Client Secret (Desktop app)", within=window), "e2e-secret")
        app.press(app.find("push button", "Connect Google Contacts", within=window))
        app.find("label", "Synced 2 Google contacts.", within=window, timeout=20)
        app.find("label", "Connected", within=window)
        app.find("push button", "Sync now", within=window)

        app.click(app.find("list item", "Contacts", within=sections))
        app.find("label", "Google Contacts connected", within=window)
        app.find("label", "3 contacts", within=window)
        app.find("list item", "Aster Vale, aster@vale.example, Google", within=window)
        app.find("list item", "Brigid Orla, +353 1 555 0101, Google", within=window)
        app.find("push button", "Sync Google", within=window)

        app.set_text(app.find("text", "Search contacts…", within=window), "vale.ex")
        app.find("list item", "Aster Vale, aster@vale.example, Google", within=window)
        app.wait_gone("list item", "Manual Moss")
        app.stop()
    finally:
        fakes.close()

    assert fakes.token_forms and fakes.token_forms[0]["code"] == ["e2e-code"]
    assert fakes.token_forms[0]["grant_type"] == ["authorization_code"]
    assert fakes.token_forms[0]["client_id"] == ["e2e-client.apps"]
    assert fakes.token_forms[0]["client_secret"] == ["e2e-secret"]
    assert set(fakes.people_auth) == {"Bearer e2e-access"}
    data = session.read_data()
    names = [c["name"] for c in data["contacts"]]
    assert names == ["Aster Vale", "Brigid Orla", "Manual Moss"], names
    assert [c["source"] for c in data["contacts"]] == ["google", "google", "manual"]
    assert data["settings"]["googleClientID"] == "e2e-client.apps"
    # The client secret and the tokens live in the secret store, never in the data file.
    assert data["settings"].get("googleClientSecret", "") == ""
    assert data["settings"].get("googleRefreshToken", "") == ""
    assert data["settings"].get("googleAccessToken", "") == ""
    with open(os.path.join(session.data_dir, "secrets.json")) as f:
        stored = f.read()
    assert "e2e-refresh" in stored
    assert "e2e-secret" in stored
