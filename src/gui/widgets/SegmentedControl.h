#pragma once

#include <QPushButton>
#include <QWidget>

class QButtonGroup;

namespace kv {

// One segment: an exclusive checkable button whose checked look is the theme's accent with white
// text, so the chosen segment reads as chosen, never as disabled.
class Segment : public QPushButton
{
    Q_OBJECT

public:
    explicit Segment(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Where each segment sits in its row, for its rounded outer corners.
    enum class Place
    {
        Only,
        First,
        Middle,
        Last,
    };
    void setPlace(Place place);
    // A symbol drawn before the text, in the text's colour.
    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Place m_place = Place::Only;
    QString m_symbol;
};

// A row of segments of which at most one is chosen; -1 chooses none (a value the segments do not
// offer). Clicking a segment chooses it and emits activated(); setCurrentIndex emits nothing.
class SegmentedControl : public QWidget
{
    Q_OBJECT

public:
    SegmentedControl(const QString& name, const QStringList& labels, QWidget* parent = nullptr);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    Segment* segment(int index) const;
    int count() const { return int(m_segments.size()); }

signals:
    void activated(int index);

private:
    QList<Segment*> m_segments;
    int m_current = -1;
};

} // namespace kv
