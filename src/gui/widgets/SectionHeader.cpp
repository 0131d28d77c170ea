#include "widgets/SectionHeader.h"

#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {

SectionHeader::SectionHeader(const QString& title, const std::optional<QString>& subtitle, QWidget* trailing,
                             QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_trailing(trailing)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::font(Theme::TextStyle::Headline));
    texts->addWidget(m_title);
    if (subtitle) {
        m_subtitle = new QLabel(*subtitle, this);
        m_subtitle->setObjectName(QStringLiteral("sectionSubtitle"));
        m_subtitle->setTextFormat(Qt::PlainText);
        m_subtitle->setFont(Theme::font(Theme::TextStyle::Caption));
        QPalette pal = m_subtitle->palette();
        pal.setColor(QPalette::WindowText, Theme::secondaryLabel());
        m_subtitle->setPalette(pal);
        texts->addWidget(m_subtitle);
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

std::optional<QString> SectionHeader::subtitle() const
{
    if (!m_subtitle)
        return std::nullopt;
    return m_subtitle->text();
}

} // namespace kv
