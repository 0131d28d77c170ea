"""A fake Anthropic service on 127.0.0.1 for the cases that reach the AI: it answers every POST to
/v1/messages and keeps the request bodies it was sent."""

import http.server
import json
import threading


class _FakeService:
    """The server the two kinds of answer share; `answer(request)` gives the content type and body."""

    def __init__(self, hold=False):
        self.bodies = []
        self.gate = threading.Event()
        if not hold:
            self.gate.set()
        fake = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_POST(self):  # noqa: N802 (the handler's own name)
                length = int(self.headers.get("Content-Length", "0"))
                request = json.loads(self.rfile.read(length))
                if fake.keeps(request):
                    fake.bodies.append(request)
                fake.gate.wait(30)
                content_type, body = fake.answer(request)
                self.send_response(200)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def keeps(self, request):
        return True

    @property
    def url(self):
        return f"http://127.0.0.1:{self.server.server_address[1]}"

    def release(self):
        """Lets the answers held back by `hold` go."""
        self.gate.set()

    def close(self):
        self.gate.set()
        self.server.shutdown()
        self.server.server_close()


class FakeAnthropic(_FakeService):
    """Answers with an event stream of the given pieces (or of those a function picks for the
    request). Only streamed requests are kept: the monthly report the program may ask for at start
    is not the chat's."""

    def __init__(self, pieces):
        self.pieces = pieces
        super().__init__()

    def keeps(self, request):
        return bool(request.get("stream"))

    def answer(self, request):
        body = b""
        for piece in self.pieces(request) if callable(self.pieces) else self.pieces:
            event = {"type": "content_block_delta", "delta": {"type": "text_delta", "text": piece}}
            body += b"event: content_block_delta\ndata: " + json.dumps(event).encode() + b"\n\n"
        # The reply's end: without it the program takes the stream for cut short.
        body += b'event: message_stop\ndata: {"type":"message_stop"}\n\n'
        return "text/event-stream", body


class FakeAnthropicReply(_FakeService):
    """Answers with one text reply; with `hold`, each answer waits until release() is called."""

    def __init__(self, text, hold=False):
        self.text = text
        super().__init__(hold)

    def answer(self, request):
        return "application/json", json.dumps({"content": [{"type": "text", "text": self.text}]}).encode()
