#pragma once

#include "gui/planning/PlanningPage.h"
#include "gui/planning/wishlist/AffordabilitySheet.h"
#include "gui/planning/wishlist/WishEditorSheet.h"
#include "gui/widgets/OpenOnce.h"

#include <optional>

namespace kv {

class WishCard;

// The Wishlist page: one card per wish in an adaptive grid, highest priority first; "Add Wish" in
// the title row. It writes deletions and added savings itself and runs the affordability check.
class WishlistPage : public PlanningPage
{
    Q_OBJECT

public:
    explicit WishlistPage(AppStore& store, QWidget* parent = nullptr);

    static QString emptyText();
    static constexpr int kMinCardWidth = 280;
    static constexpr int kGap = 14;

    WishCard* card(int index) const;

    void openNew();
    void openEdit(const QUuid& id);
    void addSavings(const QUuid& id, double amount);
    void remove(const QUuid& id);
    // Asks the chosen AI model whether the wish is affordable; the answer (or the error) opens the
    // affordability sheet. A page that is gone by then drops it.
    void checkAffordability(const WishlistItem& item);

protected:
    bool redraw() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showAnswer(const QString& text);

    QPushButton* m_add;
    OpenOnce<WishEditorSheet> m_editor;
    OpenOnce<AffordabilitySheet> m_answer;
    std::optional<QUuid> m_checking;
    QString m_affordabilityTitle;
    QList<WishlistItem> m_sorted;
};

} // namespace kv
