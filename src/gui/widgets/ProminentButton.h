#pragma once

#include <QString>

class QPushButton;

// The one button of a screen's main action drawn in the accent colour with its label and symbol
// in the colour on the accent, optionally in the large control size (bigger type, more padding).
namespace kv::buttons {

enum class ControlSize
{
    Regular,
    Large,
};

void makeProminent(QPushButton* button, const QString& symbol, ControlSize size = ControlSize::Regular);

} // namespace kv::buttons
