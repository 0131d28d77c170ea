#pragma once

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QWidget>

namespace kv::test {

// Hovers `target` at `pos` as the user does (a tooltip event) and returns the text the tooltip
// then shows on screen: its label's text, read as Qt renders it (rich text when it looks like
// markup). Empty when no tooltip appeared.
inline QString shownToolTip(QWidget* target, const QPoint& pos)
{
    QHelpEvent event(QEvent::ToolTip, pos, target->mapToGlobal(pos));
    QApplication::sendEvent(target, &event);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* label = qobject_cast<QLabel*>(w);
        if (!label || w->objectName() != QLatin1String("qtooltip_label") || !w->isVisible())
            continue;
        QString text = label->text();
        const bool rich =
            label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (!rich)
            return text;
        // A line break of the markup reads back as a line separator.
        QString shown = QTextDocumentFragment::fromHtml(text).toPlainText();
        shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
        return shown;
    }
    return {};
}

} // namespace kv::test
