#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kv {

// The pages of the main window, in sidebar order. The stored string is the page title.
enum class Section
{
    Dashboard,
    Transactions,
    Calendar,
    Accounts,
    Investments,
    Budgets,
    Recurring,
    Debts,
    Reports,
    Wishlist,
    Goals,
    Contacts,
    Assistant,
    Settings,
};

namespace sections {

const QList<Section>& all();
QString title(Section section);
// Icon name for the sidebar; the UI maps it to an icon-theme name with a bundled fallback.
QString symbol(Section section);
std::optional<Section> fromTitle(const QString& title);

} // namespace sections
} // namespace kv
