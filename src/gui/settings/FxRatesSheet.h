#pragma once

#include "gui/widgets/SheetDialog.h"

#include <QLocale>
#include <QMap>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kv {

class AppStore;
class BusyIndicator;

// The exchange-rate table: one row per built-in currency other than the base, each the value of
// one unit in the base currency, with four decimals. A field writes only when the user changed its
// text and it reads as a finite number above 0; anything else puts the stored rate back, so tabbing
// through the table writes nothing. Changes are written as they are made; "Done" only closes.
class FxRatesSheet : public SheetDialog
{
    Q_OBJECT

public:
    FxRatesSheet(AppStore& store, QWidget* parent = nullptr);

    QStringList rowCodes() const { return m_fields.keys(); }
    QList<QString> rowOrder() const { return m_order; }
    // A fetch is running: the busy indicator is its record.
    bool isFetching() const;

private:
    void rebuildRows();
    void refresh();
    void commit(const QString& code);
    void showStored(const QString& code);

    AppStore& m_store;
    QLocale m_locale;
    QLabel* m_explanation;
    QPushButton* m_fetch;
    BusyIndicator* m_busy;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    QString m_base;
    QList<QString> m_order;
    QMap<QString, QLineEdit*> m_fields;
};

} // namespace kv
