#include "gui/widgets/PageScroll.h"

#include "gui/widgets/PageHeader.h"
#include "gui/widgets/ScrollingPart.h"

#include <QEvent>
#include <QScrollArea>

namespace kv {

namespace {

constexpr int kHeaderLevels = 3;

// The scroll area is a Tab stop of its own (the arrow and page keys scroll it), so a screen reader
// says it: named after the page's title once the page shows, unless its owner named it.
class PageScrollName : public QObject
{
public:
    explicit PageScrollName(QScrollArea* scroll)
        : QObject(scroll)
        , m_scroll(scroll)
    {
        scroll->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_scroll && event->type() == QEvent::Show && m_scroll->accessibleName().isEmpty()) {
            // The page's header is beside the scroll area or beside the stack that holds it.
            QWidget* near = m_scroll;
            for (int level = 0; level < kHeaderLevels && near; ++level, near = near->parentWidget()) {
                if (const auto* header = near->findChild<PageHeader*>()) {
                    m_scroll->setAccessibleName(header->title());
                    break;
                }
            }
        }
        return false;
    }

private:
    QScrollArea* m_scroll;
};

} // namespace

void setUpPageScroll(QScrollArea* scroll, const QString& objectName)
{
    setUpScrollingPart(scroll, objectName);
    new PageScrollName(scroll);
}

} // namespace kv
