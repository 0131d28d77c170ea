"""Small data files for the cases, dated around today so every default view shows them."""

import datetime
import uuid

CHECKING_ID = "11111111-1111-4111-8111-111111111111"


def _iso(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%SZ")


def small_document(user_name="Alex", base_currency="USD"):
    """One wallet and a handful of transactions of this month (payees are unique words, so a
    search for one finds exactly its transaction)."""
    today = datetime.datetime.now(datetime.timezone.utc).replace(hour=12, minute=0, second=0, microsecond=0)
    rows = [
        ("Income", "Employer", "Salary", 3000.0, 0),
        ("Expense", "Bakery Lumen", "Food", 12.5, 0),
        ("Expense", "Grocer Halvard", "Food", 84.2, 1),
        ("Expense", "Cinema Orbit", "Entertainment", 18.0, 2),
    ]
    transactions = []
    for n, (kind, payee, category, amount, days_ago) in enumerate(rows, start=1):
        transactions.append({
            "id": str(uuid.UUID(int=0xA0000000000040008000000000000000 + n)).upper(),
            "date": _iso(today - datetime.timedelta(days=days_ago)),
            "type": kind,
            "payee": payee,
            "category": category,
            "subcategory": "",
            "amount": amount,
            "currency": base_currency,
            "note": "",
            "accountID": CHECKING_ID,
            "attachment": "",
            "image": "",
            "cleared": True,
            "companions": [],
            "splits": [],
            "tags": [],
        })
    return {
        "accounts": [{
            "id": CHECKING_ID, "name": "Checking", "type": "Checking", "currency": base_currency,
            "openingBalance": 1000, "creditLimit": 0, "includeInNetWorth": True, "archived": False, "note": "",
        }],
        "fxRates": {base_currency: 1},
        "settings": {"baseCurrency": base_currency, "userName": user_name},
        "transactions": transactions,
    }


def household_document():
    """The small document with some of every kind of record, as a household keeps them: ten
    transactions, and a handful of wallets, budgets, recurring items, goals, wishes, debts,
    holdings and contacts, dated around today."""
    document = small_document()
    today = datetime.datetime.now(datetime.timezone.utc).replace(hour=12, minute=0, second=0, microsecond=0)
    later = _iso(today + datetime.timedelta(days=200))

    def ident(kind, n):
        return str(uuid.UUID(int=0xF0000000000040008000000000000000 + kind * 0x100 + n)).upper()

    for n, (payee, category, amount) in enumerate((("Ferry Tolvan", "Transport", 4.5), ("Book Nook", "Shopping", 22.0),
                                                   ("Pharma Quill", "Health", 9.9), ("Cafe Brindle", "Food", 3.2),
                                                   ("Power Lumo", "Utilities", 61.0), ("Tram Osk", "Transport", 2.8))):
        row = dict(document["transactions"][1], id=ident(1, n), payee=payee, category=category, amount=amount,
                   date=_iso(today - datetime.timedelta(days=n + 3)))
        document["transactions"].append(row)
    document["accounts"] += [{"id": ident(2, n), "name": name, "type": kind, "currency": "USD", "openingBalance": money,
                              "creditLimit": limit, "includeInNetWorth": True, "archived": False, "note": ""}
                             for n, (name, kind, money, limit) in enumerate((("Savings", "Savings", 5200, 0),
                                                                              ("Visa", "Credit Card", -340, 5000),
                                                                              ("Wallet", "Cash", 80, 0)))]
    document["budgets"] = [{"id": ident(3, n), "category": category, "subcategory": "", "monthlyLimit": limit,
                            "rollover": False, "note": ""}
                           for n, (category, limit) in enumerate((("Food", 200.0), ("Transport", 120.0),
                                                                  ("Shopping", 150.0), ("Health", 60.0)))]
    document["recurring"] = [{"id": ident(4, n), "name": name, "type": kind, "amount": amount, "category": category,
                              "frequency": "Monthly", "nextDate": _iso(today + datetime.timedelta(days=n + 4)),
                              "enabled": True}
                             for n, (name, kind, amount, category) in enumerate((("Rent", "Expense", 900.0, "Bills"),
                                                                                 ("Salary", "Income", 3000.0, "Salary"),
                                                                                 ("Streaming", "Expense", 12.0, "Entertainment")))]
    document["goals"] = [{"id": ident(5, n), "name": name, "target": target, "saved": saved, "currency": "USD",
                          "targetDate": later, "recurring": False, "desc": ""}
                         for n, (name, target, saved) in enumerate((("Boat Fund", 1000.0, 250.0),
                                                                    ("Rainy Day", 3000.0, 900.0)))]
    document["wishlist"] = [{"id": ident(6, n), "name": name, "price": price, "saved": saved, "currency": "USD",
                             "priority": priority, "url": "", "note": "", "image": "", "desc": "", "targetDate": later}
                            for n, (name, price, saved, priority) in enumerate((("Carbon gravel bicycle", 600.0, 150.0, "High"),
                                                                                ("Reading lamp", 80.0, 20.0, "Low"),
                                                                                ("Rain jacket", 140.0, 0.0, "Medium")))]
    document["debts"] = [{"id": ident(7, 0), "counterparty": "Ama Mensah", "kind": "I Owe", "currency": "USD",
                          "title": "Loan", "principal": 500.0, "dueDate": later, "isInstallment": False,
                          "installmentAmount": 0, "installmentFrequency": "Monthly", "interestNote": "",
                          "settled": False, "payments": []}]
    document["holdings"] = [{"id": ident(8, 0), "kind": "Stock", "name": "Apple", "symbol": "AAPL", "quantity": 2,
                             "currentPrice": 150, "costBasis": 250, "currency": "USD"}]
    document["contacts"] = [{"id": ident(9, n), "name": name, "email": "", "phone": "", "source": "manual",
                             "googleResourceName": ""} for n, name in enumerate(("Mara Quell", "Ivo Strand"))]
    return document
