#include "widgets/EmptyHint.h"

#include "widgets/Icons.h"
#include "widgets/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kv {

EmptyHint::EmptyHint(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("emptyHint"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addStretch(1);

    m_icon->setObjectName(QStringLiteral("emptyHintIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setPixmap(icons::pixmap(QStringLiteral("tray"), 26, Theme::tertiaryLabel(), devicePixelRatioF()));
    column->addWidget(m_icon);

    m_text->setObjectName(QStringLiteral("emptyHintText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::WindowText, Theme::secondaryLabel());
    m_text->setPalette(pal);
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
