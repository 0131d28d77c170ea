#pragma once

#include <QPushButton>

namespace kv {

// A suggested question: a plain button with its label on a capsule of the quaternary fill.
class SuggestionChip : public QPushButton
{
    Q_OBJECT

public:
    explicit SuggestionChip(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kv
