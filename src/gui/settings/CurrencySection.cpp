#include "gui/settings/CurrencySection.h"

#include "core/store/AppStore.h"
#include "core/store/RatesService.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/Icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace kv {

CurrencySection::CurrencySection(AppStore& store, QWidget* parent)
    : SettingsSection(store, QStringLiteral("Currency"), parent)
    , m_base(new CurrencyPicker(QStringLiteral("Base currency"), store.data().settings.baseCurrency, this))
    , m_fetch(
          new QPushButton(icons::icon(QStringLiteral("arrow.down.circle")), QStringLiteral("Fetch live rates"), this))
    , m_busy(new BusyIndicator(this))
    , m_editRates(new QPushButton(QStringLiteral("Edit exchange rates\u2026"), this))
{
    setObjectName(QStringLiteral("currencySection"));
    m_base->setObjectName(QStringLiteral("baseCurrencyPicker"));
    m_base->comboBox()->setObjectName(QStringLiteral("baseCurrencyCombo"));
    m_base->comboBox()->setAccessibleDescription(QStringLiteral("Base currency"));
    addRow(m_base);
    addCaption(QStringLiteral("Each transaction keeps its own currency; dashboards and budgets convert to your base "
                              "currency using the rates below."));

    m_fetch->setObjectName(QStringLiteral("fetchRatesButton"));
    m_busy->setObjectName(QStringLiteral("fetchRatesBusy"));
    m_busy->setAccessibleName(QStringLiteral("Fetching live rates"));
    m_editRates->setObjectName(QStringLiteral("editRatesButton"));
    auto* row = new QHBoxLayout;
    row->addWidget(m_fetch);
    row->addWidget(m_busy);
    row->addStretch(1);
    row->addWidget(m_editRates);
    addRow(row);

    connect(m_base, &CurrencyPicker::codeChanged, this, &CurrencySection::changeBase);
    connect(m_fetch, &QPushButton::clicked, this, &CurrencySection::fetchRates);
    connect(m_editRates, &QPushButton::clicked, this, &CurrencySection::editRatesRequested);
    startRefreshing();
}

void CurrencySection::refresh()
{
    const QString& base = m_store.data().settings.baseCurrency;
    if (m_base->code() != base)
        m_base->setCode(base);
}

void CurrencySection::changeBase(const QString& code)
{
    if (code == m_store.data().settings.baseCurrency)
        return;
    // A currency the table does not know yet needs a fetch first; the busy indicator shows it. A
    // refused change is reported by the store (lastError), and the picker goes back to the base.
    m_busy->start();
    m_store.rates().changeBaseCurrency(code, RatesService::Refresh::WhenUnknown, this, [this](const Status&) {
        m_busy->stop();
        refresh();
    });
}

void CurrencySection::fetchRates()
{
    // Not disabled while one runs: a second press starts another fetch, and the first to end hides
    // the indicator. The store applies the rates and reports a failure in lastError.
    m_busy->start();
    m_store.rates().fetch(this, [this](const Status&) { m_busy->stop(); });
}

} // namespace kv
