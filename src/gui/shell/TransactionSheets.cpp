/*
 * Keeps the two sheet factories in function-local statics. install() replaces both, and each
 * create call runs its factory, or returns null while that factory is empty.
 */
#include "gui/shell/TransactionSheets.h"

namespace kv {
namespace {

TransactionSheets::EditorFactory& editorFactory()
{
    static TransactionSheets::EditorFactory factory;
    return factory;
}

TransactionSheets::QuickAddFactory& quickAddFactory()
{
    static TransactionSheets::QuickAddFactory factory;
    return factory;
}

} // namespace

void TransactionSheets::install(EditorFactory editor, QuickAddFactory quickAdd)
{
    // Both are replaced together, so an empty function passed here turns that sheet off.
    editorFactory() = std::move(editor);
    quickAddFactory() = std::move(quickAdd);
}

QDialog* TransactionSheets::createEditor(AppStore& store, const Transaction& tx, bool isNew, QWidget* parent)
{
    // An empty std::function tests false, so this returns null instead of calling it.
    return editorFactory() ? editorFactory()(store, tx, isNew, parent) : nullptr;
}

QDialog* TransactionSheets::createQuickAdd(AppStore& store, QObject* speech, QWidget* parent)
{
    return quickAddFactory() ? quickAddFactory()(store, speech, parent) : nullptr;
}

} // namespace kv
