#pragma once

#include "ChildByName.h"

#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/IconLabel.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace kv::test {

// The arc a busy button shows in place of its label, made the first time the button is busy.
inline BusyIndicator* busyIndicator(const QWidget& button)
{
    return child<BusyIndicator>(button, QStringLiteral("busyButtonIndicator"));
}

// Whether a busy button shows its work running: the arc in place of its label, and "Busy" for a
// screen reader.
inline bool showsBusy(const QWidget& button)
{
    const auto* indicator = button.findChild<BusyIndicator*>(QStringLiteral("busyButtonIndicator"));
    return indicator && !indicator->isHidden() && button.accessibleDescription() == QStringLiteral("Busy");
}

inline bool showsBusy(const QWidget* button)
{
    return showsBusy(*button);
}

// The colour a figure tile is tinted in, as its symbol shows it.
inline QColor tileTint(const QWidget& tile)
{
    return child<IconLabel>(tile, QStringLiteral("tileIcon"))->color();
}

inline QColor tileTint(const QWidget* tile)
{
    return tileTint(*tile);
}

} // namespace kv::test
