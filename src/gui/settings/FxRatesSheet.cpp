#include "gui/settings/FxRatesSheet.h"

#include "core/finance/SettingsEdits.h"
#include "core/model/Catalogues.h"
#include "core/model/Plausible.h"
#include "core/store/AppStore.h"
#include "core/store/RatesService.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/DecimalField.h"
#include "gui/widgets/DoneSheet.h"
#include "gui/widgets/ErrorLine.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kFxSheetWidth = 460;
constexpr int kFxSheetHeight = 520;
constexpr int kCodeWidth = 110;
constexpr int kFieldWidth = 100;
constexpr int kUnitWidth = 72;
// The digits a rate is kept to (the least rate is 1e-9) and shown with.
constexpr int kRateDecimals = 9;
constexpr int kShownRateDecimals = 4;

} // namespace

FxRatesSheet::FxRatesSheet(AppStore& store, QWidget* parent)
    : SheetDialog(QStringLiteral("Exchange Rates"), QStringLiteral("Done"), parent)
    , m_store(store)
    , m_explanation(Labels::caption(QString(), body()))
    , m_fetch(
          new QPushButton(icons::icon(QStringLiteral("arrow.down.circle")), QStringLiteral("Fetch live rates"), body()))
    , m_busy(new BusyIndicator(body()))
    , m_rows(new QWidget)
    , m_rowsLayout(new QVBoxLayout(m_rows))
{
    setObjectName(QStringLiteral("fxRatesSheet"));
    setFixedSize(kFxSheetWidth, kFxSheetHeight);
    makeDoneSheet(*this, QStringLiteral("fxRatesDone"));

    m_explanation->setObjectName(QStringLiteral("fxExplanation"));
    m_explanation->setWordWrap(true);
    bodyLayout()->addWidget(m_explanation);
    auto* fetchRow = new QHBoxLayout;
    m_fetch->setObjectName(QStringLiteral("fxFetchButton"));
    m_fetch->setAutoDefault(false);
    m_busy->setObjectName(QStringLiteral("fxFetchBusy"));
    m_busy->setAccessibleName(QStringLiteral("Fetching live rates"));
    fetchRow->addWidget(m_fetch);
    fetchRow->addWidget(m_busy);
    fetchRow->addStretch(1);
    bodyLayout()->addLayout(fetchRow);

    QLabel* ratesHeading = Labels::secondary(QStringLiteral("Rates"), Theme::TextStyle::Subheadline, body());
    bodyLayout()->addWidget(ratesHeading);
    m_rowsLayout->setContentsMargins(0, 0, Theme::spacing(Theme::Spacing::S), 0);
    m_rowsLayout->setSpacing(Theme::spacing(Theme::Spacing::XS));
    addScrollingBody(m_rows, QStringLiteral("fxRatesScroll"));

    connect(m_fetch, &QPushButton::clicked, this, [this] {
        // A second press starts another fetch; the first to end hides the indicator.
        m_busy->start();
        m_store.rates().fetch(this, [this](const Status&) { m_busy->stop(); });
    });
    connect(&store, &AppStore::documentChanged, this, [this](const DocumentChange& change) {
        if (change.touches(DocumentChange::Parts(DocumentChange::FxRates) | DocumentChange::Settings))
            refresh();
    });
    refresh();
}

FxRatesSheet::~FxRatesSheet()
{
    // A field leaving the keyboard writes its rate. The dialog's own destructor hides a sheet still
    // up (its page went, the program quits), which takes the keyboard from the field after this
    // sheet's own parts are gone: its fields let go of the sheet first, and an unfinished rate is
    // dropped as a closed editor's copy is.
    for (DecimalField* field : std::as_const(m_fields))
        field->disconnect(this);
}

void FxRatesSheet::rebuildRows()
{
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_fields.clear();
    m_refusals.clear();
    m_order.clear();
    const QString symbol = Currencies::symbol(m_base);
    for (const CurrencyInfo& info : SettingsEdits::rateRows(m_base)) {
        auto* row = new QWidget(m_rows);
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(Theme::spacing(Theme::Spacing::XXS));
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        // As a row of its own would space it, not as the column it sits in.
        line->setSpacing(row->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
        lines->addLayout(line);
        QLabel* code = Labels::body(info.code + QStringLiteral(" (") + info.symbol + QStringLiteral(")"), row);
        code->setFixedWidth(kCodeWidth);
        line->addWidget(code);
        QLabel* unit =
            Labels::secondary(QStringLiteral("1 ") + info.code + QStringLiteral(" ="), Theme::TextStyle::Body, row);
        unit->setFixedWidth(kUnitWidth); // the fields line up whatever the code's letters
        line->addWidget(unit);
        auto* field = new DecimalField(row);
        // "1 EUR =" is the field's caption: tied to it, it is read with the field, where read as a
        // loose label each read in a run ("1 EUR = 1 GBP = …") before every message of the sheet.
        unit->setBuddy(field);
        field->setObjectName(QStringLiteral("rate_") + info.code);
        field->setAccessibleName(QStringLiteral("rate of ") + info.code);
        field->setFixedWidth(kFieldWidth);
        field->setAlignment(Qt::AlignRight);
        // 0 shows a currency without a rate; a rate typed has at most the digits of the least one.
        // A sign can be typed, so that a negative rate is refused with a word rather than by a key
        // that does nothing.
        field->setRange(-plausible::maxQuote, plausible::maxQuote);
        field->setDecimals(kRateDecimals);
        field->setShownDecimals(kShownRateDecimals);
        field->setStepping(false);
        line->addWidget(field);
        line->addWidget(Labels::secondary(symbol, Theme::TextStyle::Body, row));
        line->addStretch(1);
        // Under the field, lined up with it.
        auto* refusal = new ErrorLine(row);
        refusal->setObjectName(QStringLiteral("rateRefused_") + info.code);
        auto* under = new QHBoxLayout;
        under->setContentsMargins(kCodeWidth + kUnitWidth + 2 * line->spacing(), 0, 0, 0);
        under->addWidget(refusal);
        lines->addLayout(under);
        m_rowsLayout->addWidget(row);
        m_fields.insert(info.code, field);
        m_refusals.insert(info.code, refusal);
        m_order.append(info.code);

        const QString c = info.code;
        connect(field, &DecimalField::editingFinished, this, [this, c] { commit(c); });
        // Return commits the field; it never closes the sheet.
        claimReturn(field, [this, c] { commit(c); });
    }
    m_rowsLayout->addStretch(1);
}

void FxRatesSheet::refresh()
{
    const QString& base = m_store.data().settings.baseCurrency;
    if (base != m_base || m_fields.isEmpty()) {
        m_base = base;
        m_explanation->setText(SettingsEdits::rateExplanation(base));
        rebuildRows();
    }
    for (const QString& code : m_order) {
        // A field the user is changing keeps their text until they commit it.
        if (!m_fields.value(code)->isEdited())
            showStored(code);
    }
}

void FxRatesSheet::commit(const QString& code)
{
    DecimalField* field = m_fields.value(code);
    if (!field)
        return;
    if (field->isEdited()) {
        field->setEdited(false);
        // The field's number: what was typed, or the value before where the text read as none.
        const double rate = field->value();
        const auto& rates = m_store.data().fxRates;
        ErrorLine* refusal = m_refusals.value(code);
        // Cleared first, so a second refusal in a row is said again.
        refusal->clear();
        if (!plausible::isQuote(rate))
            refusal->setMessage(code + QStringLiteral(" not kept: a rate must be more than 0."));
        else if (!(rates.contains(code) && rates.value(code) == rate))
            m_store.edit(DocumentChange::FxRates, [&code, rate](AppData& d) { d.fxRates[code] = rate; });
    }
    showStored(code);
}

void FxRatesSheet::showStored(const QString& code)
{
    // No entry reads as 0.0000; the store still converts that currency at 1 until one exists.
    m_fields.value(code)->setValue(m_store.data().fxRates.value(code, 0.0));
}

} // namespace kv
