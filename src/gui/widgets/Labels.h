#pragma once

#include "gui/widgets/Theme.h"

#include <QString>

class QLabel;
class QWidget;

namespace kv {

// The one way screens make a text label: type from the theme's scale, colour from its roles, and
// always plain text, so a name or note from the user, a file or the AI is never read as markup.
// Word wrap, alignment and the object name are left to the caller.
class Labels
{
public:
    Labels() = delete;

    // A page's title.
    static QLabel* title(const QString& text, QWidget* parent = nullptr);
    // A sheet's or a group's heading.
    static QLabel* heading(const QString& text, QWidget* parent = nullptr);
    static QLabel* body(const QString& text, QWidget* parent = nullptr);
    // A small note under or beside a control, in the secondary colour.
    static QLabel* caption(const QString& text, QWidget* parent = nullptr);
    // Any type of the scale in the secondary colour.
    static QLabel* secondary(const QString& text, Theme::TextStyle style, QWidget* parent = nullptr);
    // Any type of the scale in any colour (an invalid colour keeps the palette's text colour).
    static QLabel* make(const QString& text, Theme::TextStyle style, const QColor& color, QWidget* parent = nullptr);
    // As make, for a label that always shows one unwrapped line: it measures its text once (see
    // OneLineLabel), for rows that a list makes by the hundred.
    static QLabel* oneLine(const QString& text, Theme::TextStyle style, const QColor& color, QWidget* parent = nullptr);

    // Keeps `label` on one line that ends in "…" where its place is narrower than its text, instead
    // of cutting it mid-word, and lets layouts narrow it that far. Its text, accessible name and
    // look where the text fits stay as they are; the full text shows as a tool tip while cut.
    static QLabel* elideToFit(QLabel* label);
    // As elideToFit, keeping the last `keptTail` characters whole: a name and the amount after it
    // ("Checking · $1,400.00") shorten the name only.
    static QLabel* elideToFit(QLabel* label, qsizetype keptTail);
    // Wraps `label`'s text onto at most `lines` lines, the last one ending in "…" where the text
    // needs more, and keeps the label no taller than those lines. Its text and accessible name stay
    // whole; the full text shows as a tool tip while cut.
    static QLabel* elideToLines(QLabel* label, int lines);
    // True when `label` elides; layout checks take its text as fitting.
    static bool elides(const QLabel* label);
    // What an eliding label draws at its present size: its text, or its text cut with "…" (its
    // lines joined by line breaks for one that wraps).
    static QString shownText(const QLabel* label);
};

} // namespace kv
