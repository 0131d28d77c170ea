#include "gui/shell/Pages.h"

#include "gui/widgets/PageHeader.h"

#include <QHash>
#include <QVBoxLayout>

namespace kv {
namespace {

QHash<int, PageFactory>& factories()
{
    static QHash<int, PageFactory> map;
    return map;
}

} // namespace

void PageRegistry::registerPage(Section section, PageFactory factory)
{
    factories().insert(static_cast<int>(section), factory);
}

bool PageRegistry::has(Section section)
{
    return factories().contains(static_cast<int>(section));
}

QWidget* PageRegistry::create(Section section, AppStore& store, QWidget* parent)
{
    const auto it = factories().constFind(static_cast<int>(section));
    if (it != factories().constEnd() && *it) {
        if (QWidget* page = (*it)(store, parent))
            return page;
    }
    return new PlaceholderPage(section, parent);
}

void PageRegistry::clearForTesting()
{
    factories().clear();
}

PlaceholderPage::PlaceholderPage(Section section, QWidget* parent)
    : QWidget(parent)
    , m_section(section)
{
    setObjectName(QStringLiteral("placeholderPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PageHeader(sections::title(section), this));
    column->addStretch(1);
}

} // namespace kv
