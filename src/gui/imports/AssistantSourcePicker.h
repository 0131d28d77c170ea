#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace kv {

class FileSourceRow;
class RawTextEdit;
class SegmentedControl;

// Where the import assistant's spreadsheet comes from: a file, a shared Google Sheets link or
// pasted rows. The three share one text: a loaded file shows in the Paste editor, and switching
// the mode keeps it.
class AssistantSourcePicker : public QWidget
{
    Q_OBJECT

public:
    enum class Source
    {
        File,
        Link,
        Paste,
    };

    explicit AssistantSourcePicker(QWidget* parent = nullptr);

    static QStringList sourceTitles();
    static QStringList fileExtensions();
    // "Loaded 12 characters."; characters as a reader counts them (a CR LF pair once).
    static QString loadedText(const QString& rawText);

    Source source() const { return m_source; }
    void setSource(Source source);
    QString rawText() const;
    void setRawText(const QString& text);
    QString link() const;
    void setLink(const QString& link);
    bool canAnalyze() const;

    // What the sheet follows: the file being read, and the editor whose Return adds a line.
    FileSourceRow* fileRow() const { return m_file; }
    RawTextEdit* pasteEditor() const { return m_paste; }

signals:
    void changed();
    void fileChosen();
    void readFailed(const QString& message);

private:
    void refresh();

    Source m_source = Source::File;
    SegmentedControl* m_modes;
    QStackedWidget* m_blocks;
    FileSourceRow* m_file = nullptr;
    QLineEdit* m_link = nullptr;
    RawTextEdit* m_paste = nullptr;
    QLabel* m_loaded;
};

} // namespace kv
