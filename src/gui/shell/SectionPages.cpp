#include "gui/shell/SectionPages.h"

#include "gui/shell/Pages.h"

namespace kv {

SectionPages::SectionPages(AppStore& store, LedgerFigures& figures, QWidget* area)
    : m_store(store)
    , m_figures(figures)
    , m_area(area)
{
}

void SectionPages::prepare(Section section)
{
    // One prepared waits until it is handed out; a kept page is made already.
    if (m_prepared || m_kept.contains(section))
        return;
    m_prepared.emplace(section, make(section));
    // Off screen until handed out, also where a layer hides the content meanwhile: a child made
    // under a hidden parent would otherwise come up with it, outside the layout.
    m_prepared->second.widget->hide();
}

SectionPages::Page SectionPages::pageFor(Section section)
{
    std::optional<std::pair<Section, Page>> prepared = std::exchange(m_prepared, std::nullopt);
    if (prepared && prepared->first == section)
        return prepared->second;
    if (prepared) {
        // Made for a section chosen while the window loaded, and left since.
        m_kept.remove(prepared->first);
        prepared->second.widget->deleteLater();
    }
    if (const auto found = m_kept.constFind(section); found != m_kept.constEnd()) {
        found->kept->startAfresh();
        return *found;
    }
    return make(section);
}

void SectionPages::setAside(const Page& page)
{
    if (page.kept)
        page.kept->setAside();
    else
        page.widget->deleteLater();
}

SectionPages::Page SectionPages::make(Section section)
{
    Page page;
    page.widget = PageRegistry::create(section, m_store, m_figures, m_area);
    page.widget->setProperty("section", sections::title(section));
    // The one place a page's kind is asked: the answer travels with it.
    page.kept = dynamic_cast<KeptPage*>(page.widget);
    if (page.kept)
        m_kept.insert(section, page);
    return page;
}

} // namespace kv
