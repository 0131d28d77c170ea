// The roads a category rule takes into the ledger, each entered in the program's window as a user
// does: applying the rules to all in Settings, the quick add of the File menu and of the tray, the
// statement import and the import assistant answered by a fake AI, the ledger's Import CSV… through
// the file panel, and the transaction editor as the payee is typed. A rule files "uber" under
// Transport › Taxi while Transport lists only Fuel and Parking: every road stores the rule's
// subcategory, and only the editor, whose category check clears a subcategory its category does
// not list, leaves none.
#include "ChildByName.h"
#include "CurrentPage.h"
#include "EventLoop.h"
#include "FakeAIProviders.h"
#include "FakeHttpServer.h"
#include "LedgerRows.h"
#include "MenuDriving.h"
#include "ScopedZone.h"
#include "ScriptedPanel.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/model/Section.h"
#include "gui/pages/AllPages.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/shell/StartUp.h"
#include "gui/shell/TrayQuickAdd.h"
#include "gui/widgets/ContactField.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/SegmentedControl.h"
#include "gui/widgets/SheetDialog.h"
#include "gui/widgets/Theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <optional>

using namespace kv;

namespace {

const QDateTime kNow(QDate(2026, 3, 18), QTime(10, 30), Qt::UTC);

// The rule, the subcategories its category lists and an AI key, as the user set them up.
AppData ruledDocument()
{
    AppData d;
    d.settings.baseCurrency = QStringLiteral("USD");
    d.settings.apiKey = QStringLiteral("sk-ant-rules");
    d.settings.defaultModel = QStringLiteral("claude-haiku-4-5");
    d.settings.subcategories[QStringLiteral("Transport")] = {QStringLiteral("Fuel"), QStringLiteral("Parking")};
    CategoryRule rule;
    rule.contains = QStringLiteral("uber");
    rule.field = QStringLiteral("payee");
    rule.category = QStringLiteral("Transport");
    rule.subcategory = QStringLiteral("Taxi");
    rule.enabled = true;
    d.rules = {rule};
    return d;
}

// The program's window over the ruled document, with the fakes the roads reach.
class RoadStage
{
public:
    RoadStage()
    {
        m_store->setData(ruledDocument());
        m_aiUrl.emplace("QUORB_URL_ANTHROPIC", ai.baseUrl().toUtf8());
        FilePanels::setDialogsForTesting(&panel);
        window = std::make_unique<MainWindow>(*m_store, m_figures, MainWindow::Options{true, {}});
        StartUp::showPageNow(*window);
        window->resize(1000, 640);
        EXPECT_TRUE(test::showActive(window.get()));
        test::settle();
    }
    ~RoadStage()
    {
        window.reset();
        FilePanels::setDialogsForTesting(nullptr);
        m_aiUrl.reset();
    }
    RoadStage(const RoadStage&) = delete;
    RoadStage& operator=(const RoadStage&) = delete;

    AppStore& store() { return *m_store; }
    QString writeFile(const QString& name, const QByteArray& bytes) const { return m_store.writeFile(name, bytes); }

    QWidget* open(Section section)
    {
        window->select(section);
        test::settle();
        return test::currentPage(*window);
    }

    // The uber ride once it is stored, else null.
    const Transaction* ride()
    {
        for (const Transaction& tx : m_store->data().transactions) {
            if (tx.payee.contains(QStringLiteral("uber"), Qt::CaseInsensitive) && tx.category != QLatin1String("Other"))
                return &tx;
        }
        return nullptr;
    }

    bool waitForRide()
    {
        return test::waitUntil([&] { return ride() != nullptr; });
    }

    test::FakeHttpServer ai;
    test::ScriptedPanel panel;
    std::unique_ptr<MainWindow> window;

private:
    std::optional<test::ScopedEnv> m_aiUrl;
    test::TempStore m_store;
    LedgerFigures m_figures{*m_store};
};

// The shown top-level window of that name, once it is up.
QWidget* shownWindow(const QString& name)
{
    QWidget* found = nullptr;
    test::waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == name && top->isVisible())
                found = top;
        }
        return found != nullptr;
    });
    return found;
}

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    test::settle();
}

// A click into `field`, then its text typed key by key over what it held.
void typeInto(QWidget* field, const QString& text)
{
    if (auto* scroll = qobject_cast<QScrollArea*>(field->window()->findChild<QScrollArea*>()))
        scroll->ensureWidgetVisible(field);
    QTest::mouseClick(field, Qt::LeftButton);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    QTest::keyClicks(field, text);
    test::settle();
}

QLineEdit* spinEdit(QWidget* scope, const char* name)
{
    return test::child<QAbstractSpinBox>(scope, QString::fromLatin1(name))->findChild<QLineEdit*>();
}

// The expense typed into a quick-add form and added with its button.
void addThroughQuickAdd(QWidget* form)
{
    typeInto(spinEdit(form, "amountField"), QStringLiteral("23.40"));
    typeInto(test::child<QLineEdit>(form, "payeeField"), QStringLiteral("Uber to the airport"));
    click(test::child<QPushButton>(form, "addButton"));
}

// The AI's reading of the statement or the sheet: the ride, filed by the AI under Transport.
QJsonObject rideRow()
{
    return {{"date", "2026-03-17"},   {"payee", "Uber to the airport"},
            {"amount", 23.4},         {"currency", ""},
            {"type", "Expense"},      {"note", ""},
            {"category", "Transport"}};
}

// Settings ▸ Auto-categorization rules ▸ "Apply rules to all existing transactions", over a ride
// stored under Other.
void applyRulesToAll(RoadStage& stage)
{
    stage.store().edit(DocumentChange::Transactions, [](AppData& d) {
        Transaction ride;
        ride.payee = QStringLiteral("UBER *TRIP 4411");
        ride.amount = 23.4;
        ride.currency = QStringLiteral("USD");
        ride.category = QStringLiteral("Other");
        ride.date = kNow.addDays(-1);
        d.transactions = {ride};
    });
    QWidget* settings = stage.open(Section::Settings);
    auto* rules = test::child<QPushButton>(settings, "rulesButton");
    test::child<QScrollArea>(settings, "settingsScroll")->ensureWidgetVisible(rules);
    click(rules);
    QWidget* sheet = shownWindow(QStringLiteral("rulesManagerSheet"));
    ASSERT_NE(sheet, nullptr);
    click(test::child<QPushButton>(sheet, "applyRulesButton"));
    ASSERT_TRUE(stage.waitForRide());
    click(test::child<QPushButton>(sheet, "rulesDone"));
}

// File ▸ Quick Add…, by the pointer, then the form.
void fileQuickAdd(RoadStage& stage)
{
    QMenuBar* bar = stage.window->menuBar();
    auto* file = test::child<QMenu>(stage.window.get(), "fileMenu");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(test::waitUntil([&] { return file->isVisible(); }));
    QTest::mouseClick(file, Qt::LeftButton, {},
                      file->actionGeometry(test::child<QAction>(stage.window.get(), "quickAddAction")).center());
    QWidget* window = shownWindow(QStringLiteral("quickAddWindow"));
    ASSERT_NE(window, nullptr);
    addThroughQuickAdd(window);
    ASSERT_TRUE(stage.waitForRide());
}

// The tray's popup, opened where the tray item would be.
void trayQuickAdd(RoadStage& stage)
{
    QuickAddPopup popup(stage.store());
    popup.popupAt(QPoint(200, 200));
    ASSERT_TRUE(test::waitUntil([&] { return popup.isVisible(); }));
    addThroughQuickAdd(&popup);
    ASSERT_TRUE(stage.waitForRide());
}

// The ledger's Import / Export ▸ Import bank statement (AI)…: pasted text, read by the AI, imported.
void statementImport(RoadStage& stage)
{
    QWidget* page = stage.open(Section::Transactions);
    test::chooseLedgerFileItem(*page, QStringLiteral("Import bank statement (AI)\u2026"));
    auto* sheet = qobject_cast<SheetDialog*>(shownWindow(QStringLiteral("statementImportSheet")));
    ASSERT_NE(sheet, nullptr);
    typeInto(test::child<QPlainTextEdit>(sheet, "statementText"),
             QStringLiteral("17/03/2026  UBER *TRIP TO THE AIRPORT  -23.40"));
    stage.ai.reply(200, test::anthropicReply(QJsonObject{{"bank", "Card"}, {"transactions", QJsonArray{rideRow()}}}));
    click(sheet->primaryButton());
    ASSERT_TRUE(test::waitUntil(
        [&] { return !sheet->isBusy() && sheet->primaryButton()->text() == QStringLiteral("Import 1"); }));
    click(sheet->primaryButton());
    ASSERT_TRUE(stage.waitForRide());
    auto* alert = test::child<QMessageBox>(sheet, "importedAlert");
    click(alert->buttons().first());
}

// Budgets ▸ AI Import: pasted text, read by the AI, its transactions imported.
void assistantImport(RoadStage& stage)
{
    QWidget* page = stage.open(Section::Budgets);
    click(test::child<QPushButton>(page, "aiImportButton"));
    auto* sheet = qobject_cast<SheetDialog*>(shownWindow(QStringLiteral("importAssistantSheet")));
    ASSERT_NE(sheet, nullptr);
    click(test::child<SegmentedControl>(sheet, "assistantSource")->segment(2));
    typeInto(test::child<QWidget>(sheet, "assistantPaste"), QStringLiteral("2026-03-17 Uber to the airport 23.40"));
    stage.ai.reply(200,
                   test::anthropicReply(QJsonObject{
                       {"summary", "One ride."}, {"budgets", QJsonArray{}}, {"transactions", QJsonArray{rideRow()}}}));
    click(sheet->primaryButton());
    ASSERT_TRUE(test::waitUntil([&] {
        auto* also = sheet->findChild<QCheckBox*>(QStringLiteral("alsoImportTransactions"));
        return !sheet->isBusy() && also && also->isVisible();
    }));
    ASSERT_TRUE(test::child<QCheckBox>(sheet, "alsoImportTransactions")->isChecked());
    click(sheet->primaryButton());
    ASSERT_TRUE(stage.waitForRide());
    sheet->reject();
}

// The ledger's Import / Export ▸ Import CSV…, the file chosen in the panel.
void ledgerImportCsv(RoadStage& stage)
{
    stage.panel.answer =
        stage.writeFile(QStringLiteral("card.csv"), "Date,Description,Category,Amount,Type\n"
                                                    "2026-03-17,UBER *TRIP 4411,Other,23.40,Expense\n");
    QWidget* page = stage.open(Section::Transactions);
    test::chooseLedgerFileItem(*page, QStringLiteral("Import CSV\u2026"));
    ASSERT_TRUE(stage.waitForRide());
    ASSERT_TRUE(test::waitUntil([&] { return test::importAlert(*page) != nullptr; }));
    click(test::importAlert(*page)->buttons().first());
}

// The ledger's Add: the payee typed into the editor, which shows the subcategory it will save.
void editorAdd(RoadStage& stage)
{
    QWidget* page = stage.open(Section::Transactions);
    click(test::child<QPushButton>(page, "addTransactionButton"));
    auto* editor = qobject_cast<SheetDialog*>(shownWindow(QStringLiteral("transactionEditor")));
    ASSERT_NE(editor, nullptr);
    typeInto(test::child<ContactField>(editor, "payeeField")->lineEdit(), QStringLiteral("Uber to the airport"));
    EXPECT_EQ(test::child<QComboBox>(editor, "subcategoryPicker")->currentText(), QStringLiteral("\u2014"));
    typeInto(spinEdit(editor, "amountField"), QStringLiteral("23.40"));
    click(editor->primaryButton());
    ASSERT_TRUE(stage.waitForRide());
}

struct Road
{
    const char* name;
    void (*enter)(RoadStage&);
    const char* subcategory;
};

void PrintTo(const Road& road, std::ostream* out)
{
    *out << road.name;
}

const Road kRoads[] = {
    {"ApplyRulesToAll", applyRulesToAll, "Taxi"},
    {"FileQuickAdd", fileQuickAdd, "Taxi"},
    {"TrayQuickAdd", trayQuickAdd, "Taxi"},
    {"StatementImport", statementImport, "Taxi"},
    {"AssistantImport", assistantImport, "Taxi"},
    {"LedgerImportCsv", ledgerImportCsv, "Taxi"},
    {"Editor", editorAdd, ""},
};

class RuleRoads : public ::testing::TestWithParam<Road>
{
protected:
    static void SetUpTestSuite()
    {
        Theme::applyToApplication(*qApp);
        registerAllPages();
    }
    static void TearDownTestSuite() { PageRegistry::clearForTesting(); }

    test::ScopedLocale m_usEnglish;
    ScopedClock m_clock{kNow};
};

} // namespace

TEST_P(RuleRoads, StoreTheRulesSubcategoryAndOnlyTheEditorDropsOneItsCategoryDoesNotList)
{
    const Road& road = GetParam();
    RoadStage stage;
    road.enter(stage);
    const Transaction* ride = stage.ride();
    ASSERT_NE(ride, nullptr);
    EXPECT_EQ(ride->category, QStringLiteral("Transport"));
    EXPECT_EQ(ride->subcategory, QString::fromLatin1(road.subcategory));
    EXPECT_EQ(ride->amount, 23.4);
}

INSTANTIATE_TEST_SUITE_P(Roads, RuleRoads, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });
