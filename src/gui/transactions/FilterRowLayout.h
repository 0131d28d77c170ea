#pragma once

#include <QLayout>
#include <QList>

namespace kv {

// The ledger filter bar's line: controls left to right, a stretch, and what sits at the far end.
// Where the line has room every control takes its preferred width and the stretch the rest. Where
// it has not, the controls give way in turns, each turn sharing the shortfall evenly down to each
// control's least width: first those marked Yield::First (the search field, a picker left at its
// neutral entry), then Yield::Last (what the user has chosen: a set picker, the period chip), and
// never a Yield::Never one (the net). What the user chose is thus the last thing cut.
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
    QSize total(bool least) const;

    QList<Entry> m_entries;
};

} // namespace kv
