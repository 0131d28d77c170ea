#pragma once

#include "gui/widgets/Motion.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>

class QWidget;

namespace kv {

// The motion of a grid of cards whose membership changes: a card that leaves shrinks to 92 %
// while it fades where it stood, a card that arrives grows from 92 % while it fades in, and the
// cards that stay slide to their new places, all on one spring. Edits in place do not move.
//
// The page calls capture() before it changes the cards, depart() for each card it takes out
// (and then deletes it as before), and play() once the new cards are in the host's layout.
// A leaving card is only a picture painted on the host, so it is gone for screen readers,
// the keyboard and the pointer at once. Under reduced motion all three calls do nothing.
class GridMotion : public QObject
{
    Q_OBJECT

public:
    GridMotion(QWidget* host, motion::Spring spring);

    void capture();
    void depart(QWidget* card);
    void play();

    bool isRunning() const;
    // Pictures of departed cards still being drawn.
    int departingCount() const { return int(m_ghosts.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Move
    {
        QPointer<QWidget> card;
        QRect from;
        QRect to;
        bool arriving = false;
    };
    struct Ghost
    {
        QPixmap picture;
        QRect rect;
    };

    void step(double progress);
    void finish();
    void paintGhosts();

    QWidget* m_host;
    motion::SpringAnimation* m_progress;
    QList<QPair<QPointer<QWidget>, QRect>> m_before;
    QList<Move> m_moves;
    QList<Ghost> m_ghosts;
    bool m_changed = false;
};

} // namespace kv
