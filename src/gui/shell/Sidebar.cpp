/*
 * Builds the section list from groups(). Each group gives one row that cannot be chosen, a header
 * or a short blank gap, followed by one selectable row per section that stores the section as an
 * int under a private data role. currentSection() and itemFor() read that role back, so a header
 * row, which has no such data, never counts as a section. Any change of selection, by the user or
 * through setCurrentSection(), is passed on as selectionChosen with the section now chosen.
 */
#include "gui/shell/Sidebar.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Theme.h"

namespace kv {
namespace {

// One past UserRole. Header rows never set it, and that is how a section row is told apart from a
// header.
constexpr int kSectionRole = Qt::UserRole + 1;

} // namespace

const QList<SidebarGroup>& Sidebar::groups()
{
    // Built on the first call and shared by the constructor and any other caller for the rest of
    // the run.
    static const QList<SidebarGroup> list{
        {QStringLiteral("Money"),
         {Section::Dashboard, Section::Transactions, Section::Calendar, Section::Accounts, Section::Investments,
          Section::Budgets, Section::Recurring}},
        {QStringLiteral("Plans"), {Section::Debts, Section::Reports, Section::Wishlist, Section::Goals}},
        {QStringLiteral("People & AI"), {Section::Contacts, Section::Assistant}},
        {QString(), {Section::Settings}},
    };
    return list;
}

Sidebar::Sidebar(QWidget* parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    a11y::exposeRows(this, QStringLiteral("Sections"));
    setMinimumWidth(190);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setIconSize(QSize(16, 16));
    setSpacing(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QListWidget#sidebar { background: palette(window); padding: 6px; outline: 0; }"
                                 "QListWidget#sidebar::item { padding: 4px 6px; border-radius: 6px; }"
                                 "QListWidget#sidebar::item:selected { background: palette(highlight);"
                                 " color: palette(highlighted-text); }"));

    QFont headerFont = Theme::font(11, QFont::DemiBold);
    for (const SidebarGroup& group : groups()) {
        auto* header = new QListWidgetItem(group.header, this);
        header->setFlags(Qt::NoItemFlags);
        header->setFont(headerFont);
        header->setForeground(Theme::secondaryLabel());
        // A screen reader announces a group's title as a heading and the blank gap as a separator,
        // never as a choice.
        header->setData(a11y::RowRole, int(group.header.isEmpty() ? QAccessible::Separator : QAccessible::Heading));
        // A group without a title becomes an 8-pixel gap rather than a full-height empty row.
        if (group.header.isEmpty())
            header->setSizeHint(QSize(10, 8));
        for (Section section : group.sections) {
            auto* item = new QListWidgetItem(icons::tinted(sections::symbol(section), Theme::brand()),
                                             sections::title(section), this);
            item->setData(kSectionRole, static_cast<int>(section));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        }
    }

    // This also fires on clearSelection(), with no section, and after setCurrentSection() selects
    // a row.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] { emit selectionChosen(currentSection()); });
}

std::optional<Section> Sidebar::currentSection() const
{
    const auto selected = selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    // Single selection means at most one row is selected.
    const QVariant value = selected.constFirst()->data(kSectionRole);
    if (!value.isValid())
        return std::nullopt;
    return static_cast<Section>(value.toInt());
}

QListWidgetItem* Sidebar::itemFor(Section section) const
{
    // Scans every row in order, headers included. A header's role value is invalid, so it never
    // matches. Returns null for a section that is in no group.
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* it = item(i);
        const QVariant value = it->data(kSectionRole);
        if (value.isValid() && value.toInt() == static_cast<int>(section))
            return it;
    }
    return nullptr;
}

void Sidebar::setCurrentSection(std::optional<Section> section)
{
    // If the same section, or no section, is already current, it returns here, so selectionChosen
    // is not emitted again.
    if (currentSection() == section)
        return;
    if (!section) {
        clearSelection();
        return;
    }
    // A section with no row leaves the selection as it was.
    if (QListWidgetItem* it = itemFor(*section)) {
        setCurrentItem(it);
        it->setSelected(true);
    }
}

} // namespace kv
