#pragma once

#include "gui/widgets/SheetDialog.h"

#include <QMap>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kv {

class AppStore;
class BusyIndicator;
class DecimalField;
class ErrorLine;

// The exchange-rate table: one row per built-in currency other than the base, each the value of
// one unit in the base currency, shown with four decimals in a decimal field that takes nothing but
// a number within the rates' bounds. A field writes only when the user typed in it and its number
// is a rate (above 0, see plausible::isQuote) other than the stored one; anything else puts the
// stored rate back, so tabbing through the table writes nothing. A zero or negative rate typed
// would zero or turn around every amount in that currency: it is not kept, and a line under the
// field says why. Changes are written as they are made; "Done", beside the title, only closes.
class FxRatesSheet : public SheetDialog
{
    Q_OBJECT

public:
    FxRatesSheet(AppStore& store, QWidget* parent = nullptr);
    ~FxRatesSheet() override;

private:
    void rebuildRows();
    void refresh();
    void commit(const QString& code);
    void showStored(const QString& code);

    AppStore& m_store;
    QLabel* m_explanation;
    QPushButton* m_fetch;
    BusyIndicator* m_busy;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    QString m_base;
    QList<QString> m_order;
    QMap<QString, DecimalField*> m_fields;
    // Each field's line saying why a typed rate was not kept; hidden while there is nothing to say.
    QMap<QString, ErrorLine*> m_refusals;
};

} // namespace kv
