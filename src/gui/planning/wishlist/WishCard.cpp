#include "gui/planning/wishlist/WishCard.h"

#include "core/finance/PlanningFigures.h"
#include "core/finance/WishFigures.h"
#include "core/model/DateHelpers.h"
#include "gui/planning/wishlist/WishLightbox.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/ContextMenuKeys.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/StoredImage.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/ToolTips.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

namespace {

// The width of a title's leading priority mark ("emoji and space") in `metrics`, measured once per
// mark and font: measuring a colour emoji decodes its bitmap every time, and a card's title is
// elided again on every resize while the grid lays the cards out.
int markWidth(const QFontMetrics& metrics, const QFont& font, const QString& mark)
{
    static QHash<QString, int> widths;
    const QString key = font.key() + QLatin1Char('\n') + mark;
    const auto found = widths.constFind(key);
    if (found != widths.constEnd())
        return *found;
    const int width = metrics.horizontalAdvance(mark);
    widths.insert(key, width);
    return width;
}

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

// The title's line: the priority mark then the name. Its size is worked out without shaping the
// mark: measuring a colour emoji decodes its bitmap every time, and a card's title is set again on
// every resize while the grid lays the cards out. A line whose name needs another font than the
// label's own may stand taller, so it is measured in full.
class TitleLabel : public QLabel
{
public:
    explicit TitleLabel(QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
    }

    void setLine(const QString& mark, const QString& name)
    {
        m_mark = mark;
        setText(mark + name);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics = fontMetrics();
        const QStringView name = QStringView(text()).mid(m_mark.size());
        if (m_mark.isEmpty() || !text().startsWith(m_mark) || !inOwnFont(metrics, name) || wordWrap() ||
            indent() >= 0 || frameWidth() != 0)
            return QLabel::sizeHint();
        const QRect line = markLine(metrics);
        const int extra = 2 * margin();
        const QSize content(markWidth(metrics, font(), m_mark) + metrics.horizontalAdvance(name.toString()) + extra,
                            line.height() + extra);
        const QMargins margins = contentsMargins();
        return (content + QSize(margins.left() + margins.right(), margins.top() + margins.bottom()))
            .expandedTo(minimumSize());
    }

    // One line that never wraps: its least size is its size.
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    static bool inOwnFont(const QFontMetrics& metrics, QStringView text)
    {
        // Text of another script is set in that script's font, which may stand taller; a line
        // break makes two lines.
        for (const char32_t c : text.toUcs4()) {
            const QChar::Script script = QChar::script(c);
            if ((script != QChar::Script_Latin && script != QChar::Script_Common &&
                 script != QChar::Script_Inherited) ||
                !QChar::isPrint(c) || !metrics.inFontUcs4(c))
                return false;
        }
        return true;
    }

    // The mark and one letter of the label's own font, laid out as QLabel measures a line; kept
    // per font and mark.
    QRect markLine(const QFontMetrics& metrics) const
    {
        static QHash<QString, QRect> lines;
        const QString key = font().key() + QLatin1Char('\n') + m_mark;
        const auto found = lines.constFind(key);
        if (found != lines.constEnd())
            return *found;
        const int flags =
            int(QStyle::visualAlignment(layoutDirection(), alignment())) & ~int(Qt::AlignVCenter | Qt::AlignHCenter);
        const QRect line = metrics.boundingRect(0, 0, 2000, 2000, flags, m_mark + QLatin1Char('x'));
        lines.insert(key, line);
        return line;
    }

    QString m_mark;
};

void capLines(QLabel* label, int lines)
{
    label->setWordWrap(true);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
}

// The band's enlarge mark: the expand symbol on a small translucent disc, set in from the band's
// top trailing corner, so it reads on any picture.
class ExpandMark : public QWidget
{
public:
    static constexpr int kGlyph = 11;
    static constexpr int kPadding = 5;
    static constexpr int kInset = 6;

    explicit ExpandMark(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("expandMark"));
        const int side = kGlyph + 2 * kPadding;
        setFixedSize(side + kInset, side + kInset);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(0, kInset, width() - kInset, height() - kInset);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::withAlpha(Theme::controlBackground(), 0.72));
        p.drawEllipse(disc);
        const QPointF corner = disc.center() - QPointF(kGlyph / 2.0, kGlyph / 2.0);
        p.drawPixmap(corner, icons::pixmap(QStringLiteral("arrow.up.left.and.arrow.down.right"), kGlyph, Theme::label(),
                                           devicePixelRatioF()));
    }
};

} // namespace

WishCard::WishCard(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_band(new QWidget(this))
    , m_title(new TitleLabel(this))
    , m_menu(new QToolButton(this))
    , m_price(Labels::body(QString(), this))
    , m_bar(new ProgressBar(0, Theme::violet(), 7, this))
    , m_saved(Labels::caption(QString(), this))
    , m_date(Labels::caption(QString(), this))
    , m_addField(new QLineEdit(this))
    , m_add(new QPushButton(QStringLiteral("Add"), this))
    , m_afford(new BusyButton(cardIcon(QStringLiteral("sparkles")), QStringLiteral("Afford?"), this))
{
    setObjectName(QStringLiteral("wishCard"));
    setMinimumWidth(280);
    // Reached with Tab; the Menu key and Shift+F10 then open the card's menu at the card, and a
    // right click opens it at the pointer.
    setFocusPolicy(Qt::TabFocus);
    a11y::setRole(this, QAccessible::Grouping);
    ContextMenuKeys::install(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    m_band->setObjectName(QStringLiteral("imageBand"));
    m_band->setFixedHeight(120);
    m_band->setCursor(Qt::PointingHandCursor);
    m_band->setToolTip(QStringLiteral("Tap to enlarge"));
    m_band->setAccessibleName(QStringLiteral("Tap to enlarge"));
    m_band->installEventFilter(this);
    // The picture and its enlarge mark are made with the first picture: most wishes have none.
    m_band->hide();
    column->addWidget(m_band);

    auto* titleRow = new QHBoxLayout;
    m_title->setObjectName(QStringLiteral("wishTitle"));
    // One line in the headline style, elided to the room beside the menu.
    QFont titleFont = Theme::font(Theme::TextStyle::Headline);
    m_title->setFont(titleFont);
    m_title->setWordWrap(false);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setMinimumHeight(QFontMetrics(titleFont).height());
    m_title->installEventFilter(this);
    titleRow->addWidget(m_title, 1);
    m_menu->setObjectName(QStringLiteral("wishMenu"));
    m_menu->setIcon(cardIcon(QStringLiteral("ellipsis.circle")));
    m_menu->setAutoRaise(true);
    m_menu->setFixedWidth(24);
    m_menu->setToolTip(QStringLiteral("More"));
    m_menu->setAccessibleName(QStringLiteral("More"));
    m_menu->setPopupMode(QToolButton::InstantPopup);
    // The menu is made on the first click: a grid of cards each with its own menu up front costs
    // the page's opening more than anything else on a card.
    connect(m_menu, &QToolButton::clicked, this, [this] {
        if (m_menu->menu())
            return;
        m_menu->setMenu(makeMenu());
        m_menu->showMenu();
    });
    titleRow->addWidget(m_menu);
    column->addLayout(titleRow);

    m_price->setObjectName(QStringLiteral("wishPrice"));
    m_price->setFont(Theme::font(20, QFont::Bold));
    column->addWidget(m_price);
    m_bar->setObjectName(QStringLiteral("wishBar"));
    column->addWidget(m_bar);

    auto* savedRow = new QHBoxLayout;
    m_saved->setObjectName(QStringLiteral("wishSaved"));
    m_date->setObjectName(QStringLiteral("wishDate"));
    savedRow->addWidget(m_saved);
    savedRow->addStretch(1);
    savedRow->addWidget(m_date);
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
    if (!item.image.isEmpty() && !m_image)
        makeImage();
    if (m_image)
        m_image->setFilename(item.image);
    m_band->setVisible(!item.image.isEmpty());
    showTitle();
    const QString price = wishes::money(item, item.price);
    m_price->setText(price);
    m_bar->setFraction(wishes::fraction(item));
    m_bar->setAccessibleName(item.name);
    a11y::setValue(m_bar, std::clamp(wishes::fraction(item), 0.0, 1.0) * 100);
    m_saved->setText(wishes::savedLine(item));
    m_date->setVisible(item.targetDate.has_value());
    if (item.targetDate)
        m_date->setText(QStringLiteral("by ") + planning::abbreviatedDate(dates::localDate(*item.targetDate)));
    showText(m_desc, item.desc, 3, QStringLiteral("wishDescription"));
    showText(m_note, item.note, 2, QStringLiteral("wishNote"));
    m_addField->setAccessibleDescription(item.name);
    setAccessibleName(wishes::title(item));
    setAccessibleDescription(price + QStringLiteral(", ") + m_saved->text());
}

void WishCard::makeImage()
{
    m_image = new StoredImage(m_store, QString(), 0, 10, m_band);
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* bandLayout = new QGridLayout(m_band);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->addWidget(m_image, 0, 0);
    bandLayout->addWidget(new ExpandMark(m_band), 0, 0, Qt::AlignTop | Qt::AlignRight);
}

void WishCard::showText(QLabel*& label, const QString& text, int lines, const QString& name)
{
    if (!label) {
        if (text.isEmpty())
            return;
        label = Labels::caption(QString(), this);
        label->setObjectName(name);
        if (&label == &m_desc) {
            QFont italic = label->font();
            italic.setItalic(true);
            label->setFont(italic);
        }
        capLines(label, lines);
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

void WishCard::showTitle()
{
    const QString title = wishes::title(m_item);
    // Only the name is elided; the priority mark before it always shows in full, measured once.
    const QString mark = wishes::priorityEmoji(m_item.priority) + QLatin1Char(' ');
    const QFontMetrics metrics = m_title->fontMetrics();
    const int room = m_title->width() - markWidth(metrics, m_title->font(), mark);
    const QString shown = mark + metrics.elidedText(m_item.name, Qt::ElideRight, std::max(room, 0));
    static_cast<TitleLabel*>(m_title)->setLine(mark, shown.mid(mark.size()));
    m_title->setAccessibleName(title);
    m_title->setToolTip(shown == title ? QString() : tooltips::plain(title));
}

bool WishCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_title && event->type() == QEvent::Resize && m_drawn)
        showTitle();
    if (watched == m_band && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openLightbox();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void WishCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withAlpha(Theme::quaternaryFill(), 0.5));
    p.drawPath(paint::roundedRect(QRectF(rect()), 12));
    // A card reached with Tab shows it holds the focus, in the kit's focus colour.
    if (hasFocus()) {
        p.setPen(QPen(Theme::withAlpha(Theme::brand(), 0.8), 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(paint::roundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11));
    }
}

void WishCard::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_menu->menu())
        m_menu->setMenu(makeMenu());
    m_menu->menu()->popup(event->globalPos());
    event->accept();
}

} // namespace kv
