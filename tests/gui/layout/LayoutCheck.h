#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kv::test {

// One fault of the drawn layout, named so that a reader finds the widget: the kind of fault, the
// widget's chain of class and object names from the checked root, and its text.
struct LayoutFinding
{
    QString kind;
    QString widget;
    QString detail;

    QString toString() const;
};

// Walks every visible widget under `root` and reports what a user would see cut: a one-line
// label, button or picker whose text is wider than its place and is not elided; a word-wrapped
// label taller than its place; a calendar day's painted net on more than one line or past its cell; a field reaching
// past the right edge of something that contains it; a scrolling page whose content is wider than its viewport; a
// one-column list that scrolls sideways; and two widgets of one layout drawn over each other. Widgets that elide their
// own text say so with the "kvElides" property.
QList<LayoutFinding> checkLayout(QWidget* root);

} // namespace kv::test
