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
