// What both AI import sheets share: a file's text reaches the AI exactly as the file holds it (CR LF
// line ends and non-breaking spaces included), also after the user edits a line of it, and "Close"
// sits in the heading's row.
#include "ImportsFixture.h"

#include "gui/imports/RawTextEdit.h"
#include "gui/widgets/SegmentedControl.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

struct SheetCase
{
    const char* name;
    const char* prefix; // of the sheet's button names
    const char* heading;
    std::function<std::unique_ptr<AIImportSheet>(AppStore&)> make;
    std::function<FileSourceRow*(AIImportSheet&)> fileRow;
    // Brings the editor that shows the loaded text on screen, as a user does; returns it.
    std::function<RawTextEdit*(AIImportSheet&)> showEditor;
};

const SheetCase kSheets[] = {
    {"Statement", "statement", "Import bank statement",
     [](AppStore& store) { return std::make_unique<StatementImportSheet>(store); },
     [](AIImportSheet& sheet) { return fileRowOf(static_cast<StatementImportSheet&>(sheet)); },
     [](AIImportSheet& sheet) { return child<RawTextEdit>(sheet, "statementText"); }},
    {"Spreadsheet", "assistant", "Make sense of a spreadsheet",
     [](AppStore& store) { return std::make_unique<ImportAssistantSheet>(store); },
     [](AIImportSheet& sheet) { return fileRowOf(static_cast<ImportAssistantSheet&>(sheet)); },
     [](AIImportSheet& sheet) {
         // A loaded file shows in the Paste editor.
         QTest::mouseClick(child<SegmentedControl>(sheet, "assistantSource")->segment(2), Qt::LeftButton);
         return child<RawTextEdit>(sheet, "assistantPaste");
     }},
};

// A bank export saved on Windows: CR LF line ends, a non-breaking space grouping a nine-digit
// amount, an accented payee, and a last line that ends too.
const QByteArray kStatementFile = "Date;Payee;Amount\r\n"
                                  "2026-03-01;Caf\xC3\xA9 de la Gare;-4,50\r\n"
                                  "2026-03-02;Salaire Mars;123\xC2\xA0"
                                  "456\xC2\xA0"
                                  "789,00\r\n"
                                  "2026-03-03;Bus;-3,20\r\n";

// Every text in a JSON value, depth first.
void collectTexts(const QJsonValue& value, QStringList& texts)
{
    if (value.isString()) {
        texts.append(value.toString());
    } else if (value.isArray()) {
        const QJsonArray items = value.toArray();
        for (qsizetype i = 0; i < items.size(); ++i)
            collectTexts(items.at(i), texts);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collectTexts(it.value(), texts);
    }
}

// Whether the request the fake AI service received carries `text` whole in one of its texts.
bool requestCarries(const FakeHttpServer& server, const QString& text)
{
    QStringList texts;
    collectTexts(QJsonDocument::fromJson(server.lastRequest().body).object(), texts);
    for (const QString& t : texts) {
        if (t.contains(text))
            return true;
    }
    return false;
}

class ImportSheetCase : public ImportsFixture, public ::testing::WithParamInterface<int>
{
protected:
    const SheetCase& sheetCase() const { return kSheets[GetParam()]; }

    std::unique_ptr<AIImportSheet> openWithFile()
    {
        std::unique_ptr<AIImportSheet> sheet = sheetCase().make(*store);
        sheet->show();
        panel.answer = writeFile(QStringLiteral("march.csv"), kStatementFile);
        QTest::mouseClick(chooseButtonOf(sheetCase().fileRow(*sheet)), Qt::LeftButton);
        waitUntil([&] { return !sheetCase().fileRow(*sheet)->isReading(); });
        return sheet;
    }

    void analyze(AIImportSheet& sheet)
    {
        ASSERT_TRUE(sheet.primaryButton()->isEnabled());
        QTest::mouseClick(sheet.primaryButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !ai.requests().isEmpty(); }, 10000));
    }
};

} // namespace

TEST_P(ImportSheetCase, AFileReachesTheAIByteForByte)
{
    std::unique_ptr<AIImportSheet> sheet = openWithFile();
    ASSERT_TRUE(sheet->error().isEmpty()) << sheet->error().toStdString();
    analyze(*sheet);
    EXPECT_TRUE(requestCarries(ai, QString::fromUtf8(kStatementFile)))
        << "sent: " << ai.lastRequest().body.toStdString();
}

TEST_P(ImportSheetCase, AnEditedLineKeepsTheLineEndsTheFileHad)
{
    std::unique_ptr<AIImportSheet> sheet = openWithFile();
    RawTextEdit* editor = sheetCase().showEditor(*sheet);
    ASSERT_TRUE(editor->isVisible());
    // The second row gets a note typed at its end; a new row is typed after the last one.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral(" (tip)"));
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("2026-03-04;Rent;-900,00"));

    QString expected = QString::fromUtf8(kStatementFile);
    expected.replace(QStringLiteral("de la Gare;-4,50\r\n"), QStringLiteral("de la Gare;-4,50 (tip)\r\n"));
    expected += QStringLiteral("2026-03-04;Rent;-900,00");
    analyze(*sheet);
    EXPECT_TRUE(requestCarries(ai, expected)) << "sent: " << ai.lastRequest().body.toStdString();
}

TEST_P(ImportSheetCase, CloseSitsInTheHeadingRowAndCloses)
{
    std::unique_ptr<AIImportSheet> sheet = sheetCase().make(*store);
    sheet->show();
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    auto* close = child<QPushButton>(*sheet, QString::fromLatin1(sheetCase().prefix) + QStringLiteral("Close"));
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    ASSERT_TRUE(close->isVisible());
    EXPECT_EQ(sheet->heading(), QString::fromLatin1(sheetCase().heading));

    const QRect heading(sheet->headingLabel()->mapTo(sheet.get(), QPoint(0, 0)), sheet->headingLabel()->size());
    const QRect button(close->mapTo(sheet.get(), QPoint(0, 0)), close->size());
    const QRect body(sheet->body()->mapTo(sheet.get(), QPoint(0, 0)), sheet->body()->size());
    EXPECT_TRUE(button.top() <= heading.center().y() && heading.center().y() <= button.bottom())
        << "on the heading's line";
    EXPECT_GT(button.left(), heading.right()) << "after the heading";
    EXPECT_LT(button.bottom(), body.top()) << "above the body, not in the footer";
    const int inset = sheet->bodyLayout()->contentsMargins().right();
    EXPECT_GE(button.right(), body.right() - inset - 1) << "at the row's trailing end, lined up with the body";

    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
}

INSTANTIATE_TEST_SUITE_P(BothSheets, ImportSheetCase, ::testing::Range(0, int(std::size(kSheets))),
                         [](const auto& info) { return std::string(kSheets[info.param].name); });
