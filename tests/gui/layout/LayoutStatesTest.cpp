// The states of the screens that the page check does not reach by opening pages and the sheets of
// their buttons and menus: a ledger with rows chosen, a search that finds nothing, an editor split
// in parts, the AI sheets while they work and when they answer or fail, the import sheets step by
// step, the search window, the quick adds, the lock screen, the Google connection, a chosen day, the
// ledger's filter bar after a drill-down, the settings sheets with a rate refused and a wish's
// affordability answer. Each is entered as a user gets there, on the rich document at both window
// sizes, checked as the pages are and, with KV_SCREENSHOT_DIR set, saved beside their pictures.
#include "ChildByName.h"
#include "CurrentPage.h"
#include "DonePlace.h"
#include "EventLoop.h"
#include "FakeAIProviders.h"
#include "FakeHttpServer.h"
#include "HeldServer.h"
#include "LayoutCheck.h"
#include "LayoutDocument.h"
#include "MenuDriving.h"
#include "ScopedEnv.h"
#include "ScriptedPanel.h"
#include "TempStore.h"

#include "core/ai/AssistantSession.h"
#include "core/figures/LedgerFigures.h"
#include "core/finance/ReportFigures.h"
#include "core/model/Section.h"
#include "core/store/GoogleContactsService.h"
#include "core/store/Navigation.h"
#include "gui/assistant/AssistantPage.h"
#include "gui/assistant/MessageList.h"
#include "gui/calendar/DayCell.h"
#include "gui/imports/AssistantSourcePicker.h"
#include "gui/imports/FileSourceRow.h"
#include "gui/reports/ReportPdf.h"
#include "gui/shell/LockManager.h"
#include "gui/shell/LockScreen.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/StartUp.h"
#include "gui/shell/TrayQuickAdd.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/QuickAddSheet.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/SegmentedControl.h"
#include "gui/widgets/SheetDialog.h"
#include "platform/lock/Authenticator.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include <optional>

using namespace kv;

namespace {

// A password check that fails, as a wrong password does.
class RefusingAuthenticator : public Authenticator
{
public:
    bool isAvailable() const override { return true; }
    void check(const QString&, QObject*, Callback done) override
    {
        done(Status::failure(Error{QStringLiteral("kv.lock"), 1, QStringLiteral("The password is incorrect.")}));
    }
};

// The window over the rich document, the fakes of the outside services a state reaches, and the
// check of each screen the state shows.
class StateStage
{
public:
    StateStage(QSize size, QString prefix)
        : m_prefix(std::move(prefix))
    {
        AppData document = test::richDocument();
        document.wishlist.first().image = test::storedPicture(*m_store);
        m_store->setData(document);
        m_aiUrl.emplace("QUORB_URL_ANTHROPIC", ai.baseUrl().toUtf8());
        FilePanels::setDialogsForTesting(&panel);
        window = std::make_unique<MainWindow>(*m_store, m_figures, MainWindow::Options{true, {}});
        StartUp::showPageNow(*window);
        window->resize(size);
        window->show();
        test::settle();
    }
    ~StateStage()
    {
        window.reset();
        FilePanels::setDialogsForTesting(nullptr);
        m_aiUrl.reset();
    }
    StateStage(const StateStage&) = delete;
    StateStage& operator=(const StateStage&) = delete;

    AppStore& store() { return *m_store; }
    QString path(const QString& name) const { return m_store.path(name); }

    QWidget* open(Section section)
    {
        window->select(section);
        test::settle();
        return test::currentPage(*window);
    }

    // The user has entered an AI key in Settings.
    void useAIKey()
    {
        m_store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.apiKey = QStringLiteral("sk-layout"); });
    }

    // Checks what `shown` draws (and where a sheet that closes with "Done" alone has it), and keeps
    // its picture as `name`.
    void shoot(QWidget* shown, const QString& name)
    {
        test::settle();
        for (const test::LayoutFinding& finding : test::checkLayout(shown) + test::checkDonePlace(shown))
            failures << name + QStringLiteral(": ") + finding.toString();
        test::saveScreenshot(shown, m_prefix + name);
        ++shots;
    }

    // The sheet `click` opens.
    template <typename Sheet = SheetDialog>
    Sheet* sheetOpenedBy(QWidget* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        test::settle();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* sheet = qobject_cast<Sheet*>(top); sheet && sheet->isVisible())
                return sheet;
        }
        ADD_FAILURE() << "no sheet opened by " << qPrintable(button->objectName());
        return nullptr;
    }

    void close(QDialog* sheet)
    {
        sheet->reject();
        test::settle();
    }

    test::FakeHttpServer ai;
    test::ScriptedPanel panel;
    std::unique_ptr<MainWindow> window;
    QStringList failures;
    int shots = 0;

private:
    QString m_prefix;
    std::optional<test::ScopedEnv> m_aiUrl;
    test::TempStore m_store;
    LedgerFigures m_figures{*m_store};
};

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    test::settle();
}

// Types `text` key by key into `field`, a line break as Return.
void type(QWidget* field, const QString& text)
{
    field->setFocus();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, lines.at(i));
    }
    test::settle();
}

// The first rows of `list` that are transactions, not day headings.
QList<QModelIndex> transactionRows(QListView* list, int count)
{
    QList<QModelIndex> rows;
    for (int r = 0; r < list->model()->rowCount() && rows.size() < count; ++r) {
        const QModelIndex index = list->model()->index(r, 0);
        if (!index.data(LedgerModel::IsHeaderRole).toBool())
            rows.append(index);
    }
    return rows;
}

// Chooses `item` from the menu of `row` of `list`.
void chooseFromRowMenu(QListView* list, const QModelIndex& row, const QString& item)
{
    ASSERT_TRUE(
        test::withOpenMenu([&] { test::rightClick(list->viewport(), list->visualRect(row).center()); },
                           [&](QMenu* menu) { test::choose(menu, test::menuAction(menu, item), test::Pick::Mouse); }));
    test::settle();
}

// The ledger with two rows chosen from a drill-down that came from another page and the undo of a
// deletion offered, then with a search that finds nothing; an editor split in three parts.
void ledgerStates(StateStage& stage)
{
    AppStore& store = stage.store();
    QWidget* page = stage.open(Section::Transactions);
    const QDateTime month(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
    store.navigation().setTxDrilldown(
        TxDrilldown{QStringLiteral("Expense"), month, month.addMonths(1), QStringLiteral("March 2026")});
    test::settle();
    auto* list = test::child<QListView>(page, "ledgerList");
    chooseFromRowMenu(list, transactionRows(list, 3).at(2), QStringLiteral("Delete"));
    const QList<QModelIndex> rows = transactionRows(list, 2);
    ASSERT_EQ(rows.size(), 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows.at(0)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualRect(rows.at(1)).center());
    stage.shoot(stage.window.get(), QStringLiteral("Transactions rows chosen"));

    type(test::child<QLineEdit>(page, "ledgerSearch"), QStringLiteral("zzz"));
    stage.shoot(stage.window.get(), QStringLiteral("Transactions no match"));
    test::child<QLineEdit>(page, "ledgerSearch")->clear();
    QTest::keyClick(list, Qt::Key_Escape);
    test::settle();

    chooseFromRowMenu(list, transactionRows(list, 1).at(0), QStringLiteral("Edit"));
    auto* editor = test::shownOrNull<SheetDialog>(page, "transactionEditor");
    ASSERT_NE(editor, nullptr);
    auto* split = test::child<QWidget>(editor, "splitToggle");
    split->setFocus();
    QTest::keyClick(split, Qt::Key_Space);
    click(test::child<QPushButton>(editor, "addSplitButton"));
    click(test::child<QPushButton>(editor, "addSplitButton"));
    stage.shoot(editor, QStringLiteral("Transactions editor split"));
    stage.close(editor);
}

// The AI quick add of the ledger: empty, reading the sentence, its preview, and a failure.
void aiQuickAddStates(StateStage& stage)
{
    stage.useAIKey();
    test::HeldServer held;
    std::optional<test::ScopedEnv> heldUrl;
    heldUrl.emplace("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
    QWidget* page = stage.open(Section::Transactions);
    auto* sheet = stage.sheetOpenedBy<QuickAddSheet>(test::child<QPushButton>(page, "quickAddButton"));
    ASSERT_NE(sheet, nullptr);
    stage.shoot(sheet, QStringLiteral("Transactions quick add"));
    type(test::child<QLineEdit>(sheet, "quickAddText"),
         QStringLiteral("coffee and a croissant at the Java House on Mama Ngina Street, KSh 650"));
    click(test::child<QPushButton>(sheet, "quickAddParse"));
    ASSERT_TRUE(test::waitUntil([&] { return held.seen(); }));
    stage.shoot(sheet, QStringLiteral("Transactions quick add reading"));
    held.release(test::anthropicReply(QJsonObject{{"payee", "Java House Mama Ngina Street"},
                                                  {"amount", 650},
                                                  {"category", "Dining"},
                                                  {"type", "Expense"},
                                                  {"date", "2026-03-18"},
                                                  {"note", "coffee and a croissant"}}));
    ASSERT_TRUE(test::waitUntil([&] { return !test::child<BusyIndicator>(sheet, "quickAddProgress")->isRunning(); }));
    stage.shoot(sheet, QStringLiteral("Transactions quick add preview"));
    heldUrl.reset(); // back to the stage's fake
    stage.ai.reply(500, R"({"error":{"message":"The service is overloaded right now, please retry in a minute."}})");
    click(test::child<QPushButton>(sheet, "quickAddTryAgain"));
    ASSERT_TRUE(test::waitUntil([&] { return !test::child<BusyIndicator>(sheet, "quickAddProgress")->isRunning(); }));
    stage.shoot(sheet, QStringLiteral("Transactions quick add failed"));
    stage.close(sheet);
}

// The window's own tools: the search over everything, the quick add of the File menu and of the
// tray, and the lock screen after a wrong password.
void windowStates(StateStage& stage)
{
    stage.open(Section::Dashboard);
    QTest::keyClick(stage.window.get(), Qt::Key_F, Qt::ControlModifier);
    test::settle();
    auto* search = test::shownOrNull<QDialog>(stage.window.get(), "globalSearch");
    ASSERT_NE(search, nullptr);
    type(test::child<QLineEdit>(search, "searchField"), QStringLiteral("Naivas"));
    stage.shoot(search, QStringLiteral("Search"));
    stage.close(search);

    test::child<QAction>(stage.window.get(), "quickAddAction")->trigger();
    test::settle();
    QWidget* quickAdd = test::shownOrNull<QWidget>(stage.window.get(), "quickAddWindow");
    ASSERT_NE(quickAdd, nullptr);
    stage.shoot(quickAdd, QStringLiteral("Quick Add window"));
    quickAdd->close();
    test::settle();

    QuickAddPopup popup(stage.store());
    popup.show();
    stage.shoot(&popup, QStringLiteral("Quick Add from the tray"));
    popup.close();

    LockManager lock(true, std::make_unique<RefusingAuthenticator>());
    LockScreen* screen = LockScreen::attach(*stage.window, lock);
    ASSERT_NE(screen, nullptr);
    stage.shoot(stage.window.get(), QStringLiteral("Lock screen"));
    type(test::child<QLineEdit>(screen, "lockPassword"), QStringLiteral("not the password"));
    click(test::child<QPushButton>(screen, "lockUnlock"));
    stage.shoot(stage.window.get(), QStringLiteral("Lock screen wrong password"));
}

// Contacts and Settings while connected to Google and syncing, and Settings after a sign-in that
// failed.
void googleStates(StateStage& stage)
{
    AppStore& store = stage.store();
    store.edit(DocumentChange::Settings, [](AppData& d) {
        d.settings.googleClientID =
            QStringLiteral("1234567890-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com");
    });
    store.google().setStatus(QStringLiteral("Sign-in failed: The browser reported access_denied."));
    QWidget* settings = stage.open(Section::Settings);
    auto* section = test::child<QWidget>(settings, "googleContactsSection");
    test::child<QScrollArea>(settings, "settingsScroll")->ensureWidgetVisible(section);
    stage.shoot(stage.window.get(), QStringLiteral("Settings Google sign-in failed"));

    store.edit(DocumentChange::Settings, [](AppData& d) { d.settings.googleRefreshToken = QStringLiteral("r"); });
    store.google().setStatus(QStringLiteral("Synced 12 Google contacts."));
    store.google().setBusy(true);
    test::child<QScrollArea>(settings, "settingsScroll")->ensureWidgetVisible(section);
    stage.shoot(stage.window.get(), QStringLiteral("Settings Google syncing"));
    store.google().setBusy(false);
    stage.open(Section::Contacts);
    stage.shoot(stage.window.get(), QStringLiteral("Contacts Google connected"));
}

// The assistant with a key and nothing asked yet, then deep in a conversation while an answer comes
// in.
void assistantStates(StateStage& stage)
{
    stage.useAIKey();
    auto* page = qobject_cast<AssistantPage*>(stage.open(Section::Assistant));
    ASSERT_NE(page, nullptr);
    stage.shoot(stage.window.get(), QStringLiteral("AI Assistant ready"));
    const QString reply =
        QStringLiteral("Here's the picture for **March**:\n"
                       "- Dining is your biggest category at *KSh 61,240.00*, up 38% on your 6-month average.\n"
                       "- Groceries are steady at KSh 48,010.00.\n"
                       "- Subscriptions crept up: `Showmax` and `Safaricom Home Fibre` renewed this week.\n"
                       "\n"
                       "| Category | Spent | Budget |\n"
                       "| Dining | KSh 61,240.00 | KSh 45,000.00 |\n"
                       "\n"
                       "One small win today: cancel the duplicate music plan and move KSh 1,500 to **Deposit**. "
                       "More ideas at [the guide](https://example.co.ke/guide).");
    QList<ChatMessage> messages;
    for (int i = 0; i < 12; ++i) {
        messages.append(ChatMessage(QStringLiteral("user"), QStringLiteral("How am I tracking against my budgets?")));
        messages.append(ChatMessage(QStringLiteral("assistant"), reply));
    }
    page->session().setMessagesForTesting(messages);
    test::child<MessageList>(page, "messageList")
        ->appendStreaming(QStringLiteral("Looking at your **Forecast**…\nBase case: you"));
    stage.shoot(stage.window.get(), QStringLiteral("AI Assistant conversation"));
}

QByteArray statementAnswer(const QJsonArray& rows)
{
    return test::anthropicReply(
        QJsonObject{{"bank", "MTN MoMo"}, {"matched_account", "mtn momo"}, {"transactions", rows}});
}

QJsonObject statementRow(const char* date, const char* payee, double amount, const char* type, const char* category)
{
    return {{"date", date}, {"payee", payee}, {"amount", amount},    {"currency", ""},
            {"type", type}, {"note", ""},     {"category", category}};
}

// The statement import from the Accounts page, step by step: without a key, empty, with text,
// reading, the rows to review, a failure and the imported rows.
void statementImportStates(StateStage& stage)
{
    QWidget* page = stage.open(Section::Accounts);
    auto* button = test::child<QPushButton>(page, "importStatementButton");
    SheetDialog* sheet = stage.sheetOpenedBy(button);
    ASSERT_NE(sheet, nullptr);
    stage.shoot(sheet, QStringLiteral("Accounts statement import no key"));
    stage.close(sheet);

    stage.useAIKey();
    sheet = stage.sheetOpenedBy(button);
    ASSERT_NE(sheet, nullptr);
    stage.shoot(sheet, QStringLiteral("Accounts statement import"));
    type(test::child<QPlainTextEdit>(sheet, "statementText"),
         QStringLiteral("02/03/2026  POS NAIVAS WESTGATE MALL      -4,210.00\n"
                        "03/03/2026  M-PESA CASH IN FROM WANJIKU  +50,000.00\n"
                        "03/03/2026  TRANSACTION FEE                 -33.00\n"));
    stage.shoot(sheet, QStringLiteral("Accounts statement import text"));

    test::HeldServer held;
    std::optional<test::ScopedEnv> heldUrl;
    heldUrl.emplace("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
    click(sheet->primaryButton());
    ASSERT_TRUE(test::waitUntil([&] { return held.seen(); }));
    stage.shoot(sheet, QStringLiteral("Accounts statement import reading"));
    held.release(statementAnswer(QJsonArray{
        statementRow("2026-03-02", "Naivas Supermarket Westgate Mall Branch on Mwanzi Road", 4210, "Expense",
                     "Groceries"),
        statementRow("2026-03-03", "M-Pesa cash in from Wanjiku Achieng-Odhiambo", 50000, "Income", "Salary"),
        statementRow("2026-03-03", "Transaction fee", 33, "Expense", "Bills")}));
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isBusy(); }));
    stage.shoot(sheet, QStringLiteral("Accounts statement import review"));

    click(test::child<QPushButton>(sheet, "statementBack"));
    heldUrl.reset(); // back to the stage's fake
    stage.ai.reply(401, R"({"error":{"message":"invalid x-api-key"}})");
    click(sheet->primaryButton());
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isBusy(); }));
    stage.shoot(sheet, QStringLiteral("Accounts statement import failed"));

    stage.ai.reply(
        200, statementAnswer(QJsonArray{statementRow("2026-03-04", "Matatu to town", 120, "Expense", "Transport")}));
    click(sheet->primaryButton());
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isBusy(); }));
    click(sheet->primaryButton());
    // The ticked rows are made ready on a worker; the alert comes once they are in.
    QWidget* alert = nullptr;
    ASSERT_TRUE(
        test::waitUntil([&] { return (alert = test::shownOrNull<QWidget>(sheet, "importedAlert")) != nullptr; }));
    stage.shoot(sheet, QStringLiteral("Accounts statement import imported"));
    stage.shoot(alert, QStringLiteral("Accounts statement import imported alert"));
    stage.close(sheet);
}

// The AI import of the Budgets page, step by step: without a key, each way in (a file, chosen and
// read; a link; pasted text), a failure, what it found and an answer that found nothing.
void importAssistantStates(StateStage& stage)
{
    QWidget* page = stage.open(Section::Budgets);
    auto* button = test::child<QPushButton>(page, "aiImportButton");
    SheetDialog* sheet = stage.sheetOpenedBy(button);
    ASSERT_NE(sheet, nullptr);
    stage.shoot(sheet, QStringLiteral("Budgets AI import no key"));
    stage.close(sheet);

    stage.useAIKey();
    sheet = stage.sheetOpenedBy(button);
    ASSERT_NE(sheet, nullptr);
    stage.shoot(sheet, QStringLiteral("Budgets AI import"));
    const QString file = stage.path(QStringLiteral("Household budget for the second term of 2026.csv"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Category,Monthly\nRent,120000\nSchool fees,85000\nMatatu fares,9000\n");
    }
    stage.panel.answer = file;
    auto* row = test::child<FileSourceRow>(sheet, "assistantFileRow");
    click(test::child<QPushButton>(row, "chooseFileButton"));
    ASSERT_TRUE(test::waitUntil([&] { return !row->isReading(); }));
    stage.shoot(sheet, QStringLiteral("Budgets AI import file"));

    auto* modes = test::child<SegmentedControl>(sheet, "assistantSource");
    click(modes->segment(1));
    type(test::child<QLineEdit>(sheet, "assistantLink"),
         QStringLiteral("https://docs.google.com/spreadsheets/d/1AbCdEfGhIjKlMnOpQrStUvWxYz0123456789/edit#gid=0"));
    stage.shoot(sheet, QStringLiteral("Budgets AI import link"));
    click(modes->segment(2));
    stage.shoot(sheet, QStringLiteral("Budgets AI import paste"));
    type(test::child<QWidget>(sheet, "assistantPaste"), QStringLiteral("Rent 120000\nSchool fees 85000\n"));

    stage.ai.reply(500, R"({"error":{"message":"overloaded"}})");
    click(sheet->primaryButton());
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isBusy(); }));
    stage.shoot(sheet, QStringLiteral("Budgets AI import failed"));

    stage.ai.reply(
        200, test::anthropicReply(QJsonObject{
                 {"summary", "A household budget with two monthly categories and one recent purchase."},
                 {"budgets", QJsonArray{QJsonObject{{"category", "Rent"}, {"monthly_limit", 120000}, {"note", "flat"}},
                                        QJsonObject{{"category", "Education"}, {"monthly_limit", 85000}}}},
                 {"transactions", QJsonArray{statementRow("2026-03-01", "Alliance High School Kikuyu", 85000, "Expense",
                                                          "Education")}}}));
    click(sheet->primaryButton());
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isBusy(); }));
    stage.shoot(sheet, QStringLiteral("Budgets AI import found"));

    click(test::child<QPushButton>(sheet, "assistantBack"));
    stage.ai.reply(200, test::anthropicReply(QJsonObject{{"summary", "Nothing tabular here."}}));
    click(sheet->primaryButton());
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isBusy(); }));
    stage.shoot(sheet, QStringLiteral("Budgets AI import found nothing"));
    stage.close(sheet);
}

// The calendar with a day chosen, and the picture of the report the Reports page writes as a PDF.
void calendarAndReportStates(StateStage& stage)
{
    QWidget* page = stage.open(Section::Calendar);
    DayCell* chosen = nullptr;
    for (DayCell* cell : page->findChildren<DayCell*>()) {
        if (cell->day() == test::kLayoutNow.date().addDays(-2))
            chosen = cell;
    }
    ASSERT_NE(chosen, nullptr);
    click(chosen);
    stage.shoot(stage.window.get(), QStringLiteral("Calendar day chosen"));

    if (test::savesScreenshots()) {
        const QImage pdf = ReportPdf::render(
            reports::reportContentFigures(stage.store().data(), reports::ReportRange::Months12, test::kLayoutNow),
            stage.store().data().settings.currencySymbol);
        test::saveScreenshot(pdf, QStringLiteral("rich report pdf"));
    }
}

// ---------------------------------------------------------------- the user's choices in view

// The text `box` draws in its closed box at its present width, as the ledger's pickers elide it.
QString drawnText(const QComboBox* box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.currentText = box->currentText();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    return box->fontMetrics().elidedText(box->currentText(), Qt::ElideRight, field.width());
}

// The ledger's filter pickers, each with its titled group.
const char* const kFilterPickers[] = {"categoryFilter", "walletFilter", "tagFilter", "typeFilter"};

// Checks the filter bar of the ledger on screen after a drill-down: one line; every filter that is
// set (a picker away from its neutral first entry) as wide as where the window has room and its
// value drawn whole, and the period chip's label whole, unless `squeezed`, where those may shorten
// only once the search and the neutral pickers are down to their least.
void checkChosenFilters(StateStage& stage, const QString& where, bool squeezed)
{
    QWidget* page = test::currentPage(*stage.window);
    auto* bar = test::child<QWidget>(page, "ledgerFilterBar");
    auto* search = test::child<QLineEdit>(bar, "ledgerSearch");
    auto* chip = test::child<QWidget>(bar, "periodChip");
    auto* chipText = test::child<QLabel>(chip, "chipText");
    auto* net = test::child<QLabel>(bar, "netLabel");
    QStringList cut;    // what the user chose, shown shorter than where the window has room
    QStringList giving; // neutral controls still wider than their least
    int pickersSet = 0;
    for (const char* name : kFilterPickers) {
        auto* picker = test::child<QComboBox>(bar, QString::fromLatin1(name));
        auto* group = test::child<QWidget>(bar, QString::fromLatin1(name) + QStringLiteral("Group"));
        if (!group->isVisible())
            continue;
        if (picker->currentIndex() > 0) {
            ++pickersSet;
            if (picker->width() < picker->sizeHint().width())
                cut << QStringLiteral("%1 %2 px of %3, drawn \"%4\"")
                           .arg(QLatin1String(name))
                           .arg(picker->width())
                           .arg(picker->sizeHint().width())
                           .arg(drawnText(picker));
        } else if (group->width() > group->minimumSizeHint().width()) {
            giving << QLatin1String(name);
        }
        // One line: every control sits on the net's line.
        if (std::abs(group->geometry().center().y() - net->geometry().center().y()) > 2)
            stage.failures << where + QStringLiteral(": %1 is off the filter bar's line").arg(QLatin1String(name));
    }
    if (search->width() > search->minimumWidth())
        giving << QStringLiteral("ledgerSearch");
    if (!chip->isVisible())
        stage.failures << where + QStringLiteral(": no period chip after the drill-down");
    else if (Labels::shownText(chipText) != chipText->text())
        cut << QStringLiteral("periodChip drawn \"%1\" of \"%2\"").arg(Labels::shownText(chipText), chipText->text());
    if (pickersSet == 0)
        stage.failures << where + QStringLiteral(": no filter set by the drill-down");
    if (net->geometry().right() > bar->contentsRect().right() || Labels::shownText(net) != net->text())
        stage.failures << where + QStringLiteral(": the net is past the bar's end");
    if (!cut.isEmpty() && (!squeezed || !giving.isEmpty()))
        stage.failures << where + QStringLiteral(": the filters set are cut (%1) while %2 still give room")
                                      .arg(cut.join(QStringLiteral("; ")), giving.isEmpty()
                                                                               ? QStringLiteral("none")
                                                                               : giving.join(QStringLiteral(", ")));
}

// Checks how the filter bar on screen shares its line when what is set does not fit whole: the net
// keeps the width of its own text and no room stands empty before it, and no filter set, nor the
// period chip, is cut down to "…" while another of them keeps more than its least.
void checkSharedFilterRoom(StateStage& stage, const QString& where)
{
    QWidget* page = test::currentPage(*stage.window);
    auto* bar = test::child<QWidget>(page, "ledgerFilterBar");
    auto* chip = test::child<QWidget>(bar, "periodChip");
    auto* chipText = test::child<QLabel>(chip, "chipText");
    auto* net = test::child<QLabel>(bar, "netLabel");
    struct Chosen
    {
        QString name;
        QWidget* control;
        QString drawn;
    };
    QList<Chosen> chosen;
    for (const char* name : kFilterPickers) {
        auto* picker = test::child<QComboBox>(bar, QString::fromLatin1(name));
        auto* group = test::child<QWidget>(bar, QString::fromLatin1(name) + QStringLiteral("Group"));
        if (group->isVisible() && picker->currentIndex() > 0)
            chosen.append({QLatin1String(name), group, drawnText(picker)});
    }
    if (chip->isVisible())
        chosen.append({QStringLiteral("periodChip"), chip, Labels::shownText(chipText)});
    // Narrower than it asks for (a picker asks for its longest entry up to its maximum).
    const bool squeezed = std::any_of(chosen.cbegin(), chosen.cend(), [](const Chosen& c) {
        return c.control->width() < c.control->sizeHint().width();
    });
    if (!squeezed)
        return;

    const int netText = net->fontMetrics().horizontalAdvance(net->text());
    if (net->width() > netText + 2)
        stage.failures << where + QStringLiteral(": the net takes %1 px for %2 px of text while a filter set is cut")
                                      .arg(net->width())
                                      .arg(netText);
    int lastEnd = 0;
    for (const Chosen& c : chosen)
        lastEnd = std::max(lastEnd, c.control->geometry().right());
    const int empty = net->geometry().left() - lastEnd - bar->layout()->spacing();
    if (empty > 2)
        stage.failures << where +
                              QStringLiteral(": %1 px stand empty before the net while a filter set is cut").arg(empty);
    for (const Chosen& c : chosen) {
        if (!c.drawn.isEmpty() && c.drawn != QStringLiteral("\u2026"))
            continue;
        for (const Chosen& other : chosen) {
            if (other.control != c.control && other.control->width() > other.control->minimumSizeHint().width())
                stage.failures << where + QStringLiteral(": %1 is cut to \"%2\" while %3 draws \"%4\" in %5 px")
                                              .arg(c.name, c.drawn, other.name, other.drawn)
                                              .arg(other.control->width());
        }
    }
}

// Chooses the longest entry of the ledger filter `name` with the keys, as a user steps down the
// closed picker.
void chooseLongestEntry(StateStage& stage, const char* name)
{
    auto* picker = test::child<QComboBox>(test::currentPage(*stage.window), QString::fromLatin1(name));
    int longest = 0;
    for (int i = 1; i < picker->count(); ++i) {
        if (picker->itemText(i).size() > picker->itemText(longest).size())
            longest = i;
    }
    picker->setFocus();
    for (int i = picker->currentIndex(); i < longest; ++i)
        QTest::keyClick(picker, Qt::Key_Down);
    test::settle();
    if (picker->currentIndex() != longest)
        stage.failures << QStringLiteral("%1 stopped at \"%2\" on its way to \"%3\"")
                              .arg(QLatin1String(name), picker->currentText(), picker->itemText(longest));
}

// Clicks Reports' "This month out" tile, which opens the ledger on this month's expenses.
void drillDownFromReports(StateStage& stage)
{
    QWidget* reports = stage.open(Section::Reports);
    click(test::child<QWidget>(reports, "reportThisMonthOut"));
    ASSERT_NE(test::currentPage(*stage.window)->findChild<QWidget*>(QStringLiteral("ledgerFilterBar")), nullptr);
}

// The ledger after a drill-down from Reports: in December 2026, a month without transactions, the
// net is ordinary and the type set and the period chip read whole at either window size; in March
// 2026 the net has nine digits, and only a narrow window may shorten what is set, once the search
// and the neutral pickers have given all they can; with four filters and the period set, a narrow
// window shares what is left among them.
void ledgerFilterStates(StateStage& stage)
{
    Clock::setSourceForTesting([] { return QDateTime(QDate(2026, 12, 10), QTime(10, 30), Qt::UTC); });
    drillDownFromReports(stage);
    Clock::setSourceForTesting([] { return test::kLayoutNow; });
    stage.shoot(stage.window.get(), QStringLiteral("Transactions drill-down"));
    checkChosenFilters(stage, QStringLiteral("Transactions drill-down"), false);

    drillDownFromReports(stage);
    stage.shoot(stage.window.get(), QStringLiteral("Transactions drill-down nine-digit net"));
    const bool narrow = stage.window->width() < 1440;
    checkChosenFilters(stage, QStringLiteral("Transactions drill-down nine-digit net"), narrow);

    // The category, the wallet and the tag set as well, each to its longest entry: four filters and
    // the period on one line, and a net far smaller than the one its room was kept for; then the
    // same four in December, where the net never needed more than its own text.
    for (const bool december : {false, true}) {
        if (december) {
            Clock::setSourceForTesting([] { return QDateTime(QDate(2026, 12, 10), QTime(10, 30), Qt::UTC); });
            drillDownFromReports(stage);
            Clock::setSourceForTesting([] { return test::kLayoutNow; });
        }
        for (const char* name : {"categoryFilter", "walletFilter", "tagFilter"})
            chooseLongestEntry(stage, name);
        const QString fourSet = QStringLiteral("Transactions drill-down four filters") +
                                (december ? QStringLiteral(" December") : QString());
        stage.shoot(stage.window.get(), fourSet);
        checkSharedFilterRoom(stage, fourSet);
    }
}

// The settings sheets whose changes are written as they are made close with "Done" beside their
// title, the default action; the rates sheet says under a field why a negative rate was not kept;
// the rules sheet shows the first words of a rule as long as a user types it, however long the
// category it sets.
void settingsSheetStates(StateStage& stage)
{
    QWidget* settings = stage.open(Section::Settings);
    const struct
    {
        const char* opener;
        const char* done;
    } sheets[] = {{"editRatesButton", "fxRatesDone"},
                  {"manageCategoriesButton", "categoriesDone"},
                  {"rulesButton", "rulesDone"},
                  {"merchantLogosButton", "logosDone"}};
    for (const auto& s : sheets) {
        auto* opener = test::child<QPushButton>(settings, QString::fromLatin1(s.opener));
        test::child<QScrollArea>(settings, "settingsScroll")->ensureWidgetVisible(opener);
        SheetDialog* sheet = stage.sheetOpenedBy(opener);
        ASSERT_NE(sheet, nullptr) << s.opener;
        const QString where = QStringLiteral("Settings › ") + sheet->heading();
        stage.shoot(sheet, where);
        auto* done = test::child<QPushButton>(sheet, QString::fromLatin1(s.done));
        const QRect title(sheet->headingLabel()->mapTo(sheet, QPoint(0, 0)), sheet->headingLabel()->size());
        const QRect button(done->mapTo(sheet, QPoint(0, 0)), done->size());
        const int bodyTop = sheet->body()->mapTo(sheet, QPoint(0, 0)).y();
        if (!(button.top() < title.bottom() && button.bottom() > title.top() && button.left() > title.right() &&
              button.bottom() < bodyTop))
            stage.failures << where + QStringLiteral(": \"Done\" at (%1, %2) is not in the title's row at (%3, %4)")
                                          .arg(button.x())
                                          .arg(button.y())
                                          .arg(title.x())
                                          .arg(title.y());
        if (!done->isDefault() || sheet->primaryButton() != done || done->text() != QStringLiteral("Done"))
            stage.failures << where + QStringLiteral(": \"Done\" is not the default action");

        if (QLatin1String(s.done) == QLatin1String("fxRatesDone")) {
            // A negative rate refused, and the line under its field saying why.
            auto* eur = test::child<QWidget>(sheet, "rate_EUR");
            type(eur, QStringLiteral("-1"));
            QTest::keyClick(eur, Qt::Key_Tab);
            if (!test::child<QLabel>(sheet, "rateRefused_EUR")->isVisible())
                stage.failures << where + QStringLiteral(": a negative rate is refused without a word");
            stage.shoot(sheet, where + QStringLiteral(" refused"));
        }
        if (QLatin1String(s.done) == QLatin1String("rulesDone")) {
            for (const CategoryRule& rule : stage.store().data().rules) {
                const QString words = rule.contains.section(QLatin1Char(' '), 0, 2);
                QLabel* text = nullptr;
                for (QLabel* label : sheet->findChildren<QLabel*>(QStringLiteral("ruleText"))) {
                    if (label->text() == QStringLiteral("\u201C") + rule.contains + QStringLiteral("\u201D"))
                        text = label;
                }
                if (!text)
                    stage.failures << where + QStringLiteral(": no row for the rule ") + rule.contains;
                else if (!Labels::shownText(text).startsWith(QStringLiteral("\u201C") + words))
                    stage.failures << where + QStringLiteral(": the rule ") + rule.contains +
                                          QStringLiteral(" reads \"") + Labels::shownText(text) +
                                          QStringLiteral("\" in %1 px").arg(text->width());
            }
        }
        stage.close(sheet);
    }
}

// A wish's affordability answer, as long as the AI writes one, in its sheet with "Done" under it.
void affordabilityStates(StateStage& stage)
{
    stage.useAIKey();
    const QString answer = QStringLiteral(
        "**Yes, but not this month.** With KSh 123,456,789.00 left after rent, school fees and the car loan, "
        "the machine fits once the emergency fund is full.\n\n"
        "- Put *KSh 15,000* a month towards it from April.\n"
        "- Buy it in the end-of-year sale, when it is usually 20% off.\n\n"
        "Until then, keep `Dining` under its budget: it ran 30% over in February and March.");
    stage.ai.reply(
        200,
        QJsonDocument(QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", answer}}}}}).toJson());
    QWidget* page = stage.open(Section::Wishlist);
    click(test::child<QPushButton>(page, "affordButton"));
    SheetDialog* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (sheet = test::shownOrNull<SheetDialog>(stage.window.get(), "affordabilitySheet")) != nullptr; }));
    stage.shoot(sheet, QStringLiteral("Wishlist affordability"));
    stage.close(sheet);
}

struct StateFlow
{
    const char* name;
    void (*run)(StateStage&);
};

const StateFlow kStateFlows[] = {
    {"Ledger", ledgerStates},
    {"AIQuickAdd", aiQuickAddStates},
    {"Window", windowStates},
    {"Google", googleStates},
    {"Assistant", assistantStates},
    {"StatementImport", statementImportStates},
    {"ImportAssistant", importAssistantStates},
    {"CalendarAndReport", calendarAndReportStates},
    {"LedgerFilters", ledgerFilterStates},
    {"SettingsSheets", settingsSheetStates},
    {"Affordability", affordabilityStates},
};

struct StateCase
{
    StateFlow flow;
    QSize window;
};

void PrintTo(const StateCase& c, std::ostream* out)
{
    *out << c.flow.name << ' ' << c.window.width() << 'x' << c.window.height();
}

std::vector<StateCase> stateCases()
{
    std::vector<StateCase> cases;
    for (const StateFlow& flow : kStateFlows) {
        for (const QSize size : {QSize(1000, 640), QSize(1440, 900)})
            cases.push_back({flow, size});
    }
    return cases;
}

class LayoutStates : public test::EveryPage<::testing::TestWithParam<StateCase>>
{
};

} // namespace

TEST_P(LayoutStates, NothingIsCutOffWiderThanItsPlaceOrDrawnOverAnother)
{
    const StateCase& c = GetParam();
    StateStage stage(c.window, QStringLiteral("rich-%1x%2-").arg(c.window.width()).arg(c.window.height()));
    c.flow.run(stage);
    EXPECT_GT(stage.shots, 0);
    EXPECT_TRUE(stage.failures.isEmpty()) << stage.failures.size() << " findings:\n"
                                          << qPrintable(stage.failures.join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Flows, LayoutStates, ::testing::ValuesIn(stateCases()),
                         [](const ::testing::TestParamInfo<StateCase>& info) {
                             return std::string(info.param.flow.name) + "_" +
                                    std::to_string(info.param.window.width()) + "x" +
                                    std::to_string(info.param.window.height());
                         });
