/*
 * Offers a single red button that, once the user confirms the question built by question(),
 * replaces the whole document with an emptied one built from the current settings. The
 * confirmation is asynchronous, so the answer is handled without touching the section.
 */
#include "gui/settings/DangerZoneSection.h"

#include "core/finance/SettingsEdits.h"
#include "core/store/AppStore.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace kv {

DangerZoneSection::DangerZoneSection(AppStore& store, QWidget* parent)
    : SettingsSection(store, QStringLiteral("Danger zone"), parent)
    , m_deleteAll(new QPushButton(QStringLiteral("Delete all data\u2026"), this))
{
    setObjectName(QStringLiteral("dangerZoneSection"));
    m_deleteAll->setObjectName(QStringLiteral("deleteAllButton"));
    Theme::setTextColor(m_deleteAll, Theme::red());
    auto* row = new QHBoxLayout;
    row->addWidget(m_deleteAll);
    row->addStretch(1);
    addRow(row);
    connect(m_deleteAll, &QPushButton::clicked, this, &DangerZoneSection::deleteAll);
}

// Static, so the wording can be built without a section instance.
Confirmation DangerZoneSection::question()
{
    return Confirmation{QStringLiteral("Delete all Quorb data?"),
                        QStringLiteral("This removes every transaction, budget, wish, goal, and recurring rule. Your "
                                       "API key and settings are kept. This cannot be undone."),
                        QStringLiteral("Delete Everything")};
}

// Only a pointer to the store is captured, never this, so an answer that arrives after the section
// is destroyed still works.
void DangerZoneSection::deleteAll()
{
    // The answer may come after the page has gone; the store is there for the whole run.
    AppStore* store = &m_store;
    Confirmations::current().ask(window(), question(), [store](bool confirmed) {
        if (!confirmed)
            return;
        // The settings are read when the answer comes, not when the button was pressed, so a
        // settings change made while the question was up is kept.
        store->setData(SettingsEdits::emptiedKeeping(store->data().settings));
    });
}

} // namespace kv
