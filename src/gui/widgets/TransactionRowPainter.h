#pragma once

#include "core/model/Transaction.h"

#include <QImage>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

namespace kv {

class AppStore;

// Everything one full transaction row shows, worked out from the store; the painter only draws it.
struct TransactionRowContent
{
    enum class Leading
    {
        Image,    // the transaction's photo
        Transfer, // the arrows tile
        Logo,     // the merchant's logo
        Badge,    // the category badge
    };
    enum class AmountTone
    {
        Primary,
        Positive,
        Secondary,
    };

    Leading leading = Leading::Badge;
    QString imagePath; // for Image and Logo
    QString category;  // badge and logo fallback
    QString headline;
    bool showsSplitMark = false;
    bool showsAttachmentMark = false;
    QString transferText; // transfers: "From → To"
    QString payeeText;    // expenses and incomes, empty for none
    QString walletText;   // "· Wallet", empty for none
    QStringList tagChips; // "#tag", at most three
    QString companionsText;
    QString amountText;
    AmountTone amountTone = AmountTone::Primary;
    bool pendingDot = false;
    QString foreignCode;   // empty in the base currency
    QString convertedText; // "≈ $11.00", empty in the base currency

    static TransactionRowContent make(const AppStore& store, const Transaction& tx);
    static QString headlineOf(const Transaction& tx);

    // What a screen reader reads for the row, from the same content the painter draws: who,
    // category, signed amount, wallet, `day` and the pending state; then, as the description,
    // the row's marks, tags, people and base-currency equivalent.
    QString accessibleText(const QString& day) const;
    QString accessibleDescription() const;
};

// Draws the full transaction row wherever a screen lists transactions (the ledger, the calendar's
// day panel), so both read and look alike.
class TransactionRowPainter
{
public:
    static constexpr int kRowHeight = 48;
    static constexpr int kLeadingSize = 34;
    static QString pendingTooltip() { return QStringLiteral("Pending — not reconciled"); }

    // The row's accessible text, with the ledger's word for the day of `tx`.
    static QString accessibleText(const AppStore& store, const Transaction& tx);

    // Draws `content` in `rect`; a selected row gets the highlight's soft rounded fill. A photo or
    // logo not decoded yet draws its placeholder, and `repaint` (the widget painted on) is
    // repainted once it is in.
    static void paint(QPainter* painter, const QRect& rect, const TransactionRowContent& content, bool selected,
                      const QColor& highlight, QWidget* repaint);
    // Where the pending dot of a row drawn in `rowRect` sits.
    static QRectF pendingDotRect(const QRect& rowRect, const TransactionRowContent& content);
    // Shows the pending dot's tooltip when `pos` is over it; true when the event is handled.
    static bool showPendingTip(const QPoint& pos, const QPoint& globalPos, QWidget* view, const QRect& rowRect,
                               const TransactionRowContent& content);

private:
    static void paintLeading(QPainter* painter, const QRectF& box, const TransactionRowContent& content,
                             QWidget* repaint);
};

// Paints each row of a list as the full transaction row, at one fixed height. The list's owner
// says which transaction a row shows; a row that shows none paints nothing.
class TransactionListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using Lookup = std::function<const Transaction*(const QModelIndex&)>;

    TransactionListDelegate(AppStore& store, Lookup lookup, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    AppStore& m_store;
    Lookup m_lookup;
};

} // namespace kv
