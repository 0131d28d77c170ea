#pragma once

#include "core/model/AppData.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kv {

class AppStore;
class BusyButton;
class MenuButton;
class PaintedParts;
class WishImageBand;

// One wish of the wishlist grid: image band (opens the lightbox), title with its menu, price, bar,
// saved line and date, the add-savings field with "Add" and "Afford?", description and note. It
// changes nothing itself: every change goes to the page through its signals (Return on the focused
// card asks for the editor, as the menu's Edit does). The page keeps each
// card by the wish's id, so the half-typed amount stays with its wish.
class WishCard : public QWidget
{
    Q_OBJECT

public:
    explicit WishCard(AppStore& store, QWidget* parent = nullptr);

    void setItem(const WishlistItem& item);
    const WishlistItem& item() const { return m_item; }
    void setChecking(bool checking);

    // Runs the "Add" button: a finite amount above 0 is handed on and the field cleared.
    void addSavings();
    void openLightbox();

signals:
    void editRequested();
    void deleteRequested();
    void affordRequested();
    void savingsAdded(double amount);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* makeMenu();
    void makeBand();
    // Sets a caption made on first use, shown only with text.
    void showText(QLabel*& label, const QString& text, int lines, const QString& name);

    AppStore& m_store;
    WishlistItem m_item;
    bool m_drawn = false;
    WishImageBand* m_band = nullptr;
    // The title, price, bar, saved line and date, painted by the card.
    PaintedParts* m_parts;
    int m_title = -1;
    int m_price = -1;
    int m_bar = -1;
    int m_saved = -1;
    int m_date = -1;
    MenuButton* m_menu;
    QLineEdit* m_addField;
    QPushButton* m_add;
    BusyButton* m_afford;
    QLabel* m_desc = nullptr;
    QLabel* m_note = nullptr;
};

} // namespace kv
