#pragma once

#include "core/imports/StatementText.h"

#include "core/model/Result.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace kv {

class BackgroundJob;
class IconLabel;

// "Choose file…" and, once a file is chosen, its name. Reads the chosen file on a worker thread
// (a BackgroundJob: a read that lasts shows its busy sheet, whose Cancel stops it) into one plain
// text (a workbook's first sheet as tab-separated lines, a PDF's or an e-mail's readable text,
// anything else as strict UTF-8) and reports the text or why there is none, on the GUI thread.
// Choosing another file, cancel() or destroying the row stops a running read: its worker stops at
// its next check and its result is never reported.
class FileSourceRow : public QWidget
{
    Q_OBJECT

public:
    // How a chosen file is read; runs on a worker thread and asks `cancelled` between its steps.
    using Reader = std::function<StatementText::FileText(const QString& path, const StatementText::CancelCheck&)>;

    FileSourceRow(const QStringList& extensions, QWidget* parent = nullptr);
    ~FileSourceRow() override;

    // Runs the file panel; a cancelled panel or another extension changes nothing.
    void choose();
    // Stops waiting for a running read; nothing of it is reported.
    void cancel();
    bool isReading() const;

    QString fileName() const { return m_fileName; }

    // Test seam: the reader every row uses from now on; an empty one restores StatementText::readFile.
    static void setReaderForTesting(Reader reader);

signals:
    // A file was chosen: the error line clears and its name shows.
    void fileChosen(const QString& name);
    void textRead(const QString& text);
    void readFailed(const QString& message);
    // A read started, or ended in any way (result, failure, cancel).
    void readingChanged(bool reading);

private:
    void startReading(const QString& path);
    void finishReading(const Result<StatementText::FileText>& read);

    QStringList m_extensions;
    QString m_fileName;
    QPushButton* m_choose;
    IconLabel* m_icon;
    QLabel* m_name;
    QPointer<BackgroundJob> m_job;
};

} // namespace kv
