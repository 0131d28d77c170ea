#include "gui/widgets/BusyButton.h"

#include "gui/widgets/BusyIndicator.h"

#include <QHBoxLayout>

namespace kv {

BusyButton::BusyButton(const QString& text, QWidget* parent)
    : BusyButton(QIcon(), text, parent)
{
}

BusyButton::BusyButton(const QIcon& icon, const QString& text, QWidget* parent)
    : WorkingButton(icon, text, parent)
{
}

BusyIndicator* BusyButton::indicator()
{
    // Made on first use: a grid of cards each with such a button would otherwise build, lay out and
    // tear down an indicator per card that most never show.
    if (!m_indicator) {
        m_indicator = new BusyIndicator(this);
        m_indicator->setObjectName(QStringLiteral("busyButtonIndicator"));
        auto* inside = new QHBoxLayout(this);
        inside->setContentsMargins(0, 0, 0, 0);
        inside->addWidget(m_indicator, 0, Qt::AlignCenter);
    }
    return m_indicator;
}

void BusyButton::setBusy(bool busy)
{
    setBusy(busy, true);
}

void BusyButton::endBusySaidElsewhere()
{
    setBusy(false, false);
}

void BusyButton::setBusy(bool busy, bool sayDone)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    setWorking(busy);
    if (busy) {
        m_text = text();
        m_icon = icon();
        m_name = accessibleName();
        m_description = accessibleDescription();
        // Same width as with its label, and the same name for whoever cannot see the arc.
        setMinimumSize(sizeHint());
        if (m_name.isEmpty())
            setAccessibleName(m_text);
        setAccessibleDescription(QStringLiteral("Busy"));
        setText(QString());
        setIcon(QIcon());
        indicator()->start();
    } else {
        if (sayDone)
            indicator()->stop();
        else
            indicator()->stopSaidElsewhere();
        setText(m_text);
        setIcon(m_icon);
        setAccessibleDescription(m_description);
        setAccessibleName(m_name);
        setMinimumSize(0, 0);
    }
}

} // namespace kv
