#include "ChildByName.h"
#include "EventLoop.h"
#include "FakeHttpServer.h"
#include "OnboardingSteps.h"
#include "ScopedEnv.h"
#include "TempStore.h"

#include "core/store/AppStore.h"
#include "core/store/QuitSave.h"
#include "gui/shell/OnboardingMark.h"
#include "gui/shell/OnboardingView.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/CurrencyPicker.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

#include <optional>

using namespace kv;

namespace {

using Step = OnboardingView::Step;

// Whether the fetch button shows its spinner.
bool showsFetchSpinner(const OnboardingView& view)
{
    return !test::child<BusyIndicator>(view, "onboardingFetchBusy")->isHidden();
}

QStringList labelTexts(QWidget* page)
{
    QStringList texts;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

QStringList buttonTexts(QWidget* page)
{
    QStringList texts;
    for (QPushButton* button : page->findChildren<QPushButton*>())
        texts << button->text();
    return texts;
}

QPushButton* button(QWidget* page, const QString& text)
{
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

void pickCurrency(OnboardingView& view, const QString& code)
{
    QComboBox* combo = test::child<CurrencyPicker>(&view, "onboardingCurrency")->comboBox();
    const int index = combo->findData(code);
    ASSERT_GE(index, 0);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

class OnboardingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(1000, 640);
        host->show();
    }

    OnboardingView* start()
    {
        OnboardingView::Options options;
        options.animationMs = 0;
        return OnboardingView::showIfNeeded(*store, host.get(), options);
    }

    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    test::TempStore store;
    std::unique_ptr<QWidget> host;
};

TEST_F(OnboardingTest, PagesFollowTheButtonsAndShowTheirTexts)
{
    OnboardingView* view = start();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->geometry(), host->rect());
    EXPECT_EQ(test::shownOnboardingStep(view), Step::Welcome);

    QWidget* welcome = view->page(Step::Welcome);
    QWidget* basics = view->page(Step::Basics);
    QWidget* ai = view->page(Step::AI);
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_FALSE(basics->isVisible());
    EXPECT_FALSE(ai->isVisible());

    EXPECT_EQ(labelTexts(welcome),
              (QStringList{QStringLiteral("Welcome ") + QString::fromUcs4(U"\U0001F44B"),
                           QStringLiteral("Wallets & net worth"),
                           QStringLiteral("Banks, cash, mobile money, credit, investments — in any currency."),
                           QStringLiteral("Debts & hire purchase"),
                           QStringLiteral("Track loans, lending, and installment plans down to each payment."),
                           QStringLiteral("AI that knows your money"),
                           QStringLiteral("Coaching, forecasts, receipt scanning — with Claude, ChatGPT, or Gemini."),
                           QStringLiteral("Yours, everywhere"),
                           QStringLiteral("Local-first with cloud-folder sync and automatic backups.")}));
    EXPECT_EQ(buttonTexts(welcome), QStringList{QStringLiteral("Get started")});
    const QStringList header = labelTexts(view);
    EXPECT_TRUE(header.contains(QStringLiteral("Quorb")));
    EXPECT_TRUE(header.contains(QStringLiteral("Money, planned — for how you actually move it.")));

    EXPECT_EQ(labelTexts(basics),
              (QStringList{QStringLiteral("The basics"), QStringLiteral("What should I call you?"),
                           QStringLiteral("Your home (base) currency"),
                           QStringLiteral("Everything converts to this for totals and net worth. You can still record "
                                          "transactions in other currencies.")}));
    EXPECT_EQ(buttonTexts(basics), (QStringList{QStringLiteral("Fetch live exchange rates"), QStringLiteral("Back"),
                                                QStringLiteral("Next")}));
    EXPECT_EQ(test::child<QLineEdit>(view, "onboardingName")->placeholderText(), QStringLiteral("Your name"));
    QComboBox* combo = test::child<CurrencyPicker>(view, "onboardingCurrency")->comboBox();
    ASSERT_EQ(combo->count(), 20);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("USD — $ US Dollar"));
    EXPECT_EQ(combo->itemData(3).toString(), QStringLiteral("GHS"));

    const QStringList aiTexts = labelTexts(ai);
    ASSERT_EQ(aiTexts.size(), 3);
    EXPECT_EQ(aiTexts[0], QStringLiteral("Unlock AI (optional)"));
    EXPECT_EQ(aiTexts[1], QStringLiteral("Add an Anthropic key to enable AI Quick Add, receipt scanning, coaching, "
                                         "forecasts, and import. You can also add OpenAI / Gemini keys later in "
                                         "Settings."));
    EXPECT_TRUE(aiTexts[2].contains(QStringLiteral("console.anthropic.com")));
    EXPECT_TRUE(aiTexts[2].contains(QStringLiteral("this computer")));
    EXPECT_EQ(buttonTexts(ai),
              (QStringList{QStringLiteral("Back"), QStringLiteral("Skip for now"), QStringLiteral("Finish")}));
    EXPECT_EQ(test::child<QLineEdit>(view, "onboardingApiKey")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(
        test::child<QLineEdit>(view, "onboardingApiKey")->placeholderText().contains(QStringLiteral("sk-ant-")));

    // Welcome -> basics -> welcome -> basics -> AI -> basics, with typed values kept.
    const struct
    {
        QWidget* page;
        QString button;
        Step expected;
    } moves[] = {
        {welcome, QStringLiteral("Get started"), Step::Basics},
        {basics, QStringLiteral("Back"), Step::Welcome},
        {welcome, QStringLiteral("Get started"), Step::Basics},
        {basics, QStringLiteral("Next"), Step::AI},
        {ai, QStringLiteral("Back"), Step::Basics},
    };
    for (const auto& move : moves) {
        if (move.expected == Step::AI) {
            test::child<QLineEdit>(view, "onboardingName")->setText(QStringLiteral("Ada"));
            pickCurrency(*view, QStringLiteral("KES"));
        }
        button(move.page, move.button)->click();
        EXPECT_EQ(test::shownOnboardingStep(view), move.expected) << move.button.toStdString();
        for (Step s : {Step::Welcome, Step::Basics, Step::AI})
            EXPECT_EQ(view->page(s)->isVisible(), s == move.expected);
    }
    EXPECT_EQ(test::child<QLineEdit>(view, "onboardingName")->text(), QStringLiteral("Ada"));
    EXPECT_EQ(view->currency(), QStringLiteral("KES"));
    EXPECT_EQ(host->focusWidget(), test::child<QLineEdit>(view, "onboardingName"));
    // Paging writes nothing.
    EXPECT_EQ(store->data().settings.userName, QString());
    EXPECT_EQ(store->data().settings.baseCurrency, QStringLiteral("USD"));
    EXPECT_FALSE(OnboardingView::isOnboarded(*store));
}

TEST_F(OnboardingTest, FieldsStartFromTheStoredSettings)
{
    {
        OnboardingView* fresh = start();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->currency(), QStringLiteral("USD"));
        EXPECT_EQ(test::child<CurrencyPicker>(fresh, "onboardingCurrency")->comboBox()->currentData().toString(),
                  QStringLiteral("USD"));
        EXPECT_EQ(test::child<QLineEdit>(fresh, "onboardingName")->text(), QString());
        EXPECT_EQ(test::child<QLineEdit>(fresh, "onboardingApiKey")->text(), QString());
        delete fresh;
    }
    store->edit(DocumentChange::Settings, [](AppData& d) {
        d.settings.userName = QStringLiteral("Kofi");
        d.settings.baseCurrency = QStringLiteral("NGN");
        d.settings.apiKey = QStringLiteral("sk-ant-stored");
    });
    OnboardingView* view = start();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(test::child<QLineEdit>(view, "onboardingName")->text(), QStringLiteral("Kofi"));
    EXPECT_EQ(view->currency(), QStringLiteral("NGN"));
    EXPECT_EQ(test::child<CurrencyPicker>(view, "onboardingCurrency")->comboBox()->currentData().toString(),
              QStringLiteral("NGN"));
    EXPECT_EQ(test::child<QLineEdit>(view, "onboardingApiKey")->text(), QStringLiteral("sk-ant-stored"));
}

// Both ways out of the AI page end the flow the same way.
struct EndCase
{
    const char* name;
    const char* button;
    QString storedKey; // before onboarding
    QString typedKey;
    QString expectedKey;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class OnboardingEnd : public OnboardingTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(OnboardingEnd, WritesTheSettingsSetsTheFlagAndGoesAway)
{
    const EndCase& c = GetParam();
    store->edit(DocumentChange::FxRates | DocumentChange::Settings, [&](AppData& d) {
        d.settings.apiKey = c.storedKey;
        d.fxRates.insert(QStringLiteral("GBP"), 1.25); // known: the base changes without a fetch
    });
    QPointer<OnboardingView> view = start();
    ASSERT_TRUE(view);
    int finishedSignals = 0;
    QObject::connect(view, &OnboardingView::finished, [&] { ++finishedSignals; });

    button(view->page(Step::Welcome), QStringLiteral("Get started"))->click();
    test::child<QLineEdit>(view, "onboardingName")->setText(QStringLiteral(" \tAma Mensah\t "));
    pickCurrency(*view, QStringLiteral("GBP"));
    button(view->page(Step::Basics), QStringLiteral("Next"))->click();
    test::child<QLineEdit>(view, "onboardingApiKey")->setText(c.typedKey);
    // The end writes the settings and the rates it changed, and says so: no screen rebuilds the
    // ledger or forgets its figures for it.
    DocumentChange::Parts heard;
    bool heardEverything = false;
    const QMetaObject::Connection listening =
        QObject::connect(&store.store(), &AppStore::documentChanged, [&](const DocumentChange& change) {
            heard |= change.parts();
            heardEverything = heardEverything || change.isEverything();
        });
    button(view->page(Step::AI), QString::fromLatin1(c.button))->click();
    QObject::disconnect(listening);
    EXPECT_FALSE(heardEverything);
    EXPECT_EQ(heard & ~DocumentChange::Parts(DocumentChange::Settings | DocumentChange::FxRates),
              DocumentChange::Parts());

    const AppSettings& s = store->data().settings;
    EXPECT_EQ(s.userName, QStringLiteral("Ama Mensah"));
    EXPECT_EQ(s.baseCurrency, QStringLiteral("GBP"));
    EXPECT_EQ(s.apiKey, c.expectedKey);
    EXPECT_EQ(store->data().fxRates.value(QStringLiteral("GBP")), 1.0);
    EXPECT_EQ(store->data().fxRates.value(QStringLiteral("USD")), 0.8);
    EXPECT_TRUE(OnboardingView::isOnboarded(*store));
    EXPECT_EQ(finishedSignals, 1);

    flushDeletes();
    EXPECT_FALSE(view);
    // The next launch reads the same suite and shows nothing.
    QSettings defaults(store.path(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    EXPECT_TRUE(defaults.value(QStringLiteral("quorb.onboarded")).toBool());
    EXPECT_EQ(start(), nullptr);
    EXPECT_TRUE(host->findChildren<OnboardingView*>().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, OnboardingEnd,
    ::testing::Values(EndCase{"FinishTrimsTheKey", "Finish", QString(), QStringLiteral("  sk-ant-new\t"),
                              QStringLiteral("sk-ant-new")},
                      EndCase{"SkipStoresATypedKey", "Skip for now", QString(), QStringLiteral("sk-ant-typed"),
                              QStringLiteral("sk-ant-typed")},
                      EndCase{"FinishWithBlankKeyKeepsTheStoredOne", "Finish", QStringLiteral("sk-ant-old"),
                              QStringLiteral(" \t "), QStringLiteral("sk-ant-old")},
                      EndCase{"SkipWithNoKeyKeepsTheStoredOne", "Skip for now", QStringLiteral("sk-ant-old"), QString(),
                              QStringLiteral("sk-ant-old")}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(OnboardingTest, ABlankNameIsStoredEmptyAndASecondFinishChangesNothing)
{
    OnboardingView* view = start();
    ASSERT_NE(view, nullptr);
    test::child<QLineEdit>(view, "onboardingName")->setText(QStringLiteral("   "));
    view->finish();
    EXPECT_EQ(store->data().settings.userName, QString());
    EXPECT_EQ(store->data().settings.baseCurrency, QStringLiteral("USD"));
    EXPECT_TRUE(OnboardingView::isOnboarded(*store));
    // A second call (a double press during the fade) changes nothing.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("changed"); });
    view->finish();
    EXPECT_EQ(store->data().settings.userName, QStringLiteral("changed"));
}

TEST_F(OnboardingTest, TheKeyGoesToTheSecretStoreNotTheDataFile)
{
    OnboardingView* view = start();
    ASSERT_NE(view, nullptr);
    test::child<QLineEdit>(view, "onboardingName")->setText(QStringLiteral("Ama"));
    test::child<QLineEdit>(view, "onboardingApiKey")->setText(QStringLiteral("sk-ant-secret-123"));
    view->finish();
    store->saves().quit().finishNow();

    QFile data(store->saves().dataFilePath());
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    const QByteArray bytes = data.readAll();
    EXPECT_TRUE(bytes.contains("\"Ama\""));
    EXPECT_FALSE(bytes.contains("sk-ant-secret-123"));
    EXPECT_EQ(store->data().settings.apiKey, QStringLiteral("sk-ant-secret-123"));
}

TEST_F(OnboardingTest, FadesOutAfterTheFlagIsSetAndLetsClicksThrough)
{
    QPointer<OnboardingView> view = OnboardingView::showIfNeeded(*store, host.get());
    ASSERT_TRUE(view);
    button(view->page(Step::Welcome), QStringLiteral("Get started"))->click();
    EXPECT_TRUE(view->page(Step::Basics)->isVisible());
    EXPECT_FALSE(view->page(Step::Welcome)->isVisible());

    view->finish();
    EXPECT_TRUE(OnboardingView::isOnboarded(*store));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(kv::test::waitUntil([&] { return view.isNull(); }));
    EXPECT_EQ(host->childAt(500, 300), nullptr);
}

class OnboardingRates : public OnboardingTest
{
protected:
    void SetUp() override
    {
        OnboardingTest::SetUp();
        fxUrl.emplace("QUORB_URL_FX", server.baseUrl().toUtf8());
    }
    void TearDown() override { fxUrl.reset(); }

    test::FakeHttpServer server;
    std::optional<test::ScopedEnv> fxUrl;
};

// The chosen currency becomes the base through the store's one operation: with the table
// re-based to it, never with the other currencies counted at par.
struct BaseCase
{
    const char* name;
    std::optional<double> eurBefore; // EUR's value in USD before, when the table has one
    bool pressFetch;                 // else Finish
    int status;
    const char* body;
    QByteArray target;           // of the one request, empty when none is made
    bool baseAtOnce;             // EUR is the base while the request is out
    QString base;                // afterwards
    QMap<QString, double> rates; // afterwards
    bool error;
    bool dollarWallet = true; // a record told in USD, which a base without a rate would count at par
};

void PrintTo(const BaseCase& c, std::ostream* os)
{
    *os << c.name;
}

class OnboardingBase : public OnboardingRates, public ::testing::WithParamInterface<BaseCase>
{
};

TEST_P(OnboardingBase, TheChosenCurrencyBecomesTheBaseWithTheRatesReBased)
{
    const BaseCase& c = GetParam();
    server.reply(c.status, c.body);
    if (c.eurBefore)
        store->edit(DocumentChange::FxRates,
                    [&c](AppData& d) { d.fxRates.insert(QStringLiteral("EUR"), *c.eurBefore); });
    if (c.dollarWallet)
        store->edit(DocumentChange::Accounts, [](AppData& d) { d.accounts.append(Account{}); });
    OnboardingView* view = start();
    ASSERT_NE(view, nullptr);
    button(view->page(Step::Welcome), QStringLiteral("Get started"))->click();
    pickCurrency(*view, QStringLiteral("EUR"));
    if (c.pressFetch) {
        test::child<QPushButton>(view, "onboardingFetchRates")->click();
        EXPECT_TRUE(showsFetchSpinner(*view));
        EXPECT_TRUE(test::child<QPushButton>(view, "onboardingFetchRates")->isEnabled());
        EXPECT_EQ(store->data().settings.baseCurrency, c.baseAtOnce ? QStringLiteral("EUR") : QStringLiteral("USD"));
        ASSERT_TRUE(kv::test::waitUntil([&] { return !showsFetchSpinner(*view); }));
        // Leaving the flow unfinished keeps what the fetch did, but not the flag.
        EXPECT_FALSE(OnboardingView::isOnboarded(*store));
    } else {
        button(view->page(Step::Basics), QStringLiteral("Next"))->click();
        button(view->page(Step::AI), QStringLiteral("Finish"))->click();
        EXPECT_TRUE(OnboardingView::isOnboarded(*store));
        ASSERT_TRUE(kv::test::waitUntil(
            [&] { return server.requests().size() == (c.target.isEmpty() ? 0 : 1) && !store->saves().isSaving(); }));
        kv::test::settle();
    }
    ASSERT_TRUE(kv::test::waitUntil(
        [&] { return store->data().settings.baseCurrency == c.base && store->lastError().has_value() == c.error; }));
    ASSERT_EQ(server.requests().size(), c.target.isEmpty() ? 0 : 1);
    if (!c.target.isEmpty()) {
        EXPECT_EQ(server.lastRequest().target, c.target);
    }
    EXPECT_EQ(store->data().fxRates.keys(), c.rates.keys());
    for (auto it = c.rates.cbegin(); it != c.rates.cend(); ++it)
        EXPECT_NEAR(store->data().fxRates.value(it.key()), it.value(), 1e-12) << it.key().toStdString();
    if (c.error && c.base == QStringLiteral("USD")) { // a refused change names what it refused
        EXPECT_TRUE(store->lastError()->contains(QStringLiteral("EUR")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rates, OnboardingBase,
    ::testing::Values(
        BaseCase{"KnownAtOnceThenItsOwnRates",
                 1.25,
                 true,
                 200,
                 R"({"result":"success","rates":{"EUR":1,"USD":1.25,"GHS":15.0}})",
                 "/v6/latest/EUR",
                 true,
                 "EUR",
                 {{"EUR", 1.0}, {"USD", 0.8}, {"GHS", 1.0 / 15}},
                 false},
        BaseCase{"UnknownAfterTheCurrentBaseRates",
                 std::nullopt,
                 true,
                 200,
                 R"({"rates":{"USD":1,"EUR":0.8,"GHS":12.5}})",
                 "/v6/latest/USD",
                 false,
                 "EUR",
                 {{"EUR", 1.0}, {"USD", 0.8}, {"GHS", 0.064}},
                 false},
        BaseCase{"UnknownAndTheFetchFails",
                 std::nullopt,
                 true,
                 500,
                 "oops",
                 "/v6/latest/USD",
                 false,
                 "USD",
                 {{"USD", 1.0}},
                 true},
        BaseCase{
            "FinishWithAKnownRate", 1.25, false, 500, "oops", "", false, "EUR", {{"EUR", 1.0}, {"USD", 0.8}}, false},
        BaseCase{"FinishWhileTheFetchFails",
                 std::nullopt,
                 false,
                 500,
                 "oops",
                 "/v6/latest/USD",
                 false,
                 "USD",
                 {{"USD", 1.0}},
                 true},
        BaseCase{"FinishOfflineWithNothingToConvert",
                 std::nullopt,
                 false,
                 500,
                 "oops",
                 "/v6/latest/USD",
                 false,
                 "EUR",
                 {{"EUR", 1.0}},
                 true,
                 false}),
    [](const ::testing::TestParamInfo<BaseCase>& info) { return std::string(info.param.name); });

TEST_F(OnboardingRates, AFailedFetchOnlyStopsTheSpinner)
{
    server.reply(200, "not json");
    OnboardingView* view = start();
    ASSERT_NE(view, nullptr);
    test::child<QPushButton>(view, "onboardingFetchRates")->click();
    ASSERT_TRUE(kv::test::waitUntil([&] { return !showsFetchSpinner(*view); }));
    EXPECT_TRUE(store->lastError().has_value());
    EXPECT_EQ(test::shownOnboardingStep(view), Step::Welcome);
    EXPECT_FALSE(OnboardingView::isOnboarded(*store));

    // No request at all (an unusable service address): the spinner does not spin forever. The
    // failure comes back from the event loop, as every asynchronous failure does.
    fxUrl.emplace("QUORB_URL_FX", "no address");
    test::child<QPushButton>(view, "onboardingFetchRates")->click();
    ASSERT_TRUE(kv::test::waitUntil([&] { return !showsFetchSpinner(*view); }));
}

TEST_F(OnboardingTest, CoversTheHostAndStaysOnTop)
{
    OnboardingView* view = start();
    ASSERT_NE(view, nullptr);
    host->resize(1200, 800);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 1200, 800));

    // A layer added afterwards (say, the lock screen) ends up below the flow.
    auto* later = new QWidget(host.get());
    later->setGeometry(host->rect());
    later->show();
    QCoreApplication::processEvents();
    const QObjectList& children = host->children();
    EXPECT_EQ(children.indexOf(view), children.size() - 1);
    EXPECT_EQ(host->childAt(600, 10), view);
}

TEST(QuorbMarkTest, FillsTheAreaAndScalesTheFigureByTheShorterSide)
{
    for (const QSize size : {QSize(100, 100), QSize(200, 100)}) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            QuorbMark::paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        const QString where = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        // The gradient reaches the far edge of the area, not just the square.
        const QColor farEdge = image.pixelColor(size.width() - 5, size.height() / 2);
        EXPECT_EQ(farEdge.alpha(), 255) << where.toStdString();
        EXPECT_LT(farEdge.red(), 80) << where.toStdString();
        // The corners are rounded off.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << where.toStdString();
        // Gold over the tallest peak, white on the first one, at s = 100 from the top-left corner.
        const QColor gold = image.pixelColor(68, 45);
        EXPECT_GT(gold.red(), 240);
        EXPECT_NEAR(gold.green(), 209, 6);
        EXPECT_LT(gold.blue(), 100);
        const QColor white = image.pixelColor(30, 60);
        EXPECT_GT(white.red(), 230);
        EXPECT_GT(white.blue(), 230);
        // Above the first peak is background again.
        EXPECT_LT(image.pixelColor(30, 45).red(), 80);
    }
}

} // namespace
