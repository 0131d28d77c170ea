#pragma once

#include "core/model/AppData.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QWidget>

class QMenu;
class QPainter;
class QPushButton;
class QToolButton;

namespace kv {

class NumericTransition;

// One debt on the debts screen: who and what, the remaining amount of the principal, the due date
// (red when overdue), progress, the plan or progress line and the interest note, with an actions
// menu and "Record payment". The card changes nothing: it reports the user's choice through its
// signals (Return on the focused card asks for the editor, as the menu's Edit does). Everything but
// its two buttons is painted, on the wallet cards' panel at rest, so a screen of hundreds of debts
// stays light; its texts reach a screen reader through the card's name and description.
class DebtCard : public QWidget
{
    Q_OBJECT

public:
    // How a settled card is dimmed (the whole card, shadow included).
    static constexpr qreal kSettledOpacity = 0.65;

    explicit DebtCard(QWidget* parent = nullptr);

    // Redraws for `debt` as of `now` (the overdue test); does nothing when both are what it shows.
    void setDebt(const Debt& debt, const QDateTime& now);
    const Debt& debt() const { return m_debt; }

    // What the card shows, for tests and the screen reader.
    QString titleText() const;
    QString remainingText() const;
    // The remaining amount as the card draws it at its width: whole, shrunk where it must be.
    QString shownRemaining() const;
    QString principalText() const; // "of $1,000.00"
    QString dueText() const;       // empty without a due date
    bool isOverdue() const { return m_overdue; }
    QString planText() const { return m_plan; }
    qreal paintOpacity() const;

    // The actions menu, built on first use.
    QMenu* menu();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Each carries the debt as the card showed it when the menu opened (or the button was
    // pressed), so a menu left open over a change still acts on its own debt.
    void payRequested(const kv::Debt& debt);
    void historyRequested(const kv::Debt& debt);
    void editRequested(const kv::Debt& debt);
    void settleRequested(const kv::Debt& debt);
    void deleteRequested(const kv::Debt& debt);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Geometry
    {
        QRect panel;
        QRect header;
        QRect amount;
        // What was lent and when it is due, under the amount where they do not fit beside it.
        QRect detail;
        QRect progress;
        QRect footer;
        QRect note;
        int height = 0;
    };
    Geometry geometryFor(int width) const;
    // The amount row's width with the principal and the due date beside the remaining amount.
    int amountRowWidth() const;
    // Where the due date starts on its row (the principal ends there).
    int detailLeft(const Geometry& g) const;
    struct AmountText
    {
        QFont font;
        QString text;
        int width = 0;
    };
    AmountText amountText(const Geometry& g) const;
    void paintAmount(QPainter& p, const Geometry& g) const;
    int noteHeight(int width) const;
    void placeButtons();
    void refreshAccessibleText();
    void showMenu();
    // The menu acts on the debt shown now.
    void aimMenu();

    Debt m_debt;
    QString m_plan;
    QString m_due;
    bool m_overdue = false;
    QToolButton* m_menuButton;
    QPushButton* m_record;
    QMenu* m_menu = nullptr;
    QAction* m_settleAction = nullptr;
    Debt m_menuDebt;
    QSize m_recordSize;
    // The remaining amount counts to its new figure; the card's accessible text is the final one.
    NumericTransition* m_remainingMotion;
    // heightForWidth's answers by width, until the debt changes.
    mutable QHash<int, int> m_heights;
    // noteHeight's last answer, until the debt changes.
    mutable int m_noteWidth = -1;
    mutable int m_noteHeight = 0;
};

} // namespace kv
