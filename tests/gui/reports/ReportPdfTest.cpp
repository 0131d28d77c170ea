#include "ChartLabels.h"
#include "ChildByName.h"
#include "EventLoop.h"
#include "ReportsFixture.h"

#include "core/store/StoreJobs.h"
#include "gui/reports/ReportPdf.h"
#include "gui/reports/ReportsPage.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/SegmentedControl.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kv;
using namespace kv::test;

namespace {

// What poppler's tools read back from a PDF file.
struct PdfReading
{
    int pages = 0;
    QSizeF pageSize;     // points
    QList<QSize> images; // pixels
    QString text;
};

QString run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::optional<PdfReading> readPdf(const QString& path)
{
    for (const char* tool : {"pdfinfo", "pdfimages", "pdftotext"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return std::nullopt;
    PdfReading out;
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    out.pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    out.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    // "page num type width height ..." after two header lines.
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split('\n');
    for (const QString& line : lines.mid(2)) {
        const QStringList cols = line.simplified().split(' ');
        if (cols.size() > 4 && cols[2] == QStringLiteral("image"))
            out.images << QSize(cols[3].toInt(), cols[4].toInt());
    }
    out.text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    return out;
}

class ReportPdfTest : public ReportsTest
{
protected:
    QTemporaryDir dir;

    void TearDown() override
    {
        ReportPdf::setWriteFaultForTesting({});
        ReportsTest::TearDown();
    }

    // Presses "Export PDF" and waits until the button is back: the file written or the failure said.
    static void exportFrom(ReportsPage& view)
    {
        auto* button = test::child<QPushButton>(view, "reportsExportPDF");
        button->click();
        ASSERT_TRUE(test::waitUntil([&] { return button->isEnabled(); }));
    }
};

TEST_F(ReportPdfTest, ExportWritesOnePageAsWideAsTheReportHoldingOneImage)
{
    seed();
    ReportsPage view(*store, figures);
    // "7 days": the PDF shows the range on screen
    test::child<SegmentedControl>(view, "reportsRange")->segment(0)->click();
    dialogs.answer = dir.filePath(QStringLiteral("summary"));
    exportFrom(view);
    EXPECT_EQ(dialogs.suggested, QStringList{"Quorb-Report-2026-12-13.pdf"});
    const QString saved = dir.filePath(QStringLiteral("summary.pdf"));
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_FALSE(store->lastError().has_value());

    const QImage image = ReportPdf::render(
        reports::reportContentFigures(store->data(), test::shownRange(view), Clock::now()), QStringLiteral("$"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1616);
    EXPECT_EQ(image.deviceIndependentSize().width(), 808);

    const std::optional<PdfReading> pdf = readPdf(saved);
    if (!pdf)
        GTEST_SKIP() << "poppler-utils is not installed";
    EXPECT_EQ(pdf->pages, 1);
    EXPECT_EQ(pdf->pageSize.width(), 808);
    // As tall as the content and the two margins, whatever the content's height.
    EXPECT_EQ(pdf->pageSize.height(), image.deviceIndependentSize().height());
    EXPECT_GT(pdf->pageSize.height(), 48 + 220 + 240);
    ASSERT_EQ(pdf->images.size(), 1);
    EXPECT_EQ(pdf->images[0], image.size());
    // The text is part of the picture: nothing to select or search.
    EXPECT_TRUE(pdf->text.trimmed().isEmpty()) << pdf->text.toStdString();
}

TEST_F(ReportPdfTest, TheFileHasNoInformationBlockAndItsPictureIsKeptWithoutLoss)
{
    seed();
    ReportsPage view(*store, figures);
    dialogs.answer = dir.filePath(QStringLiteral("summary.pdf"));
    exportFrom(view);
    QFile file(*dialogs.answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const char* absent : {"/Info", "/Producer", "/CreationDate", "/Creator", "/Title", "/DCTDecode"})
        EXPECT_FALSE(bytes.contains(absent)) << absent;
    EXPECT_TRUE(bytes.contains("/FlateDecode"));

    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString info = run(QStringLiteral("pdfinfo"), {*dialogs.answer});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << info.toStdString();
    EXPECT_FALSE(info.contains(QStringLiteral("Producer"))) << info.toStdString();
    // The picture read back from the page is the rendered content, pixel for pixel.
    run(QStringLiteral("pdfimages"), {QStringLiteral("-png"), *dialogs.answer, dir.filePath(QStringLiteral("page"))});
    const QImage stored(dir.filePath(QStringLiteral("page-000.png")));
    ASSERT_FALSE(stored.isNull());
    const QImage rendered = ReportPdf::render(
        reports::reportContentFigures(store->data(), test::shownRange(view), Clock::now()), QStringLiteral("$"));
    ASSERT_EQ(stored.size(), rendered.size());
    EXPECT_TRUE(stored.convertToFormat(QImage::Format_RGB32) == rendered.convertToFormat(QImage::Format_RGB32));
}

TEST_F(ReportPdfTest, SymbolsAreMadeAtThePagesResolution)
{
    seed();
    ReportsPage view(*store, figures);
    int symbols = 0;
    QStringList blurred;
    ReportPdf::setContentInspectorForTesting([&](QWidget* content) {
        for (const QLabel* label : content->findChildren<QLabel*>()) {
            const QPixmap picture = label->pixmap();
            if (picture.isNull())
                continue;
            ++symbols;
            if (picture.devicePixelRatio() < ReportPdf::kScale)
                blurred << label->objectName();
        }
    });
    dialogs.answer = dir.filePath(QStringLiteral("summary.pdf"));
    exportFrom(view);
    ReportPdf::setContentInspectorForTesting({});
    EXPECT_GT(symbols, 3);
    EXPECT_TRUE(blurred.isEmpty()) << blurred.join(QLatin1Char(' ')).toStdString();
    // The screen's own symbols stay at the screen's ratio.
    EXPECT_EQ(icons::pixmap(QStringLiteral("calendar"), 12, Qt::black, 1.0).devicePixelRatio(), 1.0);
}

// Both charts of the page mark every month of a year, as they do on the screen at that width, not
// the few marks a chart had before it was laid out at its final size.
TEST_F(ReportPdfTest, TheChartsMarkEveryMonthOfAYear)
{
    seed();
    ReportsPage view(*store, figures);
    test::child<SegmentedControl>(view, "reportsRange")->segment(4)->click();
    QStringList months;
    for (const QPointF& p :
         test::linePoints(test::child<HistoryChartCard>(view, "reportHistoryCard")->chart(), QStringLiteral("Income")))
        months << QLocale().toString(QDateTime::fromMSecsSinceEpoch(qint64(p.x()), Qt::UTC),
                                     QStringLiteral("MMM ''yy"));
    ASSERT_EQ(months.size(), 12);
    QMap<QString, QStringList> marked;
    ReportPdf::setContentInspectorForTesting([&](QWidget* content) {
        for (const char* name : {"reportHistoryChart", "reportCategoryChart"}) {
            const auto* chart = test::child<QChartView>(content, name);
            // Below the plot: the dates, and the legend's names.
            QStringList dates = test::drawnLabels(chart).bottomTexts();
            for (const QAbstractSeries* series : chart->chart()->series())
                dates.removeAll(series->name());
            marked[QString::fromLatin1(name)] = dates;
        }
    });
    dialogs.answer = dir.filePath(QStringLiteral("year.pdf"));
    exportFrom(view);
    ReportPdf::setContentInspectorForTesting({});
    ASSERT_TRUE(QFile::exists(*dialogs.answer));
    for (const char* chart : {"reportHistoryChart", "reportCategoryChart"})
        EXPECT_EQ(marked.value(QString::fromLatin1(chart)), months) << chart;
}

// The press answers at once: the button is busy and nothing is drawn yet; the content is laid
// out, drawn and written in later events.
TEST_F(ReportPdfTest, ThePressReturnsBeforeTheContentIsDrawn)
{
    seed();
    ReportsPage view(*store, figures);
    int laidOut = 0;
    ReportPdf::setContentInspectorForTesting([&](QWidget*) { ++laidOut; });
    dialogs.answer = dir.filePath(QStringLiteral("summary.pdf"));
    auto* button = test::child<QPushButton>(view, "reportsExportPDF");
    button->click();
    EXPECT_EQ(laidOut, 0);
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return button->isEnabled(); }));
    ReportPdf::setContentInspectorForTesting({});
    EXPECT_EQ(laidOut, 1);
    EXPECT_TRUE(QFile::exists(*dialogs.answer));
    EXPECT_FALSE(store->lastError().has_value());
}

TEST_F(ReportPdfTest, ACancelledPanelWritesAndShowsNothing)
{
    seed();
    ReportsPage view(*store, figures);
    dialogs.answer = std::nullopt;
    exportFrom(view);
    EXPECT_EQ(dialogs.suggested.size(), 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_FALSE(store->lastError().has_value());
}

TEST_F(ReportPdfTest, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    seed();
    ReportsPage view(*store, figures);
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the report of last week");
    }
    ReportPdf::setWriteFaultForTesting([](const QString&) { return QStringLiteral("No space left on device"); });
    dialogs.answer = path;
    exportFrom(view);
    EXPECT_EQ(store->lastError(), "No space left on device");
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the report of last week");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left

    // A place that cannot be written at all: a folder of that name.
    ReportPdf::setWriteFaultForTesting({});
    store->setLastError(std::nullopt);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.pdf")));
    dialogs.answer = dir.filePath(QStringLiteral("taken.pdf"));
    exportFrom(view);
    ASSERT_TRUE(store->lastError().has_value());
    EXPECT_FALSE(store->lastError()->isEmpty());
}

TEST(ReportPdf, NoImageMakesNoPdf)
{
    EXPECT_TRUE(ReportPdf::fromImage(QImage()).isEmpty());
    QImage one(QSize(20, 10), QImage::Format_RGB32);
    one.fill(Qt::white);
    one.setDevicePixelRatio(2);
    const QByteArray pdf = ReportPdf::fromImage(one);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
}

} // namespace

// The export belongs to the store: a Reports page built while it paints (the section chosen again)
// shows it busy, and its Export starts nothing over the first; the one file is written once.
TEST_F(ReportPdfTest, APageBuiltWhileTheExportPaintsShowsItBusyAndStartsNoSecond)
{
    seed();
    dialogs.answer = dir.filePath(QStringLiteral("first.pdf"));
    auto first = std::make_unique<ReportsPage>(*store, figures);
    test::child<QPushButton>(*first, "reportsExportPDF")->click();
    ASSERT_TRUE(store->jobs().isRunning(StoreJob::ReportExport));
    first.reset(); // the section left while the content is still drawn

    ReportsPage again(*store, figures);
    auto* button = test::child<QPushButton>(again, "reportsExportPDF");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->accessibleDescription(), QStringLiteral("Busy"));
    dialogs.answer = dir.filePath(QStringLiteral("second.pdf"));
    QMetaObject::invokeMethod(&again, &ReportsPage::exportPDF); // as a screen reader's press would
    EXPECT_EQ(dialogs.suggested.size(), 1);

    ASSERT_TRUE(test::waitUntil([&] { return button->isEnabled(); }));
    EXPECT_FALSE(store->jobs().isRunning(StoreJob::ReportExport));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("first.pdf"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("second.pdf"))));
    EXPECT_FALSE(store->lastError().has_value());
}

// The store's Cancel reaches the export from its first step: nothing is drawn further, nothing is
// written, and the page's Export is free again.
TEST_F(ReportPdfTest, CancelFromTheFirstStepWritesNothing)
{
    seed();
    ReportsPage view(*store, figures);
    int laidOut = 0;
    ReportPdf::setContentInspectorForTesting([&](QWidget*) { ++laidOut; });
    dialogs.answer = dir.filePath(QStringLiteral("summary.pdf"));
    auto* button = test::child<QPushButton>(view, "reportsExportPDF");
    button->click();
    ASSERT_FALSE(button->isEnabled());
    store->jobs().cancel(StoreJob::ReportExport);
    EXPECT_TRUE(button->isEnabled());
    test::settle();
    ReportPdf::setContentInspectorForTesting({});
    EXPECT_EQ(laidOut, 0);
    EXPECT_FALSE(QFile::exists(*dialogs.answer));
    EXPECT_FALSE(store->lastError().has_value());
}
