#pragma once

#include "core/model/AppData.h"

#include <QWidget>

namespace kv {

// One rule of the rules manager: its switch, "<Field> contains", the text in quotes, an arrow, the
// category it sets and its trash button, faded while the rule is off. The text and the category
// give way with "…" before anything else, the category first, so the trash button and the text's
// first words stay in view however long they are; the row's name for a screen reader always says
// the whole rule.
class RuleRow : public QWidget
{
    Q_OBJECT

public:
    explicit RuleRow(const CategoryRule& rule, QWidget* parent = nullptr);

    // What the row says of its rule, for its name and its controls' names.
    static QString summary(const CategoryRule& rule);

signals:
    void enabledToggled(bool enabled);
    void deleteRequested();
};

} // namespace kv
