#pragma once

#include <QColor>
#include <QProgressBar>

class QTimer;

namespace kv {

// The application's one busy indicator: a small spinning arc for work of unknown length. It is
// hidden until start() and again from stop(). With a show delay it appears only once the work has
// lasted that long, so quick work shows no flash. Screen readers meet it as a busy progress bar
// named "Busy" (or the name it is given with setAccessibleName), and hear "Done" when work they could
// see running ends without a message of its own (a11y::announceBusyEnd).
class BusyIndicator : public QProgressBar
{
    Q_OBJECT

public:
    static constexpr int kSide = 16;

    explicit BusyIndicator(QWidget* parent = nullptr);

    void setShowDelay(int ms) { m_showDelayMs = qMax(0, ms); }
    // The arc's colour; the theme's secondary text colour unless set.
    void setColor(const QColor& color);

    void start();
    void stop();
    // Stops without "Done": the work's owner says how it ended itself (an alert, an error, the
    // count it read out), or the user cancelled it and needs no word of it.
    void stopSaidElsewhere();
    void setRunning(bool running);
    // Started and not stopped, whether or not the delay has passed yet.
    bool isRunning() const { return m_running; }

    QSize sizeHint() const override { return QSize(kSide, kSide); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* m_delay;
    QTimer* m_spin;
    QColor m_color;
    int m_showDelayMs = 0;
    int m_angle = 0;
    bool m_running = false;
};

} // namespace kv
