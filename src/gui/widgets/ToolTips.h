#pragma once

#include <QString>

class QWidget;

// Tooltips that hold text from the user, a file or a service. Qt shows a tooltip as rich text as
// soon as it looks like markup, so a payee named "<img src=…>" would be rendered (and could load a
// file) instead of read; these keep such text exactly as written.
namespace kv::tooltips {

// `text` as a tooltip shows it literally: unchanged when Qt would take it for plain text anyway,
// else escaped into rich text whose rendering is `text` itself (line breaks kept).
QString plain(const QString& text);

// The text a tooltip shows for `tip`, as a screen reader should read it: `tip` itself, or the
// text of its markup when Qt takes it for rich text.
QString shownText(const QString& tip);

// widget->setToolTip(plain(text)).
void set(QWidget* widget, const QString& text);

} // namespace kv::tooltips
