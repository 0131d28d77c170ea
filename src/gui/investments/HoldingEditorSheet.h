#pragma once

#include "core/model/AppData.h"
#include "gui/widgets/SheetDialog.h"

class QFormLayout;
class QLabel;
class QLineEdit;

namespace kv {

class AppStore;
class CurrencyPicker;
class DecimalField;
class MoneyField;
class SegmentedControl;

// Adds a holding or changes a stored one. It edits a copy; "Add" appends it, "Save" replaces the
// first stored holding with its id whole, Cancel and Escape write nothing. A holding gone by then
// (deleted elsewhere and merged in) is not written, and the sheet stays open saying so. The primary
// action waits for a name or a symbol.
class HoldingEditorSheet : public SheetDialog
{
    Q_OBJECT

public:
    HoldingEditorSheet(AppStore& store, const Holding& holding, bool isNew, QWidget* parent = nullptr);

    static constexpr int kWidth = 440;
    static constexpr int kHeight = 460;

    const Holding& holding() const { return m_holding; }

private:
    void addNameRows();
    // The quantity, the price with its currency, and the cost basis.
    void addPriceRows();
    // The form's edits, as its controls make them, go into the copy.
    void connectEdits();
    void holdLabelColumn();
    void setKind(HoldingKind kind);
    void refresh();
    void save();

    AppStore& m_store;
    Holding m_holding;
    bool m_isNew;
    QFormLayout* m_form;
    SegmentedControl* m_kind;
    QLineEdit* m_name;
    QLabel* m_symbolLabel;
    QLineEdit* m_symbol;
    DecimalField* m_quantity;
    MoneyField* m_price;
    CurrencyPicker* m_currency;
    MoneyField* m_cost;
    QLabel* m_tip;
};

} // namespace kv
