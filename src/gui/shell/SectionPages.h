#pragma once

#include "core/model/Section.h"

#include <QMap>
#include <QWidget>

#include <optional>
#include <utility>

namespace kv {

class AppStore;
class KeptPage;
class LedgerFigures;

// The main window's pages, asked for by section. Whether a page is kept (a KeptPage, built once and
// shown again) is learnt once, when it is made; the page made ahead while the window loads is
// handed out like any other.
class SectionPages
{
public:
    // A section's page, and the part of it that is kept, if it is.
    struct Page
    {
        QWidget* widget = nullptr;
        KeptPage* kept = nullptr;
    };

    // Pages are made as children of `area`, which outlives this.
    SectionPages(AppStore& store, LedgerFigures& figures, QWidget* area);

    // Makes the page of `section` now, off screen, for pageFor() to hand out later.
    void prepare(Section section);
    // The page for `section`, not on screen yet: the one prepared for it, its kept page started
    // afresh, or one built anew. A page prepared for another section (chosen away from meanwhile)
    // goes.
    Page pageFor(Section section);
    // `page` has left the screen: a kept one waits, hidden, for its section to be chosen again; any
    // other goes after this event, as it may be the one that asked for the switch.
    static void setAside(const Page& page);

private:
    Page make(Section section);

    AppStore& m_store;
    LedgerFigures& m_figures;
    QWidget* m_area;
    QMap<Section, Page> m_kept;                         // built once, children of the area
    std::optional<std::pair<Section, Page>> m_prepared; // made by prepare(), not handed out yet
};

} // namespace kv
