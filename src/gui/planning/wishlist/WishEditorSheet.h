#pragma once

#include "core/model/AppData.h"
#include "gui/planning/PlanningEditor.h"
#include "gui/planning/wishlist/WishDraft.h"

class QCheckBox;
class QComboBox;

namespace kv {

class BusyButton;
class CalendarPickerField;
class CurrencyPicker;
class ImagePickerRow;

// Adds a wish or changes one: name, price in the wish's currency (with the base-currency caption),
// saved so far, an image from a file or a web address, priority, target date, link, note and the
// description. Works on a copy (a WishDraft, which keeps the form's rules); "Add"/"Save" stays off
// while the name is empty or the price is 0 or less.
class WishEditorSheet : public PlanningEditor
{
    Q_OBJECT

public:
    WishEditorSheet(AppStore& store, WishlistItem item, bool isNew, QWidget* parent = nullptr);

    // What "Add Wish" starts from: a Medium wish in USD with nothing filled in.
    static WishlistItem newWish();

    const WishlistItem& item() const { return m_draft.item(); }

    void fetchImage();

protected:
    void save() override;

private:
    // The name, the price with its currency and the base-currency caption, and what is saved.
    void addAmountRows();
    // The picture from a file or from a web address.
    void addImageRows();
    // The priority, the target date, the link and the note.
    void addPlanRows();
    // The form's edits, as its controls make them, go into the draft.
    void connectEdits();
    void refresh() override;

    AppStore& m_store;
    WishDraft m_draft;
    QLineEdit* m_name = nullptr;
    MoneyField* m_price = nullptr;
    CurrencyPicker* m_currency = nullptr;
    QLabel* m_conversion = nullptr;
    MoneyField* m_saved = nullptr;
    ImagePickerRow* m_imageRow = nullptr;
    QLineEdit* m_imageURL = nullptr;
    BusyButton* m_fetch = nullptr;
    QComboBox* m_priority = nullptr;
    QCheckBox* m_targetToggle = nullptr;
    CalendarPickerField* m_buyBy = nullptr;
    QLineEdit* m_link = nullptr;
    QLineEdit* m_note = nullptr;
    DescriptionSection* m_description = nullptr;
};

} // namespace kv
