#pragma once

class QDialog;
class QWidget;

namespace kv {

class AppStore;

// The two import sheets, for the pages that open them through their hooks (the ledger's
// Import / Export menu and the wallets page take a sheet to show; the budgets page has it opened).
QDialog* createStatementImportSheet(AppStore& store, QWidget* parent);
QDialog* createImportAssistantSheet(AppStore& store, QWidget* parent);
// Opens the assistant once; while it is up, raises it.
void openImportAssistant(AppStore& store, QWidget* parent);

} // namespace kv
