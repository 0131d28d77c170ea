#include "gui/transactions/ChipRow.h"

#include "gui/widgets/Chip.h"
#include "gui/widgets/ScrollingPart.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>

namespace kv {

ChipRow::ChipRow(const QString& objectName, const QColor& tint, const QString& symbol, const QString& prefix,
                 QWidget* parent)
    : QScrollArea(parent)
    , m_tint(tint)
    , m_symbol(symbol)
    , m_prefix(prefix)
{
    auto* strip = new QWidget(this);
    m_chips = new QHBoxLayout(strip);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(Theme::spacing(Theme::Spacing::XS));
    m_chips->addStretch(1);
    setUpScrollingPart(this, objectName);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(strip);
    // As tall as a chip, whatever the theme's type and padding make of it.
    const Chip probe(QStringLiteral("#"), tint);
    setFixedHeight(probe.sizeHint().height());
}

void ChipRow::showTexts(const QStringList& texts)
{
    if (texts != m_shown) {
        m_shown = texts;
        // Deferred: the click that asked for the change may come from a chip being removed.
        while (QLayoutItem* item = m_chips->takeAt(0)) {
            if (QWidget* chip = item->widget()) {
                chip->hide();
                chip->deleteLater();
            }
            delete item;
        }
        for (const QString& text : texts) {
            auto* chip = new Chip(m_prefix + text, m_tint, m_symbol, widget());
            connect(chip, &Chip::removeRequested, this, [this, text] { emit removeRequested(text); });
            m_chips->addWidget(chip);
        }
        m_chips->addStretch(1);
    }
    setVisible(!texts.isEmpty());
}

} // namespace kv
