/*
 * Lays out a panel's title row: a heading label, with a caption under it when a subtitle is given,
 * then a stretch that pushes any trailing widget to the row's far end. The heading label is kept,
 * so title() and setTitle() read and change its text later.
 */
#include "gui/widgets/SectionHeader.h"

#include "gui/widgets/Labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {

SectionHeader::SectionHeader(const QString& title, const std::optional<QString>& subtitle, QWidget* trailing,
                             QWidget* parent)
    : QWidget(parent)
    , m_title(Labels::heading(title, this))
    , m_trailing(trailing)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1); // as drawn: tighter than the smallest step of the spacing scale
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    texts->addWidget(m_title);
    // Only nullopt leaves the caption out; an empty string still adds an empty caption label.
    if (subtitle) {
        QLabel* caption = Labels::caption(*subtitle, this);
        caption->setObjectName(QStringLiteral("sectionSubtitle"));
        texts->addWidget(caption);
    }
    row->addLayout(texts);
    row->addStretch(1);
    if (m_trailing)
        row->addWidget(m_trailing, 0, Qt::AlignBaseline);
}

QString SectionHeader::title() const
{
    return m_title->text();
}

void SectionHeader::setTitle(const QString& title)
{
    m_title->setText(title);
}

} // namespace kv
