#pragma once

#include <QPushButton>
#include <QWidget>

class QButtonGroup;

namespace kv {

// One segment: a checkable button whose checked look is the theme's accent with white text, so the
// chosen segment reads as chosen, never as disabled. Its control decides which segment is chosen.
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
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A click never unchecks: the control checks the segment it chooses.
    void nextCheckState() override {}

private:
    Place m_place = Place::Only;
    QString m_symbol;
};

// A row of segments of which at most one is chosen; -1 chooses none (a value the segments do not
// offer). Clicking a segment chooses it and emits activated(); setCurrentIndex emits nothing.
//
// The keyboard, the same in every control: the row is one Tab stop, entered at the chosen segment
// (the first when none is). The arrow keys, Home and End move the focus along the row, wrapping
// at its ends, and choose nothing; Space or Return chooses the focused segment as a click does. So
// passing over a segment never acts on it: a choice that starts work (an assistant mode's opening
// request) starts it only for the segment the user picks.
class SegmentedControl : public QWidget
{
    Q_OBJECT

    friend class Segment;

public:
    SegmentedControl(const QString& name, const QStringList& labels, QWidget* parent = nullptr);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    Segment* segment(int index) const;
    int count() const { return int(m_segments.size()); }

signals:
    void activated(int index);

private:
    // The keys Segment leaves to its row; true when the key was one of them.
    bool moveFocus(Segment* from, int key);
    // Gives Tab to one segment: the focused one while the focus is in the row, else the chosen one.
    void refreshTabStop();
    int focusedIndex() const;

    QList<Segment*> m_segments;
    int m_current = -1;
};

} // namespace kv
