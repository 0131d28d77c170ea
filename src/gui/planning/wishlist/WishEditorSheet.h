#pragma once

#include "core/model/AppData.h"
#include "gui/planning/PlanningEditor.h"

class QCheckBox;
class QComboBox;

namespace kv {

class BusyButton;
class CalendarPickerField;
class CurrencyPicker;
class ImagePickerRow;

// Adds a wish or changes one: name, price in the wish's currency (with the base-currency caption),
// saved so far, an image from a file or a web address, priority, target date, link, note and the
// description. "Add"/"Save" stays off while the name is empty or the price is 0 or less.
class WishEditorSheet : public PlanningEditor
{
    Q_OBJECT

public:
    WishEditorSheet(AppStore& store, WishlistItem item, bool isNew, QWidget* parent = nullptr);

    // What "Add Wish" starts from: a Medium wish in USD with nothing filled in.
    static WishlistItem newWish();

    const WishlistItem& item() const { return m_item; }

    void fetchImage();

protected:
    RecordWrite confirm() override;

private:
    void buildImageSection();
    void refresh();

    AppStore& m_store;
    WishlistItem m_item;
    bool m_hasTarget = false;
    QDateTime m_targetDate;
    QLineEdit* m_name;
    MoneyField* m_price;
    CurrencyPicker* m_currency;
    QLabel* m_conversion;
    MoneyField* m_saved;
    ImagePickerRow* m_imageRow = nullptr;
    QLineEdit* m_imageURL = nullptr;
    BusyButton* m_fetch = nullptr;
    QComboBox* m_priority;
    QCheckBox* m_targetToggle;
    CalendarPickerField* m_buyBy;
    QLineEdit* m_link;
    QLineEdit* m_note;
    DescriptionSection* m_description;
};

} // namespace kv
