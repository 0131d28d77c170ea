#include "gui/shell/OnboardingView.h"

#include "core/model/TextTrim.h"
#include "core/store/AppStore.h"
#include "core/store/RatesService.h"
#include "core/store/SecretsService.h"
#include "core/store/StoreText.h"
#include "gui/shell/LayerStack.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/OnboardingMark.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/TextFields.h"
#include "gui/widgets/Theme.h"

#include <QChildEvent>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadialGradient>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kCardWidth = 460;
constexpr int kIconSize = 16;
// The hero's room around the card, wider than any gap inside a page.
constexpr int kOuterMargin = 40;

QLabel* wrapped(QLabel* label)
{
    label->setWordWrap(true);
    return label;
}

QString colorCss(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// Filled in the accent colour with a semibold title, the large size of the flow's main actions.
QPushButton* largeButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %4; font-weight: 600;"
                                         " font-size: 13px; border: none; border-radius: 6px;"
                                         " padding: 7px 16px; }"
                                         "QPushButton:hover { background-color: %2; }"
                                         "QPushButton:pressed { background-color: %3; }")
                              .arg(colorCss(Theme::brand()), colorCss(Theme::brand().lighter(108)),
                                   colorCss(Theme::brand().darker(115)), colorCss(Theme::onBrand())));
    return button;
}

QPushButton* plainButton(const QString& title, QWidget* parent)
{
    return new QPushButton(title, parent);
}

QVBoxLayout* pageLayout(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spacing(Theme::Spacing::M));
    return layout;
}

QVBoxLayout* fieldStack(QVBoxLayout* parent)
{
    auto* stack = new QVBoxLayout;
    stack->setSpacing(Theme::spacing(Theme::Spacing::XS));
    parent->addLayout(stack);
    return stack;
}

// The raised panel holding the current page, on a translucent window-coloured fill.
class OnboardingCard : public QWidget
{
public:
    explicit OnboardingCard(QWidget* parent)
        : QWidget(parent)
    {
        setFixedWidth(kCardWidth);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(Theme::shadow(0.2));
        shadow->setBlurRadius(20);
        shadow->setOffset(0, 10);
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withAlpha(palette().color(QPalette::Window), 0.94));
        painter.drawRoundedRect(QRectF(rect()), 18, 18);
    }
};

} // namespace

OnboardingView::OnboardingView(AppStore& store, QWidget* host)
    : OnboardingView(store, host, Options{})
{
}

OnboardingView::OnboardingView(AppStore& store, QWidget* host, Options options)
    : QWidget(host)
    , m_store(store)
    , m_host(host)
    , m_options(options)
{
    setObjectName(QStringLiteral("onboarding"));
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kOuterMargin, kOuterMargin, kOuterMargin, kOuterMargin);
    layout->setSpacing(Theme::spacing(Theme::Spacing::XXL));
    layout->addStretch(1);
    layout->addWidget(buildHeader(), 0, Qt::AlignHCenter);

    auto* card = new OnboardingCard(this);
    m_pageLayout = new QVBoxLayout(card);
    m_pageLayout->setContentsMargins(Theme::margins(Theme::Spacing::XXL));
    m_pageLayout->setSpacing(Theme::spacing(Theme::Spacing::L));
    m_pages[0] = welcomeStep();
    m_pages[1] = setupStep();
    m_pages[2] = aiStep();
    for (QWidget* page : m_pages) {
        page->setParent(card);
        m_pageLayout->addWidget(page);
        page->setVisible(page == m_pages[0]);
    }
    // Centred between stretches rather than by alignment, so wrapped texts get their full height.
    auto* cardRow = new QHBoxLayout;
    cardRow->addStretch(1);
    cardRow->addWidget(card);
    cardRow->addStretch(1);
    layout->addLayout(cardRow);
    layout->addStretch(1);

    updateFetchIcon();

    if (host) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }
    raise();
}

OnboardingView::~OnboardingView() = default;

bool OnboardingView::isOnboarded(AppStore& store)
{
    return store.userDefaults().settings().value(QLatin1String(UserDefaults::kOnboarded), false).toBool();
}

void OnboardingView::setOnboarded(AppStore& store, bool onboarded)
{
    QSettings& settings = store.userDefaults().settings();
    settings.setValue(QLatin1String(UserDefaults::kOnboarded), onboarded);
    settings.sync();
}

OnboardingView* OnboardingView::showIfNeeded(AppStore& store, QWidget* host)
{
    return showIfNeeded(store, host, Options{});
}

OnboardingView* OnboardingView::showIfNeeded(AppStore& store, QWidget* host, Options options)
{
    if (isOnboarded(store))
        return nullptr;
    auto* view = new OnboardingView(store, host, options);
    auto* window = qobject_cast<MainWindow*>(host);
    if (!window) {
        view->show();
        view->raise();
        return view;
    }
    // The stack shows it, unless the lock lies above: then it shows, and reads the settings, only
    // once the lock has opened. It leaves the stack when it starts to fade, so the layer under it
    // takes the focus at once.
    QPointer<LayerStack> layers(&window->layers());
    window->layers().add(view, LayerStack::Level::Onboarding);
    connect(view, &OnboardingView::finished, view, [layers, view] {
        if (layers)
            layers->remove(view);
    });
    return view;
}

QWidget* OnboardingView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spacing(Theme::Spacing::M));

    auto* mark = new QuorbMark(header);
    mark->setFixedSize(96, 96);
    layout->addWidget(mark, 0, Qt::AlignHCenter);

    QLabel* name = Labels::make(QStringLiteral("Quorb"), Theme::TextStyle::LargeTitle, Theme::onHero(), header);
    // The product name is the hero's one display size, larger than the type scale's titles.
    name->setFont(Theme::font(40, QFont::ExtraBold));
    name->setObjectName(QStringLiteral("onboardingProductName"));
    layout->addWidget(name, 0, Qt::AlignHCenter);

    QLabel* tagline = Labels::make(QStringLiteral("Money, planned — for how you actually move it."),
                                   Theme::TextStyle::Title2, Theme::onHero(0.9), header);
    tagline->setFont(Theme::font(15));
    tagline->setObjectName(QStringLiteral("onboardingTagline"));
    layout->addWidget(tagline, 0, Qt::AlignHCenter);
    return header;
}

QWidget* OnboardingView::featureRow(const QString& symbol, const QString& title, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spacing(Theme::Spacing::M));

    auto* badge = new IconLabel(symbol, kIconSize, Theme::brand(), row);
    badge->setFixedSize(30, 30);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 9px;")
                             .arg(colorCss(Theme::withAlpha(Theme::brand(), 0.14))));
    badge->setAccessibleName(symbol);
    layout->addWidget(badge, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(Theme::spacing(Theme::Spacing::XXS));
    texts->addWidget(Labels::make(title, Theme::TextStyle::Headline, Theme::label(), row));
    texts->addWidget(wrapped(Labels::caption(text, row)));
    layout->addLayout(texts, 1);
    return row;
}

QWidget* OnboardingView::welcomeStep()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("onboardingWelcome"));
    auto* layout = pageLayout(page);
    layout->addWidget(Labels::make(QStringLiteral("Welcome ") + QString::fromUcs4(U"\U0001F44B"),
                                   Theme::TextStyle::Title2, Theme::label(), page));
    layout->addWidget(featureRow(QStringLiteral("wallet.pass"), QStringLiteral("Wallets & net worth"),
                                 QStringLiteral("Banks, cash, mobile money, credit, investments — in any currency."),
                                 page));
    layout->addWidget(featureRow(QStringLiteral("creditcard"), QStringLiteral("Debts & hire purchase"),
                                 QStringLiteral("Track loans, lending, and installment plans down to each payment."),
                                 page));
    layout->addWidget(
        featureRow(QStringLiteral("brain"), QStringLiteral("AI that knows your money"),
                   QStringLiteral("Coaching, forecasts, receipt scanning — with Claude, ChatGPT, or Gemini."), page));
    layout->addWidget(featureRow(QStringLiteral("checkmark.icloud"), QStringLiteral("Yours, everywhere"),
                                 QStringLiteral("Local-first with cloud-folder sync and automatic backups."), page));

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* start = largeButton(QStringLiteral("Get started"), page);
    connect(start, &QPushButton::clicked, this, [this] { setStep(Step::Basics); });
    actions->addWidget(start);
    layout->addLayout(actions);
    return page;
}

QWidget* OnboardingView::setupStep()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("onboardingBasics"));
    auto* layout = pageLayout(page);
    layout->addWidget(Labels::make(QStringLiteral("The basics"), Theme::TextStyle::Title2, Theme::label(), page));

    auto* nameStack = fieldStack(layout);
    auto* nameCaption =
        wrapped(Labels::secondary(QStringLiteral("What should I call you?"), Theme::TextStyle::Callout, page));
    nameStack->addWidget(nameCaption);
    m_nameField = TextFields::line(QString(), page);
    m_nameField->setObjectName(QStringLiteral("onboardingName"));
    m_nameField->setPlaceholderText(QStringLiteral("Your name"));
    nameCaption->setBuddy(m_nameField);
    nameStack->addWidget(m_nameField);

    auto* currencyStack = fieldStack(layout);
    // The caption above the picker is the label a screen reader names it by.
    m_currencyPicker = new CurrencyPicker(
        wrapped(Labels::secondary(QStringLiteral("Your home (base) currency"), Theme::TextStyle::Callout)), m_currency,
        page);
    m_currencyPicker->setObjectName(QStringLiteral("onboardingCurrency"));
    connect(m_currencyPicker, &CurrencyPicker::codeChanged, this, [this](const QString& code) { m_currency = code; });
    currencyStack->addWidget(m_currencyPicker);
    currencyStack->addWidget(
        wrapped(Labels::secondary(QStringLiteral("Everything converts to this for totals and net worth. You "
                                                 "can still record transactions in other currencies."),
                                  Theme::TextStyle::Caption2, page)));

    m_fetchButton = plainButton(QStringLiteral("Fetch live exchange rates"), page);
    m_fetchButton->setObjectName(QStringLiteral("onboardingFetchRates"));
    // While a fetch runs the busy indicator turns before the symbol, in room the icon leaves for
    // it; the button stays usable.
    auto* inside = new QHBoxLayout(m_fetchButton);
    inside->setContentsMargins(Theme::spacing(Theme::Spacing::S), 0, 0, 0);
    m_fetchBusy = new BusyIndicator(m_fetchButton);
    m_fetchBusy->setObjectName(QStringLiteral("onboardingFetchBusy"));
    m_fetchBusy->setAccessibleName(QStringLiteral("Fetching rates"));
    inside->addWidget(m_fetchBusy, 0, Qt::AlignVCenter);
    inside->addStretch(1);
    connect(m_fetchButton, &QPushButton::clicked, this, &OnboardingView::fetchRates);
    layout->addWidget(m_fetchButton, 0, Qt::AlignLeft);

    auto* actions = new QHBoxLayout;
    auto* back = plainButton(QStringLiteral("Back"), page);
    connect(back, &QPushButton::clicked, this, [this] { setStep(Step::Welcome); });
    actions->addWidget(back);
    actions->addStretch(1);
    auto* next = largeButton(QStringLiteral("Next"), page);
    connect(next, &QPushButton::clicked, this, [this] { setStep(Step::AI); });
    actions->addWidget(next);
    layout->addLayout(actions);
    return page;
}

QWidget* OnboardingView::aiStep()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("onboardingAI"));
    auto* layout = pageLayout(page);
    layout->addWidget(
        Labels::make(QStringLiteral("Unlock AI (optional)"), Theme::TextStyle::Title2, Theme::label(), page));
    layout->addWidget(
        wrapped(Labels::secondary(QStringLiteral("Add an Anthropic key to enable AI Quick Add, receipt scanning, "
                                                 "coaching, forecasts, and import. You can also add OpenAI / "
                                                 "Gemini keys later in Settings."),
                                  Theme::TextStyle::Callout, page)));

    m_keyField = new QLineEdit(page);
    m_keyField->setObjectName(QStringLiteral("onboardingApiKey"));
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setPlaceholderText(QStringLiteral("Anthropic API key (sk-ant-…)"));
    m_keyField->setAccessibleName(QStringLiteral("Anthropic API key"));
    layout->addWidget(m_keyField);
    layout->addWidget(
        wrapped(Labels::secondary(QStringLiteral("Get a key at console.anthropic.com. Keys stay on this computer."),
                                  Theme::TextStyle::Caption2, page)));

    auto* actions = new QHBoxLayout;
    auto* back = plainButton(QStringLiteral("Back"), page);
    connect(back, &QPushButton::clicked, this, [this] { setStep(Step::Basics); });
    actions->addWidget(back);
    actions->addStretch(1);
    auto* skip = plainButton(QStringLiteral("Skip for now"), page);
    connect(skip, &QPushButton::clicked, this, &OnboardingView::finish);
    actions->addWidget(skip);
    auto* done = largeButton(QStringLiteral("Finish"), page);
    connect(done, &QPushButton::clicked, this, &OnboardingView::finish);
    actions->addWidget(done);
    layout->addLayout(actions);
    return page;
}

QWidget* OnboardingView::page(Step step) const
{
    return m_pages[static_cast<int>(step)];
}

void OnboardingView::setStep(Step step)
{
    if (step == m_step)
        return;
    page(m_step)->hide();
    m_step = step;
    QWidget* shown = page(step);
    shown->show();
    focusPage();
    if (m_options.animationMs <= 0)
        return;
    // The new page fades in where the old one was.
    auto* fade = new QGraphicsOpacityEffect(shown);
    fade->setOpacity(0.0);
    shown->setGraphicsEffect(fade);
    auto* animation = new QPropertyAnimation(fade, "opacity", fade);
    animation->setDuration(m_options.animationMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QPointer<QWidget> target(shown);
    connect(animation, &QPropertyAnimation::finished, this, [target, fade] {
        if (target && target->graphicsEffect() == fade)
            target->setGraphicsEffect(nullptr);
    });
    animation->start();
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        loadFromSettings();
    }
    raise();
    // Keys go to the flow, not to a field of a layer underneath (such as the lock's password).
    focusPage();
}

void OnboardingView::focusPage()
{
    switch (m_step) {
    case Step::Welcome:
        if (auto* start = page(Step::Welcome)->findChild<QPushButton*>())
            start->setFocus();
        break;
    case Step::Basics:
        m_nameField->setFocus();
        break;
    case Step::AI:
        m_keyField->setFocus();
        break;
    }
}

void OnboardingView::loadFromSettings()
{
    const AppSettings& settings = m_store.data().settings;
    m_currency = settings.baseCurrency;
    m_currencyPicker->setCode(m_currency);
    m_nameField->setText(settings.userName);
    m_keyField->setText(settings.apiKey);
}

void OnboardingView::fetchRates()
{
    setFetchingRates(true);
    // The store fetches the rates, then makes the chosen currency the base with the table re-based
    // to it, or reports in lastError why it could not; the spinner only needs to know the end.
    m_store.rates().changeBaseCurrency(m_currency, RatesService::Refresh::Always, this,
                                       [this](const Status&) { setFetchingRates(false); });
}

void OnboardingView::setFetchingRates(bool fetching)
{
    if (m_fetchingRates == fetching)
        return;
    m_fetchingRates = fetching;
    m_fetchBusy->setRunning(fetching);
    updateFetchIcon();
}

void OnboardingView::updateFetchIcon()
{
    if (!m_fetchButton)
        return;
    const qreal dpr = devicePixelRatioF();
    const QPixmap arrow = icons::pixmap(QStringLiteral("arrow.down.circle"), kIconSize, Theme::label(), dpr);
    if (!m_fetchingRates) {
        m_fetchButton->setIconSize(QSize(kIconSize, kIconSize));
        m_fetchButton->setIcon(QIcon(arrow));
        return;
    }
    // The busy indicator stands in the blank room before the symbol.
    const int room = BusyIndicator::kSide + Theme::spacing(Theme::Spacing::XS);
    const QSize size(room + kIconSize, kIconSize);
    QPixmap both(size * dpr);
    both.setDevicePixelRatio(dpr);
    both.fill(Qt::transparent);
    QPainter painter(&both);
    painter.drawPixmap(QPointF(room, 0), arrow);
    painter.end();
    m_fetchButton->setIconSize(size);
    m_fetchButton->setIcon(QIcon(both));
}

void OnboardingView::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    const QString name = trimSpacesAndTabs(m_nameField->text());
    const QString key = trimSpacesAndTabs(m_keyField->text());
    m_store.edit(DocumentChange::Settings, [&](AppData& d) { d.settings.userName = name; });
    // A blank field keeps a key stored earlier.
    if (!key.isEmpty())
        m_store.secrets().setAIKey(AIProvider::Anthropic, key);
    // Outlives this layer: a base whose rate must be fetched first changes when the answer comes,
    // or the store says in lastError why it stays as it was.
    m_store.rates().changeBaseCurrency(m_currency, RatesService::Refresh::WhenUnknown, nullptr, {});
    setOnboarded(m_store, true);
    emit finished();
    fadeOut();
}

void OnboardingView::fadeOut()
{
    // The window's content takes input again at once, while the layer fades.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Out of the Tab chain while it fades; the focus it still holds goes to the host, unless the
    // layer beneath has taken it already.
    QWidget* focused = window()->focusWidget();
    if (m_host && focused && (focused == this || isAncestorOf(focused)))
        m_host->setFocus();
    setEnabled(false);
    if (m_options.animationMs <= 0) {
        hide();
        deleteLater();
        return;
    }
    auto* fade = new QGraphicsOpacityEffect(this);
    fade->setOpacity(1.0);
    setGraphicsEffect(fade);
    auto* animation = new QPropertyAnimation(fade, "opacity", this);
    animation->setDuration(m_options.animationMs);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QPropertyAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
    animation->start();
}

bool OnboardingView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host) {
        if (event->type() == QEvent::Resize) {
            setGeometry(m_host->rect());
        } else if (event->type() == QEvent::ChildAdded) {
            // A widget added to the window later must not end up above this one (the lock, which
            // lies above, hides it while it is there).
            auto* child = static_cast<QChildEvent*>(event)->child();
            if (child != this && child->isWidgetType())
                QTimer::singleShot(0, this, [this] { raise(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OnboardingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area(rect());
    painter.fillRect(area, Theme::heroGradient(area));
    // A soft light from the top-right corner.
    QRadialGradient glow(area.topRight(), 600);
    const QColor light = Theme::onHero(0.12);
    glow.setColorAt(0.0, light);
    glow.setColorAt(40.0 / 600.0, light);
    glow.setColorAt(1.0, Theme::onHero(0.0));
    painter.fillRect(area, glow);
}

} // namespace kv
