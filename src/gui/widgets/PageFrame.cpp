/*
 * Lays out a page as a vertical stack: its header first, then bodies in the order they are added.
 * Each add method insets its body to the page's side margins, except the full-width one, which
 * adds no inset. Spacing and outer margins are zero, so all insets come from contentMargins() and
 * the margins derived from it.
 */
#include "gui/widgets/PageFrame.h"

#include "gui/widgets/PageHeader.h"
#include "gui/widgets/PageScroll.h"
#include "gui/widgets/Surface.h"
#include "gui/widgets/Theme.h"

#include <QScrollArea>

namespace kv {

PageFrame::PageFrame(QWidget* page, const QString& title)
    : QVBoxLayout(page)
    , m_header(new PageHeader(title, page))
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    addWidget(m_header);
}

QMargins PageFrame::contentMargins()
{
    const int side = Theme::spacing(Theme::Spacing::XXL);
    // XXL spacing at the sides and bottom, L spacing at the top.
    return {side, Theme::spacing(Theme::Spacing::L), side, side};
}

QMargins PageFrame::headerMargins()
{
    const QMargins page = contentMargins();
    // The header takes the page's top and side insets, with nothing below it.
    return {page.left(), page.top(), page.right(), 0};
}

QMargins PageFrame::surfaceMargins()
{
    const QMargins room = Surface::shadowRoom();
    const QMargins page = contentMargins();
    // The shadow room is taken out of each inset, with a floor of 0, so a surface plus its shadow
    // room spans the same inset as other page content.
    return {std::max(0, page.left() - room.left()), std::max(0, page.top() - room.top()),
            std::max(0, page.right() - room.right()), std::max(0, page.bottom() - room.bottom())};
}

QScrollArea* PageFrame::addScrollingBody(QWidget* content, const QString& scrollName)
{
    auto* scroll = new QScrollArea(parentWidget());
    setUpPageScroll(scroll, scrollName);
    scroll->setWidget(content);
    // Stretch 1: the scroll area takes the height left below the header.
    addWidget(scroll, 1);
    return scroll;
}

void PageFrame::addBody(QWidget* body, int stretch)
{
    // The inset is the widget's own, not a wrapping layout's: a box layout keeps the room of a
    // layout whose widgets are hidden, so an empty state that hides would leave a gap.
    const QMargins page = contentMargins();
    body->setContentsMargins(body->contentsMargins() + QMargins(page.left(), 0, page.right(), 0));
    addWidget(body, stretch);
}

void PageFrame::addBodyLayout(QLayout* body, int stretch)
{
    const QMargins page = contentMargins();
    const QMargins own = body->contentsMargins();
    // Unlike addBody, the side margins are replaced rather than added to; top and bottom stay the
    // layout's own.
    body->setContentsMargins(page.left(), own.top(), page.right(), own.bottom());
    addLayout(body, stretch);
}

void PageFrame::addFullWidth(QWidget* body, int stretch)
{
    addWidget(body, stretch);
}

void PageFrame::addEmptyState(QWidget* hint, int stretch)
{
    addBody(hint, stretch);
}

} // namespace kv
