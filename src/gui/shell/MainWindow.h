#pragma once

#include "core/model/Section.h"
#include "core/store/AppStore.h"
#include "gui/shell/GlobalSearchView.h"
#include "gui/shell/SectionPages.h"
#include "gui/widgets/OpenOnce.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QVBoxLayout;

namespace kv {

class BusyIndicator;
class LayerStack;
class LedgerFigures;
class Sidebar;

// The main window: the sidebar of sections, the chosen section's page (built anew on every
// choice, or a KeptPage shown again and started afresh; the dashboard when none is chosen), the
// "Error" alert for the store's lastError, the line that stays above every section while this copy
// runs read-only (ReadOnlyLine), the switch to Transactions on a drill-down, and the global search on
// Ctrl+F. It comes with no page: its start (StartUp) makes the first and puts it on
// screen, and until then the content ignores input and a choice of section waits for it.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 1000;
    static constexpr int kMinimumHeight = 640;

    struct Options
    {
        // Offer the quick add from the File menu (when there is no tray to host it).
        bool quickAddInMenu = false;
        // While true the quick add refuses to add.
        std::function<bool()> lockedCheck;
    };

    // `figures` is the store's figures cache, handed on to the pages.
    MainWindow(AppStore& store, LedgerFigures& figures, Options options, QWidget* parent = nullptr);
    ~MainWindow() override;

    void select(std::optional<Section> section);
    // The section whose page is on screen (the dashboard when nothing is selected).
    Section shownSection() const { return m_selection.value_or(Section::Dashboard); }

    // The lock screen and onboarding, which take the keyboard from the content while they cover it.
    LayerStack& layers() { return *m_layers; }

    // Locked: the content ignores input and is blurred (radius 18) under the lock screen.
    void setContentLocked(bool locked);

    // Until its first page is on screen the content ignores input; a busy indicator shows only
    // when that takes longer than kBusyDelayMs, so a quick start does not flash it.
    static constexpr int kBusyDelayMs = 100;
    // The start's page steps. Makes the chosen section's page while the window still shows the
    // load, in an event of its own, so that showPreparedPage() only has to put it on screen.
    void preparePage();
    // Puts the first page on screen (the prepared one, unless another section was chosen since)
    // and ends the load: the content takes input.
    void showPreparedPage();

public slots:
    void openSearch();
    void openQuickAdd();

protected:
    // Closing the window that ends the program, with changes the data file did not take, goes the
    // way of File > Quit, which says where they were kept.
    void closeEvent(QCloseEvent* event) override;

signals:
    // The section's page is on screen for a new choice: built, or kept and started afresh.
    void pageBuilt(kv::Section section);

private:
    void buildMenus();
    QWidget* buildQuickAddWindow();
    void rebuildPage();
    void showPage();
    void onDrilldownChanged();
    void onLastErrorChanged();
    void applyEnabled();

    AppStore& m_store;
    LedgerFigures& m_figures;
    Options m_options;
    Sidebar* m_sidebar;
    QWidget* m_detail;
    QVBoxLayout* m_detailLayout;
    SectionPages m_pages;
    SectionPages::Page m_page; // on screen; none before the start shows the first
    std::optional<Section> m_selection = Section::Dashboard;
    std::optional<TxDrilldown> m_lastDrilldown;
    bool m_alertShowing = false;
    bool m_contentLocked = false;
    BusyIndicator* m_busy = nullptr;
    LayerStack* m_layers = nullptr;
    QAction* m_searchAction = nullptr;
    QAction* m_quickAddAction = nullptr;
    OpenOnce<GlobalSearchView> m_search;
    OpenOnce<QWidget> m_quickAddWindow;
};

} // namespace kv
