#pragma once

#include "gui/widgets/SheetDialog.h"

#include <QPointer>

class QStackedWidget;

namespace kv {

class AppStore;
class FileSourceRow;

// What both AI import sheets share: a stack of the key hint, the input and the review, "Close" in the
// heading's row and a Back button in the footer, one running request that closing aborts (its answer is then dropped),
// the file row's read (busy while it runs; closing stops it and drops its text), and the "Imported" alert after which
// the sheet only closes.
class AIImportSheet : public SheetDialog
{
    Q_OBJECT

public:
    ~AIImportSheet() override;

    virtual bool canAnalyze() const = 0;
    virtual void analyze() = 0;
    virtual void performImport() = 0;
    bool isReviewing() const;
    void back();

    // Closing by any way aborts a running request and stops reading a chosen file.
    void done(int result) override;

    // For tests.
    bool hasImported() const { return m_imported; }

protected:
    enum Page
    {
        KeyHintPage,
        InputPage,
        ResultPage,
    };

    // `namePrefix` names the sheet's buttons and the key hint ("<prefix>Close", "<prefix>Back" …).
    AIImportSheet(AppStore& store, const QString& heading, const QString& primaryText, const QString& namePrefix,
                  const QString& headingSymbol, QSize size, QWidget* parent);

    // The stack the pages are made in.
    QStackedWidget* pages() const { return m_stack; }
    void addBackAndKeyHint(const QString& hintPurpose);
    // Opens the input or, without a key, the hint.
    void addPages(QWidget* input, QWidget* result);
    // The sheet is busy while `row` reads a file, and closing stops the read.
    void followFileRow(FileSourceRow* row);
    int currentPage() const;
    void showPage(Page page);

    // A fresh context for the next request (aborting the running one); deleting it aborts it.
    QObject* startRequest();
    // The answer is in; the request's context goes once the delivery has returned.
    void finishRequest();
    void failRequest(const QString& message);

    // Marks the sheet imported and shows the "Imported" alert; however it goes away, the sheet
    // closes and nothing goes in twice.
    void presentImported(const QString& summary);

    void refreshPrimary();
    // The primary's text and state outside the footer's common part; `keys` says whether an AI key
    // is set.
    virtual void refreshPrimaryAction(bool keys) = 0;
    // Back from the review to the input, before the page changes.
    virtual void leaveReview() {}

    AppStore& m_store;

private:
    void abortRequest();
    void refreshBusy();

    QString m_namePrefix;
    QStackedWidget* m_stack;
    QPushButton* m_back = nullptr;
    QPointer<QObject> m_request;
    QPointer<FileSourceRow> m_fileRow;
    bool m_imported = false;
};

} // namespace kv
