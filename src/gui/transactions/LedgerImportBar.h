#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace kv {

class BusyIndicator;

// The ledger's busy state while one of its file imports reads: shown from the moment the file is
// chosen, across the page's width, with the file it reads and "Cancel". It leaves the window free,
// so the user can go elsewhere meanwhile (the import ends in its rows or in a message all the
// same) or close the window, which ends the import with the program.
class LedgerImportBar : public QWidget
{
    Q_OBJECT

public:
    explicit LedgerImportBar(QWidget* parent = nullptr);

    // Shows the bar with `line` ("Reading “bank.csv”…") and tells a screen reader.
    void start(const QString& line);
    // Hides it without a word: the import's own end (its alert, or nothing after a cancel) says
    // how it went.
    void stop();

signals:
    void cancelRequested();

private:
    BusyIndicator* m_busy;
    QLabel* m_line;
    QPushButton* m_cancel;
};

} // namespace kv
