#pragma once

#include "core/model/Planning.h"

#include <QColor>
#include <QWidget>

namespace kv {

class ProgressBar;

// One budget's use in the current month: badge, name (with the rollover mark and the note), a bar
// coloured by how full the budget is, "spent / limit" and a warning mark once it is used up. The
// caller passes the spending and the effective limit (rollover included) it computed once for all
// its rows.
class BudgetRow : public QWidget
{
    Q_OBJECT

public:
    BudgetRow(const Budget& budget, double spent, double limit, const QString& baseSymbol, QWidget* parent = nullptr);

    // Theme::positive below 0.75 of the limit, Theme::warm below 1, Theme::negative from 1.
    static QColor colourFor(double ratio);

    double ratio() const { return m_ratio; }
    QColor colour() const { return colourFor(m_ratio); }
    bool showsWarning() const { return m_warning != nullptr; }
    QString amountsText() const { return m_amounts; }
    ProgressBar* bar() const { return m_bar; }

private:
    double m_ratio;
    QString m_amounts;
    ProgressBar* m_bar = nullptr;
    QWidget* m_warning = nullptr;
};

} // namespace kv
