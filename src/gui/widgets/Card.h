#pragma once

#include "gui/widgets/Surface.h"

#include <optional>

namespace kv {

class SectionHeader;

// A titled panel: a Surface with padding 16 whose column starts with a SectionHeader when a
// title is given (a subtitle alone shows no header), then the content, full width.
class Card : public Surface
{
    Q_OBJECT

public:
    explicit Card(const std::optional<QString>& title = std::nullopt,
                  const std::optional<QString>& subtitle = std::nullopt, QWidget* parent = nullptr);

    SectionHeader* header() const { return m_header; }

private:
    SectionHeader* m_header = nullptr;
};

} // namespace kv
