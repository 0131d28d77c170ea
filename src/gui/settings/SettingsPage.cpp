/*
 * Builds the settings page: a scrolling, centred column of the settings sections in a fixed order,
 * ending in a footer. buildColumn creates the sections and stores them in members, and the
 * constructor connects the currency and categories sections' requests to the four sheet openers,
 * so it must run first. Each opener hands a factory to its OpenOnce member. registerSettingsPage
 * registers a factory that makes this page for the Settings section.
 */
#include "gui/settings/SettingsPage.h"

#include "gui/shell/Pages.h"

#include "gui/settings/AIProvidersSection.h"
#include "gui/settings/AutomationSection.h"
#include "gui/settings/CategoriesSection.h"
#include "gui/settings/CategoryManagerSheet.h"
#include "gui/settings/CurrencySection.h"
#include "gui/settings/DangerZoneSection.h"
#include "gui/settings/DataSection.h"
#include "gui/settings/FxRatesSheet.h"
#include "gui/settings/GoogleContactsSection.h"
#include "gui/settings/MerchantLogosSheet.h"
#include "gui/settings/ProfileSection.h"
#include "gui/settings/RulesManagerSheet.h"
#include "gui/settings/SecuritySection.h"
#include "gui/settings/SyncSection.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/PageFrame.h"
#include "gui/widgets/PageHeader.h"
#include "gui/widgets/PageScroll.h"
#include "gui/widgets/Theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kv {

namespace {

// The widest the column of sections can grow; beyond it the side stretches take the extra room.
constexpr int kColumnMaxWidth = 760;

} // namespace

QString SettingsPage::footerText()
{
    // The automatic monthly report also sends a snapshot without a request: the footer says so.
    return QStringLiteral("Quorb · local-first finance planning · your data never leaves this computer except for "
                          "the AI requests you trigger and, while an AI key is set, the monthly AI report made "
                          "automatically at the start of each month.");
}

SettingsPage::SettingsPage(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("settingsPage"));
    setWindowTitle(QStringLiteral("Settings"));

    auto* frame = new PageFrame(this, QStringLiteral("Settings"));
    frame->header()->setObjectName(QStringLiteral("settingsHeader"));
    // buildColumn runs here, before the connects below, because it is what sets m_currency and
    // m_categories.
    m_scroll = frame->addScrollingBody(buildColumn(), QStringLiteral("settingsScroll"));

    connect(m_currency, &CurrencySection::editRatesRequested, this, [this] { openRates(); });
    connect(m_categories, &CategoriesSection::categoriesRequested, this, [this] { openCategoryManager(); });
    connect(m_categories, &CategoriesSection::rulesRequested, this, [this] { openRules(); });
    connect(m_categories, &CategoriesSection::logosRequested, this, [this] { openLogos(); });
}

QWidget* SettingsPage::buildColumn()
{
    auto* outer = new QWidget;
    outer->setObjectName(QStringLiteral("settingsColumn"));
    // Zero-stretch spacers on both sides with a stretch-1 inner widget capped at kColumnMaxWidth:
    // the column fills narrow windows and stays centred in wide ones.
    auto* centring = new QHBoxLayout(outer);
    centring->setContentsMargins(PageFrame::contentMargins());
    auto* inner = new QWidget(outer);
    inner->setMaximumWidth(kColumnMaxWidth);
    centring->addStretch(0);
    centring->addWidget(inner, 1);
    centring->addStretch(0);

    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::spacing(Theme::Spacing::M));
    m_profile = new ProfileSection(m_store, inner);
    column->addWidget(m_profile);
    m_currency = new CurrencySection(m_store, inner);
    column->addWidget(m_currency);
    m_categories = new CategoriesSection(m_store, inner);
    column->addWidget(m_categories);
    // The Google Contacts section sits in its own named layout in the column rather than directly
    // in it.
    m_googleContactsSlot = new QVBoxLayout;
    m_googleContactsSlot->setObjectName(QStringLiteral("googleContactsSlot"));
    m_googleContactsSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_googleContactsSlot);
    m_googleContacts = new GoogleContactsSection(m_store, inner);
    m_googleContactsSlot->addWidget(m_googleContacts);
    m_automation = new AutomationSection(m_store, inner);
    column->addWidget(m_automation);
    m_security = new SecuritySection(m_store, inner);
    column->addWidget(m_security);
    m_ai = new AIProvidersSection(m_store, inner);
    column->addWidget(m_ai);
    m_data = new DataSection(m_store, inner);
    column->addWidget(m_data);
    m_sync = new SyncSection(m_store, inner);
    column->addWidget(m_sync);
    m_danger = new DangerZoneSection(m_store, inner);
    column->addWidget(m_danger);

    // Caption text in the tertiary colour, wrapped and centred below the last section.
    m_footer = Labels::make(footerText(), Theme::TextStyle::Caption, Theme::tertiaryLabel(), inner);
    m_footer->setObjectName(QStringLiteral("settingsFooter"));
    m_footer->setWordWrap(true);
    m_footer->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_footer);
    // Keeps the sections at the top when the column is shorter than the scroll area.
    column->addStretch(1);
    return outer;
}

// Each sheet opener hands a factory for its sheet, parented to this page, to its OpenOnce member
// and returns the sheet that member's show gives back.
CategoryManagerSheet* SettingsPage::openCategoryManager()
{
    return m_categorySheet.show([this] { return new CategoryManagerSheet(m_store, this); });
}

FxRatesSheet* SettingsPage::openRates()
{
    return m_ratesSheet.show([this] { return new FxRatesSheet(m_store, this); });
}

RulesManagerSheet* SettingsPage::openRules()
{
    return m_rulesSheet.show([this] { return new RulesManagerSheet(m_store, this); });
}

MerchantLogosSheet* SettingsPage::openLogos()
{
    return m_logosSheet.show([this] { return new MerchantLogosSheet(m_store, this); });
}

void registerSettingsPage()
{
    // The factory ignores the LedgerFigures argument; the page needs only the store.
    PageRegistry::registerPage(Section::Settings, [](AppStore& store, LedgerFigures&, QWidget* parent) {
        return new SettingsPage(store, parent);
    });
}

} // namespace kv
