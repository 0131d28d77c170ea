#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/<target>/ from the test fixtures and the samples the test
suites use (bank CSVs, e-mails, AI replies and streams, rate replies, MCP requests). Run it again
after changing a sample; the fuzzer's own finds are not kept here."""

import io
import json
import pathlib
import struct
import zipfile
import zlib

root = pathlib.Path(__file__).resolve().parent.parent
fixtures = root / "tests" / "fixtures"
corpus = root / "fuzz" / "corpus"


def seeds(target, items):
    # Inputs a fuzzer once found are kept by hand as "regression-*" beside the written seeds; only
    # what this script writes is replaced.
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        if not old.name.startswith("regression-"):
            old.unlink()
    for name, data in items.items():
        if isinstance(data, str):
            data = data.encode("utf-8")
        (folder / name).write_bytes(data)


def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def entry(path, name):
    with zipfile.ZipFile(path) as archive:
        return archive.read(name)


# --- The data file ---------------------------------------------------------------------------
# What another device or an older version may leave: amounts and a rate beyond the bounds, ids used
# twice, and a text longer than a field keeps.
IMPLAUSIBLE = compact({
    "transactions": [
        {"id": "9BD2B0A5-917A-4704-BF81-64349F62D53B", "amount": 1e308, "payee": "Absurd", "type": "Expense",
         "date": "2024-03-05T00:00:00Z"},
        {"id": "9BD2B0A5-917A-4704-BF81-64349F62D53B", "amount": 4.5, "payee": "P" * 4100, "type": "Expense",
         "date": "2024-03-05T00:00:00Z", "splits": [
             {"id": "1C4B0A5E-917A-4704-BF81-64349F62D53B", "category": "A", "subcategory": "", "amount": 2},
             {"id": "1C4B0A5E-917A-4704-BF81-64349F62D53B", "category": "B", "subcategory": "", "amount": 2.5}]}],
    "accounts": [{"id": "2D4B0A5E-917A-4704-BF81-64349F62D53B", "name": "Cash", "type": "Cash", "openingBalance": -2e12,
                  "currency": "USD", "creditLimit": 0, "includeInNetWorth": True, "archived": False, "note": ""}],
    "goals": [{"id": "3E4B0A5E-917A-4704-BF81-64349F62D53B", "name": "Trip", "saved": 5, "target": 10},
              {"id": "3E4B0A5E-917A-4704-BF81-64349F62D53B", "name": "Trip", "saved": 1e300, "target": 10}],
    "fxRates": {"USD": 1, "EUR": 1e10},
    "settings": {"baseCurrency": "USD", "roundUpTo": 1e308, "customExpenseCategories": ["C" * 4100]}})

seeds("datafile", {p.name: p.read_bytes() for p in sorted((fixtures / "model").glob("*.json"))} |
      {"mcp-finance.json": (fixtures / "mcp" / "finance.json").read_bytes(),
       "empty-object.json": "{}",
       "implausible.json": IMPLAUSIBLE,
       "lists-with-a-bad-record.json": compact({"transactions": [
           {"id": "9BD2B0A5-917A-4704-BF81-64349F62D53B", "amount": 4.5, "payee": "Cafe", "category": "Dining",
            "type": "Expense", "currency": "USD", "date": "2024-03-05T00:00:00Z"},
           {"id": 7, "amount": "x"}], "fxRates": {"USD": 1, "EUR": 1.1}, "settings": {"baseCurrency": "EUR"}})})

# --- CSV, dates and amounts --------------------------------------------------------------------
seeds("csv_import", {
    "bank-export.csv": "Date,Description,Category,Amount,Type,Notes\r\n"
                       "2024-03-05,Cafe Luna,Dining,-4.50,Expense,latte\r\n"
                       "03/06/2024,\"ACME Corp, Inc.\",Salary,\"2,500.00\",Credit,\"March \"\"bonus\"\"\"\r\n"
                       "2024-03-07T10:20:30,Shell,Transport,$40.00,Debit,\r\n",
    "european.csv": "Datum,Name,Value,Memo\n31.12.2024,Tesco,\u20ac12.99,\n5 Mar 2024,Waitrose,\u00a37,groceries\n",
    "spreadsheet-serials.csv": "date,merchant,total,debit/credit\n45292,Shop,12,debit\n45292.5,Boss,-100,\n",
    "short-rows.csv": "Date,Payee,Category,Amount,Type,Note\n2024-03-05, Cafe ,Dining,4.50,Expense, latte \n"
                      "not a date,,,7\n,Skipped,Other,0\n03/04/2024,Shop,Shopping\n",
    "unclosed-quote.csv": "Amount,Note\n5,\"never closed\n6,x\n",
    "google-sheet.csv": "Payee,Amount,Category,Date\nRent,1200,Housing,2024-01-01\nGym,-30,Health,Mar 5, 2024\n",
})
seeds("csv_date", {f"date-{i:02d}": text for i, text in enumerate([
    "2024-03-05", "03/05/2024", "13/04/2024", "3/5/2024", "2024/12/31", "31.12.2024", "Mar 5, 2024", "5 Mar 2024",
    "03-05-2024", "2024-03-05T10:20:30", "45292", "45292.5", "25000.5", "79999", "2024-02-30", "2019-11-03",
    "1e999", "0x1p15", "-1.5E-2", "0012", ".5", "1,0",
    # found by fuzzing: a negative year, a date the data file cannot hold
    "03/5/-0244"])})

# --- XLSX --------------------------------------------------------------------------------------
statement = fixtures / "imports" / "libreoffice-statement.xlsx"
handmade = fixtures / "imports" / "handmade.xlsx"
small = io.BytesIO()
with zipfile.ZipFile(small, "w", zipfile.ZIP_STORED) as archive:
    archive.writestr(zipfile.ZipInfo("xl/sharedStrings.xml", (2024, 1, 1, 0, 0, 0)), '<sst><si><t>Date</t></si><si><r><t>Pay</t></r><r><t>ee</t></r></si></sst>')
    archive.writestr(zipfile.ZipInfo("xl/worksheets/sheet1.xml", (2024, 1, 1, 0, 0, 0)),
                     '<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
                     '</row><row r="2"><c r="A2"><v>45292</v></c><c r="C2" t="inlineStr"><is><t>x</t></is></c>'
                     '</row></sheetData></worksheet>')
unreferenced = io.BytesIO()
with zipfile.ZipFile(unreferenced, "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr(zipfile.ZipInfo("xl/sharedStrings.xml", (2024, 1, 1, 0, 0, 0)),
                     '<sst><si><t>Date</t></si><si><t>Payee</t></si><si><t>Amount</t></si><si><t>Shop</t></si></sst>')
    archive.writestr(zipfile.ZipInfo("xl/worksheets/sheet1.xml", (2024, 1, 1, 0, 0, 0)),
                     '<worksheet><sheetData><row><c t="s"><v>0</v></c><c t="s"><v>1</v></c><c t="s"><v>2</v></c>'
                     '</row><row><c><v>45296</v></c><c t="s"><v>3</v></c><c><v>12.5</v></c></row><row><c><v>45297'
                     '</v></c><c t="s"><v>-1</v></c><c><v>3</v></c></row></sheetData></worksheet>')
seeds("xlsx_package", {"libreoffice-statement.xlsx": statement.read_bytes(), "handmade.xlsx": handmade.read_bytes(),
                       "stored-entries.xlsx": small.getvalue(), "no-references.xlsx": unreferenced.getvalue()})
seeds("xlsx_shared_strings", {
    "libreoffice-sharedStrings.xml": entry(statement, "xl/sharedStrings.xml"),
    "rich-runs.xml": '<?xml version="1.0"?><sst count="2"><si><r><rPr/><t xml:space="preserve">Caf</t></r>'
                     '<r><t>\u00e9</t></r><rPh><t>x</t></rPh></si><si><t>&amp;&#x20AC;<![CDATA[<b>]]></t></si></sst>',
})
seeds("xlsx_sheet", {
    "libreoffice-sheet1.xml": entry(statement, "xl/worksheets/sheet1.xml"),
    "libreoffice-sheet2.xml": entry(statement, "xl/worksheets/sheet2.xml"),
    "handmade-sheet1.xml": entry(handmade, "xl/worksheets/sheet1.xml"),
    "references.xml": '<worksheet><sheetData><row><c r="XFD1"><v>1</v></c><c r="XFE1"><v>2</v></c>'
                      '<c r="b1" t="s"><v>3</v></c><c t="s"><v>99</v></c><c r="A1"><v>again</v></c></row>'
                      '<row/></sheetData></worksheet>',
    # `r` is optional on rows and cells: writers that leave it out, wholly or in part
    "no-references.xml": '<worksheet><sheetData><row><c t="s"><v>0</v></c><c t="s"><v>1</v></c><c t="s"><v>2</v>'
                         '</c></row><row><c t="inlineStr"><is><t>2024-01-05</t></is></c><c t="s"><v>3</v></c>'
                         '<c><v>12.5</v></c></row></sheetData></worksheet>',
    "mixed-references.xml": '<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c t="s"><v>1</v></c>'
                            '<c r="D1"><v>x</v></c><c/><c><v>y</v></c></row><row><c r="C5"><v>1</v></c><c><v>2</v>'
                            '</c><c r="A5" t="s"><v>-1</v></c><c t="s"><v>99999999999999999999</v></c></row>'
                            '<row r="9"><c r="XFD9"><v>z</v></c><c><v>gone</v></c></row></sheetData></worksheet>',
})

# --- E-mail, HTML and PDF page text --------------------------------------------------------------
email = ("From: Bank <alerts@bank.example>\r\nSubject: Your statement\r\n"
         "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
         "<html><head><style>td{color:red}</style><title>T</title></head><body>=\r\n"
         "<img src=3D\"https://tracker.example/pixel.gif\">"
         "<p>Caf=C3=A9 &amp; Bar</p><table><tr><td>2024-03-05</td><td>-4.50</td></tr>=\r\n"
         "<tr><td>2024-03-06</td><td>2&nbsp;500.00</td></tr></table>"
         "<script>alert(1)</script><!-- hidden --></body></html>\r\n")
seeds("email_text", {"html-quoted-printable.eml": email,
                     "plain.eml": "Subject: hi\nAmount: 4=2E50 =E2=82=AC\n",
                     "latin1.eml": b"Subject: caf\xe9\n<p>Total 5</p>",
                     "only-tags.eml": "<a@b.example>"})
html_cases = ["<p>one</p><p>two</p>", "a<br>b<br/>c", "&lt;tag&gt; &#233;&#x20AC; &unknown; & alone",
              "<script>var x = '<p>';</script>kept", "x<pre>  keep\n  this</pre>", "<a title = 'x>y'>link</a>",
              "From: <o'brien@example.com><p>Paid 5</p><p>Bob's card</p>",
              "<table><tr><th>A</th><th>B</th></tr><tr><td>1</td><td></td><td>3</td></tr></table>",
              "&#0; &#xD800; &#99999999;"]
seeds("html_text", {f"case-{i:02d}.html": text for i, text in enumerate(html_cases)} |
      {"statement-body.html": email.split("\r\n\r\n", 1)[1]})
seeds("pdf_pages", {"statement.txt": "Statement March 2024\n2024-03-05 Cafe Latte -4.50\n2024-03-06 Salary 2500.00\n",
                    "three-pages.txt": "Page one\r\n\n\fPage two\n\f\f\n\nlast page"})

# --- AI replies ------------------------------------------------------------------------------------


def anthropic_delta(text, kind="text_delta"):
    return "event: content_block_delta\ndata: " + compact(
        {"type": "content_block_delta", "index": 0, "delta": {"type": kind, "text": text}}) + "\n\n"


def cut(text, sizes):
    """The stream text and, at its end, where the target cuts it into chunks (read from the end)."""
    return text.encode("utf-8") + bytes(reversed(sizes)) + bytes([len(sizes)])


anthropic_stream = ("event: message_start\ndata: " + compact({"type": "message_start", "message": {"id": "m1"}}) +
                    "\n\n" + anthropic_delta("A") + anthropic_delta("B") + anthropic_delta("X", "input_json_delta") +
                    ": a comment\ndata: [DONE]\n\n")
openai_stream = ("data: " + compact({"choices": [{"delta": {"role": "assistant"}}]}) + "\n\n" +
                 "data: " + compact({"id": "c1", "choices": [{"index": 0, "delta": {"content": "He"}}]}) + "\n\n" +
                 "data: {\"choices\":[]}\n\n" +
                 "data: " + compact({"choices": [{"delta": {}, "finish_reason": "stop"}]}) + "\n\ndata: [DONE]\n\n")
gemini_stream = ("data: " + compact({"candidates": [{"content": {"role": "model", "parts": [{"text": "Gem"},
                                                                                          {"text": "ini"}]}}]}) +
                 "\r\n\r\ndata: {\"candidates\":[]}\r\n\r\n")
seeds("ai_streams", {"anthropic.sse": cut(anthropic_stream, [20, 7, 64]), "openai.sse": cut(openai_stream, []),
                     "gemini.sse": cut(gemini_stream, [3, 1, 0, 40]),
                     "cr-split.sse": cut("data: 1\r\n\r\nda\rta: 2\r", [8, 1])})

quick_add = {"payee": "Cafe", "amount": 4.5, "category": "Food", "type": "Expense", "date": "2024-03-05",
             "note": ""}
statement_rows = {"bank": "Chase", "matched_account": "Checking", "transactions": [
    {"date": "03/05/2024", "payee": "Cafe", "amount": 4.5, "category": "Food", "type": "Expense", "note": "",
     "currency": " usd "},
    {"date": "2024-03-06", "payee": "Boss", "amount": 2500, "category": "Salary", "type": "Income"},
    {"amount": -1}]}
sheet = {"summary": "Budget sheet", "budgets": [{"category": "Food", "subcategory": "", "monthly_limit": 300,
                                                 "note": ""}, {"category": " ", "monthly_limit": 5}],
         "transactions": [{"date": "Mar 5, 2024", "payee": "Rent", "amount": 1200, "category": "Housing",
                           "type": "Expense"}]}
assignments = {"assignments": [{"id": "9BD2B0A5-917A-4704-BF81-64349F62D53B", "category": "Food"},
                               {"id": "not-a-uuid", "category": "Food"}]}
seeds("ai_tasks", {"quick-add.json": compact(quick_add), "statement.json": compact(statement_rows),
                   "sheet.json": compact(sheet), "assignments.json": compact(assignments),
                   "fenced.txt": "Here you go:\n```json\n" + compact(quick_add) + "\n```"})
seeds("ai_replies", {
    "anthropic.json": compact({"content": [{"type": "text", "text": compact(quick_add)}]}),
    "receipt.json": compact({"content": [{"type": "thinking"}, {"type": "text", "text": compact(
        {"payee": "Store", "amount": 12.5, "date": "15.03.2024", "note": "receipt"})}]}),
    "openai.json": compact({"choices": [{"message": {"role": "assistant", "content": "```json\n{\"a\":1}\n```"}}]}),
    "gemini.json": compact({"candidates": [{"content": {"parts": [{"text": "{\"a\":"}, {"text": "1}"}]}}]}),
    "error.json": compact({"error": {"type": "invalid_request_error", "message": "bad key"}}),
})
seeds("ai_extract_json", {
    "fenced.txt": "Sure!\n```json\n{\"amount\": 4.5}\n```\nAnything else?",
    "bare.txt": "  {\"a\": {\"b\": 1}} trailing }",
    "combining.txt": "{\u0301 \"x\": 1 }\u0301 }",
    "error.json": compact({"error": {"message": "Overloaded"}}),
    "sheet-link.txt": "https://docs.google.com/spreadsheets/d/1AbC-xyz_123/edit#gid=456789",
})

# --- Rates and prices -------------------------------------------------------------------------------
seeds("rates", {
    "exchange-rates.json": '{"result":"success","base_code":"USD","rates":{"USD":1,"EUR":0.5,"JPY":0,'
                           '"GBP":"0.8","AUD":-2,"CHF":1e-320,"INR":80}}',
    "coingecko.json": '{"bitcoin":{"usd":64000.5},"ethereum":{"usd":null},"x":{"usd":"1"}}',
    "error.json": '{"result":"error","error-type":"unsupported-code"}',
})

# --- QuorbMCP -------------------------------------------------------------------------------------
requests = [
    {"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"protocolVersion": "2024-11-05"}},
    {"jsonrpc": "2.0", "method": "notifications/initialized"},
    {"jsonrpc": "2.0", "id": 2, "method": "tools/list"},
    {"jsonrpc": "2.0", "id": 3, "method": "tools/call", "params": {"name": "get_overview"}},
    {"jsonrpc": "2.0", "id": 4, "method": "tools/call",
     "params": {"name": "list_transactions", "arguments": {"limit": 5, "type": "Expense", "search": "a", "days": 90}}},
    {"jsonrpc": "2.0", "id": 5, "method": "tools/call",
     "params": {"name": "spending_by_category", "arguments": {"days": 30}}},
    {"jsonrpc": "2.0", "id": 6, "method": "tools/call", "params": {"name": "list_budgets"}},
    {"jsonrpc": "2.0", "id": 7, "method": "tools/call", "params": {"name": "list_goals"}},
    {"jsonrpc": "2.0", "id": 8, "method": "tools/call", "params": {"name": "add_transaction", "arguments": {
        "amount": 12.5, "payee": "Cafe", "category": "Food", "type": "Expense", "currency": "EUR",
        "date": "2024-06-14", "note": "n", "account": "Checking"}}},
    {"jsonrpc": "2.0", "id": 10, "method": "tools/call", "params": {"name": "add_transaction", "arguments": {
        "amount": 3, "type": "Income", "date": "2024-06-14T10:00:00+02:00"}}},
    {"jsonrpc": "2.0", "id": 9, "method": "tools/call",
     "params": {"name": "add_to_goal", "arguments": {"goal": "Emergency Fund", "amount": 5}}},
    {"jsonrpc": "2.0", "id": None, "method": "ping"},
    {"jsonrpc": "2.0", "id": "x", "method": "nope"},
]


def http(body, extra=""):
    body = body.encode("utf-8")
    return (b"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nContent-Type: application/json\r\n"
            b"Authorization: Bearer fuzz-token\r\n" + extra.encode() +
            b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)


seeds("mcp_http", {f"request-{i:02d}.http": http(compact(r)) for i, r in enumerate(requests)} | {
    "get.http": b"GET / HTTP/1.1\r\nHost: localhost\r\n\r\n",
    "foreign-origin.http": http('{"id":1,"method":"ping"}', "Origin: https://evil.example\r\n"),
    "no-token.http": b"POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}",
    "incomplete.http": b"POST / HTTP/1.1\r\nContent-Length: 50\r\n\r\n{\"id\"",
})
seeds("mcp_datafile", {"finance.json": (fixtures / "mcp" / "finance.json").read_bytes(),
                       "mcp-written.json": (fixtures / "model" / "mcp-written.json").read_bytes(),
                       # In the application's own layout, so the additions take their in-place route.
                       "app-written.json": (fixtures / "model" / "full-canonical.json").read_bytes(),
                       "hand-edited.json": (fixtures / "model" / "hand-edited.json").read_bytes(),
                       "implausible.json": IMPLAUSIBLE})
seeds("mcp_stdio", {"session.jsonl": "\n".join(compact(r) for r in requests) + "\n",
                    "crlf-and-junk.jsonl": '{"jsonrpc":"2.0","id":1,"method":"ping"}\r\nnot json\n\n[1,2]\n'
                                           '{"id":2,"method":"tools/call","params":{"name":"list_goals"}}',
                    "long-line.jsonl": '{"id":1,"method":"ping","pad":"' + "x" * 600 + '"}\n{"id":2,"method":"ping"}\n'})

# --- Contacts files --------------------------------------------------------------------------
seeds("vcard", {p.name: p.read_bytes() for p in sorted((fixtures / "contacts").glob("*.vcf"))} | {
    "unterminated.vcf": "BEGIN:VCARD\nVERSION:3.0\nFN:Open\nEMAIL:o@example.com\n",
    "nested-agent.vcf": "BEGIN:VCARD\nN:A;B\nAGENT:\nBEGIN:VCARD\nFN:Inner\nEND:VCARD\nEND:VCARD\nEND:VCARD\n",
    "soft-breaks.vcf": "BEGIN:VCARD\r\nN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=C3=\r\n=A9;=\r\n\r\nEND:VCARD\r\n",
})

# --- Pictures ------------------------------------------------------------------------------------
# A small picture of each format (written by Qt), the HEIC pictures of make_heic.py (a real grid,
# one with a preview, those that declare or build 16384 x 16384 in each way a decoder may be told
# so, and grids of up to 19,600 tiles, the largest 863 KB: the target's -max_len lets them in
# whole), and headers that declare more than any picture may have.
pictures = fixtures / "pictures"


def declaring_png(width, height):
    png = bytearray((pictures / "sample.png").read_bytes())
    png[16:24] = struct.pack(">II", width, height)
    png[29:33] = struct.pack(">I", zlib.crc32(bytes(png[12:29])))
    return bytes(png)


def declaring_jpeg(width, height):
    jpeg = bytearray((pictures / "sample.jpg").read_bytes())
    frame = jpeg.index(b"\xff\xc0")
    jpeg[frame + 5:frame + 9] = struct.pack(">HH", height, width)
    return bytes(jpeg)


def gif(width, height):
    screen = struct.pack("<HHBBB", width, height, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
    image = b"," + struct.pack("<HHHHB", 0, 0, width, height, 0)
    return b"GIF89a" + screen + image + b"\x02\x02\x44\x01\x00;"


seeds("pictures", {p.name: p.read_bytes() for p in sorted(pictures.iterdir())
                   if p.suffix in {".heic", ".jpg", ".png", ".webp", ".ico", ".bmp"}} | {
    "two-by-two.gif": gif(2, 2),
    "screen-65535.gif": gif(65535, 65535),
    "declares-16384.png": declaring_png(16384, 16384),
    "declares-65500.jpg": declaring_jpeg(65500, 65500),
})
