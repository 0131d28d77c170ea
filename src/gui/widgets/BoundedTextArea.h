#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace kv {

// The multi-line free-text field of the editors (notes, descriptions), held to the bound of
// TextFields: it never holds more than plausible::maxTextChars UTF-16 units. A key that would pass
// the bound types nothing, a paste or a drop keeps what fits, cut between whole characters, and any
// other way in (setPlainText, an input method) gives way where it passes the bound as the one-line
// fields do (plausible::cappedEdit).
class BoundedTextArea : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit BoundedTextArea(const QString& text = QString(), QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // How many UTF-16 units may still come in place of the selection.
    qsizetype room() const;
    void keepBound();

    QString m_held; // the text as it last stood within the bound
};

} // namespace kv
