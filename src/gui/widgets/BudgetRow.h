#pragma once

#include "core/model/Planning.h"

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kv {

class CategoryBadge;
class ProgressBar;

// One budget's use in the current month: badge, name (with the rollover mark and the note), a bar
// coloured by how full the budget is, "spent / limit" and a warning mark once it is used up. The
// dashboard and the Budgets page both show a budget with it. The caller passes the spending and
// the effective limit (rollover included) it computed once for all its rows; setBudget() redraws
// the same row for new figures.
class BudgetRow : public QWidget
{
    Q_OBJECT

public:
    explicit BudgetRow(QWidget* parent = nullptr);
    BudgetRow(const Budget& budget, double spent, double limit, const QString& baseSymbol, QWidget* parent = nullptr);

    void setBudget(const Budget& budget, double spent, double limit, const QString& baseSymbol);

    // "spent / limit" as a row writes it.
    static QString amountsText(double spent, double limit, const QString& baseSymbol);
    // The width of the widest of `texts` as a row draws it. Every row of one list takes the
    // widest of the list (setAmountsColumn), so their bars start and end alike, whatever the
    // digits of their amounts and whether they show the warning mark.
    static int amountsColumn(const QList<QString>& texts);
    void setAmountsColumn(int width);

    // Theme::positive below 0.75 of the limit, Theme::warm below 1, Theme::negative from 1.
    static QColor colourFor(double ratio);
    // The name a budget shows: its subcategory, else its category.
    static QString shownName(const Budget& budget);
    // The name with its category for a subcategory ("Coffee (Dining)"), since subcategories of
    // different categories may share a name: the name's tooltip and the bar's accessible name.
    static QString fullName(const Budget& budget);

    QColor colour() const { return colourFor(m_ratio); }
    bool showsWarning() const;
    bool showsRolloverMark() const;
    QString amountsText() const { return m_amountsText; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void elide();
    void fitAmounts();
    QLabel* rolloverMark();
    QLabel* noteLabel();
    QLabel* warningMark();

    double m_ratio = 0;
    bool m_placed = false;
    int m_amountsColumn = 0;
    QString m_amountsText;
    QString m_nameText;
    QString m_noteText;
    CategoryBadge* m_badge;
    QLabel* m_name = nullptr;
    QLabel* m_rollover = nullptr;
    QLabel* m_note = nullptr;
    ProgressBar* m_bar;
    QLabel* m_amounts;
    QLabel* m_warning = nullptr;
    QHBoxLayout* m_row = nullptr;
    QVBoxLayout* m_column = nullptr;
    QHBoxLayout* m_nameLine = nullptr;
};

} // namespace kv
