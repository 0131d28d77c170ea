#pragma once

#include "core/model/AppData.h"
#include "gui/widgets/SheetDialog.h"

#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kv {

class AppStore;
class BackgroundJob;
class BusyButton;
class EmptyHint;

// The automatic categorisation rules: add one (what to look in, the text, the category), switch
// rules on and off, delete them, and apply them all to the stored transactions (on a worker, the
// button busy meanwhile and a busy sheet with Cancel after a moment). Every change is written at
// once; "Done" only closes. The rules' count goes to the ledger's banner as a notice, which carries
// no Undo of an earlier deletion.
class RulesManagerSheet : public SheetDialog
{
    Q_OBJECT

public:
    RulesManagerSheet(AppStore& store, QWidget* parent = nullptr);

    static QString emptyText();

private:
    void addRule();
    void setEnabled(const QUuid& id, bool enabled);
    void remove(const QUuid& id);
    void applyToAll();
    void refresh();
    void rebuildRows();
    void showDraft();

    AppStore& m_store;
    CategoryRule m_draft;
    QComboBox* m_field;
    QLineEdit* m_contains;
    QComboBox* m_category;
    QPushButton* m_add;
    EmptyHint* m_empty;
    QWidget* m_listBody;
    QVBoxLayout* m_listLayout;
    QScrollArea* m_list;
    BusyButton* m_apply;
    QPointer<BackgroundJob> m_applyJob;
    QList<CategoryRule> m_shownRules;
    QStringList m_shownCategories;
    QList<QWidget*> m_rowWidgets;
};

} // namespace kv
