// Writes pictures of both import sheets in each state, at the 1000 x 640 window they open over, for
// a person to look at; runs only when KV_IMPORTS_SCREENSHOT_DIR names a folder.
#include "ImportsFixture.h"

#include "gui/imports/AssistantSourcePicker.h"
#include "gui/imports/FileSourceRow.h"
#include "gui/imports/ImportAssistantSheet.h"
#include "gui/imports/StatementImportSheet.h"
#include "gui/imports/StatementResultView.h"
#include "gui/widgets/Theme.h"

#include <QDir>
#include <QPainter>
#include <QPushButton>

using namespace kv;
using namespace kv::test;

namespace {

class Screenshots : public ImportsFixture
{
protected:
    // Read once per test; when the variable is unset it is empty and each test skips before
    // drawing anything.
    QString dir = qEnvironmentVariable("KV_IMPORTS_SCREENSHOT_DIR");
    QWidget window;

    void SetUp() override
    {
        ImportsFixture::SetUp();
        // The backdrop every sheet is parented to; its size is the picture's size.
        window.resize(1000, 640);
        window.setObjectName(QStringLiteral("backdrop"));
        window.show();
    }

    // The sheet drawn centred over its window, as it opens.
    void shoot(QDialog& sheet, const QString& name)
    {
        // Several passes over the event queue let layout and painting that the last step posted
        // finish before grabbing.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QPixmap picture = window.grab();
        QPainter p(&picture);
        // The backdrop is dimmed before the sheet is drawn over it, centred by halving the size
        // differences: a 640 x 600 sheet on the 1000 x 640 backdrop lands at (180, 20).
        p.fillRect(picture.rect(), Theme::shadow(0.25));
        const QPixmap dialog = sheet.grab();
        p.drawPixmap((picture.width() - dialog.width()) / 2, (picture.height() - dialog.height()) / 2, dialog);
        p.end();
        // An ASSERT inside this helper returns only from the helper; the test goes on to its next
        // step.
        ASSERT_TRUE(picture.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }
    void waitIdle(SheetDialog& sheet)
    {
        // The busy state is polled up to a limit of 10000 passed to waitUntil, so a reply that
        // never comes fails the wait instead of hanging the test.
        ASSERT_TRUE(waitUntil([&] { return !sheet.isBusy(); }, 10000));
    }
};

} // namespace

TEST_F(Screenshots, StatementImport)
{
    if (dir.isEmpty())
        GTEST_SKIP() << "KV_IMPORTS_SCREENSHOT_DIR not set";
    // Creates the folder and any missing parents; nothing happens if it is already there.
    QDir().mkpath(dir);
    addWallet(QStringLiteral("Chase Checking"));
    addWallet(QStringLiteral("MTN MoMo"));
    // A stored purchase with the same payee, amount and day as the first reply row below, so the
    // review picture can show a duplicate.
    Transaction stored;
    stored.payee = QStringLiteral("Shoprite");
    stored.amount = 42.1;
    stored.category = QStringLiteral("Groceries");
    stored.date = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    store->add(stored);

    {
        // The key is cleared only for this block's sheet, to draw the setup hint, and set again
        // before that sheet is destroyed at the block's end; the next sheet is built with a key.
        store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.apiKey.clear(); });
        StatementImportSheet sheet(*store, &window);
        sheet.show();
        shoot(sheet, QStringLiteral("statement-1-no-key"));
        store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.apiKey = QStringLiteral("sk-test"); });
    }
    StatementImportSheet sheet(*store, &window);
    sheet.show();
    shoot(sheet, QStringLiteral("statement-2-input-empty"));
    sheet.setRawText(QStringLiteral("02/03/2026  POS SHOPRITE ACCRA      -42.10\n03/03/2026  MOMO CASH IN       "
                                    "+500.00\n03/03/2026  TRANSFER FEE         -1.00\n"));
    shoot(sheet, QStringLiteral("statement-3-input-text"));

    // The held server keeps the request open until release(), so the sheet can be drawn while it
    // waits.
    HeldServer held;
    // Set directly for the analysing picture; the variable is pointed back at the fixture's server
    // before the error step.
    qputenv("QUORB_URL_ANTHROPIC", held.baseUrl().toUtf8());
    sheet.primaryButton()->click();
    // Drawing only after the server has seen the request makes sure the sheet is in its waiting
    // state in the picture.
    ASSERT_TRUE(waitUntil([&] { return held.seen(); }));
    shoot(sheet, QStringLiteral("statement-4-analysing"));
    // The matched account is written in lower case, unlike the wallet name added above.
    held.release(anthropicReply(
        QJsonObject{{"bank", "MTN MoMo"},
                    {"matched_account", "mtn momo"},
                    {"transactions", QJsonArray{
                                         statementRow("2026-03-02", "Shoprite", 42.1, "Expense"),
                                         statementRow("2026-03-03", "Cash in", 500, "Income", "Salary"),
                                         statementRow("2026-03-03", "Transfer fee", 1, "Expense", "Fees"),
                                     }}}));
    waitIdle(sheet);
    shoot(sheet, QStringLiteral("statement-5-review"));

    // Back returns to the input with the text kept, so the primary button analyses again.
    backButtonOf(sheet)->click();
    qputenv("QUORB_URL_ANTHROPIC", ai.baseUrl().toUtf8());
    // A 401 reply with an error message, for the error picture.
    ai.reply(401, R"({"error":{"message":"invalid x-api-key"}})");
    sheet.primaryButton()->click();
    waitIdle(sheet);
    shoot(sheet, QStringLiteral("statement-6-error"));

    // The real presenter is put back so the "Imported" alert is a widget that can be grabbed; the
    // recording one shows nothing.
    AlertPresenter::setForTesting(nullptr);
    ai.reply(200, anthropicReply(
                      QJsonObject{{"bank", "MTN MoMo"},
                                  {"matched_account", "MTN MoMo"},
                                  {"transactions", QJsonArray{statementRow("2026-03-04", "Bus", 3, "Expense")}}}));
    // First click analyses the one-row reply; after the wait the second click imports it and
    // brings up the alert.
    sheet.primaryButton()->click();
    waitIdle(sheet);
    sheet.primaryButton()->click();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The alert is grabbed on its own and composited by hand: dimmed backdrop, sheet centred, then
    // the alert centred over both, as shoot() does for the sheet alone.
    QWidget* alert = test::child<QWidget>(sheet, "importedAlert");
    QPixmap picture = window.grab();
    QPainter p(&picture);
    p.fillRect(picture.rect(), Theme::shadow(0.25));
    const QPixmap dialog = sheet.grab();
    const QPoint at((picture.width() - dialog.width()) / 2, (picture.height() - dialog.height()) / 2);
    p.drawPixmap(at, dialog);
    const QPixmap box = alert->grab();
    p.drawPixmap((picture.width() - box.width()) / 2, (picture.height() - box.height()) / 2, box);
    p.end();
    ASSERT_TRUE(picture.save(QDir(dir).filePath(QStringLiteral("statement-7-imported.png"))));
}

TEST_F(Screenshots, ImportAssistant)
{
    if (dir.isEmpty())
        GTEST_SKIP() << "KV_IMPORTS_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    {
        // As in the statement test, the key is missing only for the first picture and restored
        // before that sheet goes.
        store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.apiKey.clear(); });
        ImportAssistantSheet sheet(*store, &window);
        sheet.show();
        shoot(sheet, QStringLiteral("assistant-1-no-key"));
        store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.apiKey = QStringLiteral("sk-test"); });
    }
    ImportAssistantSheet sheet(*store, &window);
    sheet.show();
    shoot(sheet, QStringLiteral("assistant-2-file"));
    // The path the scripted panel hands back, so the Choose file click below reads this file.
    panel.answer =
        writeFile(QStringLiteral("Budget 2026.csv"), "Category,Monthly\nRent,1200\nFood,350\nTransport,90\n");
    chooseButtonOf(fileRowOf(sheet))->click();
    // The file is read asynchronously; the picture waits until the row has finished reading.
    ASSERT_TRUE(waitUntil([&] { return !fileRowOf(sheet)->isReading(); }));
    shoot(sheet, QStringLiteral("assistant-3-file-loaded"));
    // Each source is selected in turn and drawn, the link one with a link filled in.
    sourceOf(sheet)->setSource(AssistantSourcePicker::Source::Link);
    sourceOf(sheet)->setLink(QStringLiteral("https://docs.google.com/spreadsheets/d/1AbC/edit#gid=0"));
    shoot(sheet, QStringLiteral("assistant-4-link"));
    sourceOf(sheet)->setSource(AssistantSourcePicker::Source::Paste);
    shoot(sheet, QStringLiteral("assistant-5-paste"));

    // A 500 reply with a message, for the error picture.
    ai.reply(500, R"({"error":{"message":"overloaded"}})");
    sheet.primaryButton()->click();
    waitIdle(sheet);
    shoot(sheet, QStringLiteral("assistant-6-error"));

    // A full result: a summary, three budgets (one with a note) and two transactions.
    ai.reply(200,
             anthropicReply(QJsonObject{
                 {"summary", "A household budget with three monthly categories and two recent purchases."},
                 {"budgets", QJsonArray{QJsonObject{{"category", "Rent"}, {"monthly_limit", 1200}, {"note", "flat"}},
                                        QJsonObject{{"category", "Food"}, {"monthly_limit", 350}},
                                        QJsonObject{{"category", "Transport"}, {"monthly_limit", 90}}}},
                 {"transactions", QJsonArray{statementRow("2026-03-01", "Market", 24.5, "Expense"),
                                             statementRow("2026-03-02", "Bus pass", 30, "Expense", "Transport")}}}));
    sheet.primaryButton()->click();
    waitIdle(sheet);
    shoot(sheet, QStringLiteral("assistant-7-result"));

    backButtonOf(sheet)->click();
    // A reply with only a summary, no budgets and no transactions, for the empty-result picture.
    ai.reply(200, anthropicReply(QJsonObject{{"summary", "Nothing tabular here."}}));
    sheet.primaryButton()->click();
    waitIdle(sheet);
    shoot(sheet, QStringLiteral("assistant-8-empty-result"));
}
