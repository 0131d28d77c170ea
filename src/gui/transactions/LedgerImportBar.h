#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace kv {

class AppStore;
class BusyIndicator;

// The ledger's busy state while one of its file imports reads (the store's LedgerFileImport):
// shown from the moment the file is chosen, across the page's width, with the file it reads and
// "Cancel". It reads the import from the store, so a page built or chosen while one reads shows
// it too, whichever page started it. It leaves the window free, so the user can go elsewhere
// meanwhile (the import ends in its rows or in a message all the same) or close the window, which
// ends the import with the program.
class LedgerImportBar : public QWidget
{
    Q_OBJECT

public:
    explicit LedgerImportBar(AppStore& store, QWidget* parent = nullptr);

private:
    // Shows the bar with the import's line ("Reading “bank.csv”…"), told to a screen reader when
    // the import has just started; hides it when none reads.
    void follow(bool started);

    AppStore& m_store;
    BusyIndicator* m_busy;
    QLabel* m_line;
    QPushButton* m_cancel;
};

} // namespace kv
