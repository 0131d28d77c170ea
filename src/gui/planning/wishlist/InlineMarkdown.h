#pragma once

#include <QString>

namespace kv::markdown {

// Inline Markdown of an AI answer as rich text for a label: **bold**, *italic* and _italic_,
// `code`, and [links](address). Everything else is escaped text, so the answer can never bring its
// own markup; only http, https and mailto addresses become links, others stay their words. Line
// breaks are kept.
QString inlineToHtml(const QString& text);

} // namespace kv::markdown
