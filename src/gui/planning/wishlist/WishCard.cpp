#include "gui/planning/wishlist/WishCard.h"

#include "core/finance/PlanningFigures.h"
#include "core/finance/WishFigures.h"
#include "core/model/DateHelpers.h"
#include "gui/planning/wishlist/WishCaption.h"
#include "gui/planning/wishlist/WishImageBand.h"
#include "gui/planning/wishlist/WishLightbox.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/CardActions.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/MenuButton.h"
#include "gui/widgets/PaintedParts.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

namespace {

// The saved share's bar, as tall as a budget row's.
constexpr int kBarHeight = 7;

// A card's symbols, loaded once per icon theme: loading one parses its drawing, and a grid holds
// many cards. Kept to the end of the program, past the application object.
QIcon cardIcon(const QString& symbol)
{
    static auto* loaded = new QHash<QString, QIcon>;
    const QString key = QIcon::themeName() + QLatin1Char('/') + symbol;
    auto found = loaded->constFind(key);
    if (found == loaded->constEnd())
        found = loaded->insert(key, icons::icon(symbol));
    return *found;
}

} // namespace

WishCard::WishCard(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_parts(new PaintedParts(this))
    , m_menu(new MenuButton(this))
    , m_addField(new QLineEdit(this))
    , m_add(new QPushButton(QStringLiteral("Add"), this))
    , m_afford(new BusyButton(cardIcon(QStringLiteral("sparkles")), QStringLiteral("Afford?"), this))
{
    setObjectName(QStringLiteral("wishCard"));
    setMinimumWidth(280);
    // Reached with Tab, not by a click; the card takes no double click.
    CardActions::install(this, {.edit = [this] { emit editRequested(); },
                                .menu = [this] { return m_menu->ensureMenu(); },
                                .focus = Qt::TabFocus});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    // The picture band goes first, made with the first picture: most wishes have none.
    auto* titleRow = new QHBoxLayout;
    m_title = m_parts->addLine(titleRow, 0, QStringLiteral("wishTitle"), Theme::font(Theme::TextStyle::Headline),
                               PaintedParts::Tone::Primary, PaintedParts::Width::Room);
    m_menu->setObjectName(QStringLiteral("wishMenu"));
    m_menu->setIcon(cardIcon(QStringLiteral("ellipsis.circle")));
    m_menu->setAutoRaise(true);
    m_menu->setFixedWidth(24);
    m_menu->setToolTip(QStringLiteral("More"));
    m_menu->setAccessibleName(QStringLiteral("More"));
    // The menu is made when it is first opened: a grid of cards each with its own menu up front
    // costs the page's opening more than anything else on a card.
    m_menu->setMenuFactory([this] { return makeMenu(); });
    titleRow->addWidget(m_menu);
    column->addLayout(titleRow);

    m_price = m_parts->addLine(column, -1, QStringLiteral("wishPrice"), Theme::font(20, QFont::Bold),
                               PaintedParts::Tone::Primary);
    m_bar = m_parts->addBar(column, QStringLiteral("wishBar"), Theme::violet(), kBarHeight);

    // The saved line leads and the date closes its row, with the room between them free to grow.
    auto* savedRow = new QHBoxLayout;
    savedRow->setSpacing(column->spacing());
    const QFont caption = Theme::font(Theme::TextStyle::Caption);
    m_saved = m_parts->addLine(savedRow, -1, QStringLiteral("wishSaved"), caption, PaintedParts::Tone::Secondary);
    savedRow->addStretch(1);
    m_date = m_parts->addLine(savedRow, -1, QStringLiteral("wishDate"), caption, PaintedParts::Tone::Secondary);
    column->addLayout(savedRow);

    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(6);
    m_addField->setObjectName(QStringLiteral("addSavingsField"));
    m_addField->setPlaceholderText(QStringLiteral("Add savings"));
    m_addField->setAccessibleName(QStringLiteral("Add savings"));
    m_addField->setFixedWidth(110);
    addRow->addWidget(m_addField);
    m_add->setObjectName(QStringLiteral("addSavingsButton"));
    m_add->setAccessibleDescription(QStringLiteral("Add savings"));
    addRow->addWidget(m_add);
    addRow->addStretch(1);
    m_afford->setObjectName(QStringLiteral("affordButton"));
    m_afford->setToolTip(QStringLiteral("Ask AI whether this fits your budget"));
    m_afford->setFont(Theme::font(Theme::TextStyle::Caption));
    addRow->addWidget(m_afford);
    column->addLayout(addRow);

    // The description and the note follow here, made when a wish has one.
    column->addStretch(1);

    connect(m_add, &QPushButton::clicked, this, &WishCard::addSavings);
    connect(m_afford, &QPushButton::clicked, this, &WishCard::affordRequested);
}

QMenu* WishCard::makeMenu()
{
    auto* menu = new QMenu(m_menu);
    menu->setObjectName(QStringLiteral("wishActions"));
    connect(menu->addAction(QStringLiteral("Edit")), &QAction::triggered, this, &WishCard::editRequested);
    connect(menu->addAction(QStringLiteral("Ask AI: can I afford it?")), &QAction::triggered, this,
            &WishCard::affordRequested);
    // The enlarged view is the picture band's own: a keyboard stop that Return and Space open.
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, this, &WishCard::deleteRequested);
    return menu;
}

void WishCard::setItem(const WishlistItem& item)
{
    if (m_drawn && item == m_item)
        return;
    m_drawn = true;
    m_item = item;
    if (!item.image.isEmpty() && !m_band)
        makeBand();
    if (m_band) {
        m_band->setFilename(item.image);
        m_band->setVisible(!item.image.isEmpty());
    }
    const QString price = wishes::money(item, item.price);
    const QString saved = wishes::savedLine(item);
    const QString date = item.targetDate
                             ? QStringLiteral("by ") + planning::abbreviatedDate(dates::localDate(*item.targetDate))
                             : QString();
    m_parts->setText(m_title, item.name, wishes::priorityEmoji(item.priority) + QLatin1Char(' '));
    m_parts->setText(m_price, price);
    // Read with what it is: the bare price, a label of one word, was passed over on every arrival.
    m_parts->setReading(m_price, QStringLiteral("Wish price, ") + price);
    m_parts->setBar(m_bar, item.name, wishes::fraction(item));
    m_parts->setText(m_saved, saved);
    m_parts->setText(m_date, date);
    showText(m_desc, item.desc, 3, QStringLiteral("wishDescription"));
    showText(m_note, item.note, 2, QStringLiteral("wishNote"));
    m_addField->setAccessibleDescription(item.name);
    // Its price, saved line and date are its own lines, read after its name: a description saying
    // them again had a screen reader read each figure twice.
    setAccessibleName(wishes::title(item));
    setAccessibleDescription(QString());
}

void WishCard::makeBand()
{
    m_band = new WishImageBand(m_store, this);
    // First among the card's parts, as it is first on the card.
    m_band->lower();
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_band);
    connect(m_band, &WishImageBand::clicked, this, &WishCard::openLightbox);
}

void WishCard::showText(QLabel*& label, const QString& text, int lines, const QString& name)
{
    if (!label) {
        if (text.isEmpty())
            return;
        label = new WishCaption(lines, &label == &m_desc, this);
        label->setObjectName(name);
        // Description, then note, then the stretch that closes the card.
        auto* column = static_cast<QVBoxLayout*>(layout());
        column->insertWidget(column->count() - 1 - (&label == &m_desc && m_note ? 1 : 0), label);
    }
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

void WishCard::setChecking(bool checking)
{
    m_afford->setBusy(checking);
}

void WishCard::addSavings()
{
    const std::optional<double> amount = wishes::savingsAmount(m_addField->text());
    if (!amount)
        return;
    m_addField->clear();
    emit savingsAdded(*amount);
}

void WishCard::openLightbox()
{
    auto* box = new WishLightbox(m_store, m_item, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<WishCard> self(this);
    connect(box, &WishLightbox::editRequested, this, [this, box] {
        box->close();
        emit editRequested();
    });
    box->open();
}

void WishCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withAlpha(Theme::quaternaryFill(), 0.5));
    p.drawPath(paint::roundedRect(QRectF(rect()), 12));
    if (hasFocus())
        paint::focusRing(p, QRectF(rect()), 12);
    // The lines are drawn as a label draws its text, without the shapes' smoothing.
    p.setRenderHint(QPainter::Antialiasing, false);
    m_parts->paint(p);
}

} // namespace kv
