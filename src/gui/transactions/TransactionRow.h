#pragma once

#include "core/model/Transaction.h"

#include <QImage>
#include <QStringList>
#include <QStyledItemDelegate>

namespace kv {

class AppStore;

// Everything one transaction row shows, worked out from the store; the delegate only paints it.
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

    // What a screen reader reads for the row, from the same content the delegate paints: who,
    // category, signed amount, wallet, `day` and the pending state; then, as the description,
    // the row's marks, tags, people and base-currency equivalent.
    QString accessibleText(const QString& day) const;
    QString accessibleDescription() const;
};

// What a screen reader is given for a ledger row under `role` (accessible text and description,
// and the row's accessible role): a transaction when `tx` is set, else the header of `day` with
// its net. Other roles give no value.
QVariant ledgerRowAccessibleData(const AppStore& store, const Transaction* tx, const QDate& day, double dayNet,
                                 int role);

// Paints the ledger's rows: day headers and transaction rows, at one fixed height so the list can
// lay out any number of rows without measuring them.
class TransactionRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 48;
    static constexpr int kLeadingSize = 34;
    static QString pendingTooltip() { return QStringLiteral("Pending — not reconciled"); }

    explicit TransactionRowDelegate(AppStore& store, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where the pending dot of a row drawn in `rowRect` sits.
    QRectF pendingDotRect(const QRect& rowRect, const TransactionRowContent& content) const;

private:
    void paintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const Transaction& tx) const;
    void paintLeading(QPainter* painter, const QRectF& box, const TransactionRowContent& content) const;
    QImage image(const QString& path) const;

    AppStore& m_store;
};

} // namespace kv
