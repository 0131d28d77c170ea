#pragma once

#include "core/model/AppData.h"
#include "gui/widgets/BandedSurface.h"

class QLabel;
class QSpacerItem;

namespace kv {

class FitLabel;
class NumericTransition;
} // namespace kv

namespace kv {

// One holding in the investments grid: its kind's symbol, name (or symbol), quantity at the unit
// price, the value and the gain against the cost basis with a whole percentage, all in the
// holding's own currency. The page attaches the double click and the menu through its signals.
class HoldingCard : public BandedSurface
{
    Q_OBJECT

public:
    explicit HoldingCard(const Holding& holding, QWidget* parent = nullptr);

    static QColor tintFor(HoldingKind kind);

    void setHolding(const Holding& holding);
    const Holding& holding() const { return m_holding; }

    // For tests.
    QString iconSymbol() const { return m_symbol; }

signals:
    void editRequested(const kv::Holding& holding);
    void deleteRequested(const QUuid& id);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Return or Enter on the focused card opens it, as a double click does.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Holding m_holding;
    bool m_filled = false;
    QString m_symbol;
    QSpacerItem* m_iconRoom;
    int m_iconSize = 0;
    QLabel* m_title;
    QLabel* m_unit;
    FitLabel* m_value;
    NumericTransition* m_valueMotion;
    QSpacerItem* m_arrowRoom;
    QString m_arrowSymbol;
    QColor m_tone;
    QLabel* m_gain;
};

} // namespace kv
