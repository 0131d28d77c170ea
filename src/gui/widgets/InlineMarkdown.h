#pragma once

#include <QString>

class QUrl;

namespace kv {

// Renders AI text with inline Markdown only: **strong**, __strong__, *emphasis*, _emphasis_,
// `code` and [links](url). Everything is escaped first, so the text can never inject markup; block
// syntax ("#" headings, list markers) shows as written and line breaks stay. A link becomes one only
// for http, https and mailto; any other stays as the text that was written.
class InlineMarkdown
{
public:
    InlineMarkdown() = delete;

    // Rich text for a QLabel or QTextBrowser.
    static QString toHtml(const QString& markdown);
    static bool isAllowedLink(const QUrl& url);
};

} // namespace kv
