/*
 * Builds the empty-state panel as a vertical column: a tray icon above a wrapped, centred,
 * plain-text message in the secondary label colour, with equal stretches above and below. Only the
 * message can change after construction.
 */
#include "gui/widgets/EmptyHint.h"

#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kv {

EmptyHint::EmptyHint(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_icon(new IconLabel(this))
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("emptyHint"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Theme::margins(Theme::Spacing::M));
    column->setSpacing(Theme::spacing(Theme::Spacing::S));
    // This stretch and the one after the text share the spare height, which keeps the icon and
    // text centred however tall the panel grows.
    column->addStretch(1);

    m_icon->setObjectName(QStringLiteral("emptyHintIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setIcon(QStringLiteral("tray"), 26, Theme::tertiaryLabel());
    column->addWidget(m_icon);

    m_text->setObjectName(QStringLiteral("emptyHintText"));
    // Plain text, so a message holding markup characters shows exactly as given.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    Theme::setTextColor(m_text, Theme::secondaryLabel());
    m_text->setText(text);
    column->addWidget(m_text);
    column->addStretch(1);

    // 90 points of content plus the padding.
    setMinimumHeight(90 + 24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString EmptyHint::text() const
{
    return m_text->text();
}

void EmptyHint::setText(const QString& text)
{
    m_text->setText(text);
}

} // namespace kv
