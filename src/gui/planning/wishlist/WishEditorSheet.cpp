/*
 * Builds the add-or-edit form for one wish and keeps a WishDraft in step with it. The constructor
 * adds the rows in screen order (amounts, image, plan, description), then connects each control's
 * change signal to a draft setter, and calls refresh once. refresh sets the conversion caption,
 * the date row, the Fetch button and the primary button from the draft and the file store. It runs
 * again whenever the URL text, the store's busy state or the document changes. save copies the
 * description in and hands the draft's finished item to saveInto.
 */
#include "gui/planning/wishlist/WishEditorSheet.h"

#include "core/finance/WishFigures.h"
#include "core/model/Clock.h"
#include "core/model/DateHelpers.h"
#include "core/store/AppStore.h"
#include "core/store/StoredFiles.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/ImagePickerRow.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kv {

namespace {

// Spaces and tabs only: a line break still counts as text for the Fetch button.
QString trimHorizontal(const QString& text)
{
    // Walks inward from both ends past spaces and tabs only. For example, " \tab\n " becomes
    // "ab\n", so a pasted line break keeps Fetch enabled.
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    // The end > start bound keeps an all-blank string from being scanned twice. A string such as "
    // \t" comes back empty, which refresh reads as no address.
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

WishEditorSheet::WishEditorSheet(AppStore& store, WishlistItem item, bool isNew, QWidget* parent)
    : PlanningEditor(isNew ? QStringLiteral("Add Wish") : QStringLiteral("Edit Wish"), QStringLiteral("wish"), isNew,
                     QSize(440, 640), parent)
    , m_store(store)
    , m_draft(store.data(), std::move(item), dates::addMonths(Clock::now(), 6))
{
    // Each add call appends to the form, so this order is the top-to-bottom order on screen.
    setObjectName(QStringLiteral("wishEditor"));
    addAmountRows();
    addImageRows();
    addPlanRows();
    m_description = addDescriptionRow(store, m_draft.item().desc, QStringLiteral("Describe this item (optional)"));

    // connectEdits needs every row pointer set, so it comes after the rows. refresh then sets the
    // starting state, because no change signal fires for the values the rows start with.
    connectEdits();
    refresh();
}

void WishEditorSheet::addAmountRows()
{
    const WishlistItem& item = m_draft.item();
    m_name = addTextRow(QStringLiteral("Name"), item.name, QStringLiteral("nameField"));
    const MoneyInCurrency price =
        addMoneyInCurrencyRow(QStringLiteral("Price"), item.price, item.currency, QStringLiteral("priceField"));
    // The combined row yields two widgets, and both are kept so their signals can be connected
    // separately.
    m_price = price.amount;
    m_currency = price.currency;
    // The caption row starts empty; refresh fills it, or hides the whole row.
    m_conversion = addCaptionRow(QStringLiteral("conversionCaption"));
    // Signed: the data file may hold an amount below zero, and the field shows what Save keeps.
    m_saved = addMoneyRow(QStringLiteral("Saved so far"), item.saved, QStringLiteral("savedField"), Sign::Signed);
}

void WishEditorSheet::addImageRows()
{
    form()->addRow(Labels::heading(QStringLiteral("Image"), body()));
    m_imageRow = new ImagePickerRow(m_store, QStringLiteral("From file"), m_draft.item().image, 56, body());
    m_imageRow->setObjectName(QStringLiteral("imagePicker"));
    form()->addRow(m_imageRow);

    auto* fetchRow = new QWidget(body());
    auto* fetchLayout = new QHBoxLayout(fetchRow);
    // With zero margins, the URL field and Fetch line up with the form's other rows.
    fetchLayout->setContentsMargins(0, 0, 0, 0);
    m_imageURL = new QLineEdit(fetchRow);
    m_imageURL->setObjectName(QStringLiteral("imageURLField"));
    m_imageURL->setPlaceholderText(QStringLiteral("Paste an image URL (https://\u2026.jpg)"));
    m_imageURL->setAccessibleName(QStringLiteral("Image URL"));
    fetchLayout->addWidget(m_imageURL, 1);
    m_fetch = new BusyButton(QStringLiteral("Fetch"), fetchRow);
    m_fetch->setObjectName(QStringLiteral("fetchImageButton"));
    // With auto-default off, Fetch never becomes the dialog's default button. Return in the URL
    // field reaches it only through claimReturn in connectEdits.
    m_fetch->setAutoDefault(false);
    fetchLayout->addWidget(m_fetch);
    form()->addRow(fetchRow);
    QLabel* hint = Labels::secondary(
        QStringLiteral(
            "Right-click a product image in your browser \u2192 \u201CCopy Image Address\u201D, paste it here."),
        Theme::TextStyle::Caption2, body());
    hint->setWordWrap(true);
    form()->addRow(hint);
}

void WishEditorSheet::addPlanRows()
{
    const WishlistItem& item = m_draft.item();
    m_priority = new QComboBox(body());
    m_priority->setObjectName(QStringLiteral("priorityPicker"));
    m_priority->setAccessibleDescription(QStringLiteral("Priority"));
    // Each priority is stored as its int in the item data, so the current one is found by value
    // rather than by position. A priority with no entry leaves findData at -1, and the box shows
    // no selection.
    for (WishPriority p : allWishPriorities())
        m_priority->addItem(wishes::priorityLabel(p), int(p));
    m_priority->setCurrentIndex(m_priority->findData(int(item.priority)));
    form()->addRow(QStringLiteral("Priority"), m_priority);

    const DateChoice date = addTargetDateRows(m_draft.targetDate().isOn(), QStringLiteral("Buy by"),
                                              m_draft.targetDate().date(), QStringLiteral("buyByField"));
    m_targetToggle = date.toggle;
    m_buyBy = date.date;
    m_link = addTextRow(QStringLiteral("Link (optional)"), item.url, QStringLiteral("linkField"));
    m_note = addTextRow(QStringLiteral("Note"), item.note, QStringLiteral("noteField"));
}

void WishEditorSheet::connectEdits()
{
    // Only name, price, currency and the target toggle go through edit(). These are the edits
    // whose results refresh reads: the name, canSave, the caption and the date row.
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString& text) { edit([&] { m_draft.setName(text); }); });
    connect(m_price, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { edit([&] { m_draft.setPrice(value); }); });
    connect(m_currency, &CurrencyPicker::codeChanged, this,
            [this](const QString& code) { edit([&] { m_draft.setCurrency(code); }); });
    connect(m_saved, &QDoubleSpinBox::valueChanged, this, [this](double value) { m_draft.setSaved(value); });
    connect(m_imageRow, &ImagePickerRow::filenameChanged, this,
            [this](const QString& name) { m_draft.setImage(name); });
    // Save waits for a chosen picture to be copied in; Cancel drops the copy.
    connect(m_imageRow, &ImagePickerRow::copyingChanged, this, &SheetDialog::setBusy);
    // Each change to the URL text reruns refresh, so Fetch turns on and off as the field gains and
    // loses non-blank text.
    connect(m_imageURL, &QLineEdit::textChanged, this, &WishEditorSheet::refresh);
    connect(m_fetch, &QPushButton::clicked, this, &WishEditorSheet::fetchImage);
    // Return fetches only when Fetch is enabled. Return on a blank field, or while the store is
    // busy, does nothing.
    claimReturn(m_imageURL, [this] {
        if (m_fetch->isEnabled())
            fetchImage();
    });
    // activated fires only on a user's choice, not on setCurrentIndex, so the starting selection
    // does not write to the draft.
    connect(m_priority, &QComboBox::activated, this,
            [this](int index) { m_draft.setPriority(static_cast<WishPriority>(m_priority->itemData(index).toInt())); });
    connect(m_targetToggle, &QCheckBox::toggled, this,
            [this](bool on) { edit([&] { m_draft.setHasTargetDate(on); }); });
    connect(m_buyBy, &CalendarPickerField::dateChanged, this,
            [this](const QDateTime& date) { m_draft.setTargetDate(date); });
    connect(m_link, &QLineEdit::textChanged, this, [this](const QString& text) { m_draft.setLink(text); });
    connect(m_note, &QLineEdit::textChanged, this, [this](const QString& text) { m_draft.setNote(text); });
    connect(m_description, &DescriptionSection::textEdited, this,
            [this] { m_draft.setDescription(m_description->text()); });
    connect(m_description, &DescriptionSection::generateRequested, this, [this] {
        m_description->generate(QStringLiteral("a wishlist product"), wishes::descriptionExtra(m_draft.item()));
    });
    // The file store's busy state is shared, so a copy or fetch running anywhere also turns Fetch
    // off here.
    connect(&m_store.files(), &StoredFiles::busyChanged, this, &WishEditorSheet::refresh);
    connect(&m_store, &AppStore::documentChanged, this, &WishEditorSheet::refresh);
}

WishlistItem WishEditorSheet::newWish()
{
    WishlistItem w;
    w.id = QUuid::createUuid();
    w.name.clear();
    // A price of 0 keeps Add off until a price above zero is typed.
    w.price = 0;
    w.saved = 0;
    w.currency = QStringLiteral("USD");
    w.priority = WishPriority::Medium;
    w.targetDate.reset();
    return w;
}

void WishEditorSheet::fetchImage()
{
    // The store trims and checks the text; a failure reaches the user through its error alert. The
    // answer is dropped when this sheet is gone by then.
    m_store.files().fetchImage(m_imageURL->text(), this, [this](Result<QString> name) {
        if (!name)
            return;
        // The draft is set directly as well as the picker row. Clearing the URL then turns Fetch
        // off through the textChanged connection to refresh.
        m_draft.setImage(name.value());
        m_imageRow->setFilename(name.value());
        m_imageURL->clear();
    });
}

void WishEditorSheet::refresh()
{
    // When there is no caption, the label is blanked and its row hidden, so no empty gap stays in
    // the form.
    const std::optional<QString> caption = m_draft.conversionCaption();
    m_conversion->setText(caption.value_or(QString()));
    form()->setRowVisible(m_conversion, caption.has_value());
    form()->setRowVisible(m_buyBy, m_draft.targetDate().isOn());
    // While the store's files are busy, Fetch shows as busy and stays off. Otherwise it needs
    // non-blank text.
    const bool busy = m_store.files().busy();
    m_fetch->setBusy(busy);
    m_fetch->setEnabled(!busy && !trimHorizontal(m_imageURL->text()).isEmpty());
    // The section is given the current name on every refresh, so it follows renames.
    m_description->setName(m_draft.item().name);
    setPrimaryEnabled(m_draft.canSave());
}

void WishEditorSheet::save()
{
    // The description is read from its section just before saving, so text that reached it without
    // a textEdited signal is kept too.
    m_draft.setDescription(m_description->text());
    // saveInto gets the wishlist change flag, the member pointer to AppData::wishlist, and the
    // draft's finished item.
    saveInto(m_store, DocumentChange::Wishlist, &AppData::wishlist, m_draft.toSave());
}

} // namespace kv
