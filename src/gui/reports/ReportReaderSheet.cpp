/*
 * Shows one saved report in a fixed-size sheet with a Done button. The body is converted from
 * inline Markdown to HTML and rendered in a QTextBrowser that navigates nowhere itself and hands
 * each clicked link to links::open.
 */
#include "gui/reports/ReportReaderSheet.h"

#include "gui/widgets/DoneSheet.h"
#include "gui/widgets/InlineMarkdown.h"
#include "gui/widgets/Links.h"
#include "gui/widgets/Theme.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace kv {

ReportReaderSheet::ReportReaderSheet(const SavedReport& report, QWidget* parent)
    : SheetDialog(report.title, QStringLiteral("Done"), parent)
    , m_body(new QTextBrowser(body()))
{
    setObjectName(QStringLiteral("reportReaderSheet"));
    setFixedSize(kWidth, kHeight);
    makeDoneSheet(*this, QStringLiteral("reportReaderDone"));

    m_body->setObjectName(QStringLiteral("reportReaderBody"));
    m_body->setAccessibleName(report.title);
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_body->setFont(Theme::font(Theme::TextStyle::Body));
    // Nothing is fetched or followed inside the sheet: allowed links leave for the desktop.
    m_body->setOpenLinks(false);
    m_body->setOpenExternalLinks(false);
    connect(m_body, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { links::open(url); });
    m_body->setHtml(InlineMarkdown::toHtml(report.body));
    // Stretch 1 lets the body take all the height the fixed 600 × 560 sheet leaves below the
    // heading.
    bodyLayout()->addWidget(m_body, 1);
}

} // namespace kv
