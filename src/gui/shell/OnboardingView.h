#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class QVBoxLayout;

namespace kv {

class AppStore;
class BusyIndicator;
class CurrencyPicker;

// The first-launch flow: a layer over the whole window (above the content, below the lock screen,
// so it shows once the lock has opened) that greets the user, asks for a name and home currency
// (optionally fetching live rates), offers to take an Anthropic key, writes these into the
// settings and sets "quorb.onboarded", after which it fades out and never comes back.
//
// It is a child of the window rather than a dialog: it must sit inside the window above the
// content, leave the window movable and resizable as usual, fade out in place, and keep Return in
// its text fields inert (a dialog would press its default button).
class OnboardingView : public QWidget
{
    Q_OBJECT

public:
    enum class Step
    {
        Welcome = 0,
        Basics = 1,
        AI = 2,
    };

    struct Options
    {
        // Length of the page cross-fade and of the final fade-out; 0 switches at once.
        int animationMs = 250;
    };

    // Covers `host` (normally the main window) and follows its size. Call show() to present it.
    OnboardingView(AppStore& store, QWidget* host, Options options);
    OnboardingView(AppStore& store, QWidget* host);
    ~OnboardingView() override;

    // The flag in the user defaults; false while the key is absent.
    static bool isOnboarded(AppStore& store);
    static void setOnboarded(AppStore& store, bool onboarded);
    // Shows the flow over `host` unless the flag is set; returns the layer, or null when none
    // was needed. The layer deletes itself once it has faded out.
    static OnboardingView* showIfNeeded(AppStore& store, QWidget* host, Options options);
    static OnboardingView* showIfNeeded(AppStore& store, QWidget* host);

    void setStep(Step step);

    // The end of the flow ("Skip for now" and "Finish"): writes the name, base currency and any
    // typed key, sets the base rate to 1 and the flag, then fades out.
    void finish();
    // "Fetch live exchange rates": fetches the rates, then makes the chosen currency the base.
    void fetchRates();

    // The page rows of the welcome page.
    static QWidget* featureRow(const QString& symbol, const QString& title, const QString& text,
                               QWidget* parent = nullptr);

    QString currency() const { return m_currency; }
    QWidget* page(Step step) const;

signals:
    // "quorb.onboarded" has just been set; the fade-out follows.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* welcomeStep();
    QWidget* setupStep();
    QWidget* aiStep();
    void loadFromSettings();
    void focusPage();
    void setFetchingRates(bool fetching);
    void updateFetchIcon();
    void fadeOut();

    AppStore& m_store;
    QPointer<QWidget> m_host;
    Options m_options;
    Step m_step = Step::Welcome;
    QString m_currency = QStringLiteral("GHS");
    bool m_fetchingRates = false;
    bool m_loaded = false;
    bool m_finished = false;

    QVBoxLayout* m_pageLayout = nullptr;
    QWidget* m_pages[3] = {nullptr, nullptr, nullptr};
    QLineEdit* m_nameField = nullptr;
    CurrencyPicker* m_currencyPicker = nullptr;
    QLineEdit* m_keyField = nullptr;
    QPushButton* m_fetchButton = nullptr;
    BusyIndicator* m_fetchBusy = nullptr;
};

} // namespace kv
