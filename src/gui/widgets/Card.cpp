/*
 * Sets up a Card's column with M spacing, its content held to the top, and a section header as the
 * first row only when a title is given.
 */
#include "gui/widgets/Card.h"

#include "gui/widgets/SectionHeader.h"
#include "gui/widgets/Theme.h"

#include <QVBoxLayout>

namespace kv {

Card::Card(const std::optional<QString>& title, const std::optional<QString>& subtitle, QWidget* parent)
    : Surface(16, parent)
{
    contentLayout()->setSpacing(Theme::spacing(Theme::Spacing::M));
    // Holds the header and content at the top when the card is taller than they need.
    contentLayout()->setAlignment(Qt::AlignTop);
    if (title) {
        m_header = new SectionHeader(*title, subtitle, nullptr, this);
        contentLayout()->addWidget(m_header);
    }
}

} // namespace kv
