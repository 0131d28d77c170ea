// The transaction editor as a user types into it inside its shown sheet: the category rules as the
// payee is typed, picking a contact from the suggestions by mouse and by keys, where the keyboard
// starts when the editor opens, and what saving a new payer announces.
#include "ChildByName.h"
#include "OpenSheet.h"
#include "TestStore.h"

#include "core/contacts/ContactLists.h"
#include "core/model/Clock.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/widgets/ContactField.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::utc;

namespace {

constexpr int kTimeout = 5000;

class EditorTypingTest : public ::testing::Test
{
protected:
    ScopedClock clock{utc(2026, 3, 5, 15)};
    test::TempStore store;

    // The editor shown as a window of its own, active, so focus and clicks behave as on screen.
    static void showActive(TransactionEditorSheet& editor)
    {
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        QApplication::setActiveWindow(&editor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isActiveWindow(); }, kTimeout));
    }

    static QLineEdit* field(TransactionEditorSheet& editor, const char* name)
    {
        return test::child<ContactField>(editor, QString::fromLatin1(name))->lineEdit();
    }

    // Clicks into a field of the form, as a user does before typing.
    static void clickInto(QWidget* widget)
    {
        auto* scroll = test::child<QScrollArea>(widget->window(), "editorScroll");
        if (scroll)
            scroll->ensureWidgetVisible(widget);
        QTest::mouseClick(widget, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return widget->hasFocus(); }, kTimeout));
    }

    static void typeAmount(TransactionEditorSheet& editor, const QString& text)
    {
        auto* amount = test::child<QAbstractSpinBox>(editor, "amountField");
        ASSERT_NE(amount, nullptr);
        QLineEdit* edit = amount->findChild<QLineEdit*>();
        clickInto(edit);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // The visible suggestion row of the contact with that name, if any.
    static QPushButton* suggestionRow(QWidget* scope, const QString& name)
    {
        for (QPushButton* row : scope->findChildren<QPushButton*>(QStringLiteral("contactSuggestion"))) {
            if (!row->isVisible())
                continue;
            auto* label = test::child<QLabel>(row, "contactName");
            if (label && label->text() == name)
                return row;
        }
        return nullptr;
    }

    void setContacts(const QStringList& names)
    {
        store->edit(DocumentChange::Contacts, [&](AppData& d) {
            d.contacts.clear();
            for (const QString& name : names) {
                Contact c;
                c.id = QUuid::createUuid();
                c.name = name;
                c.source = QStringLiteral("manual");
                d.contacts.append(c);
            }
        });
    }
};

} // namespace

// One rule, "uber" on the merchant: every payee it matches gets the same category, whatever the
// case or what follows, and the rule's subcategory only where the rule's category lists it.
TEST_F(EditorTypingTest, ARuleSetsItsCategoryAndASubcategoryItsCategoryListsForEveryMatchingPayee)
{
    struct Case
    {
        const char* ruleSubcategory;
        const char* shown;
        const char* saved;
    };
    // Transport lists Fuel and Parking.
    const Case cases[] = {{"Parking", "Parking", "Parking"}, {"Taxi", "\u2014", ""}};
    for (const Case& c : cases) {
        store->edit(DocumentChange::Rules | DocumentChange::Settings, [&](AppData& d) {
            CategoryRule rule;
            rule.id = QUuid::createUuid();
            rule.contains = QStringLiteral("uber");
            rule.field = QStringLiteral("payee");
            rule.category = QStringLiteral("Transport");
            rule.subcategory = QString::fromLatin1(c.ruleSubcategory);
            rule.enabled = true;
            d.rules = {rule};
            d.settings.subcategories[QStringLiteral("Transport")] = {QStringLiteral("Fuel"), QStringLiteral("Parking")};
        });
        for (const QString& typed : {QStringLiteral("Uber"), QStringLiteral("uber"), QStringLiteral("UBER ride"),
                                     QStringLiteral("Uber ride")}) {
            SCOPED_TRACE(typed.toStdString() + " with the rule's subcategory " + c.ruleSubcategory);
            store->edit(DocumentChange::Transactions, [](AppData& d) { d.transactions.clear(); });
            TransactionEditorSheet editor(*store, TransactionEditorSheet::newTransaction(*store), true);
            showActive(editor);
            QLineEdit* payee = field(editor, "payeeField");
            clickInto(payee);
            QTest::keyClicks(payee, typed);
            typeAmount(editor, QStringLiteral("12"));

            auto* picker = editor.findChild<QComboBox*>(QStringLiteral("subcategoryPicker"));
            ASSERT_NE(picker, nullptr);
            EXPECT_TRUE(picker->isVisible());
            EXPECT_EQ(picker->currentText(), QString::fromUtf8(c.shown));
            QTest::mouseClick(editor.primaryButton(), Qt::LeftButton);
            ASSERT_EQ(store->data().transactions.size(), 1);
            EXPECT_EQ(store->data().transactions.at(0).payee, typed);
            EXPECT_EQ(store->data().transactions.at(0).category, QStringLiteral("Transport"));
            EXPECT_EQ(store->data().transactions.at(0).subcategory, QString::fromLatin1(c.saved));
        }
    }
}

TEST_F(EditorTypingTest, ASubcategoryTheCategoryDoesNotListCanBeSeenAndCleared)
{
    Transaction stored =
        kv::test::tx(QStringLiteral("Uber"), 9, TxType::Expense, utc(2026, 3, 1), QStringLiteral("Transport"));
    stored.id = QUuid::createUuid();
    stored.subcategory = QStringLiteral("Taxi");
    store->edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions = {stored}; });

    TransactionEditorSheet editor(*store, stored, false);
    showActive(editor);
    auto* picker = test::child<QComboBox>(editor, "subcategoryPicker");
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->currentText(), QStringLiteral("Taxi"));
    clickInto(test::child<QLineEdit>(editor, "noteField"));
    QTest::keyClick(test::child<QLineEdit>(editor, "noteField"), Qt::Key_Tab);
    // Tab reaches the picker; Up goes to "no subcategory".
    QTest::keyClick(picker, Qt::Key_Up);
    EXPECT_TRUE(editor.transaction().subcategory.isEmpty());
    QTest::mouseClick(editor.primaryButton(), Qt::LeftButton);
    ASSERT_EQ(store->data().transactions.size(), 1);
    EXPECT_TRUE(store->data().transactions.at(0).subcategory.isEmpty());
    EXPECT_EQ(store->data().transactions.at(0).category, QStringLiteral("Transport"));
}

TEST_F(EditorTypingTest, AClickOnASuggestionChoosesItsContact)
{
    setContacts({QStringLiteral("Ama Mensah"), QStringLiteral("Amelia Ward"), QStringLiteral("Kofi")});
    TransactionEditorSheet editor(*store, TransactionEditorSheet::newTransaction(*store), true);
    showActive(editor);
    QLineEdit* payee = field(editor, "payeeField");
    clickInto(payee);
    QTest::keyClicks(payee, QStringLiteral("am"));
    QPushButton* row = suggestionRow(&editor, QStringLiteral("Amelia Ward"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return payee->text() == QStringLiteral("Amelia Ward"); }, kTimeout));
    EXPECT_EQ(editor.transaction().payee, QStringLiteral("Amelia Ward"));
    EXPECT_TRUE(payee->hasFocus());
}

// Down highlights the next suggestion, Up the one before (above the first, none); Return chooses
// the highlighted one, in a field that claims Return for itself as well as in one that does not.
TEST_F(EditorTypingTest, ArrowKeysAndReturnChooseASuggestion)
{
    setContacts({QStringLiteral("Ama Mensah"), QStringLiteral("Amelia Ward"), QStringLiteral("Kofi")});
    struct
    {
        const char* field;
        QList<Qt::Key> keys;
        QString chosen;
    } cases[] = {
        {"payeeField", {Qt::Key_Down, Qt::Key_Down}, QStringLiteral("Amelia Ward")},
        {"payeeField", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, QStringLiteral("Ama Mensah")},
        {"companionField", {Qt::Key_Down}, QStringLiteral("Ama Mensah")},
        {"companionField", {Qt::Key_Down, Qt::Key_Down}, QStringLiteral("Amelia Ward")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.field), c.chosen).toStdString());
        Transaction fresh = TransactionEditorSheet::newTransaction(*store);
        fresh.amount = 5; // Return reaching the sheet would save
        TransactionEditorSheet editor(*store, fresh, true);
        showActive(editor);
        QLineEdit* edit = field(editor, c.field);
        clickInto(edit);
        QTest::keyClicks(edit, QStringLiteral("am"));
        auto* contact = qobject_cast<ContactField*>(edit->parentWidget());
        ASSERT_NE(contact, nullptr);
        ASSERT_EQ(test::children<QPushButton>(contact, QStringLiteral("contactSuggestion")).size(), 2);
        for (Qt::Key key : c.keys)
            QTest::keyClick(edit, key);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->text(), c.chosen);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_TRUE(store->data().transactions.isEmpty());
        EXPECT_TRUE(editor.transaction().companions.isEmpty());
    }
}

TEST_F(EditorTypingTest, ReturnWithoutAHighlightedSuggestionGoesWhereItWent)
{
    setContacts({QStringLiteral("Ama Mensah")});
    Transaction fresh = TransactionEditorSheet::newTransaction(*store);
    fresh.amount = 5;
    TransactionEditorSheet editor(*store, fresh, true);
    showActive(editor);
    QLineEdit* companion = field(editor, "companionField");
    clickInto(companion);
    QTest::keyClicks(companion, QStringLiteral("Am"));
    QTest::keyClick(companion, Qt::Key_Return); // the field's own action: add the person typed
    EXPECT_EQ(editor.transaction().companions, QStringList{QStringLiteral("Am")});

    QLineEdit* payee = field(editor, "payeeField");
    clickInto(payee);
    QTest::keyClicks(payee, QStringLiteral("Am"));
    QTest::keyClick(payee, Qt::Key_Return); // the sheet's: Add
    ASSERT_EQ(store->data().transactions.size(), 1);
    EXPECT_EQ(store->data().transactions.at(0).payee, QStringLiteral("Am"));
}

// The editor opened by the ledger's Add button, and by a row's Edit, takes the keyboard on the amount:
// a keyboard or screen-reader user types the figure at once instead of starting on Cancel.
TEST_F(EditorTypingTest, TheEditorOpensWithTheKeyboardOnTheAmount)
{
    store->edit(DocumentChange::Transactions,
                [](AppData& d) { d.transactions = {test::tx(QStringLiteral("Acme"), 12, TxType::Expense)}; });
    TransactionsPage page(*store);
    page.resize(1000, 640);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const std::function<void()> opens[] = {
        [&] { QTest::mouseClick(test::child<QPushButton>(page, "addTransactionButton"), Qt::LeftButton); },
        [&] { page.openEditor(store->data().transactions.at(0), false); },
    };
    for (const auto& open : opens) {
        open();
        TransactionEditorSheet* editor = test::openSheet<TransactionEditorSheet>(page, "transactionEditor");
        ASSERT_NE(editor, nullptr);
        showActive(*editor);
        auto* amount = test::child<QAbstractSpinBox>(editor, "amountField");
        ASSERT_NE(amount, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, kTimeout));
        EXPECT_EQ(QApplication::focusWidget(), amount)
            << qPrintable(QApplication::focusWidget()->objectName()) << " has the focus";

        // Typing replaces the amount shown.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("23.40"));
        EXPECT_DOUBLE_EQ(editor->transaction().amount, 23.40);
        editor->reject();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return test::openSheet<TransactionEditorSheet>(page, "transactionEditor") == nullptr; }, kTimeout));
    }
}

// The names in list order, as one line a failure can print.
std::string contactNames(const QList<Contact>& contacts)
{
    QStringList names;
    for (const Contact& c : contacts)
        names << c.name;
    return names.join(QStringLiteral(" | ")).toStdString();
}

// Saving an income whose payer is no contact yet announces the transaction it added and the
// contact list, each exactly: the ledger keeps its rows and the figures their months. The payer
// joins the list in its one order (contacts::sortByName), also beside a name that only a
// compatibility form sets apart (full-width letters, a ligature), which that order ranks equal
// and keeps after the stored one while a locale comparison of the case-folded names ranks the
// plain name first.
TEST_F(EditorTypingTest, ANewPayerOfAnIncomeIsAnnouncedWithItsTransactionOnly)
{
    struct Case
    {
        QStringList stored; // in the list's order
        QString payer;
        QStringList expected;
    };
    const Case cases[] = {
        {{QStringLiteral("Anna"), QStringLiteral("\uFF2D\uFF49\uFF4B\uFF41"), QStringLiteral("Zed")},
         QStringLiteral("Mika"),
         {QStringLiteral("Anna"), QStringLiteral("\uFF2D\uFF49\uFF4B\uFF41"), QStringLiteral("Mika"),
          QStringLiteral("Zed")}},
        {{QStringLiteral("\uFB01ona"), QStringLiteral("zed")},
         QStringLiteral("Fiona"),
         {QStringLiteral("\uFB01ona"), QStringLiteral("Fiona"), QStringLiteral("zed")}},
        {{QStringLiteral("bea"), QStringLiteral("Cy")},
         QStringLiteral("Al Amin"),
         {QStringLiteral("Al Amin"), QStringLiteral("bea"), QStringLiteral("Cy")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payer.toStdString());
        store->edit(DocumentChange::Transactions, [](AppData& d) { d.transactions.clear(); });
        setContacts(c.stored);
        QList<Contact> stored = store->data().contacts;
        contacts::sortByName(stored);
        ASSERT_EQ(contactNames(stored), c.stored.join(QStringLiteral(" | ")).toStdString()); // as the list is kept

        TransactionEditorSheet editor(*store, TransactionEditorSheet::newTransaction(*store), true);
        showActive(editor);
        QTest::mouseClick(test::child<QWidget>(editor, "typeIncome"), Qt::LeftButton);
        QLineEdit* payee = field(editor, "payeeField");
        clickInto(payee);
        QTest::keyClicks(payee, c.payer);
        typeAmount(editor, QStringLiteral("2500"));

        QList<DocumentChange> heard;
        const QMetaObject::Connection listening = QObject::connect(
            &store.store(), &AppStore::documentChanged, [&](const DocumentChange& change) { heard.append(change); });
        QTest::mouseClick(editor.primaryButton(), Qt::LeftButton);
        QObject::disconnect(listening);

        ASSERT_EQ(store->data().transactions.size(), 1);
        const Transaction& saved = store->data().transactions.at(0);
        EXPECT_EQ(saved.type, TxType::Income);
        EXPECT_EQ(saved.payee, c.payer);
        DocumentChange::Parts parts;
        for (const DocumentChange& change : heard) {
            EXPECT_FALSE(change.isEverything());
            parts |= change.parts();
            if (change.touches(DocumentChange::Transactions)) {
                EXPECT_TRUE(change.transactionsExact());
                EXPECT_EQ(change.addedTransactions(), QSet<QUuid>{saved.id});
                EXPECT_TRUE(change.removedTransactions().isEmpty() && change.changedTransactions().isEmpty());
            }
        }
        EXPECT_EQ(parts, DocumentChange::Parts(DocumentChange::Transactions | DocumentChange::Contacts));

        const QList<Contact>& after = store->data().contacts;
        EXPECT_EQ(contactNames(after), c.expected.join(QStringLiteral(" | ")).toStdString());
        QList<Contact> resorted = after;
        contacts::sortByName(resorted);
        EXPECT_EQ(contactNames(resorted), contactNames(after));
    }
}
