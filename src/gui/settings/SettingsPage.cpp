#include "gui/settings/SettingsPage.h"

#include "gui/settings/SettingsView.h"
#include "gui/shell/Pages.h"

namespace kv {

void registerSettingsPage()
{
    PageRegistry::registerPage(Section::Settings,
                               [](AppStore& store, QWidget* parent) { return new SettingsView(store, parent); });
}

} // namespace kv
