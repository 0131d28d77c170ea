/*
 * Lists the saved AI reports. setReports compares the incoming list with the one last drawn, and
 * when it differs it deletes every row and builds one row per report: a title, a creation stamp, a
 * Read button and a delete button. The buttons change nothing themselves. They emit readRequested
 * with the report or deleteRequested with its id, and the owner acts and then calls setReports
 * again. A hint label stands in for the rows when the list is empty.
 */
#include "gui/reports/SavedReportsCard.h"

#include "core/finance/ReportFigures.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kPadding = 6;
constexpr int kRowSpacing = 6;
constexpr int kRowPadding = 2;
constexpr int kSymbolSize = 16;

} // namespace

SavedReportsCard::SavedReportsCard(QWidget* parent)
    : Card(QStringLiteral("Saved AI reports"), std::nullopt, parent)
    , m_empty(Labels::secondary(QStringLiteral("Click \u201cAI Monthly Report\u201d to generate a written summary of "
                                               "your finances, saved here for later."),
                                Theme::TextStyle::Callout, this))
    , m_list(new QVBoxLayout)
{
    setObjectName(QStringLiteral("savedReports"));
    m_empty->setObjectName(QStringLiteral("savedReportsEmpty"));
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    // The hint is added above the row list, and until the first setReports call it is the only
    // thing shown.
    m_list->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_list->setSpacing(kRowSpacing);
    contentLayout()->addWidget(m_empty);
    contentLayout()->addLayout(m_list);
}

void SavedReportsCard::setReports(const QList<SavedReport>& reports)
{
    // m_drawn lets the first call through even with an empty list, which equals the default-empty
    // m_shown. Later calls with an equal list, compared report by report, leave the rows as they
    // are.
    if (m_drawn && reports == m_shown)
        return;
    m_drawn = true;
    m_shown = reports;
    // A row's own button may be what asked for this redraw: its row goes once the click is over.
    for (QWidget* row : m_rows) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    // With an empty list only the hint shows, and the loop adds no rows.
    m_empty->setVisible(reports.isEmpty());
    for (const SavedReport& report : reports) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("savedReportRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, kRowPadding, 0, kRowPadding);
        layout->setSpacing(Theme::spacing(Theme::Spacing::S));

        auto* mark = new IconLabel(QStringLiteral("doc.text"), kSymbolSize, Theme::indigo(), row);
        layout->addWidget(mark);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel* title = Labels::make(report.title, Theme::TextStyle::Body, QColor(), row);
        title->setObjectName(QStringLiteral("savedReportTitle"));
        QFont medium = title->font();
        medium.setWeight(QFont::Medium);
        title->setFont(medium);
        texts->addWidget(title);
        QLabel* stamp = Labels::secondary(reports::reportStamp(report.created), Theme::TextStyle::Caption2, row);
        stamp->setObjectName(QStringLiteral("savedReportCreated"));
        texts->addWidget(stamp);
        layout->addLayout(texts);
        layout->addStretch(1);

        auto* read = new QPushButton(QStringLiteral("Read"), row);
        read->setObjectName(QStringLiteral("savedReportRead"));
        // Every row's button reads "Read", so the title as description tells the rows apart for a
        // screen reader.
        read->setAccessibleDescription(report.title);
        // This keeps the button from becoming the default button that Enter presses.
        read->setAutoDefault(false);
        // The report is captured by value, so the signal carries the report as it was when this
        // row was built.
        connect(read, &QPushButton::clicked, this, [this, report] { emit readRequested(report); });
        layout->addWidget(read);

        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("savedReportDelete"));
        remove->setIcon(icons::tinted(QStringLiteral("trash"), Theme::negative()));
        remove->setAutoRaise(true);
        remove->setAccessibleName(QStringLiteral("Delete report"));
        remove->setAccessibleDescription(report.title);
        remove->setToolTip(QStringLiteral("Delete report"));
        // Only the id is captured; the receiver removes the matching report.
        const QUuid id = report.id;
        connect(remove, &QToolButton::clicked, this, [this, id] { emit deleteRequested(id); });
        layout->addWidget(remove);

        m_list->addWidget(row);
        m_rows << row;
    }
}

} // namespace kv
