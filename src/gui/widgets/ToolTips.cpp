#include "gui/widgets/ToolTips.h"

#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWidget>

namespace kv::tooltips {

QString plain(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // "pre-wrap" keeps spaces and line breaks as typed; the escaping keeps every tag as text.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString shownText(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QString shown = QTextDocumentFragment::fromHtml(tip).toPlainText();
    shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return shown;
}

void set(QWidget* widget, const QString& text)
{
    widget->setToolTip(plain(text));
}

} // namespace kv::tooltips
