#include "gui/assistant/AssistantPage.h"

#include "gui/assistant/AssistantView.h"
#include "gui/shell/Pages.h"

namespace kv {

void registerAssistantPage()
{
    PageRegistry::registerPage(
        Section::Assistant, [](AppStore& store, QWidget* parent) { return new AssistantView(store, nullptr, parent); });
}

} // namespace kv
