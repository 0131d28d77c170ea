#include "gui/widgets/GridMotion.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace kv {
namespace {

constexpr double kEdgeScale = 0.92;

QRect scaledAboutCentre(const QRect& rect, double scale)
{
    const QSizeF size = QSizeF(rect.size()) * scale;
    const QPointF centre = QRectF(rect).center();
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height())
        .toAlignedRect();
}

QRect between(const QRect& a, const QRect& b, double t)
{
    auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QRect(QPoint(lerp(a.left(), b.left()), lerp(a.top(), b.top())),
                 QSize(std::max(1, lerp(a.width(), b.width())), std::max(1, lerp(a.height(), b.height()))));
}

// A card on its way in: added to a shown grid, so shown on the next turn of the event loop unless
// someone hid it on purpose (the list's leaving rows are).
bool present(const QWidget* card)
{
    return !(card->isHidden() && card->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

} // namespace

GridMotion::GridMotion(QWidget* host, motion::Spring spring)
    : QObject(host)
    , m_host(host)
    , m_progress(new motion::SpringAnimation(spring, this))
{
    m_progress->setObjectName(QStringLiteral("gridSpring"));
    host->installEventFilter(this);
    connect(m_progress, &motion::SpringAnimation::valueChanged, this, &GridMotion::step);
    connect(m_progress, &motion::SpringAnimation::settledAt, this, &GridMotion::finish);
}

bool GridMotion::isRunning() const
{
    return m_progress->state() == QAbstractAnimation::Running;
}

void GridMotion::capture()
{
    // A change in mid-flight starts from where the cards are headed, not from a frame between.
    if (isRunning())
        finish();
    m_before.clear();
    m_changed = false;
    if (motion::reduced() || !m_host->isVisible())
        return;
    for (QWidget* child : m_host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (present(child))
            m_before.append({child, child->geometry()});
    }
}

void GridMotion::depart(QWidget* card)
{
    if (m_before.isEmpty() || !card->isVisibleTo(m_host))
        return;
    m_ghosts.append({card->grab(), card->geometry()});
    m_changed = true;
}

void GridMotion::play()
{
    if (m_before.isEmpty() || motion::reduced() || !m_host->isVisible()) {
        m_before.clear();
        m_ghosts.clear();
        return;
    }
    const QList<QWidget*> children = m_host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // New cards are shown now rather than on the next turn, so the layout gives them their place.
    for (QWidget* child : children) {
        if (present(child) && child->isHidden())
            child->show();
    }
    if (QLayout* layout = m_host->layout())
        layout->activate();
    QList<Move> moves;
    for (QWidget* child : children) {
        if (!present(child))
            continue;
        const auto was = std::find_if(m_before.cbegin(), m_before.cend(),
                                      [child](const auto& entry) { return entry.first == child; });
        Move move{child, {}, child->geometry(), was == m_before.cend()};
        move.from = move.arriving ? scaledAboutCentre(move.to, kEdgeScale) : was->second;
        m_changed = m_changed || move.arriving;
        if (move.from != move.to || move.arriving)
            moves.append(move);
    }
    m_before.clear();
    // Keyed on the cards that come and go: a change in place keeps every card still.
    if (!m_changed) {
        m_ghosts.clear();
        return;
    }
    m_moves = moves;
    for (const Move& move : std::as_const(m_moves)) {
        if (move.arriving) {
            auto* fade = new QGraphicsOpacityEffect(move.card);
            fade->setOpacity(0);
            move.card->setGraphicsEffect(fade);
        }
    }
    m_progress->jumpTo(0);
    step(0);
    m_progress->setTarget(1);
}

void GridMotion::step(double progress)
{
    for (const Move& move : std::as_const(m_moves)) {
        if (!move.card)
            continue;
        move.card->setGeometry(between(move.from, move.to, progress));
        if (move.arriving) {
            if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(move.card->graphicsEffect()))
                fade->setOpacity(std::clamp(progress, 0.0, 1.0));
        }
    }
    if (!m_ghosts.isEmpty())
        m_host->update();
}

void GridMotion::finish()
{
    const QList<Move> moves = std::exchange(m_moves, {});
    m_progress->jumpTo(1);
    for (const Move& move : moves) {
        if (!move.card)
            continue;
        move.card->setGeometry(move.to);
        if (move.arriving)
            move.card->setGraphicsEffect(nullptr);
    }
    if (!m_ghosts.isEmpty()) {
        m_ghosts.clear();
        m_host->update();
    }
}

void GridMotion::paintGhosts()
{
    const double t = std::clamp(m_progress->value(), 0.0, 1.0);
    QPainter p(m_host);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(1.0 - t);
    for (const Ghost& ghost : std::as_const(m_ghosts))
        p.drawPixmap(QRectF(scaledAboutCentre(ghost.rect, 1.0 - (1.0 - kEdgeScale) * t)), ghost.picture,
                     QRectF(ghost.picture.rect()));
}

bool GridMotion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host) {
        // Painted under the cards, which slide over the place a leaving card leaves.
        if (event->type() == QEvent::Paint && !m_ghosts.isEmpty())
            paintGhosts();
        // A new width lays the grid out anew: the motion ends where that layout puts the cards.
        else if (event->type() == QEvent::Resize && isRunning())
            finish();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kv
