#include "gui/widgets/BoundedTextArea.h"

#include "core/model/Plausible.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

#include <algorithm>

namespace kv {

BoundedTextArea::BoundedTextArea(const QString& text, QWidget* parent)
    : QPlainTextEdit(parent)
{
    // First of the area's listeners, so every other one reads the text within the bound.
    connect(this, &QPlainTextEdit::textChanged, this, &BoundedTextArea::keepBound);
    setPlainText(text);
}

qsizetype BoundedTextArea::room() const
{
    const qsizetype selected = textCursor().selectedText().size();
    return plausible::maxTextChars - (toPlainText().size() - selected);
}

void BoundedTextArea::keyPressEvent(QKeyEvent* event)
{
    // A key that types text (Return and Tab included) adds a character of one unit or two (one
    // outside the Basic Multilingual Plane); editing keys pass.
    const QString typed = event->text();
    const QList<uint> typedChars = typed.toUcs4();
    const bool types = !typedChars.isEmpty() &&
                       (QChar::isPrint(char32_t(typedChars.constFirst())) || typed.at(0) == QLatin1Char('\r') ||
                        typed.at(0) == QLatin1Char('\t')) &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (types && room() < typed.size()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void BoundedTextArea::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    const qsizetype fits = std::max<qsizetype>(0, room());
    const QString text = source->text();
    if (text.size() <= fits) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    insertPlainText(plausible::cappedInsert(text, fits));
}

void BoundedTextArea::keepBound()
{
    const QString text = toPlainText();
    if (text.size() <= plausible::maxTextChars) {
        m_held = text;
        return;
    }
    const plausible::CappedEdit kept = plausible::cappedEdit(m_held, text);
    // Comes back here with the kept text, which fits.
    setPlainText(kept.text);
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(kept.cursor));
    setTextCursor(cursor);
}

} // namespace kv
