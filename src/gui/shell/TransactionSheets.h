#pragma once

#include "core/model/Transaction.h"

#include <functional>

class QDialog;
class QObject;
class QWidget;

namespace kv {

class AppStore;

// The two sheets of the Transactions section that other pages present: the editor and the AI
// quick add. The section installs their factories at start, so a page opens them without seeing
// that folder. Until then (a test that installs none) there is nothing to open.
class TransactionSheets
{
public:
    TransactionSheets() = delete;

    using EditorFactory = std::function<QDialog*(AppStore& store, const Transaction& tx, bool isNew, QWidget* parent)>;
    // `speech` is the presenter's dictation service, which outlives each opening of the sheet.
    using QuickAddFactory = std::function<QDialog*(AppStore& store, QObject* speech, QWidget* parent)>;

    static void install(EditorFactory editor, QuickAddFactory quickAdd);

    // The sheet, not yet shown; null when no factory is installed.
    static QDialog* createEditor(AppStore& store, const Transaction& tx, bool isNew, QWidget* parent);
    static QDialog* createQuickAdd(AppStore& store, QObject* speech, QWidget* parent);
};

} // namespace kv
