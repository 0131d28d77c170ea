#include "gui/widgets/TextFields.h"

#include "core/model/Plausible.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include <algorithm>

namespace kv {

QLineEdit* TextFields::line(const QString& text, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    bound(field);
    field->setText(text);
    return field;
}

void TextFields::bound(QLineEdit* field)
{
    field->setMaxLength(int(plausible::maxTextChars));
}

BoundedTextArea::BoundedTextArea(const QString& text, QWidget* parent)
    : QPlainTextEdit(parent)
{
    setPlainText(plausible::cappedText(text));
}

qsizetype BoundedTextArea::room() const
{
    const qsizetype selected = textCursor().selectedText().size();
    return plausible::maxTextChars - (toPlainText().size() - selected);
}

void BoundedTextArea::keyPressEvent(QKeyEvent* event)
{
    // A key that types text (Return and Tab included) adds one character or more; editing keys pass.
    const QString typed = event->text();
    const bool types =
        !typed.isEmpty() &&
        (typed.at(0).isPrint() || typed.at(0) == QLatin1Char('\r') || typed.at(0) == QLatin1Char('\t')) &&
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
    insertPlainText(plausible::cappedText(text, fits));
}

} // namespace kv
