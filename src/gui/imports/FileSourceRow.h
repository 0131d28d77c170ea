#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace kv {

// "Choose file…" and, once a file is chosen, its name. Reads the chosen file at once into one
// plain text (a workbook's first sheet as tab-separated lines, a PDF's or an e-mail's readable
// text, anything else as strict UTF-8) and reports the text or why there is none.
class FileSourceRow : public QWidget
{
    Q_OBJECT

public:
    FileSourceRow(const QStringList& extensions, QWidget* parent = nullptr);

    // Runs the file panel; a cancelled panel or another extension changes nothing.
    void choose();

    QString fileName() const { return m_fileName; }
    QPushButton* chooseButton() const { return m_choose; }

signals:
    // A file was chosen: the error line clears and its name shows.
    void fileChosen(const QString& name);
    void textRead(const QString& text);
    void readFailed(const QString& message);

private:
    QStringList m_extensions;
    QString m_fileName;
    QPushButton* m_choose;
    QLabel* m_icon;
    QLabel* m_name;
};

} // namespace kv
