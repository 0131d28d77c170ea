#pragma once

// The real program, as the stall benchmark runs it: its own start (ShellApp, the main window, the
// store reading the data file on its worker) in a throwaway home holding a data file of 100,000
// transactions and 5,000 contacts, with every outside service at a dead address (the AI provider
// until an action asks for a fake one that answers) and the file panels answered by the benchmark.

#include "core/model/AppData.h"
#include "core/model/Section.h"
#include "gui/widgets/FilePanels.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class QWidget;

namespace kv {

class AppStore;
class MainWindow;
class ShellApp;
class StartUp;

namespace test {
class FakeHttpServer;
}

namespace bench {

// Answers the panels with the files the benchmark names.
class AnsweredPanels : public FileDialogs
{
public:
    QString openAnswer;
    QString saveAnswer;

    std::optional<QString> saveFile(const QString&, const QString&) override { return saveAnswer; }
    std::optional<QString> openFile(const QString&) override { return openAnswer; }
    std::optional<QString> openDirectory(const QString&, const QString&) override { return std::nullopt; }
    bool confirmReplace(const QString&) override { return true; }
};

class StallProgram
{
public:
    static constexpr int kTransactions = 100000;
    // kTransactions, or KV_STALLS_TRANSACTIONS where set: the same actions over a smaller or larger
    // ledger, to see what grows with it.
    static int transactions();
    static constexpr int kContacts = 5000;
    static constexpr int kImportRows = 10000;

    StallProgram();
    ~StallProgram();
    StallProgram(const StallProgram&) = delete;
    StallProgram& operator=(const StallProgram&) = delete;

    // The generated document, its dates moved so that its newest day is today, written where the
    // program reads it; the onboarding done; a bank CSV of kImportRows rows beside it.
    bool prepare();
    // The program's own start; the window is on screen when it returns true.
    bool start();

    AppStore& store();
    // The steps of the program's start, reached one after another once start() returns.
    const StartUp& startUp() const;
    MainWindow& window() { return *m_window; }
    QWidget* page(Section section) const;
    AnsweredPanels& panels() { return m_panels; }
    // A fake Anthropic on 127.0.0.1, made Anthropic's address (QUORB_URL_ANTHROPIC) from the first
    // call on; every request gets the last reply given it.
    test::FakeHttpServer& ai();

    QString dataFile() const;
    QString importFile() const { return m_home.filePath(QStringLiteral("bank.csv")); }
    QString pdfFile() const { return m_home.filePath(QStringLiteral("report.pdf")); }

    // Nothing of the last action left to do: no save scheduled or running, no worker busy.
    bool idle() const;
    // Closes a message box left over the window (an error a dead service caused), outside any
    // measured action; says what it said.
    QString closeStrayAlerts();

private:
    QTemporaryDir m_home;
    AnsweredPanels m_panels;
    std::unique_ptr<test::FakeHttpServer> m_ai;
    std::unique_ptr<ShellApp> m_shell;
    MainWindow* m_window = nullptr;
};

} // namespace bench
} // namespace kv
