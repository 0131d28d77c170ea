#include "gui/dashboard/DashboardPage.h"

#include "core/figures/LedgerFigures.h"
#include "core/finance/Anomalies.h"
#include "core/finance/BudgetFigures.h"
#include "core/finance/DashboardFigures.h"
#include "core/finance/Money.h"
#include "core/finance/PeriodFigures.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/dashboard/ActivityCard.h"
#include "gui/dashboard/AlertsCard.h"
#include "gui/dashboard/HeroCard.h"
#include "gui/dashboard/IncomeCard.h"
#include "gui/dashboard/ListCards.h"
#include "gui/dashboard/MonthTiles.h"
#include "gui/dashboard/SpendingCard.h"
#include "gui/shell/Pages.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Motion.h"
#include "gui/widgets/PageFrame.h"
#include "gui/widgets/PageHeader.h"
#include "gui/widgets/PageScroll.h"
#include "gui/widgets/StepGridLayout.h"
#include "gui/widgets/Theme.h"
#include "platform/speech/SpeechService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace kv {
namespace {

constexpr int kColumnSpacing = 24;

} // namespace

DashboardPage::DashboardPage(AppStore& store, LedgerFigures& figures, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_ledgerFigures(figures)
{
    setObjectName(QStringLiteral("dashboardPage"));
    makeSpeech();
    setWindowTitle(QStringLiteral("Dashboard"));

    auto* frame = new PageFrame(this, QStringLiteral("Dashboard"));
    PageHeader* header = frame->header();
    header->setObjectName(QStringLiteral("dashboardHeader"));
    m_quickAddButton = new QPushButton(icons::icon(QStringLiteral("sparkles")), QStringLiteral("AI Quick Add"), header);
    m_quickAddButton->setObjectName(QStringLiteral("quickAddButton"));
    m_quickAddButton->setToolTip(quickAddHelp());
    connect(m_quickAddButton, &QPushButton::clicked, this, [this] { openQuickAdd(); });
    header->addActionWidget(m_quickAddButton);
    m_addButton = new QPushButton(icons::icon(QStringLiteral("plus")), QStringLiteral("Add Transaction"), header);
    m_addButton->setObjectName(QStringLiteral("addTransactionButton"));
    connect(m_addButton, &QPushButton::clicked, this, [this] { openNewTransaction(); });
    header->addActionWidget(m_addButton);

    // Works whenever the dashboard is the page on screen, wherever the focus is in the window.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    shortcut->setObjectName(QStringLiteral("addTransactionShortcut"));
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { openNewTransaction(); });

    m_scroll = frame->addScrollingBody(buildColumn(), QStringLiteral("dashboardScroll"));
    // The page's gradient shows through the scroll view.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->widget()->setAutoFillBackground(false);

    connect(&m_store, &AppStore::documentChanged, this, [this](const DocumentChange& change) {
        // Recurring items, goals, contacts, rules and saved reports show nowhere on this page.
        constexpr auto kUnread = DocumentChange::Recurring | DocumentChange::Goals | DocumentChange::Contacts |
                                 DocumentChange::Rules | DocumentChange::Reports;
        // Set aside, the page catches up when it is chosen again.
        if (!m_setAside && change.touches(~DocumentChange::Parts(kUnread)))
            refresh();
    });
    startAfresh();
}

DashboardPage::~DashboardPage() = default;

QString DashboardPage::quickAddHelp()
{
    return QStringLiteral("Describe a transaction in plain English (or dictate it)");
}

QWidget* DashboardPage::buildColumn()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dashboardColumn"));
    auto* column = new QVBoxLayout(content);
    // The cards keep shadow room around their panels (6 at the sides, 2 above and 10 below a card):
    // the page's margins and the spacings here are what is left once that room is counted.
    column->setContentsMargins(PageFrame::surfaceMargins());
    column->setSpacing(kColumnSpacing - 12);

    // The greeting sits 8 closer to the row under it than the column's spacing.
    auto* top = new QVBoxLayout;
    top->setSpacing(kColumnSpacing - 8 - 4);
    m_greeting = Labels::make(QString(), Theme::TextStyle::LargeTitle, QColor(), content);
    m_greeting->setObjectName(QStringLiteral("dashboardGreeting"));
    QFont greetingFont = Theme::font(Theme::TextStyle::LargeTitle);
    greetingFont.setWeight(QFont::Bold);
    m_greeting->setFont(greetingFont);
    m_greeting->setContentsMargins(6, 0, 0, 0);
    // A long name ends in "…" rather than widening the page past the window.
    Labels::elideToFit(m_greeting);
    top->addWidget(m_greeting);

    // The month's tiles beside the hero card where their figures fit there, under it where not.
    auto* heroRow = new StepGridLayout({2, 1}, nullptr, 16 - 12, 16 - 12);
    m_hero = new HeroCard(content);
    heroRow->addWidget(m_hero, 0);
    m_tiles = new MonthTiles(content);
    heroRow->addWidget(m_tiles, 1);
    top->addLayout(heroRow);
    column->addLayout(top);

    m_alerts = new AlertsCard(content);
    column->addWidget(m_alerts);

    auto* charts = new QHBoxLayout;
    charts->setSpacing(16 - 12);
    m_spending = new SpendingCard(content);
    m_income = new IncomeCard(content);
    charts->addWidget(m_spending, 1, Qt::AlignTop);
    charts->addWidget(m_income, 1, Qt::AlignTop);
    column->addLayout(charts);

    m_budgets = new BudgetCard(content);
    column->addWidget(m_budgets);
    m_projection = new ProjectionCard(content);
    column->addWidget(m_projection);
    m_wishes = new WishlistCard(content);
    column->addWidget(m_wishes);
    m_activity = new ActivityCard(m_store, content);
    column->addWidget(m_activity);
    column->addStretch(1);
    return content;
}

void DashboardPage::refresh()
{
    if (m_ledgerFigures.isRebuilding()) {
        // Read now, the figures being summed on a worker would be summed here too, from every
        // transaction: the page shows what it showed until they are in.
        if (!std::exchange(m_waitingForFigures, true)) {
            connect(
                &m_ledgerFigures, &LedgerFigures::rebuildEnded, this,
                [this] {
                    m_waitingForFigures = false;
                    if (m_setAside)
                        return; // caught up when chosen again
                    // Shown at rest, as when chosen: the figures it waited for are those of now.
                    refresh();
                    motion::finishAll(this);
                },
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        }
        return;
    }
    const AppData& data = m_store.data();
    const QDateTime now = Clock::now();
    const QString symbol = money::baseSymbol(data);

    m_greeting->setText(DashboardFigures::greeting(now, data.settings.userName));

    const DashboardOverview overview = m_ledgerFigures.dashboardOverview(now);
    m_hero->setVisible(overview.hero.shown);
    if (overview.hero.shown)
        m_hero->setFigures(overview.hero, symbol);
    m_tiles->setFigures(overview.tiles, symbol);

    m_alerts->setAnomalies(m_ledgerFigures.anomalies(now));
    m_spending->setTotals(m_ledgerFigures.spendByCategoryInMonthOf(now), symbol);
    m_income->setHistory(overview.history, symbol);

    const QList<BudgetStatusEntry>& status = overview.budgets;
    QList<BudgetCard::Row> rows;
    if (!status.isEmpty()) {
        // Rows find their budget's effective limit by id.
        const QList<double>& limits = overview.budgetLimits;
        QHash<QUuid, double> limitOf;
        for (qsizetype i = data.budgets.size() - 1; i >= 0; --i)
            limitOf.insert(data.budgets.at(i).id, limits.value(i));
        for (const BudgetStatusEntry& e : status.mid(0, DashboardFigures::kBudgetRows))
            rows.append({e.budget, e.spent, limitOf.value(e.budget.id, e.budget.monthlyLimit)});
    }
    m_budgets->setRows(rows, symbol);

    m_projection->setFigures(overview.projection, symbol);
    m_wishes->setWishes(DashboardFigures::topWishes(data.wishlist));
    m_activity->setTransactions(DashboardFigures::recent(data), data.settings.merchantLogos);
}

void DashboardPage::makeSpeech()
{
    m_speech = new SpeechService(this);
    m_speech->setObjectName(QStringLiteral("dashboardDictation"));
}

void DashboardPage::setAside()
{
    // As the page would go with its section: its sheets close and its dictation ends.
    m_setAside = true;
    for (QDialog* sheet : {m_editor.current(), m_quickAdd.current()}) {
        if (sheet)
            sheet->reject();
    }
    m_speech->deleteLater();
    makeSpeech();
}

void DashboardPage::startAfresh()
{
    // The page's first state, also when it is built: its figures as of now (the day, the hour's
    // greeting and any change made meanwhile), the column at its top. Coming back from being set
    // aside, what changed meanwhile shows at rest, as on a page built anew once its first fills
    // have grown, rather than moving from the figures it was left with.
    const bool comingBack = std::exchange(m_setAside, false);
    refresh();
    if (comingBack)
        motion::finishAll(this);
    m_scroll->verticalScrollBar()->setValue(0);
}

QDialog* DashboardPage::openQuickAdd()
{
    return m_quickAdd.show([this] {
        SheetRequest request{m_store, this};
        request.speech = m_speech;
        return PageRegistry::createSheet(SheetKind::QuickAdd, request);
    });
}

QDialog* DashboardPage::openNewTransaction()
{
    return m_editor.show([this] {
        SheetRequest request{m_store, this};
        request.transaction = DashboardFigures::newTransaction(m_store.data());
        return PageRegistry::createSheet(SheetKind::TransactionEditor, request);
    });
}

void DashboardPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient wash(0, 0, 0, height());
    wash.setColorAt(0, Theme::withAlpha(Theme::brand(), 0.06));
    wash.setColorAt(1, Theme::withAlpha(Theme::brand(), 0));
    p.fillRect(rect(), wash);
}

void registerDashboardPage()
{
    PageRegistry::registerPage(Section::Dashboard, [](AppStore& store, LedgerFigures& figures, QWidget* parent) {
        return new DashboardPage(store, figures, parent);
    });
}

} // namespace kv
