#pragma once

#include "gui/settings/SettingsSection.h"

class QPushButton;

namespace kv {

class BusyIndicator;
class CurrencyPicker;

// "Currency": the base currency (a change re-bases the exchange-rate table), the live-rate fetch and
// the way to the exchange-rate table.
class CurrencySection : public SettingsSection
{
    Q_OBJECT

public:
    explicit CurrencySection(AppStore& store, QWidget* parent = nullptr);

signals:
    void editRatesRequested();

protected:
    void refresh() override;

private:
    void changeBase(const QString& code);
    void fetchRates();

    CurrencyPicker* m_base;
    QPushButton* m_fetch;
    BusyIndicator* m_busy;
    QPushButton* m_editRates;
};

} // namespace kv
