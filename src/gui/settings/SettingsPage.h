#pragma once

#include "gui/settings/CategoryManagerSheet.h"
#include "gui/settings/FxRatesSheet.h"
#include "gui/settings/MerchantLogosSheet.h"
#include "gui/settings/RulesManagerSheet.h"
#include "gui/widgets/OpenOnce.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace kv {

class AIProvidersSection;
class AppStore;
class AutomationSection;
class CategoriesSection;
class CurrencySection;
class DangerZoneSection;
class DataSection;
class GoogleContactsSection;
class ProfileSection;
class SecuritySection;
class SyncSection;

// The Settings page: one scrolling column of sections, each editing the store's settings at once,
// the footer, and the four sheets the sections open.
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPage(AppStore& store, QWidget* parent = nullptr);

    static QString footerText();

    CategoryManagerSheet* openCategoryManager();
    FxRatesSheet* openRates();
    RulesManagerSheet* openRules();
    MerchantLogosSheet* openLogos();

private:
    QWidget* buildColumn();

    AppStore& m_store;
    QScrollArea* m_scroll = nullptr;
    ProfileSection* m_profile = nullptr;
    CurrencySection* m_currency = nullptr;
    CategoriesSection* m_categories = nullptr;
    // Holds the Google Contacts section, between "Categories & rules" and "Automation".
    QVBoxLayout* m_googleContactsSlot = nullptr;
    GoogleContactsSection* m_googleContacts = nullptr;
    AutomationSection* m_automation = nullptr;
    SecuritySection* m_security = nullptr;
    AIProvidersSection* m_ai = nullptr;
    DataSection* m_data = nullptr;
    SyncSection* m_sync = nullptr;
    DangerZoneSection* m_danger = nullptr;
    QLabel* m_footer = nullptr;

    OpenOnce<CategoryManagerSheet> m_categorySheet;
    OpenOnce<FxRatesSheet> m_ratesSheet;
    OpenOnce<RulesManagerSheet> m_rulesSheet;
    OpenOnce<MerchantLogosSheet> m_logosSheet;
};

// Registers the Settings page with the main window's page registry.
void registerSettingsPage();

} // namespace kv
