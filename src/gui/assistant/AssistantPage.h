#pragma once

namespace kv {

// Registers the AI Assistant page with the main window's page registry.
void registerAssistantPage();

} // namespace kv
