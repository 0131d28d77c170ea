#include "gui/debts/DebtCard.h"

#include "core/finance/DebtFigures.h"
#include "core/model/DateHelpers.h"
#include "gui/widgets/BandedSurface.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/CardActions.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/NumericTransition.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace kv {

namespace {

constexpr int kPadding = 16;
constexpr int kRowGap = 8;
constexpr int kMenuWidth = 28;
constexpr int kBarHeight = 7;
const QString kSettledText = QStringLiteral("Settled");
const QString kPlanPill = QStringLiteral("Hire purchase");

QFont titleFont(bool settled)
{
    QFont f = Theme::font(Theme::TextStyle::Headline);
    f.setStrikeOut(settled);
    return f;
}

QFont amountFont()
{
    return Theme::font(20, QFont::Bold);
}

// The amount font shrunk, as far as 60 %, until `text` fits `width`: a figure never loses a digit.
QFont fittedAmountFont(const QString& text, int width)
{
    QFont font = amountFont();
    const int smallest = qMax(1, int(font.pixelSize() * 0.6));
    while (font.pixelSize() > smallest && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

QFont captionFont()
{
    return Theme::font(Theme::TextStyle::Caption);
}

QFont caption2Font()
{
    return Theme::font(Theme::TextStyle::Caption2);
}

// Room for the panel's shadow, which never deepens: the card does not lift.
QMargins room()
{
    const paint::PanelStyle panel = BandedSurface::restingPanel();
    return paint::shadowMargins(panel.shadowBlur, panel.shadowOffset);
}

// Line heights of the card's type, measured once: a column of hundreds of cards asks for heights
// over and over while it lays out.
struct Metrics
{
    int title;
    int caption;
    int caption2;
    int amount;
};

const Metrics& metrics()
{
    static const Metrics m{QFontMetrics(titleFont(false)).height(), QFontMetrics(captionFont()).height(),
                           QFontMetrics(caption2Font()).height(), QFontMetrics(amountFont()).height()};
    return m;
}

// A capsule label: the text in `tint` on the tint at 15 %.
QSize capsuleSize(const QString& text)
{
    const QFontMetrics fm(captionFont());
    return QSize(fm.horizontalAdvance(text) + 16, fm.height() + 6);
}

void drawCapsule(QPainter& p, const QRect& box, const QString& text, const QColor& tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withAlpha(tint, 0.15));
    p.drawRoundedRect(QRectF(box), box.height() / 2.0, box.height() / 2.0);
    p.setPen(tint);
    p.setFont(captionFont());
    p.drawText(box, Qt::AlignCenter, text);
}

} // namespace

DebtCard::DebtCard(QWidget* parent)
    : QWidget(parent)
    , m_menuButton(new QToolButton(this))
    , m_record(new QPushButton(QStringLiteral("Record payment"), this))
    , m_remainingMotion(new NumericTransition(static_cast<QWidget*>(this)))
{
    setObjectName(QStringLiteral("debtCard"));
    // A right click opens the actions menu at the pointer, the keyboard and a screen reader at the
    // card; the card takes no double click.
    CardActions::install(this, {.edit = [this] { emit editRequested(m_debt); }, .menu = [this] { return menu(); }});
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_menuButton->setObjectName(QStringLiteral("debtActions"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setToolTip(QStringLiteral("Actions"));
    m_menuButton->setAccessibleName(QStringLiteral("Actions"));
    m_menuButton->setFixedSize(kMenuWidth, kMenuWidth);
    m_menuButton->setIconSize(QSize(18, 18));
    connect(m_menuButton, &QToolButton::clicked, this, &DebtCard::showMenu);

    m_record->setObjectName(QStringLiteral("recordPayment"));
    m_record->setAutoDefault(false);
    m_record->setFont(captionFont());
    static const QSize recordSize = m_record->sizeHint();
    m_recordSize = recordSize;
    connect(m_record, &QPushButton::clicked, this, [this] { emit payRequested(m_debt); });
}

void DebtCard::setDebt(const Debt& debt, const QDateTime& now)
{
    const bool overdue = debts::isOverdue(debt, now);
    if (debt == m_debt && overdue == m_overdue && !m_plan.isEmpty())
        return;
    // A card given another debt shows its figure at once; the same debt's new figure counts to it.
    if (debt.id != m_debt.id || m_plan.isEmpty())
        m_remainingMotion->setText(QString());
    m_debt = debt;
    m_overdue = overdue;
    m_plan = debts::planLine(debt);
    // Written once per debt: the card paints it and tells it to the screen reader.
    m_due = debt.dueDate ? CalendarPickerField::formatDate(dates::localDate(*debt.dueDate)) : QString();
    m_remainingMotion->setValue(debt.remaining(), remainingText(), [debt](double v) { return debts::money(debt, v); });
    m_record->setVisible(!debt.settled);
    // A child is not dimmed by the card's painter: the menu symbol takes the card's opacity itself.
    m_menuButton->setIcon(
        icons::tinted(QStringLiteral("ellipsis.circle"), Theme::withAlpha(Theme::secondaryLabel(), paintOpacity())));
    // An open menu keeps acting on the debt it was opened for, whatever the card shows meanwhile.
    if (!m_menu || !m_menu->isVisible())
        aimMenu();
    refreshAccessibleText();
    m_heights.clear();
    m_noteWidth = -1;
    updateGeometry();
    placeButtons();
    update();
}

QString DebtCard::titleText() const
{
    return debts::displayTitle(m_debt);
}

QString DebtCard::remainingText() const
{
    return debts::money(m_debt, m_debt.remaining());
}

QString DebtCard::principalText() const
{
    return QStringLiteral("of ") + debts::money(m_debt, m_debt.principal);
}

QString DebtCard::dueText() const
{
    return m_due;
}

qreal DebtCard::paintOpacity() const
{
    return m_debt.settled ? kSettledOpacity : 1.0;
}

QMenu* DebtCard::menu()
{
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("debtMenu"));
    auto item = [this](const QString& text, void (DebtCard::*signal)(const Debt&)) {
        QAction* action = m_menu->addAction(text);
        connect(action, &QAction::triggered, this, [this, signal] { emit(this->*signal)(m_menuDebt); });
        return action;
    };
    item(QStringLiteral("Add payment"), &DebtCard::payRequested);
    item(QStringLiteral("Payment history\u2026"), &DebtCard::historyRequested);
    item(QStringLiteral("Edit"), &DebtCard::editRequested);
    m_settleAction = item(QString(), &DebtCard::settleRequested);
    m_menu->addSeparator();
    item(QStringLiteral("Delete"), &DebtCard::deleteRequested);
    connect(m_menu, &QMenu::aboutToShow, this, &DebtCard::aimMenu);
    aimMenu();
    return m_menu;
}

void DebtCard::aimMenu()
{
    m_menuDebt = m_debt;
    if (m_settleAction)
        m_settleAction->setText(m_debt.settled ? QStringLiteral("Mark unsettled") : QStringLiteral("Mark settled"));
}

void DebtCard::showMenu()
{
    menu()->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
}

int DebtCard::noteHeight(int width) const
{
    if (m_debt.interestNote.isEmpty())
        return 0;
    // Laying out the wrapped note is the dearest part of the card's geometry, which the layout,
    // the buttons' placing and the paint all ask for at the same width.
    if (width != m_noteWidth) {
        const QFontMetrics fm(caption2Font());
        m_noteWidth = width;
        m_noteHeight =
            fm.boundingRect(QRect(0, 0, qMax(1, width), 100000), Qt::TextWordWrap, m_debt.interestNote).height();
    }
    return m_noteHeight;
}

DebtCard::Geometry DebtCard::geometryFor(int width) const
{
    Geometry g;
    const QMargins shadow = room();
    const int inner = qMax(1, width - shadow.left() - shadow.right() - 2 * kPadding);
    const int left = shadow.left() + kPadding;
    int y = shadow.top() + kPadding;

    const Metrics& m = metrics();
    const int headerHeight = qMax(m.title + 1 + m.caption, kMenuWidth);
    g.header = QRect(left, y, inner, headerHeight);
    y += headerHeight + kRowGap;

    const int amountHeight = qMax(m.amount, m.caption);
    g.amount = QRect(left, y, inner, amountHeight);
    y += amountHeight + kRowGap;
    // Nine-digit amounts leave no room beside them: what was lent and when it is due move under
    // the remaining amount rather than cutting it.
    if (amountRowWidth() > inner) {
        g.detail = QRect(left, y, inner, m.caption);
        y += m.caption + kRowGap;
    }

    g.progress = QRect(left, y, inner, kBarHeight);
    y += kBarHeight + kRowGap;

    const int footerHeight = qMax(m.caption2, m_debt.settled ? 0 : m_recordSize.height());
    g.footer = QRect(left, y, inner, footerHeight);
    y += footerHeight;

    if (const int note = noteHeight(inner); note > 0) {
        y += kRowGap;
        g.note = QRect(left, y, inner, note);
        y += note;
    }
    y += kPadding;
    g.panel = QRect(shadow.left(), shadow.top(), width - shadow.left() - shadow.right(), y - shadow.top());
    g.height = y + shadow.bottom();
    return g;
}

int DebtCard::amountRowWidth() const
{
    const QFontMetrics caption(captionFont());
    int width = QFontMetrics(amountFont()).horizontalAdvance(remainingText()) + 4 + 6 +
                caption.horizontalAdvance(principalText());
    if (m_debt.dueDate)
        width += kRowGap + caption.height() + 4 + caption.horizontalAdvance(dueText());
    return width;
}

int DebtCard::detailLeft(const Geometry& g) const
{
    // The due date takes the right end of its row; the rest of the row is left of it.
    const QRect row = g.detail.isEmpty() ? g.amount : g.detail;
    if (!m_debt.dueDate)
        return row.right() + 1;
    const QFontMetrics caption(captionFont());
    return row.right() + 1 - (caption.height() + 4 + caption.horizontalAdvance(dueText())) - kRowGap;
}

DebtCard::AmountText DebtCard::amountText(const Geometry& g) const
{
    const QString remaining = m_remainingMotion->drawnText(remainingText());
    // Alone on its row, the amount has the row to itself and shrinks to fit it where it must.
    const int room = g.detail.isEmpty() ? qMax(0, detailLeft(g) - g.amount.left()) : g.amount.width();
    AmountText shown;
    shown.font = fittedAmountFont(remainingText(), room - 4);
    const QFontMetrics amount(shown.font);
    // A little slack: the advance is rounded, and a figure cut by a pixel would be elided. A counting
    // figure keeps at least its final width, so the text after it does not jitter.
    const int advance = qMax(amount.horizontalAdvance(remaining), amount.horizontalAdvance(remainingText()));
    shown.width = qMin(advance + 4, room);
    shown.text = amount.elidedText(remaining, Qt::ElideRight, shown.width);
    return shown;
}

QString DebtCard::shownRemaining() const
{
    return amountText(geometryFor(width())).text;
}

void DebtCard::paintAmount(QPainter& p, const Geometry& g) const
{
    // Remaining and principal on the left, the due date on the right: on the amount row, or on
    // the detail row under it where they do not fit beside the amount.
    const QFontMetrics caption(captionFont());
    const QRect row = g.detail.isEmpty() ? g.amount : g.detail;
    const int dueLeft = detailLeft(g);
    if (m_debt.dueDate) {
        const int iconSize = caption.height();
        const QColor color = m_overdue ? Theme::red() : Theme::secondaryLabel();
        const QRect iconBox(dueLeft + kRowGap, row.center().y() - iconSize / 2, iconSize, iconSize);
        p.drawPixmap(iconBox, icons::pixmap(QStringLiteral("calendar"), iconSize, color, devicePixelRatioF()));
        p.setPen(color);
        p.setFont(captionFont());
        p.drawText(QRect(iconBox.right() + 5, row.top(), row.right() - iconBox.right() - 4, row.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, dueText());
    }
    const AmountText amount = amountText(g);
    p.setFont(amount.font);
    p.setPen(Theme::label());
    p.drawText(QRect(g.amount.left(), g.amount.top(), amount.width, g.amount.height()),
               Qt::AlignLeft | Qt::AlignVCenter, amount.text);
    const int ofLeft = g.detail.isEmpty() ? g.amount.left() + amount.width + 6 : row.left();
    const int ofWidth = qMax(0, dueLeft - ofLeft);
    p.setFont(captionFont());
    p.setPen(Theme::secondaryLabel());
    p.drawText(QRect(ofLeft, row.top(), ofWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
               caption.elidedText(principalText(), Qt::ElideRight, ofWidth));
}

int DebtCard::heightForWidth(int width) const
{
    // The column asks at its width and at its minimum width in turn: both answers are kept.
    // A window dragged wider asks at every width on the way: only the last few are kept.
    auto known = m_heights.constFind(width);
    if (known == m_heights.cend()) {
        if (m_heights.size() >= 4)
            m_heights.clear();
        known = m_heights.insert(width, geometryFor(width).height);
    }
    return *known;
}

QSize DebtCard::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

QSize DebtCard::minimumSizeHint() const
{
    return QSize(240, heightForWidth(240));
}

void DebtCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void DebtCard::placeButtons()
{
    const Geometry g = geometryFor(width());
    m_menuButton->move(g.header.right() + 1 - kMenuWidth, g.header.center().y() - kMenuWidth / 2);
    const QSize record = m_recordSize;
    m_record->setGeometry(g.footer.right() + 1 - record.width(), g.footer.center().y() - record.height() / 2,
                          record.width(), record.height());
}

void DebtCard::paintEvent(QPaintEvent*)
{
    const Geometry g = geometryFor(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(paintOpacity());

    paint::panel(p, QRectF(g.panel), BandedSurface::restingPanel());

    // Header: the capsules sit left of the menu button, right to left.
    int right = g.header.right() + 1 - kMenuWidth;
    auto placeCapsule = [&](const QString& text) {
        const QSize size = capsuleSize(text);
        right -= kRowGap + size.width();
        return QRect(QPoint(right, g.header.center().y() - size.height() / 2), size);
    };
    if (m_debt.isInstallment)
        drawCapsule(p, placeCapsule(kPlanPill), kPlanPill, Theme::indigo());
    if (m_debt.settled)
        drawCapsule(p, placeCapsule(kSettledText), kSettledText, Theme::green());

    const QFontMetrics title(titleFont(m_debt.settled));
    const QFontMetrics caption(captionFont());
    const int textWidth = qMax(0, right - kRowGap - g.header.left());
    const int linesTop = g.header.center().y() - (title.height() + 1 + caption.height()) / 2;
    p.setFont(titleFont(m_debt.settled));
    p.setPen(Theme::label());
    p.drawText(QRect(g.header.left(), linesTop, textWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
               title.elidedText(titleText(), Qt::ElideRight, textWidth));
    p.setFont(captionFont());
    p.setPen(Theme::secondaryLabel());
    p.drawText(QRect(g.header.left(), linesTop + title.height() + 1, textWidth, caption.height()),
               Qt::AlignLeft | Qt::AlignVCenter, caption.elidedText(m_debt.counterparty, Qt::ElideRight, textWidth));

    paintAmount(p, g);

    // Progress: a track and a fill in the direction's colour.
    const QColor tint = m_debt.kind == DebtKind::OwedToMe ? Theme::positive() : Theme::negative();
    const qreal r = kBarHeight / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::label(0.08));
    p.drawRoundedRect(QRectF(g.progress), r, r);
    const double fraction = std::isnan(m_debt.progress()) ? 1.0 : qBound(0.0, m_debt.progress(), 1.0);
    const qreal fill = g.progress.width() * fraction;
    if (fill > 0) {
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(g.progress.left(), g.progress.top(), fill, kBarHeight), qMin(r, fill / 2), r);
    }

    // Footer: the plan or progress line, left of "Record payment".
    const QFontMetrics caption2(caption2Font());
    const int planWidth = qMax(0, g.footer.width() - (m_debt.settled ? 0 : m_record->width() + kRowGap));
    p.setFont(caption2Font());
    p.setPen(Theme::secondaryLabel());
    p.drawText(QRect(g.footer.left(), g.footer.top(), planWidth, g.footer.height()), Qt::AlignLeft | Qt::AlignVCenter,
               caption2.elidedText(m_plan, Qt::ElideRight, planWidth));

    if (!g.note.isEmpty()) {
        p.setPen(Theme::tertiaryLabel());
        p.drawText(g.note, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_debt.interestNote);
    }

    if (hasFocus()) {
        p.setOpacity(1.0);
        paint::focusRing(p, QRectF(g.panel), BandedSurface::restingPanel().radius);
    }
}

void DebtCard::refreshAccessibleText()
{
    setAccessibleName(titleText());
    QStringList parts;
    parts << m_debt.counterparty;
    if (m_debt.settled)
        parts << kSettledText;
    if (m_debt.isInstallment)
        parts << kPlanPill;
    parts << remainingText() + QLatin1Char(' ') + principalText();
    if (m_debt.dueDate)
        parts << (m_overdue ? QStringLiteral("Overdue, due ") : QStringLiteral("Due ")) + dueText();
    parts << m_plan;
    if (!m_debt.interestNote.isEmpty())
        parts << m_debt.interestNote;
    setAccessibleDescription(parts.join(QStringLiteral(", ")));
}

} // namespace kv
