/*
 * Shows one debt's payment history in a fixed-size sheet and rebuilds it from the store whenever a
 * change touches debts or settings. refresh looks the debt up again by id, fills the paid and left
 * summary, then rebuilds the list of painted PaymentRow buttons only when the newest-first
 * payments differ from m_shown. m_shown and m_rows stay index for index, so a row's menu finds its
 * payment by the row's position. A click opens the edit sheet through m_editor, and a context menu
 * offers Edit or Delete. Delete writes through writeRecord, and the store's change notice then
 * calls refresh.
 */
#include "gui/debts/DebtPaymentsSheet.h"

#include "core/finance/DebtEdits.h"
#include "core/finance/DebtFigures.h"
#include "core/model/DateHelpers.h"
#include "core/store/AppStore.h"
#include "core/store/RecordWrite.h"
#include "gui/debts/DebtPaymentEditSheet.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/ContextMenuKeys.h"
#include "gui/widgets/DoneSheet.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/ReadingOrder.h"
#include "gui/widgets/StepGridLayout.h"
#include "gui/widgets/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kv {

namespace {

// Fixed sheet size in pixels, applied with setFixedSize so the sheet never resizes.
constexpr int kDebtPaymentsSheetWidth = 440;
constexpr int kDebtPaymentsSheetHeight = 480;
// Side of the arrow icon in pixels, used both for its drawing box and for the pixmap requested at
// that size.
constexpr int kIcon = 22;

// One payment: a green arrow, the amount over the date and note, a chevron. The whole row is the
// button.
class PaymentRow : public QAbstractButton
{
public:
    // The accessible name joins both lines with ", ", so a screen reader hears the amount and then
    // the date and note.
    PaymentRow(const QString& amount, const QString& detail, QWidget* parent)
        : QAbstractButton(parent)
        , m_amount(amount)
        , m_detail(detail)
    {
        setObjectName(QStringLiteral("paymentRow"));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(amount + QStringLiteral(", ") + detail);
        // CustomContextMenu makes the widget emit customContextMenuRequested, and the sheet
        // answers that signal with rowMenu.
        setContextMenuPolicy(Qt::CustomContextMenu);
        ContextMenuKeys::install(this);
    }

    QSize sizeHint() const override
    {
        // Height is the amount line, a 1-pixel gap, the detail line and 12 pixels of padding. With
        // line heights of 17 and 13 that gives 17+1+13+12 = 43; the width of 300 is only a hint.
        return QSize(300, QFontMetrics(amountFont()).height() + 1 + QFontMetrics(detailFont()).height() + 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Keyboard focus gets the same faint fill as hover, so the row a keyboard user is on is
        // visible.
        if (underMouse() || hasFocus())
            p.fillRect(rect(), Theme::label(0.04));
        const int pad = 8;
        // The icon sits 8 pixels from the leading edge, centred vertically.
        const QRect icon(pad, (height() - kIcon) / 2, kIcon, kIcon);
        p.drawPixmap(icon, icons::pixmap(QStringLiteral("arrow.down.circle.fill"), kIcon, Theme::positive(),
                                         devicePixelRatioF()));
        // The chevron's box is one detail line high and sits 8 pixels from the trailing edge.
        const int chevron = QFontMetrics(detailFont()).height();
        const QRect chevronBox(width() - pad - chevron, (height() - chevron) / 2, chevron, chevron);
        p.drawPixmap(chevronBox, icons::pixmap(QStringLiteral("chevron.right"), chevron, Theme::tertiaryLabel(),
                                               devicePixelRatioF()));
        const int left = icon.right() + 13;
        // Text runs from 13 pixels past the icon to 12 pixels before the chevron. qMax keeps the
        // width at zero or more on a very narrow row, so elidedText never gets a negative width.
        const int textWidth = qMax(0, chevronBox.left() - 12 - left);
        const QFontMetrics amount(amountFont());
        const QFontMetrics detail(detailFont());
        // Centres the two-line block, both lines and the 1-pixel gap, inside the row's height.
        const int top = (height() - amount.height() - 1 - detail.height()) / 2;
        p.setFont(amountFont());
        p.setPen(Theme::label());
        // The texts are cut with a trailing ellipsis rather than drawn over the chevron.
        p.drawText(QRect(left, top, textWidth, amount.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   amount.elidedText(m_amount, Qt::ElideRight, textWidth));
        p.setFont(detailFont());
        p.setPen(Theme::secondaryLabel());
        p.drawText(QRect(left, top + amount.height() + 1, textWidth, detail.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   detail.elidedText(m_detail, Qt::ElideRight, textWidth));
    }

private:
    // Both fonts are built on each call and shared by sizeHint and paintEvent, so the measured
    // height and the painted text agree.
    static QFont amountFont() { return Theme::font(14, QFont::DemiBold); }
    static QFont detailFont() { return Theme::font(Theme::TextStyle::Caption2); }

    QString m_amount;
    QString m_detail;
};

} // namespace

// The payment's stored date goes through dates::localDate before formatting. The " · " separator
// is added only together with a note, so a payment without a note shows the date alone.
QString DebtPaymentsSheet::rowDetail(const DebtPayment& payment)
{
    QString text = CalendarPickerField::formatDate(dates::localDate(payment.date));
    if (!payment.note.isEmpty())
        text += QStringLiteral(" \u00B7 ") + payment.note;
    return text;
}

DebtPaymentsSheet::DebtPaymentsSheet(AppStore& store, const QUuid& debtId, QWidget* parent)
    : SheetDialog(QStringLiteral("Payment History"), QStringLiteral("Done"), parent)
    , m_store(store)
    , m_debtId(debtId)
{
    setObjectName(QStringLiteral("paymentHistory"));
    setFixedSize(kDebtPaymentsSheetWidth, kDebtPaymentsSheetHeight);
    makeDoneSheet(*this, QStringLiteral("historyDone"));

    // Holds both summary labels. refresh hides the whole widget once the debt is no longer in the
    // store.
    m_summary = new QWidget(body());
    // What was paid at the leading edge and what is left at the trailing one; nine-digit amounts
    // that do not fit side by side stand one under the other, every digit shown.
    auto* summary = new StepGridLayout({2, 1}, m_summary, 0, Theme::spacing(Theme::Spacing::XS));
    summary->setContentsMargins(0, Theme::spacing(Theme::Spacing::S), 0, Theme::spacing(Theme::Spacing::S));
    summary->setLineAlignment(Qt::AlignVCenter);
    // Starts empty and is filled by refresh.
    m_paid = Labels::make(QString(), Theme::TextStyle::Callout, QColor(), m_summary);
    m_paid->setObjectName(QStringLiteral("historyPaid"));
    summary->addWidget(m_paid, 0);
    m_left = new QLabel(m_summary);
    m_left->setObjectName(QStringLiteral("historyLeft"));
    // Plain text, so whatever leftText returns is never read as rich text.
    m_left->setTextFormat(Qt::PlainText);
    m_left->setFont(Theme::font(14, QFont::Bold));
    summary->addWidget(m_left, 0);
    bodyLayout()->addWidget(m_summary);

    // Stretch factor 1 lets the hint fill the body while the list is hidden.
    m_empty = new EmptyHint(QStringLiteral("No payments recorded yet."), body());
    m_empty->setObjectName(QStringLiteral("historyEmpty"));
    bodyLayout()->addWidget(m_empty, 1);

    auto* content = new QWidget(body());
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    // The stretch is added first, and rows are later inserted before it at index i. That keeps
    // them packed at the top in newest-first order.
    m_list->addStretch(1);
    m_scroll = addScrollingBody(content, QStringLiteral("historyList"));

    // Changes to other parts of the document leave the sheet as it is.
    connect(&store, &AppStore::documentChanged, this, [this](const DocumentChange& change) {
        if (change.touches(DocumentChange::Debts | DocumentChange::Settings))
            refresh();
    });
    // Initial fill, after every widget refresh touches exists.
    refresh();
}

void DebtPaymentsSheet::refresh()
{
    const qsizetype index = debts::indexOf(m_store.data(), m_debtId);
    m_summary->setVisible(index >= 0);
    // The debt was removed while the sheet was open: summary, hint and list are all hidden, and
    // m_shown and the rows are emptied. rowMenu then returns nullptr for any row.
    if (index < 0) {
        m_empty->hide();
        m_scroll->hide();
        m_shown.clear();
        clearRows();
        return;
    }
    const Debt& debt = m_store.data().debts.at(index);
    m_paid->setText(debts::paidSummary(debt));
    m_left->setText(debts::leftText(debt));
    // Warm while anything remains; positive once the remaining amount is zero or less.
    Theme::setTextColor(m_left, debt.remaining() > 0 ? Theme::warm() : Theme::positive());

    const QList<DebtPayment> payments = debts::paymentsNewestFirst(debt);
    // Exactly one of the empty hint and the list is visible.
    m_empty->setVisible(payments.isEmpty());
    m_scroll->setVisible(!payments.isEmpty());
    // The summary above is always updated, but the row widgets are kept when the payments compare
    // equal and every one already has a row. That avoids replacing widgets on changes that only
    // touch other debts or settings.
    if (payments == m_shown && m_rows.size() == payments.size())
        return;
    m_shown = payments;
    clearRows();
    for (qsizetype i = 0; i < payments.size(); ++i) {
        const DebtPayment& p = payments.at(i);
        auto* row = new PaymentRow(debts::money(debt, p.amount), rowDetail(p), m_scroll->widget());
        const QUuid paymentId = p.id;
        // The click captures the payment's id, not a reference, and looks the payment up in
        // m_shown at click time. If nothing matches, the click opens nothing.
        connect(row, &QAbstractButton::clicked, this, [this, paymentId] {
            for (const DebtPayment& shown : std::as_const(m_shown)) {
                if (shown.id == paymentId) {
                    openEditor(shown);
                    return;
                }
            }
        });
        connect(row, &QWidget::customContextMenuRequested, this, [this, row](const QPoint& at) {
            // Uses the row's current position in m_rows. A row already cleared gives -1, and
            // rowMenu then returns nullptr, so no menu appears.
            if (QMenu* menu = rowMenu(int(m_rows.indexOf(row))))
                menu->popup(row->mapToGlobal(at));
        });
        m_list->insertWidget(int(i), row);
        m_rows.append(row);
    }
    a11y::followLayoutOrder(m_list->parentWidget());
}

void DebtPaymentsSheet::clearRows()
{
    // Later: the change may come from a row's own menu or click.
    for (QAbstractButton* row : std::as_const(m_rows)) {
        // Hidden and taken out of the layout at once so it neither shows nor takes space; the
        // deletion itself waits for the event loop.
        row->hide();
        m_list->removeWidget(row);
        row->deleteLater();
    }
    m_rows.clear();
}

QMenu* DebtPaymentsSheet::rowMenu(int row)
{
    // Guards against -1 or stale positions, so any out-of-range row yields no menu.
    if (row < 0 || row >= m_shown.size())
        return nullptr;
    // A copy, so the menu's actions keep the payment even if refresh replaces m_shown while the
    // menu is open.
    const DebtPayment payment = m_shown.at(row);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("paymentRowMenu"));
    // The menu deletes itself when closed, so each context request builds and frees its own menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("Edit")), &QAction::triggered, this,
            [this, payment] { openEditor(payment); });
    connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, this,
            [this, id = payment.id] { deletePayment(id); });
    return menu;
}

DebtPaymentEditSheet* DebtPaymentsSheet::openEditor(const DebtPayment& payment)
{
    // The factory lambda captures by reference and is handed to m_editor.show, which decides
    // whether a new DebtPaymentEditSheet is built.
    return m_editor.show([&] { return new DebtPaymentEditSheet(m_store, m_debtId, payment, this); });
}

void DebtPaymentsSheet::deletePayment(const QUuid& paymentId)
{
    const QUuid id = m_debtId;
    const QUuid target = paymentId;
    // A payment deleted elsewhere meanwhile: nothing is written, and the sheet says why.
    const RecordWrite written =
        writeRecord(m_store, DocumentChange::Debts, [&](AppData& d) { return debts::deletePayment(d, id, target); });
    // Only a Gone result shows a message. Any other result sets an empty error, clearing one left
    // by an earlier attempt.
    setError(written == RecordWrite::Gone ? recordGoneMessage(debts::goneRecordNoun(m_store.data(), m_debtId))
                                          : QString());
}

} // namespace kv
