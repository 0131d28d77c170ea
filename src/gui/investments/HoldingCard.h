#pragma once

#include "core/model/AppData.h"
#include "gui/widgets/BandedSurface.h"

class QLabel;
class QMenu;
class QSpacerItem;

namespace kv {

class FitLabel;
class NumericTransition;
} // namespace kv

namespace kv {

// One holding in the investments grid: its kind's symbol, name (or symbol), quantity at the unit
// price, the value and the gain against the cost basis with a whole percentage, all in the
// holding's own currency. A double click, Return and its menu's Edit ask the page for the editor
// through its signals, as the menu's Delete asks for removal.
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
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* makeMenu();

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
