/*
 * A fixed-size dialog for adding or editing one holding, built as a form whose fields start from a
 * copy of the holding. Each field edit is written straight into that copy. Name, symbol and kind
 * changes also re-run canSave to enable or disable the primary button. Switching kind rewords the
 * symbol field and shows the crypto tip only for Crypto. Save stores the copy through saveRecord
 * only when canSave passes, adding it when isNew is set.
 */
#include "gui/investments/HoldingEditorSheet.h"

#include "core/finance/HoldingFigures.h"
#include "core/store/AppStore.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/DecimalField.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/RecordSave.h"
#include "gui/widgets/SegmentedControl.h"
#include "gui/widgets/TextFields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace kv {
namespace {

// Fixed width of the currency picker beside the price.
constexpr int kCurrencyWidth = 120;

QString symbolTitle(HoldingKind kind)
{
    // Stock and Other share the ticker wording.
    return kind == HoldingKind::Crypto ? QStringLiteral("CoinGecko id (e.g. bitcoin, ethereum)")
                                       : QStringLiteral("Ticker (e.g. AAPL)");
}

} // namespace

// isNew picks the title and the button's word and is passed on to saveRecord.
HoldingEditorSheet::HoldingEditorSheet(AppStore& store, const Holding& holding, bool isNew, QWidget* parent)
    : SheetDialog(isNew ? QStringLiteral("Add Holding") : QStringLiteral("Edit Holding"),
                  isNew ? QStringLiteral("Add") : QStringLiteral("Save"), parent)
    , m_store(store)
    , m_holding(holding)
    , m_isNew(isNew)
    , m_form(new QFormLayout)
    , m_kind(new SegmentedControl(QStringLiteral("Type"),
                                  {QStringLiteral("Stock"), QStringLiteral("Crypto"), QStringLiteral("Other")}, body()))
    , m_name(TextFields::line(QString(), body()))
    , m_symbolLabel(new QLabel(body()))
    , m_symbol(TextFields::line(QString(), body()))
    , m_quantity(new DecimalField(body()))
    , m_price(new MoneyField(body()))
    , m_currency(new CurrencyPicker(QString(), holding.currency, body()))
    , m_cost(new MoneyField(body()))
    , m_tip(Labels::caption(QStringLiteral("Tip: use the CoinGecko id (lowercase, e.g. \"bitcoin\") so live prices "
                                           "update."),
                            body()))
{
    setObjectName(QStringLiteral("holdingEditor"));
    setFixedSize(kWidth, kHeight);
    primaryButton()->setObjectName(QStringLiteral("holdingSave"));
    // Fields stretch to the column's width, and a label never wraps above its field.
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);

    // holdLabelColumn must run after all rows exist, since it measures every label in the form.
    addNameRows();
    addPriceRows();
    m_tip->setObjectName(QStringLiteral("holdingCryptoTip"));
    m_tip->setWordWrap(true);
    m_form->addRow(m_tip);
    bodyLayout()->addLayout(m_form);
    holdLabelColumn();
    bodyLayout()->addStretch(1);

    connectEdits();
    connect(primaryButton(), &QPushButton::clicked, this, &HoldingEditorSheet::save);
    // setKind comes last, after the handlers are connected; it sets the symbol title, the tip's
    // visibility and the button's first enabled state.
    setKind(holding.kind);
}

void HoldingEditorSheet::addNameRows()
{
    m_kind->setObjectName(QStringLiteral("holdingKindField"));
    m_form->addRow(QStringLiteral("Type"), m_kind);

    const QString namePrompt = QStringLiteral("Name (e.g. Apple, Bitcoin)");
    m_name->setObjectName(QStringLiteral("holdingNameField"));
    m_name->setPlaceholderText(namePrompt);
    // The placeholder doubles as the accessible name, because this row has no label.
    m_name->setAccessibleName(namePrompt);
    m_name->setText(m_holding.name);
    // A row added with no label spans both columns.
    m_form->addRow(m_name);

    m_symbolLabel->setObjectName(QStringLiteral("holdingSymbolLabel"));
    m_symbolLabel->setTextFormat(Qt::PlainText);
    // The buddy links the caption to the symbol field for focus and mnemonics.
    m_symbolLabel->setBuddy(m_symbol);
    m_symbol->setObjectName(QStringLiteral("holdingSymbolField"));
    // The fields are filled before connectEdits runs, so these settings do not pass back through
    // the handlers.
    m_symbol->setText(m_holding.symbol);
    m_form->addRow(m_symbolLabel, m_symbol);

    m_quantity->setObjectName(QStringLiteral("holdingQuantityField"));
    m_quantity->setAccessibleName(QStringLiteral("Quantity"));
    m_quantity->setValue(m_holding.quantity);
    m_form->addRow(QStringLiteral("Quantity"), m_quantity);
}

void HoldingEditorSheet::addPriceRows()
{
    // The price and its currency share the field column, so the price lines up with the fields
    // above and below it.
    auto* priceRow = new QWidget(body());
    auto* priceLayout = new QHBoxLayout(priceRow);
    priceLayout->setContentsMargins(0, 0, 0, 0);
    m_price->setObjectName(QStringLiteral("holdingPriceField"));
    m_price->setAccessibleName(QStringLiteral("Price per unit"));
    m_price->setSigned(true);
    m_price->setValue(m_holding.currentPrice);
    // It gives way to the picker beside it, so the pair fits the field column.
    m_price->setMinimumWidth(60);
    // An Ignored width lets the price shrink down to its 60-pixel minimum.
    m_price->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    priceLayout->addWidget(m_price, 1);
    m_currency->setObjectName(QStringLiteral("holdingCurrencyField"));
    m_currency->comboBox()->setAccessibleName(QStringLiteral("Currency"));
    m_currency->comboBox()->setAccessibleDescription(QStringLiteral("Currency"));
    m_currency->comboBox()->setToolTip(QStringLiteral("Currency"));
    // 120 wide: the code and symbol show, the name is cut (the list shows it whole).
    m_currency->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Six characters keep the code and symbol visible in the 120-pixel picker.
    m_currency->comboBox()->setMinimumContentsLength(6);
    m_currency->comboBox()->setMinimumWidth(0);
    m_currency->comboBox()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (auto* row = qobject_cast<QHBoxLayout*>(m_currency->layout()))
        row->setStretchFactor(m_currency->comboBox(), 100);
    m_currency->setFixedWidth(kCurrencyWidth);
    priceLayout->addWidget(m_currency);
    m_form->addRow(QStringLiteral("Price per unit"), priceRow);
    if (auto* priceCaption = qobject_cast<QLabel*>(m_form->labelForField(priceRow)))
        priceCaption->setBuddy(m_price);

    m_cost->setObjectName(QStringLiteral("holdingCostField"));
    m_cost->setAccessibleName(QStringLiteral("Total invested (cost basis)"));
    m_cost->setSigned(true);
    m_cost->setValue(m_holding.costBasis);
    m_form->addRow(QStringLiteral("Total invested (cost basis)"), m_cost);
}

void HoldingEditorSheet::connectEdits()
{
    connect(m_kind, &SegmentedControl::activated, this,
            [this](int index) { setKind(allHoldingKinds().value(index, HoldingKind::Stock)); });
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_holding.name = text;
        refresh();
    });
    connect(m_symbol, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_holding.symbol = text;
        refresh();
    });
    // Quantity, price, cost and currency edits update the copy but do not re-run canSave.
    connect(m_quantity, &QDoubleSpinBox::valueChanged, this, [this](double v) { m_holding.quantity = v; });
    connect(m_price, &QDoubleSpinBox::valueChanged, this, [this](double v) { m_holding.currentPrice = v; });
    connect(m_cost, &QDoubleSpinBox::valueChanged, this, [this](double v) { m_holding.costBasis = v; });
    connect(m_currency, &CurrencyPicker::codeChanged, this, [this](const QString& code) { m_holding.currency = code; });
}

void HoldingEditorSheet::holdLabelColumn()
{
    // The label column is as wide as its widest label but the crypto symbol title, which wraps
    // instead, in room kept for it whatever the type: choosing a type changes only that title's
    // words, and no field moves.
    int width = 0;
    QList<QLabel*> labels;
    for (int row = 0; row < m_form->rowCount(); ++row) {
        QLayoutItem* item = m_form->itemAt(row, QFormLayout::LabelRole);
        if (auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr) {
            labels.append(label);
            if (label != m_symbolLabel)
                width = std::max(width, label->fontMetrics().horizontalAdvance(label->text()));
        }
    }
    const QFontMetrics metrics = m_symbolLabel->fontMetrics();
    for (HoldingKind kind : allHoldingKinds()) {
        // A title joins the width only if it is at most a third wider. With a base of 150, a title
        // up to 200 wide sets the column, and a longer one wraps.
        if (metrics.horizontalAdvance(symbolTitle(kind)) <= width * 4 / 3)
            width = std::max(width, metrics.horizontalAdvance(symbolTitle(kind)));
    }
    // Two pixels of slack beyond the widest text.
    width += 2;
    m_symbolLabel->setWordWrap(true);
    int height = 0;
    for (HoldingKind kind : allHoldingKinds())
        height = std::max(height,
                          metrics.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, symbolTitle(kind)).height());
    m_symbolLabel->setMinimumHeight(height);
    for (QLabel* label : std::as_const(labels))
        label->setFixedWidth(width);
}

void HoldingEditorSheet::setKind(HoldingKind kind)
{
    // Only the symbol's title and the tip follow the kind; what was typed stays.
    m_holding.kind = kind;
    m_kind->setCurrentIndex(int(allHoldingKinds().indexOf(kind)));
    m_symbolLabel->setText(symbolTitle(kind));
    m_symbol->setAccessibleName(symbolTitle(kind));
    m_symbol->setPlaceholderText(symbolTitle(kind));
    // The tip's row is hidden, not removed, so it can come back when the kind returns to Crypto.
    m_form->setRowVisible(m_tip, kind == HoldingKind::Crypto);
    refresh();
}

void HoldingEditorSheet::refresh()
{
    setPrimaryEnabled(HoldingFigures::canSave(m_holding));
}

void HoldingEditorSheet::save()
{
    // Checked again here, because numeric and currency edits do not refresh the button's state.
    if (HoldingFigures::canSave(m_holding))
        saveRecord(*this, m_store, DocumentChange::Holdings, &AppData::holdings, m_holding, m_isNew,
                   QStringLiteral("holding"));
}

} // namespace kv
