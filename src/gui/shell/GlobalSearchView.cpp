/*
 * A fixed-size dialog searches the whole store as the user types: each text change or document
 * change reruns refresh, which shows a hint for a short query or no hits, or fills SearchHitModel
 * and shows the list. HitDelegate paints each hit from the model's custom roles. Choosing a row
 * emits goTo with the hit's section. A single-shot timer restarted per keystroke announces the
 * count to screen readers once typing pauses.
 */
#include "gui/shell/GlobalSearchView.h"

#include "core/model/Graphemes.h"
#include "core/store/AppStore.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Announcements.h"
#include "gui/widgets/Divider.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/ToolTips.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {
namespace {

// Kind column width in pixels; the title always starts after it, so titles line up across rows.
constexpr int kKindWidth = 80;

// Kind in a fixed column, title over subtitle, a chevron at the end.
class HitDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Height is the title line, plus a subtitle line and a 1-pixel gap when there is a subtitle,
    // plus 14 pixels of padding; paint uses the same fonts, so the text fits the row.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool hasSubtitle = !index.data(SearchHitModel::SubtitleRole).toString().isEmpty();
        const int title = QFontMetrics(Theme::font(13, QFont::Medium)).height();
        const int subtitle = hasSubtitle ? QFontMetrics(Theme::font(Theme::TextStyle::Caption)).height() + 1 : 0;
        return QSize(option.rect.width(), title + subtitle + 14);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Content is inset 10 pixels each side; the hover highlight uses a 4-pixel inset, so it
        // reaches beyond the text.
        const QRect r = option.rect.adjusted(10, 0, -10, 0);
        if (option.state & QStyle::State_MouseOver) {
            p->setPen(Qt::NoPen);
            p->setBrush(Theme::label(0.05));
            p->drawRoundedRect(option.rect.adjusted(4, 1, -4, -1), 6, 6);
        }

        const QFont kindFont = Theme::font(Theme::TextStyle::Caption2);
        p->setFont(kindFont);
        p->setPen(Theme::secondaryLabel());
        p->drawText(QRect(r.left(), r.top(), kKindWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(SearchHitModel::KindRole).toString());

        // Text starts after the kind column and an 8-pixel gap and ends 12 pixels before the
        // chevron. For a row rect 560 wide at x 0: r spans 10 to 549, textLeft is 98, textWidth is
        // 549 - 12 - 12 - 98 = 427.
        const int chevron = 12;
        const int textLeft = r.left() + kKindWidth + 8;
        const int textWidth = r.right() - chevron - 12 - textLeft;
        const QString title = index.data(Qt::DisplayRole).toString();
        const QString subtitle = index.data(SearchHitModel::SubtitleRole).toString();
        const QFont titleFont = Theme::font(13, QFont::Medium);
        const QFont subFont = Theme::font(Theme::TextStyle::Caption);
        const int titleH = QFontMetrics(titleFont).height();
        const int subH = subtitle.isEmpty() ? 0 : QFontMetrics(subFont).height() + 1;
        // The title and subtitle block is centred vertically: y starts half the spare height below
        // the top.
        int y = r.top() + (r.height() - titleH - subH) / 2;
        p->setFont(titleFont);
        p->setPen(option.palette.color(QPalette::Text));
        p->drawText(QRect(textLeft, y, textWidth, titleH), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, textWidth));
        if (!subtitle.isEmpty()) {
            p->setFont(subFont);
            p->setPen(Theme::secondaryLabel());
            p->drawText(QRect(textLeft, y + titleH + 1, textWidth, subH), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(subFont).elidedText(subtitle, Qt::ElideRight, textWidth));
        }
        const QPixmap arrow = icons::pixmap(QStringLiteral("chevron.right"), chevron, Theme::tertiaryLabel(),
                                            p->device()->devicePixelRatioF());
        // The chevron is drawn at the device's pixel ratio, flush with r's right edge and
        // vertically centred.
        p->drawPixmap(r.right() - chevron, r.center().y() - chevron / 2, arrow);
        p->restore();
    }
};

} // namespace

void SearchHitModel::setHits(QList<SearchHit> hits)
{
    beginResetModel();
    m_hits = std::move(hits);
    endResetModel();
}

int SearchHitModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_hits.size());
}

QVariant SearchHitModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range rows give an empty QVariant instead of reading past the list.
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    const SearchHit& hit = m_hits.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return hit.title;
    case Qt::ToolTipRole:
        // Title alone when there is no subtitle, else title and subtitle on two lines.
        return tooltips::plain(hit.subtitle.isEmpty() ? hit.title : hit.title + QLatin1Char('\n') + hit.subtitle);
    case Qt::AccessibleTextRole:
        // Everything the row paints, in the order it paints it.
        return hit.subtitle.isEmpty()
                   ? hit.kind + QStringLiteral(", ") + hit.title
                   : hit.kind + QStringLiteral(", ") + hit.title + QStringLiteral(", ") + hit.subtitle;
    case KindRole:
        return hit.kind;
    case SubtitleRole:
        return hit.subtitle;
    case SectionRole:
        // The section travels as its integer value inside the QVariant.
        return static_cast<int>(hit.section);
    default:
        return {};
    }
}

QString GlobalSearchView::shortQueryHint()
{
    return QStringLiteral("Type at least 2 characters to search across everything.");
}

QString GlobalSearchView::noMatchText(const QString& query)
{
    return QStringLiteral("No matches for “") + query + QStringLiteral("”.");
}

QString GlobalSearchView::countText(int hits)
{
    // 1 gives "1 result"; any other count, such as 3, gives "3 results".
    return hits == 1 ? QStringLiteral("1 result") : QStringLiteral("%1 results").arg(hits);
}

GlobalSearchView::GlobalSearchView(AppStore& store, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_query(new QLineEdit(this))
    , m_close(new QPushButton(QStringLiteral("Close"), this))
    , m_results(new QStackedWidget(this))
    , m_hint(new EmptyHint(shortQueryHint(), this))
    , m_list(new QListView(this))
    , m_model(new SearchHitModel(this))
    , m_countDelay(new QTimer(this))
{
    setObjectName(QStringLiteral("globalSearch"));
    setWindowTitle(QStringLiteral("Search"));
    setFixedSize(560, 480);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(Theme::spacing(Theme::Spacing::M), Theme::spacing(Theme::Spacing::S),
                            Theme::spacing(Theme::Spacing::M), Theme::spacing(Theme::Spacing::S));
    auto* glass = new IconLabel(QStringLiteral("magnifyingglass"), 16, Theme::secondaryLabel(), this);
    bar->addWidget(glass);
    m_query->setObjectName(QStringLiteral("searchField"));
    m_query->setPlaceholderText(QStringLiteral("Search transactions, budgets, debts, wishlist, accounts, contacts…"));
    m_query->setAccessibleName(QStringLiteral("Search everything"));
    m_query->setFrame(false);
    m_query->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    bar->addWidget(m_query, 1);
    m_close->setObjectName(QStringLiteral("closeSearch"));
    // Without autoDefault, Return in the search field does not press Close.
    m_close->setAutoDefault(false);
    bar->addWidget(m_close);
    column->addLayout(bar);

    column->addWidget(new Divider(Qt::Horizontal, this));

    m_list->setObjectName(QStringLiteral("searchHits"));
    a11y::exposeRows(m_list, QStringLiteral("Results"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new HitDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Rows with and without a subtitle differ in height; mouse tracking lets the delegate see
    // State_MouseOver for its hover highlight.
    m_list->setUniformItemSizes(false);
    m_list->setMouseTracking(true);
    // A hit is acted on, never selected.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->addWidget(m_hint);
    m_results->addWidget(m_list);
    column->addWidget(m_results, 1);

    // Escape closes through QDialog's own cancel handling; Close does the same.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_query, &QLineEdit::textChanged, this, &GlobalSearchView::refresh);
    // The list changes under the field as each key goes in, where the keyboard stays: once typing
    // pauses, a screen reader hears how many hits there are (a count per key would be cut short
    // by the next).
    m_countDelay->setObjectName(QStringLiteral("searchCountDelay"));
    m_countDelay->setSingleShot(true);
    m_countDelay->setInterval(kCountDelayMs);
    connect(m_countDelay, &QTimer::timeout, this, &GlobalSearchView::sayCount);
    // Each keystroke restarts the timer, so sayCount fires kCountDelayMs after the last one.
    connect(m_query, &QLineEdit::textChanged, m_countDelay, qOverload<>(&QTimer::start));
    // A document change reruns the query, so hits follow edits made while the dialog is open.
    connect(&m_store, &AppStore::documentChanged, this, &GlobalSearchView::refresh);
    // Return, and a click where the style activates items on a single click; otherwise the click.
    // Never both for one click, so a hit opens its section once.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { chooseRow(index.row()); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!m_list->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_list))
            chooseRow(index.row());
    });
    refresh();
}

void GlobalSearchView::chooseRow(int row)
{
    // Rows out of range are ignored, so a stale index never reads past the hits.
    if (row < 0 || row >= m_model->hits().size())
        return;
    emit goTo(m_model->hits().at(row).section);
}

void GlobalSearchView::refresh()
{
    const QString query = m_query->text();
    // Below two by graphemeCount, the list empties and the hint takes no accessible name, so a
    // short query is never announced.
    if (graphemeCount(query, 2) < 2) {
        m_model->setHits({});
        m_hint->setText(shortQueryHint());
        m_hint->setAccessibleName(QString());
        m_results->setCurrentWidget(m_hint);
        return;
    }
    // The search runs over the whole document on every refresh; its result is moved into the
    // model.
    QList<SearchHit> hits = Search::search(m_store.data(), query);
    if (hits.isEmpty()) {
        m_model->setHits({});
        m_hint->setText(noMatchText(query));
        // Read out once typing pauses (sayCount). The hint names itself with its text, so a screen
        // reader, which reads the dialog's name and its loose labels before a notification inside
        // it, passes over the shown text as the label of what holds it and says the words once.
        m_hint->setAccessibleName(noMatchText(query));
        m_results->setCurrentWidget(m_hint);
        return;
    }
    m_model->setHits(std::move(hits));
    m_results->setCurrentWidget(m_list);
}

void GlobalSearchView::sayCount()
{
    const QString query = m_query->text();
    // Same threshold as refresh, so a short query announces nothing.
    if (graphemeCount(query, 2) < 2)
        return;
    // The count is the model as refresh left it; zero speaks the no-match text instead of a count.
    const int hits = m_model->rowCount();
    a11y::announce(m_query, hits == 0 ? noMatchText(query) : countText(hits));
}

} // namespace kv
