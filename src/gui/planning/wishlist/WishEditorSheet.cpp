#include "gui/planning/wishlist/WishEditorSheet.h"

#include "core/finance/PlanningFigures.h"
#include "core/finance/WishFigures.h"
#include "core/model/Clock.h"
#include "core/model/RecordLists.h"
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
#include <QPlainTextEdit>

namespace kv {

namespace {

// Spaces and tabs only: a line break still counts as text for the Fetch button.
QString trimHorizontal(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

WishEditorSheet::WishEditorSheet(AppStore& store, WishlistItem item, bool isNew, QWidget* parent)
    : PlanningEditor(isNew ? QStringLiteral("Add Wish") : QStringLiteral("Edit Wish"), QStringLiteral("wish"), isNew,
                     QSize(440, 640), parent)
    , m_store(store)
    , m_item(std::move(item))
    , m_targetDate(dates::addMonths(Clock::now(), 6))
{
    setObjectName(QStringLiteral("wishEditor"));
    if (m_item.currency.isEmpty())
        m_item.currency = store.data().settings.baseCurrency;
    if (m_item.targetDate) {
        m_hasTarget = true;
        m_targetDate = *m_item.targetDate;
    }

    m_name = addTextRow(QStringLiteral("Name"), m_item.name, QStringLiteral("nameField"));

    auto* priceRow = new QWidget(body());
    auto* priceLayout = new QHBoxLayout(priceRow);
    priceLayout->setContentsMargins(0, 0, 0, 0);
    m_price = new MoneyField(priceRow);
    m_price->setObjectName(QStringLiteral("priceField"));
    m_price->setAccessibleName(QStringLiteral("Price"));
    m_price->setValue(m_item.price);
    priceLayout->addWidget(m_price, 1);
    m_currency = new CurrencyPicker(QString(), m_item.currency, priceRow);
    m_currency->setObjectName(QStringLiteral("currencyPicker"));
    m_currency->comboBox()->setAccessibleDescription(QStringLiteral("Currency"));
    m_currency->setFixedWidth(120);
    priceLayout->addWidget(m_currency);
    form()->addRow(QStringLiteral("Price"), priceRow);
    m_conversion = addCaptionRow(QStringLiteral("conversionCaption"));

    // Signed: the data file may hold an amount below zero, and the field shows what Save keeps.
    m_saved = addMoneyRow(QStringLiteral("Saved so far"), m_item.saved, QStringLiteral("savedField"), Sign::Signed);
    buildImageSection();

    m_priority = new QComboBox(body());
    m_priority->setObjectName(QStringLiteral("priorityPicker"));
    m_priority->setAccessibleDescription(QStringLiteral("Priority"));
    for (WishPriority p : allWishPriorities())
        m_priority->addItem(wishes::priorityLabel(p), int(p));
    m_priority->setCurrentIndex(m_priority->findData(int(m_item.priority)));
    form()->addRow(QStringLiteral("Priority"), m_priority);

    m_targetToggle = new QCheckBox(QStringLiteral("Target date"), body());
    m_targetToggle->setObjectName(QStringLiteral("targetDateToggle"));
    m_targetToggle->setChecked(m_hasTarget);
    form()->addRow(m_targetToggle);
    m_buyBy = new CalendarPickerField(QStringLiteral("Buy by"), m_targetDate, body());
    m_buyBy->setObjectName(QStringLiteral("buyByField"));
    form()->addRow(m_buyBy);
    m_link = addTextRow(QStringLiteral("Link (optional)"), m_item.url, QStringLiteral("linkField"));
    m_note = addTextRow(QStringLiteral("Note"), m_item.note, QStringLiteral("noteField"));

    m_description = new DescriptionSection(store, m_item.desc, QStringLiteral("Describe this item (optional)"), body());
    form()->addRow(m_description);
    claimReturn(m_description->editor());

    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_item.name = text;
        refresh();
    });
    connect(m_price, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        m_item.price = value;
        refresh();
    });
    connect(m_currency, &CurrencyPicker::codeChanged, this, [this](const QString& code) {
        m_item.currency = code;
        refresh();
    });
    connect(m_saved, &QDoubleSpinBox::valueChanged, this, [this](double value) { m_item.saved = value; });
    connect(m_priority, &QComboBox::activated, this,
            [this](int index) { m_item.priority = static_cast<WishPriority>(m_priority->itemData(index).toInt()); });
    connect(m_targetToggle, &QCheckBox::toggled, this, [this](bool on) {
        m_hasTarget = on;
        refresh();
    });
    connect(m_buyBy, &CalendarPickerField::dateChanged, this, [this](const QDateTime& date) { m_targetDate = date; });
    connect(m_link, &QLineEdit::textChanged, this, [this](const QString& text) { m_item.url = text; });
    connect(m_note, &QLineEdit::textChanged, this, [this](const QString& text) { m_item.note = text; });
    connect(m_description, &DescriptionSection::textEdited, this, [this] { m_item.desc = m_description->text(); });
    connect(m_description, &DescriptionSection::generateRequested, this, [this] {
        m_description->generate(QStringLiteral("a wishlist product"), wishes::descriptionExtra(m_item));
    });
    connect(&store.files(), &StoredFiles::busyChanged, this, &WishEditorSheet::refresh);
    connect(&store, &AppStore::documentChanged, this, &WishEditorSheet::refresh);
    refresh();
}

void WishEditorSheet::buildImageSection()
{
    form()->addRow(Labels::heading(QStringLiteral("Image"), body()));
    m_imageRow = new ImagePickerRow(m_store, QStringLiteral("From file"), m_item.image, 56, body());
    m_imageRow->setObjectName(QStringLiteral("imagePicker"));
    form()->addRow(m_imageRow);
    connect(m_imageRow, &ImagePickerRow::filenameChanged, this, [this](const QString& name) { m_item.image = name; });
    // Save waits for a chosen picture to be copied in; Cancel drops the copy.
    connect(m_imageRow, &ImagePickerRow::copyingChanged, this, &SheetDialog::setBusy);

    auto* fetchRow = new QWidget(body());
    auto* fetchLayout = new QHBoxLayout(fetchRow);
    fetchLayout->setContentsMargins(0, 0, 0, 0);
    m_imageURL = new QLineEdit(fetchRow);
    m_imageURL->setObjectName(QStringLiteral("imageURLField"));
    m_imageURL->setPlaceholderText(QStringLiteral("Paste an image URL (https://\u2026.jpg)"));
    m_imageURL->setAccessibleName(QStringLiteral("Image URL"));
    fetchLayout->addWidget(m_imageURL, 1);
    m_fetch = new BusyButton(QStringLiteral("Fetch"), fetchRow);
    m_fetch->setObjectName(QStringLiteral("fetchImageButton"));
    m_fetch->setAutoDefault(false);
    fetchLayout->addWidget(m_fetch);
    form()->addRow(fetchRow);
    QLabel* hint = Labels::secondary(
        QStringLiteral(
            "Right-click a product image in your browser \u2192 \u201CCopy Image Address\u201D, paste it here."),
        Theme::TextStyle::Caption2, body());
    hint->setWordWrap(true);
    form()->addRow(hint);

    connect(m_imageURL, &QLineEdit::textChanged, this, &WishEditorSheet::refresh);
    connect(m_fetch, &QPushButton::clicked, this, &WishEditorSheet::fetchImage);
    claimReturn(m_imageURL, [this] {
        if (m_fetch->isEnabled())
            fetchImage();
    });
}

WishlistItem WishEditorSheet::newWish()
{
    WishlistItem w;
    w.id = QUuid::createUuid();
    w.name.clear();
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
        m_item.image = name.value();
        m_imageRow->setFilename(name.value());
        m_imageURL->clear();
    });
}

void WishEditorSheet::refresh()
{
    const std::optional<QString> caption = wishes::conversionCaption(m_store.data(), m_item);
    m_conversion->setText(caption.value_or(QString()));
    form()->setRowVisible(m_conversion, caption.has_value());
    form()->setRowVisible(m_buyBy, m_hasTarget);
    const bool busy = m_store.files().busy();
    m_fetch->setBusy(busy);
    m_fetch->setEnabled(!busy && !trimHorizontal(m_imageURL->text()).isEmpty());
    m_description->setName(m_item.name);
    setPrimaryEnabled(!m_item.name.isEmpty() && m_item.price > 0);
}

RecordWrite WishEditorSheet::confirm()
{
    WishlistItem item = m_item;
    item.desc = m_description->text();
    item.targetDate = m_hasTarget ? std::optional<QDateTime>(m_targetDate) : std::nullopt;
    const bool isNew = this->isNew();
    return writeRecord(m_store, DocumentChange::Wishlist,
                       [&](AppData& data) { return storeRecord(data.wishlist, item, isNew); });
}

} // namespace kv
