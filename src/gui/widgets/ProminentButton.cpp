/*
 * Restyles an existing push button as a screen's main action. Its palette takes the brand colour
 * for the button and its text in the active and inactive groups, with faded versions when
 * disabled, and an optional tinted symbol becomes its icon. The large size also raises the font,
 * the icon size and the minimum height.
 */
#include "gui/widgets/ProminentButton.h"

#include "gui/widgets/Icons.h"
#include "gui/widgets/Theme.h"

#include <QPushButton>

namespace kv::buttons {
namespace {

constexpr int kLargeHeight = 40;
constexpr int kLargeIcon = 18;

} // namespace

void makeProminent(QPushButton* button, const QString& symbol, ControlSize size)
{
    QPalette pal = button->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Button, Theme::brand());
        pal.setColor(group, QPalette::ButtonText, Theme::onBrand());
    }
    pal.setColor(QPalette::Disabled, QPalette::Button, Theme::withAlpha(Theme::brand(), 0.45));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, Theme::withAlpha(Theme::onBrand(), 0.7));
    button->setPalette(pal);
    if (!symbol.isEmpty())
        button->setIcon(icons::tinted(symbol, Theme::onBrand()));
    if (size == ControlSize::Large) {
        button->setFont(Theme::font(Theme::TextStyle::Headline));
        button->setIconSize(QSize(kLargeIcon, kLargeIcon));
        button->setMinimumHeight(kLargeHeight);
        // The platform's horizontal padding on either side of the label.
        const int padding = Theme::spacing(Theme::Spacing::L);
        // Measured after the font and icon change, so the padding is added to the new size hint.
        button->setMinimumWidth(button->sizeHint().width() + 2 * padding);
    }
}

} // namespace kv::buttons
