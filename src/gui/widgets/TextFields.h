#pragma once

#include <QPlainTextEdit>
#include <QString>

class QLineEdit;

namespace kv {

// The editors' free-text fields (names, payees, notes, descriptions): each keeps at most
// plausible::maxTextChars characters, the bound the imports, QuorbMCP and the data file keep, so
// a text typed or pasted here is never one the data file would refuse or cut later. Typing stops
// at the bound; a paste keeps what fits.
namespace TextFields {

// A one-line field holding `text`.
QLineEdit* line(const QString& text, QWidget* parent);
// Bounds a one-line field made elsewhere (a subclass).
void bound(QLineEdit* field);

} // namespace TextFields

// The multi-line area of TextFields: what a key, a paste or a drop would add beyond the bound is
// left out, so the area never holds more than plausible::maxTextChars characters.
class BoundedTextArea : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit BoundedTextArea(const QString& text = QString(), QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // How many characters may still come in place of the selection.
    qsizetype room() const;
};

} // namespace kv
