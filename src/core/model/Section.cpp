/*
 * Serves each page's title and icon name from one table whose rows follow the enum, so a section's
 * value is its row.
 */
#include "core/model/Section.h"

#include <array>

namespace kv::sections {
namespace {

struct SectionInfo
{
    Section section;
    const char* title;
    const char* symbol;
};

// Rows must stay in the enum's order and number, since title() and symbol() index the table by a
// section's value.
constexpr std::array<SectionInfo, 14> kSections{{
    {Section::Dashboard, "Dashboard", "rectangle.3.group"},
    {Section::Transactions, "Transactions", "list.bullet.rectangle"},
    {Section::Calendar, "Calendar", "calendar"},
    {Section::Accounts, "Accounts", "wallet.pass"},
    {Section::Investments, "Investments", "chart.line.uptrend.xyaxis"},
    {Section::Budgets, "Budgets", "chart.pie"},
    {Section::Recurring, "Recurring", "arrow.triangle.2.circlepath"},
    {Section::Debts, "Debts", "creditcard"},
    {Section::Reports, "Reports", "doc.text.magnifyingglass"},
    {Section::Wishlist, "Wishlist", "sparkles"},
    {Section::Goals, "Goals", "target"},
    {Section::Contacts, "Contacts", "person.2"},
    {Section::Assistant, "AI Assistant", "brain"},
    {Section::Settings, "Settings", "gearshape"},
}};

} // namespace

const QList<Section>& all()
{
    // Built once, on the first call, in table order.
    static const QList<Section> list = [] {
        QList<Section> out;
        for (const auto& info : kSections)
            out.append(info.section);
        return out;
    }();
    return list;
}

QString title(Section section)
{
    // Row by enum value: Section::Calendar, value 2, reads the third row.
    return QString::fromLatin1(kSections[static_cast<size_t>(section)].title);
}

QString symbol(Section section)
{
    return QString::fromLatin1(kSections[static_cast<size_t>(section)].symbol);
}

std::optional<Section> fromTitle(const QString& title)
{
    // An exact, case-sensitive match against each title in turn; an unknown title gives nullopt.
    for (const auto& info : kSections) {
        if (title == QLatin1String(info.title))
            return info.section;
    }
    return std::nullopt;
}

} // namespace kv::sections
