#include "gui/shell/LayerStack.h"

#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QVariant>

#include <algorithm>

namespace kv {
namespace {

// The content's blur under a layer, as under the lock.
constexpr qreal kBlurRadius = 18;

// `picture` blurred once, as a blur effect on a label showing it draws it at every paint: the
// picture never changes while it is shown, and a blur at the window's size on each repaint under
// the layer (a field's cursor blinking on it) held the window for tens of milliseconds each time.
QPixmap blurredOnce(const QPixmap& picture)
{
    QGraphicsScene scene;
    QGraphicsPixmapItem* item = scene.addPixmap(picture);
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(kBlurRadius);
    item->setGraphicsEffect(blur);
    const QRectF area(QPointF(), picture.deviceIndependentSize());
    QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(picture.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    scene.render(&painter, area, area);
    painter.end();
    return QPixmap::fromImage(std::move(out));
}

} // namespace

LayerStack::LayerStack(QMainWindow& window)
    : QObject(&window)
    , m_window(window)
{
    m_window.installEventFilter(this);
}

LayerStack::~LayerStack() = default;

void LayerStack::add(QWidget* layer, Level level)
{
    if (!layer)
        return;
    remove(layer);
    m_layers.push_back({layer, level});
    connect(layer, &QObject::destroyed, this, &LayerStack::update, Qt::UniqueConnection);
    update();
}

void LayerStack::remove(QWidget* layer)
{
    const auto gone = std::remove_if(m_layers.begin(), m_layers.end(),
                                     [layer](const Entry& entry) { return !entry.layer || entry.layer == layer; });
    if (gone == m_layers.end())
        return;
    m_layers.erase(gone, m_layers.end());
    update();
}

QWidget* LayerStack::top() const
{
    const Entry* found = nullptr;
    for (const Entry& entry : m_layers) {
        // The later of two layers of one level lies above.
        if (entry.layer && (!found || entry.level >= found->level))
            found = &entry;
    }
    return found ? found->layer.data() : nullptr;
}

void LayerStack::update()
{
    std::erase_if(m_layers, [](const Entry& entry) { return !entry.layer; });
    QWidget* upper = top();
    for (const Entry& entry : m_layers) {
        if (entry.layer && entry.layer != upper)
            entry.layer->hide();
    }
    if (upper && upper->isHidden()) {
        upper->show();
        upper->raise();
    }
    setContentCovered(upper != nullptr);
    const bool topChanged = upper != m_shownTop;
    m_shownTop = upper;
    // The focus never stays behind on something the user can no longer see, even where a layer
    // added under the top one took it as it showed.
    QWidget* focused = m_window.focusWidget();
    if (upper) {
        if (!focused || !upper->isAncestorOf(focused))
            focusFirstField(upper);
    } else if (topChanged && !focusFirstField(m_window.centralWidget())) {
        m_window.setFocus(Qt::OtherFocusReason);
    }
}

bool LayerStack::focusFirstField(QWidget* root)
{
    if (!root || !root->isVisible())
        return false;
    // The focus chain is a ring through the whole window; walk it once from the root.
    QWidget* widget = root->nextInFocusChain();
    for (int guard = 0; widget && widget != root && guard < 100000; widget = widget->nextInFocusChain(), ++guard) {
        if (root->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            widget->isEnabled() && widget->isVisible()) {
            widget->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

QWidget* LayerStack::contentArea() const
{
    return m_window.centralWidget();
}

QRect LayerStack::coveredArea() const
{
    // Everything under the menu bar, which stays: Quit and its shortcut remain at hand.
    QRect area = m_window.rect();
    if (QWidget* menu = m_window.menuWidget(); menu && menu->isVisible())
        area.setTop(menu->geometry().bottom() + 1);
    return area;
}

QPixmap LayerStack::pictureOfContent() const
{
    // The content and toolbars alone: a grab of the window would take in the layer itself.
    const QRect area = coveredArea();
    const qreal ratio = m_window.devicePixelRatioF();
    QPixmap picture(area.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(m_window.palette().color(QPalette::Window));
    QList<QWidget*> parts;
    for (QToolBar* toolbar : m_window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        parts.append(toolbar);
    parts.append(contentArea());
    QPainter painter(&picture);
    for (QWidget* part : parts) {
        if (part && part->isVisibleTo(&m_window))
            painter.drawPixmap(part->geometry().topLeft() - area.topLeft(), part->grab());
    }
    return picture;
}

void LayerStack::setContentCovered(bool covered)
{
    if (covered == m_covered)
        return;
    m_covered = covered;
    // Hidden rather than merely disabled: a disabled control is still read out by a screen reader.
    // A blurred picture keeps the look of the content showing through the layer.
    const QList<QToolBar*> toolbars = m_window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
    if (covered) {
        m_snapshot = new QLabel(&m_window);
        m_snapshot->setObjectName(QStringLiteral("coveredContent"));
        m_snapshot->setScaledContents(true);
        m_snapshot->setPixmap(blurredOnce(pictureOfContent()));
        placeSnapshot();
        m_snapshot->lower();
        m_snapshot->show();
        for (QToolBar* toolbar : toolbars) {
            if (toolbar->isVisibleTo(&m_window)) {
                toolbar->setProperty("kvCovered", true);
                toolbar->hide();
            }
        }
        if (QWidget* content = contentArea())
            content->hide();
    } else {
        if (QWidget* content = contentArea())
            content->show();
        for (QToolBar* toolbar : toolbars) {
            if (toolbar->property("kvCovered").toBool()) {
                toolbar->setProperty("kvCovered", QVariant());
                toolbar->show();
            }
        }
        delete m_snapshot;
        m_snapshot = nullptr;
    }
    emit coveredChanged(covered);
}

void LayerStack::placeSnapshot()
{
    if (!m_snapshot)
        return;
    m_snapshot->setGeometry(coveredArea());
}

bool LayerStack::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && event->type() == QEvent::Resize)
        placeSnapshot();
    return QObject::eventFilter(watched, event);
}

} // namespace kv
