#pragma once

#include "gui/widgets/LogoAssignSheet.h"
#include "gui/widgets/OpenOnce.h"
#include "gui/widgets/SheetDialog.h"

#include <QStringList>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kv {

class AppStore;
class EmptyHint;

// Logos by merchant: every payee the ledger knows and every merchant that has a logo, each with
// its logo and the way to add, change or remove it; a merchant can also be named in the add row.
// The logo sheet does the storing; this one only lists and removes. "Done" only closes.
class MerchantLogosSheet : public SheetDialog
{
    Q_OBJECT

public:
    MerchantLogosSheet(AppStore& store, QWidget* parent = nullptr);

    static QString emptyText();

    // Opens the logo sheet for the trimmed text of the add field (its case kept) and empties the
    // field; a blank field changes nothing.
    void addMerchant();
    LogoAssignSheet* openLogoSheet(const QString& merchant);

private:
    void refresh();
    void rebuildRows();
    QWidget* makeRow(const QString& merchant);

    AppStore& m_store;
    QLineEdit* m_field;
    QPushButton* m_add;
    EmptyHint* m_empty;
    QScrollArea* m_list = nullptr;
    QWidget* m_listBody;
    QVBoxLayout* m_listLayout;
    QStringList m_shown;
    QList<bool> m_shownHas;
    bool m_built = false;
    QList<QWidget*> m_rows;
    OpenOnce<LogoAssignSheet> m_logoSheet;
};

} // namespace kv
