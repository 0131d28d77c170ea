#pragma once

#include <QMargins>
#include <QVBoxLayout>

class QScrollArea;

namespace kv {

class PageHeader;

// The frame every page is built in, so that all pages put their title, their content and their
// empty state in the same place: the title row (PageHeader) at the top, then the page's body inset
// by the one set of page margins. A body that scrolls is never wider than its viewport. The frame
// is the page's layout; the page adds its body through it.
class PageFrame : public QVBoxLayout
{
    Q_OBJECT

public:
    // Installs itself as `page`'s layout with a new header showing `title`.
    PageFrame(QWidget* page, const QString& title);

    PageHeader* header() const { return m_header; }

    // The gap between the page's edges and what it shows; the title starts at the same left edge.
    static QMargins contentMargins();
    // The title row's share of them: the page's edges above and at the sides.
    static QMargins headerMargins();
    // The same edges for a body made of raised panels (Surface, Card), whose widgets keep room for
    // their shadow outside the panel: the panel's edge, not the widget's, lines up with the title.
    static QMargins surfaceMargins();

    // Puts `content` in a vertical scroll area named `scrollName` that fills the rest of the page.
    // The content is as wide as the viewport; its layout takes contentMargins() or surfaceMargins().
    QScrollArea* addScrollingBody(QWidget* content, const QString& scrollName);
    // A body that does not scroll as a whole (a list or chat that scrolls itself), inset at the sides.
    void addBody(QWidget* body, int stretch = 1);
    void addBodyLayout(QLayout* body, int stretch = 0);
    // A body that reaches the page's edges, such as a divider or a list with its own row insets.
    void addFullWidth(QWidget* body, int stretch = 0);
    // The page's empty state, centred in the room the body leaves; the page shows it in place of
    // the body.
    void addEmptyState(QWidget* hint, int stretch = 1);

private:
    PageHeader* m_header;
};

} // namespace kv
