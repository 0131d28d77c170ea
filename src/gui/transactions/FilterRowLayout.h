#pragma once

#include <QLayout>
#include <QList>

namespace kv {

// The ledger filter bar's line: controls left to right, a stretch, and what sits at the far end.
// Where the line has room every control takes its preferred width and the stretch the rest. Where
// it has not, the controls give way in turns, each down to its least width: first those marked
// Yield::First (the search field, a picker left at its neutral entry), sharing the shortfall
// evenly; then a Yield::Never one gives the room it asks for beyond its least (the net keeps the
// width of its own text, never cut); and only then Yield::Last (what the user has chosen: a set
// picker, the period chip), the one with the most room above its least giving first, so that none
// of them is cut down to its least while another keeps more. What the user chose is thus the last
// thing cut, and what is left for it is shared among it.
class FilterRowLayout : public QLayout
{
public:
    enum class Yield
    {
        First,
        Last,
        Never,
    };

    explicit FilterRowLayout(QWidget* parent);
    ~FilterRowLayout() override;

    void addControl(QWidget* widget, Yield yield);
    void addStretch();
    // Changes when `widget` gives way; lays the line out again only when that changed.
    void setYield(QWidget* widget, Yield yield);
    Yield yield(const QWidget* widget) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_entries.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect& rect) override;

private:
    struct Entry
    {
        QLayoutItem* item;
        Yield yield;
        bool stretch;
    };

    // The width of the line's gaps: one between each two shown controls (the stretch has none).
    int gaps() const;
    int least(qsizetype index) const;
    // The shown controls of `turn` that are still wider than their least.
    QList<qsizetype> giving(const QList<int>& widths, Yield turn) const;
    // Takes `shortfall` from `controls` evenly, each down to its least; what is still short stays.
    void shareEvenly(QList<int>& widths, const QList<qsizetype>& controls, int& shortfall) const;
    // Takes `shortfall` from `controls`, always from those with the most room above their least,
    // so that each keeps as much as the others until all are down to theirs.
    void levelDown(QList<int>& widths, const QList<qsizetype>& controls, int& shortfall) const;
    QSize total(bool least) const;

    QList<Entry> m_entries;
};

} // namespace kv
